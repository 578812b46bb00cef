#pragma once
// The world's debug drawer. The game ships with every layer off, so it draws nothing; it keeps the
// pixel ratio so a developer build can map world shapes onto the table when needed.
#include <box2d/box2d.h>

namespace vantelo {

class B2DebugDraw : public b2Draw {
 public:
  explicit B2DebugDraw(float ratio);

  float getRatio() const { return m_fRatio; }

  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

 private:
  float m_fRatio;
};

}  // namespace vantelo
