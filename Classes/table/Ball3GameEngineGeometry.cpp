// Aim geometry and placement tests of the rules engine.
#include <cmath>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/VecUtils.h"

namespace vantelo {

namespace {

// Centre distance at which the aim line counts a hit: 0.97 of the ball diameter.
constexpr float kImpactDistance = 0.104903705f;

const b2AABB& tableBox() {
  static const b2AABB box = [] {
    b2AABB b;
    b.lowerBound.Set(b2table::TABLE_LEFT_PX / b2table::PTM_RATIO, b2table::TABLE_BOTTOM_PX / b2table::PTM_RATIO);
    b.upperBound.Set(b2table::TABLE_RIGHT_PX / b2table::PTM_RATIO, b2table::TABLE_TOP_PX / b2table::PTM_RATIO);
    return b;
  }();
  return box;
}

b2AABB boxAround(float x, float y, float halfW, float halfH) {
  b2AABB box;
  box.lowerBound.Set(x - halfW, y - halfH);
  box.upperBound.Set(x + halfW, y + halfH);
  return box;
}

// The box a fixture blocks with. A chain (the cushion loop) blocks with its first side, the line
// itself: the box the world keeps for it includes the chain's skin, which would refuse spots that
// come within half a pixel of the line without touching it.
b2AABB fixtureBox(const b2Fixture* fixture) {
  if (fixture->GetType() != b2Shape::e_chain) {
    return fixture->GetAABB(0);
  }
  b2EdgeShape edge;
  static_cast<const b2ChainShape*>(fixture->GetShape())->GetChildEdge(&edge, 0);
  const b2Transform& xf = fixture->GetBody()->GetTransform();
  const b2Vec2 a = b2Mul(xf, edge.m_vertex1);
  const b2Vec2 b = b2Mul(xf, edge.m_vertex2);
  b2AABB box;
  box.lowerBound = b2Min(a, b);
  box.upperBound = b2Max(a, b);
  return box;
}

bool overlapsAnyFixture(const b2World* world, const b2Body* ignore, const b2AABB& box) {
  for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    if (body == ignore) {
      continue;
    }
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
      // b2TestOverlap counts boxes that only touch as overlapping.
      if (b2TestOverlap(box, fixtureBox(fixture))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

float Ball3GameEngine::getDistance(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

Ball3GameEngine::AimContact Ball3GameEngine::findAimContact(int cueBall, const b2Vec2& aimDir) const {
  constexpr float kAimRayMetres = 100.0f;
  constexpr float kNoBallDistance = 1664.0f;
  AimContact found;
  b2Body* c = getBallBody(cueBall);
  if (!c) return found;
  float bestDistance = kNoBallDistance;
  b2Vec2 dir = aimDir;
  dir.Normalize();
  const b2Vec2 aim = kAimRayMetres * dir;
  for (int i = 0; i < 4; ++i) {
    b2Body* body = getBallBody(i);
    if (!body || i == cueBall || !getBallData(body)->inPlay) continue;
    b2Vec2 contact(0.0f, 0.0f);
    const float m = check_LineCollide(aim, c, body, contact);
    if (m == 0.0f) continue;
    const float distance = b2Distance(c->GetPosition(), body->GetPosition());
    if (distance < bestDistance) {
      found.ball = i;
      found.overlapPx = m * b2table::PTM_RATIO;
      found.contact = contact;
      bestDistance = distance;
    }
  }
  return found;
}

float Ball3GameEngine::check_LineCollide(b2Vec2 dir, b2Body* cueBody, b2Body* targetBody, b2Vec2& contact) {
  const b2Vec2 c = cueBody->GetPosition();
  const b2Vec2 t = targetBody->GetPosition();
  const b2Vec2 a = c + dir;
  return calcPointLineLength(t.x, t.y, a.x, a.y, c.x, c.y, kImpactDistance, contact);
}

float Ball3GameEngine::calcPointLineLength(float px, float py, float ax, float ay, float bx, float by, float D,
                                           b2Vec2& out) {
  const b2Vec2 u(ax - bx, ay - by);
  const b2Vec2 w(px - bx, py - by);
  const float angle = utils::Vec2Angle(u, w) * (180.0f / b2_pi);
  if (angle > 90.0f || angle < -90.0f) {
    return 0.0f;  // the target lies behind the cue ball
  }

  double A;
  double B;
  double C;
  if (ax == bx) {
    A = 1.0;
    B = 0.0;
    C = -static_cast<double>(ax);
  } else if (ay == by) {
    A = 0.0;
    B = 1.0;
    C = -static_cast<double>(ay);
  } else {
    A = (static_cast<double>(by) - ay) / (static_cast<double>(bx) - ax);
    B = -1.0;
    C = ay - ax * A;
  }
  double dist = std::fabs(A * px + B * py + C) / std::sqrt(A * A + B * B);
  if (angle > 0.0f) {
    dist = -dist;  // the target centre is left of the aim line
  }

  const double reach = D;
  float result;
  if (dist != 0.0) {
    if (std::fabs(dist) > reach) {
      return 0.0f;  // the cue ball passes the target
    }
    const double overlap = reach - std::fabs(dist);
    result = static_cast<float>(dist < 0.0 ? -overlap : overlap);
  } else {
    result = D;
  }

  if (std::fabs(dist) != reach) {
    intersection(px, py, kImpactDistance, ax, ay, bx, by, out);
  } else {
    closestpointonline(px, py, ax, ay, bx, by, 0.0f, 0.0f, out);
  }
  return result;
}

namespace {

// Meets the line through (v1, u1) and (v2, u2), written u = m*v + k, with the circle of centre
// (cv, cu) and radius R. The caller picks as v the coordinate that changes more along the line, so
// that |m| <= 1 and nothing cancels. Only the square root is taken in single precision. Writes the
// meeting point nearer to (v2, u2); false when the line misses the circle.
bool meetCircle(double cv, double cu, double R, double v1, double u1, double v2, double u2, double& outV,
                double& outU) {
  const double m = (u2 - u1) / (v2 - v1);
  const double k = (u1 * v2 - v1 * u2) / (v2 - v1);
  const double half = m * (k - cu) - cv;
  const double quad = 1.0 + m * m;
  const double rest = cv * cv + (k - cu) * (k - cu) - R * R;
  const double delta = half * half - quad * rest;
  if (delta < 0.0) return false;
  if (delta == 0.0) {
    outV = -half / quad;
    outU = m * outV + k;
    return true;
  }
  const double root = std::sqrt(static_cast<float>(delta));
  const double va = (-half - root) / quad;
  const double vb = (-half + root) / quad;
  const double ua = m * va + k;
  const double ub = m * vb + k;
  const double da = (va - v2) * (va - v2) + (ua - u2) * (ua - u2);
  const double db = (vb - v2) * (vb - v2) + (ub - u2) * (ub - u2);
  if (da < db) {
    outV = va;
    outU = ua;
  } else {
    outV = vb;
    outU = ub;
  }
  return true;
}

}  // namespace

void Ball3GameEngine::intersection(float cx, float cy, float R, float x1, float y1, float x2, float y2, b2Vec2& out) {
  if (x2 != x1) {
    // A line closer to vertical than to horizontal is solved for x in terms of y: the same
    // meeting points, without the huge slope that loses them near a vertical aim.
    const bool steep = std::fabs(static_cast<double>(y2) - y1) > std::fabs(static_cast<double>(x2) - x1);
    double x = 0.0;
    double y = 0.0;
    bool met;
    if (steep) {
      met = meetCircle(cy, cx, R, y1, x1, y2, x2, y, x);
    } else {
      met = meetCircle(cx, cy, R, x1, y1, x2, y2, x, y);
    }
    if (met) {
      out.Set(static_cast<float>(x), static_cast<float>(y));
    } else {
      out.Set(0.0f, 0.0f);
    }
    return;
  }

  // Vertical line x = x1.
  const double dx = static_cast<double>(x1) - cx;
  if (x1 < cx - R || x1 > cx + R) {
    out.Set(0.0f, 0.0f);
  } else if (x1 == cx - R || x1 == cx + R) {
    out.Set(x1, cy);
  } else {
    const double root = std::sqrt(static_cast<float>(static_cast<double>(R) * R - dx * dx));
    const double upper = cy + root;
    const double lower = cy - root;
    const double du = (upper - y2) * (upper - y2);
    const double dl = (lower - y2) * (lower - y2);
    out.Set(x1, static_cast<float>(du < dl ? upper : lower));
  }
}

void Ball3GameEngine::closestpointonline(float px, float py, float x1, float y1, float x2, float y2, float, float,
                                         b2Vec2& out) {
  const float A1 = y2 - y1;
  const float B1 = x1 - x2;
  const float C1 = A1 * x1 + B1 * y1;
  const float C2 = -B1 * px + A1 * py;
  const float det = A1 * A1 + B1 * B1;
  if (det == 0.0f) {
    out.Set(px, py);
    return;
  }
  out.Set((A1 * C1 - B1 * C2) / det, (A1 * C2 + B1 * C1) / det);
}

bool Ball3GameEngine::getCollidePoint(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3, const b2Vec2& p4,
                                      b2Vec2& out) {
  const float den = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
  if (den == 0.0f) {
    return false;  // parallel
  }
  const float na = (p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x);
  const float ua = na / den;
  if (ua < 0.0f || ua > 1.0f) {
    return false;
  }
  const float nb = (p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x);
  const float ub = nb / den;
  if (ub < 0.0f || ub > 1.0f) {
    return false;
  }
  if (na == 0.0f && nb == 0.0f) {
    return false;
  }
  out = p1 + ua * (p2 - p1);
  return true;
}

bool Ball3GameEngine::givenPosInTable(float x, float y) {
  return tableBox().Contains(boxAround(x, y, b2table::BALL_RADIUS, b2table::BALL_RADIUS));
}

bool Ball3GameEngine::givenPosInTable(float x, float y, float halfW, float halfH) {
  return tableBox().Contains(boxAround(x, y, halfW / b2table::PTM_RATIO, halfH / b2table::PTM_RATIO));
}

bool Ball3GameEngine::givenPosCollide(int ballIndex, float x, float y) const {
  const float mx = x / b2table::PTM_RATIO;
  const float my = y / b2table::PTM_RATIO;
  if (!givenPosInTable(mx, my)) {
    return true;
  }
  return overlapsAnyFixture(m_world, ballIndex == -1 ? nullptr : getBallBody(ballIndex),
                            boxAround(mx, my, b2table::BALL_RADIUS, b2table::BALL_RADIUS));
}

bool Ball3GameEngine::givenPosCollide(b2Body* ignore, float x, float y, float halfW, float halfH) const {
  const float mx = x / b2table::PTM_RATIO;
  const float my = y / b2table::PTM_RATIO;
  if (!givenPosInTable(mx, my, halfW, halfH)) {
    return true;
  }
  return overlapsAnyFixture(m_world, ignore, boxAround(mx, my, halfW / b2table::PTM_RATIO, halfH / b2table::PTM_RATIO));
}

}  // namespace vantelo
