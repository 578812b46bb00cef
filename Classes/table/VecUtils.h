#pragma once
// Angle and rotation helpers for the aim line and the cue, for Box2D vectors and the game's plain
// 2-float vector.
#include <box2d/box2d.h>

namespace utils {

// Signed angle in radians from a to b, counter-clockwise positive, in (-pi, pi]; 0 when either
// vector has length 0.
float Vec2Angle(const b2Vec2& a, const b2Vec2& b);

// Turns point about origin by angle radians counter-clockwise, in place (computed in double).
void rotate_coord(b2Vec2& point, const b2Vec2& origin, double angle);

// Any other vector of two floats x and y (the engine's Vec2) is measured and turned the same way,
// through the Box2D vector.
template <typename V>
float Vec2Angle(const V& a, const V& b) {
  return Vec2Angle(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
}
template <typename V>
void rotate_coord(V& point, const V& origin, double angle) {
  b2Vec2 p(point.x, point.y);
  rotate_coord(p, b2Vec2(origin.x, origin.y), angle);
  point.x = p.x;
  point.y = p.y;
}

}  // namespace utils
