// The aim contact point near a vertical aim and placement next to the bottom cushion.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

constexpr double kImpact = 0.104903705;

// The cue ball's centre at impact, worked out in double: along the line from c in direction u, the
// nearer point at distance D from t.
b2Vec2 exactContact(b2Vec2 c, double angleDeg, b2Vec2 t) {
  const double a = angleDeg * M_PI / 180.0;
  const double ux = std::cos(a), uy = std::sin(a);
  const double wx = double(t.x) - c.x, wy = double(t.y) - c.y;
  const double along = wx * ux + wy * uy;
  const double side = wx * uy - wy * ux;
  const double back = std::sqrt(kImpact * kImpact - side * side);
  return b2Vec2(float(c.x + (along - back) * ux), float(c.y + (along - back) * uy));
}

// From the 4-ball rack, ball 0 aims up the table at ball 3 (206, 528) with the controller's 100 m
// aim vector; the ghost ball must not jump as the aim passes through the vertical.
TEST(AimContact, StaysOnTheLineWithinAFewTenthsOfADegreeOfVertical) {
  Table t;
  t.engine.setBallPos(0, 206.0f, 200.0f);
  t.engine.setBallPos(2, 120.0f, 200.0f);
  const b2Vec2 c = t.ball(0)->GetPosition();
  double worstPx = 0;
  for (double off = -0.3; off <= 0.3001; off += 0.0025) {
    const double angle = 90.0 + off;
    const b2Vec2 dir(float(100.0 * std::cos(angle * M_PI / 180.0)), float(100.0 * std::sin(angle * M_PI / 180.0)));
    b2Vec2 contact(-1, -1);
    const float m = Ball3GameEngine::check_LineCollide(dir, t.ball(0), t.ball(3), contact);
    if (m == 0.0f) continue;
    const b2Vec2 want = exactContact(c, angle, t.ball(3)->GetPosition());
    worstPx = std::max(worstPx, double(kPpm) * (contact - want).Length());
  }
  EXPECT_LT(worstPx, 0.05) << "contact point off by up to " << worstPx << " px";
}

TEST(AimContact, VerticalAndSteepLinesMeetTheCircleAlike) {
  b2Vec2 vertical, steep;
  Ball3GameEngine::intersection(0.76f, 1.95f, float(kImpact), 0.76f, 0.74f, 0.76f, 100.74f, vertical);
  Ball3GameEngine::intersection(0.76f, 1.95f, float(kImpact), 0.76f, 0.74f, 0.76001f, 100.74f, steep);
  EXPECT_NEAR(vertical.x, 0.76f, 1e-6f);
  EXPECT_NEAR(vertical.y, 1.95f + float(kImpact), 1e-6f);
  EXPECT_NEAR(steep.x, vertical.x, 1e-5f);
  EXPECT_NEAR(steep.y, vertical.y, 1e-5f);
}

// The bottom cushion line lies at y = 46 px; the chain's skin must not widen it.
TEST(PlacementNearBottomCushion, OnlyTheLineItselfBlocks) {
  Table t;
  t.place(b2Vec2(300, 400), b2Vec2(150, 400));
  for (float y : {60.7f, 60.8f, 61.0f, 61.2f, 62.0f}) {
    SCOPED_TRACE(y);
    EXPECT_FALSE(t.engine.givenPosCollide(-1, 200.0f, y));
    EXPECT_FALSE(t.engine.givenPosCollide(nullptr, 200.0f, y, 14.6f, 14.6f));
  }
  // A target whose box reaches below the line is still refused, by the table test.
  EXPECT_TRUE(t.engine.givenPosCollide(nullptr, 200.0f, 60.0f, 14.6f, 14.6f));
  EXPECT_NE(t.engine.addPenaltyCircleBody(200.0f, 61.0f, 14.6f), nullptr);
}

}  // namespace
}  // namespace pooltest
