#pragma once
// Angle and rotation helpers for the aim line and the cue, for Box2D vectors and the game's plain
// 2-float vector.
#include <box2d/box2d.h>

#include "engine/core/Types.h"

// The game's plain 2-float vector is the engine's.
typedef engine::Vec2 Vector2;

namespace utils {

// Signed angle in radians from a to b, counter-clockwise positive, in (-pi, pi]; 0 when either
// vector has length 0.
float Vec2Angle(const b2Vec2& a, const b2Vec2& b);
float Vec2Angle(const Vector2& a, const Vector2& b);

// Turns point about origin by angle radians counter-clockwise, in place (computed in double).
void rotate_coord(b2Vec2& point, const b2Vec2& origin, double angle);
void rotate_coord(Vector2& point, const Vector2& origin, double angle);

}  // namespace utils
