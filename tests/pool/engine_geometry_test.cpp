// Aim geometry, placement tests and the vector helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "engine/core/Types.h"
#include "table/VecUtils.h"

namespace pooltest {
namespace {

using Vector2 = engine::Vec2;

// Centre distance, in metres, at which two balls touch. The expected overlaps below come from it:
// a target 0.05 m off the line gives 0.104903705 - 0.05 = 0.054903705.
constexpr float D = 0.104903705f;

// The angle runs from a to b and is positive counter-clockwise. Opposite vectors give +180
// whichever comes first, and a zero vector on either side gives 0 rather than NaN.
TEST(VecUtils, AngleIsSignedCounterClockwise) {
  struct Case {
    b2Vec2 a, b;
    float degrees;
  };
  // The last row pins the wrap: from (-1,-1) at -135 degrees to (-1,1) at 135 degrees the plain
  // difference is 270, but the result has to be -90.
  const Case cases[] = {
      {b2Vec2(1, 0), b2Vec2(0, 1), 90.0f},     {b2Vec2(0, 1), b2Vec2(1, 0), -90.0f},
      {b2Vec2(1, 0), b2Vec2(-1, 0), 180.0f},   {b2Vec2(-1, 0), b2Vec2(1, 0), 180.0f},
      {b2Vec2(1, 1), b2Vec2(1, 1), 0.0f},      {b2Vec2(0, -1), b2Vec2(1, 0), 90.0f},
      {b2Vec2(0, 0), b2Vec2(1, 0), 0.0f},      {b2Vec2(2, 0), b2Vec2(0, 0), 0.0f},
      {b2Vec2(-1, -1), b2Vec2(-1, 1), -90.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    EXPECT_NEAR(utils::Vec2Angle(c.a, c.b) * 180.0f / b2_pi, c.degrees, 1e-4f);
    // The engine::Vec2 overload has to agree with the b2Vec2 one, so both run through the same
    // rows.
    EXPECT_NEAR(utils::Vec2Angle(Vector2(c.a.x, c.a.y), Vector2(c.b.x, c.b.y)) * 180.0f / b2_pi, c.degrees, 1e-4f);
  }
}

TEST(VecUtils, RotateTurnsAboutTheOriginCounterClockwise) {
  b2Vec2 p(3, 1);
  // The second argument is the pivot. The point's offset from it, (1,0), turns by 90 degrees into
  // (0,1), and adding the pivot back gives (2,2).
  utils::rotate_coord(p, b2Vec2(2, 1), b2_pi / 2);
  EXPECT_NEAR(p.x, 2.0f, 1e-6f);
  EXPECT_NEAR(p.y, 2.0f, 1e-6f);
  Vector2 q(0, 5);
  utils::rotate_coord(q, Vector2(0, 0), -b2_pi / 2);
  EXPECT_NEAR(q.x, 5.0f, 1e-6f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);
}

// Cue ball at c aiming along dir, target at offset `side` metres to the left of the line.
struct AimCase {
  const char* name;
  b2Vec2 aim;   // aim direction (any length)
  float ahead;  // target distance along the line, m
  float left;   // target offset to the left of the line, m
  // D minus the distance from the line, negative when the target lies to the left of the aim and
  // positive to the right; 0 means no hit.
  float expected;
  // False where the call must leave the caller's contact point untouched.
  bool writesContact;
  bool signless = false;  // a centre-on aim off the axes may round to either side
};

class AimOverlap : public ::testing::TestWithParam<AimCase> {};

TEST_P(AimOverlap, OverlapIsSignedByTheSideOfTheTarget) {
  const AimCase& c = GetParam();
  Table t;
  const b2Vec2 cue(0.7f, 1.0f);
  b2Vec2 u = c.aim;
  // Unit length makes `ahead` and `left` true metres even for an aim such as (1,2).
  u.Normalize();
  // The aim turned 90 degrees counter-clockwise, so a positive `left` is on the left for every aim
  // direction.
  const b2Vec2 leftOf(-u.y, u.x);
  const b2Vec2 target = cue + c.ahead * u + c.left * leftOf;
  t.engine.setBallPos(0, cue.x * kPpm, cue.y * kPpm);
  t.engine.setBallPos(2, target.x * kPpm, target.y * kPpm);

  // A marker no real contact can equal here, so an unwanted write shows up below.
  b2Vec2 contact(-7.0f, -7.0f);
  const float r = Ball3GameEngine::check_LineCollide(100.0f * u, t.ball(0), t.ball(2), contact);
  EXPECT_NEAR(c.signless ? std::fabs(r) : r, c.expected, 2e-5f);
  if (!c.writesContact) {
    EXPECT_EQ(contact.x, -7.0f);
    EXPECT_EQ(contact.y, -7.0f);
    return;
  }
  // The cue ball's centre at impact: on the aim line, D from the target, before it.
  const b2Vec2 ballPos = t.ball(2)->GetPosition();
  const b2Vec2 cuePos = t.ball(0)->GetPosition();
  EXPECT_NEAR(b2Distance(contact, ballPos), D, 1e-4f);
  // A zero cross product with the unit aim means the contact lies on the aim line.
  EXPECT_NEAR(b2Cross(u, contact - cuePos), 0.0f, 1e-4f);
  // Two points on the line are D from the target, one on each side of it. The cue ball reaches the
  // nearer one first, so its projection must be the smaller.
  EXPECT_LT(b2Dot(u, contact - cuePos), b2Dot(u, ballPos - cuePos));
}

INSTANTIATE_TEST_SUITE_P(Lines, AimOverlap,
                         ::testing::Values(AimCase{"CentreOnDiagonal", b2Vec2(1, 2), 0.6f, 0.0f, D, true, true},
                                           AimCase{"LeftOfTheLine", b2Vec2(1, 2), 0.6f, 0.05f, -0.054903705f, true},
                                           AimCase{"RightOfTheLine", b2Vec2(1, 2), 0.6f, -0.05f, 0.054903705f, true},
                                           AimCase{"Miss", b2Vec2(1, 2), 0.6f, 0.11f, 0.0f, false},
                                           AimCase{"Behind", b2Vec2(1, 2), -0.6f, 0.0f, 0.0f, false},
                                           AimCase{"BehindAtTheSide", b2Vec2(1, 2), -0.01f, 0.05f, 0.0f, false},
                                           AimCase{"BehindAtTheRightSide", b2Vec2(1, 2), -0.01f, -0.05f, 0.0f, false},
                                           AimCase{"VerticalCentreOn", b2Vec2(0, 1), 0.6f, 0.0f, D, true},
                                           AimCase{"VerticalLeft", b2Vec2(0, 1), 0.6f, 0.05f, -0.054903705f, true},
                                           AimCase{"VerticalDown", b2Vec2(0, -1), 0.6f, -0.05f, 0.054903705f, true},
                                           AimCase{"HorizontalCentreOn", b2Vec2(1, 0), 0.4f, 0.0f, D, true},
                                           AimCase{"HorizontalLeft", b2Vec2(-1, 0), 0.4f, 0.05f, -0.054903705f, true},
                                           AimCase{"HorizontalRight", b2Vec2(1, 0), 0.4f, -0.05f, 0.054903705f, true}),
                         [](const ::testing::TestParamInfo<AimCase>& info) { return info.param.name; });

// Axis-parallel lines must give the same result as almost parallel ones. The tilt is 0.00001 over
// 0.1 m, which moves the line by 0.00006 m at the target 0.6 m away, inside the 1e-4 tolerance.
TEST(AimGeometry, VerticalLineMatchesTheLimitOfATiltedOne) {
  b2Vec2 straight, tilted;
  const float r0 = Ball3GameEngine::calcPointLineLength(0.75f, 1.6f, 0.7f, 1.1f, 0.7f, 1.0f, D, straight);
  const float r1 = Ball3GameEngine::calcPointLineLength(0.75f, 1.6f, 0.70001f, 1.1f, 0.7f, 1.0f, D, tilted);
  EXPECT_NEAR(r0, 0.054903705f, 1e-5f);
  EXPECT_NEAR(r1, r0, 1e-4f);
  // The aim runs towards +x and the target is 0.05 above it, hence on the left and negative.
  const float h0 = Ball3GameEngine::calcPointLineLength(1.3f, 1.05f, 0.8f, 1.0f, 0.7f, 1.0f, D, straight);
  const float h1 = Ball3GameEngine::calcPointLineLength(1.3f, 1.05f, 0.8f, 1.00001f, 0.7f, 1.0f, D, tilted);
  EXPECT_NEAR(h0, -0.054903705f, 1e-5f);
  EXPECT_NEAR(h1, h0, 1e-4f);
}

// At a distance of exactly D the overlap is 0, the same value as a miss, yet the contact point is
// still written.
TEST(AimGeometry, GrazingHitUsesTheFootOfThePerpendicular) {
  // Exactly D from a horizontal line: the contact is the foot of the perpendicular.
  b2Vec2 out;
  const float r = Ball3GameEngine::calcPointLineLength(1.0f, D, 0.6f, 0.0f, 0.5f, 0.0f, D, out);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(out, b2Vec2(1.0f, 0.0f));
}

// A line can cut the circle twice, and the order of its two points picks the answer. On y = 1 the
// cuts are x = 0.5 and x = 1.5, and the second point (3,1) selects 1.5. A miss writes (0,0), so
// callers can't tell it from a real meeting at the origin.
TEST(AimGeometry, CircleAndLineGiveTheMeetingPointNearerTheSecondPoint) {
  b2Vec2 out;
  Ball3GameEngine::intersection(1, 1, 0.5f, 0, 1, 3, 1, out);  // horizontal
  EXPECT_NEAR(out.x, 1.5f, 1e-6f);
  EXPECT_NEAR(out.y, 1.0f, 1e-6f);
  Ball3GameEngine::intersection(1, 1, 0.5f, 1, 3, 1, -3, out);  // vertical, nearer below
  EXPECT_NEAR(out.x, 1.0f, 1e-6f);
  EXPECT_NEAR(out.y, 0.5f, 1e-6f);
  Ball3GameEngine::intersection(1, 1, 0.5f, 1.5f, 3, 1.5f, -3, out);  // vertical tangent
  EXPECT_EQ(out, b2Vec2(1.5f, 1.0f));
  Ball3GameEngine::intersection(1, 1, 0.5f, 2, 3, 2, -3, out);  // vertical miss
  EXPECT_EQ(out, b2Vec2(0.0f, 0.0f));
  Ball3GameEngine::intersection(1, 1, 0.5f, 0, 3, 3, 3, out);  // horizontal miss
  EXPECT_EQ(out, b2Vec2(0.0f, 0.0f));
  Ball3GameEngine::intersection(0, 0, 1.0f, 0, 1, 2, -1, out);  // diagonal, nearer (2, -1)
  EXPECT_NEAR(out.x, 1.0f, 1e-5f);
  EXPECT_NEAR(out.y, 0.0f, 1e-5f);
  // Swapping the points of the same line turns the answer from (1,0) to (0,1).
  Ball3GameEngine::intersection(0, 0, 1.0f, 2, -1, 0, 1, out);  // the same line, nearer (0, 1)
  EXPECT_NEAR(out.x, 0.0f, 1e-5f);
  EXPECT_NEAR(out.y, 1.0f, 1e-5f);
}

TEST(AimGeometry, FootOfThePerpendicular) {
  b2Vec2 out;
  // (1,3) projected onto the diagonal y = x lands at ((1+3)/2, (1+3)/2) = (2,2).
  Ball3GameEngine::closestpointonline(1, 3, 0, 0, 4, 4, 0, 0, out);
  EXPECT_NEAR(out.x, 2.0f, 1e-6f);
  EXPECT_NEAR(out.y, 2.0f, 1e-6f);
  Ball3GameEngine::closestpointonline(1, 3, 2, 2, 2, 2, 0, 0, out);  // no line: p itself
  EXPECT_EQ(out, b2Vec2(1, 3));
}

// Touching counts as meeting, whether at a shared end or with an end on the other segment.
// Parallel and collinear segments report no meeting, even when they overlap as in the Collinear
// row.
TEST(AimGeometry, SegmentIntersection) {
  struct Case {
    const char* name;
    b2Vec2 p1, p2, p3, p4;
    bool meets;
    // Compared only when the segments meet; the false rows leave it at a placeholder.
    b2Vec2 at;
  };
  const Case cases[] = {
      {"Crossing", b2Vec2(0, 0), b2Vec2(4, 4), b2Vec2(0, 4), b2Vec2(4, 0), true, b2Vec2(2, 2)},
      {"Parallel", b2Vec2(0, 0), b2Vec2(4, 0), b2Vec2(0, 1), b2Vec2(4, 1), false, b2Vec2()},
      {"Collinear", b2Vec2(0, 0), b2Vec2(4, 0), b2Vec2(2, 0), b2Vec2(6, 0), false, b2Vec2()},
      {"SharedEndpoint", b2Vec2(0, 0), b2Vec2(2, 2), b2Vec2(2, 2), b2Vec2(4, 0), true, b2Vec2(2, 2)},
      {"EndOnTheOther", b2Vec2(100, 46), b2Vec2(300, 46), b2Vec2(200, 300), b2Vec2(200, 46), true, b2Vec2(200, 46)},
      {"ShortOfTheOther", b2Vec2(0, 0), b2Vec2(1, 1), b2Vec2(0, 4), b2Vec2(4, 0), false, b2Vec2()},
      {"BeyondTheOther", b2Vec2(0, 0), b2Vec2(4, 4), b2Vec2(0, 4), b2Vec2(1, 3), false, b2Vec2()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b2Vec2 out(-1, -1);
    EXPECT_EQ(Ball3GameEngine::getCollidePoint(c.p1, c.p2, c.p3, c.p4, out), c.meets);
    if (c.meets) {
      EXPECT_NEAR(out.x, c.at.x, 1e-5f);
      EXPECT_NEAR(out.y, c.at.y, 1e-5f);
    }
  }
}

TEST(Placement, BallFitsInsideTheCushionsEdgesIncluded) {
  struct Case {
    float x, y;
    bool inside;
  };
  // The rows straddle each limit by a tenth of a pixel: 63.6 is out and 63.7 is in on the left,
  // 348.4 is in and 348.5 is out on the right.
  const Case cases[] = {
      {63.7f, 60.7f, true},   {348.4f, 666.4f, true}, {206.0f, 400.0f, true},  {63.5f, 100.0f, false},
      {63.6f, 100.0f, false}, {206.0f, 60.6f, false}, {348.5f, 300.0f, false}, {206.0f, 666.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Ball3GameEngine::givenPosInTable(c.x / kPpm, c.y / kPpm), c.inside);
    // Passing 14.6 for both extents must match the call that omits them.
    EXPECT_EQ(Ball3GameEngine::givenPosInTable(c.x / kPpm, c.y / kPpm, 14.6f, 14.6f), c.inside);
  }
  // Smaller extents widen the allowed area. The left limit near 63.7 belongs to an extent of 14.6,
  // so with 10 it drops to about 59.1: 60 fits and 58 doesn't.
  EXPECT_TRUE(Ball3GameEngine::givenPosInTable(60.0f / kPpm, 100.0f / kPpm, 10.0f, 10.0f));
  EXPECT_FALSE(Ball3GameEngine::givenPosInTable(58.0f / kPpm, 100.0f / kPpm, 10.0f, 10.0f));
}

TEST(Placement, OtherBallsBlockASquareAroundThem) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(150, 400));
  EXPECT_FALSE(t.engine.givenPosCollide(0, 206, 300)) << "ball 0's own body is skipped";
  // Index -1 skips no ball, so ball 0 now blocks its own position.
  EXPECT_TRUE(t.engine.givenPosCollide(-1, 206, 300));
  // The centres are about 41 px apart here, well beyond two radii of 14.6, and it still blocks:
  // the test compares x and y separately, not the distance.
  EXPECT_TRUE(t.engine.givenPosCollide(0, 150 + 29.0f, 400 + 29.0f));  // the corner of the box
  EXPECT_FALSE(t.engine.givenPosCollide(0, 150 + 29.5f, 400));
  EXPECT_TRUE(t.engine.givenPosCollide(0, 40, 300));  // off the table
  EXPECT_FALSE(t.engine.givenPosCollide(0, 300, 100));
  // In the pointer overload null skips nobody, while the next call passes ball 2 itself and so
  // finds the spot free.
  EXPECT_TRUE(t.engine.givenPosCollide(nullptr, 150, 420, 10, 10));
  EXPECT_FALSE(t.engine.givenPosCollide(t.ball(2), 150, 420, 10, 10));
}

}  // namespace
}  // namespace pooltest
