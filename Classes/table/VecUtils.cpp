/*
 * Measures the signed angle between two vectors and turns a point about an origin; the public
 * functions forward to file-local helpers and keep no state.
 */
#include "table/VecUtils.h"

#include <cmath>

namespace utils {

namespace {

float angleBetween(float ax, float ay, float bx, float by) {
  if ((ax == 0.0f && ay == 0.0f) || (bx == 0.0f && by == 0.0f)) {
    return 0.0f;
  }
  // Each term is the vector's angle measured clockwise from +y.
  float theta = std::atan2(ax, ay) - std::atan2(bx, by);
  // Brings the difference into (-pi, pi]: from (-1, 0) to (0, -1) it is -3pi/2, which becomes
  // pi/2.
  while (theta < 0.0f) {
    theta += 2.0f * b2_pi;
  }
  if (theta > b2_pi) {
    theta -= 2.0f * b2_pi;
  }
  return theta;
}

void rotateAbout(b2Vec2& point, const b2Vec2& origin, double angle) {
  // Both offsets are taken before point.x is overwritten, since the new y needs the old x.
  const double dx = static_cast<double>(point.x) - static_cast<double>(origin.x);
  const double dy = static_cast<double>(point.y) - static_cast<double>(origin.y);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  point.x = static_cast<float>(origin.x + (dx * c - dy * s));
  point.y = static_cast<float>(origin.y + (dx * s + dy * c));
}

}  // namespace

float Vec2Angle(const b2Vec2& a, const b2Vec2& b) { return angleBetween(a.x, a.y, b.x, b.y); }

void rotate_coord(b2Vec2& point, const b2Vec2& origin, double angle) { rotateAbout(point, origin, angle); }

}  // namespace utils
