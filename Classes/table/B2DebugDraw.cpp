/*
 * Fulfils Box2D's drawing interface with empty methods, so the world has a drawer to hold but puts
 * nothing on screen.
 */
#include "table/B2DebugDraw.h"

namespace vantelo {

// With no flag set, b2World::DebugDraw skips each layer before calling a method here.
B2DebugDraw::B2DebugDraw(float ratio) : m_fRatio(ratio) { SetFlags(0); }

void B2DebugDraw::DrawPolygon(const b2Vec2*, int32, const b2Color&) {}
void B2DebugDraw::DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) {}
void B2DebugDraw::DrawCircle(const b2Vec2&, float, const b2Color&) {}
void B2DebugDraw::DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) {}
void B2DebugDraw::DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) {}
void B2DebugDraw::DrawTransform(const b2Transform&) {}
void B2DebugDraw::DrawPoint(const b2Vec2&, float, const b2Color&) {}

}  // namespace vantelo
