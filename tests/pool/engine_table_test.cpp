// The table itself: racks, ball placement, the cushion loop and the physical constants of a ball.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

// Drives the table engine without a scene or a match and reads the balls' bodies back, mostly in
// pixels. A test builds a Table, lays the balls out, gives ball 0 a velocity or a shot, and steps
// until a bounce or a contact shows in the velocities. Box2D damps velocities before it solves
// contacts, so the impact checks scale the speed read before a step by kDampingKeep. The array
// gives each ball's rest position by index, and the rack tests compare against it.
const b2Vec2 kRack4[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};

TEST(EngineTable, FreshEngineHoldsTheFourBallRackAtRest) {
  Table t;
  EXPECT_EQ(t.engine.getBallCount(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(t.ball(i), nullptr);
    EXPECT_EQ(t.data(i)->index, i);
    EXPECT_TRUE(t.data(i)->inPlay);
    EXPECT_NEAR(t.posPx(i).x, kRack4[i].x, 1e-3f);
    EXPECT_NEAR(t.posPx(i).y, kRack4[i].y, 1e-3f);
    EXPECT_EQ(t.speedPx(i), 0.0f);
    // Bullet bodies get Box2D's continuous collision against other moving bodies too; without it a
    // fast ball could pass through another one between two steps.
    EXPECT_TRUE(t.ball(i)->IsBullet());
  }
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(t.engine.getTurnState(p).chances, 6);
    EXPECT_EQ(t.engine.getTurnState(p).pointsLeft, 0);
    EXPECT_EQ(t.engine.getTurnState(p).singleScore, 0);
    EXPECT_EQ(t.engine.getTurnState(p).firstHitBall, 0);
  }
  EXPECT_FALSE(t.engine.isRunning());
  EXPECT_FALSE(t.engine.isOpeningShot());
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_EQ(t.engine.getStepRemainder(), 0.0f);
}

TEST(EngineTable, BallIndicesOutsideZeroToThreeHaveNoBody) {
  Table t;
  EXPECT_EQ(t.engine.getBallBody(4), nullptr);
  EXPECT_EQ(t.engine.getBallBody(-1), nullptr);
  t.engine.setBallPos(7, 100, 100);  // no ball: nothing moves
  // A stray move would have put a ball at x = 100, which no rack position has, so comparing x
  // alone is enough.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(t.posPx(i).x, kRack4[i].x, 1e-3f);
  }
}

TEST(EngineTable, PlacementStopsTheBallAndKeepsItsFlags) {
  Table t;
  // Taken out of play first, because placement must leave inPlay as it was: moving a ball does not
  // bring it back into the game.
  t.engine.ballRemove(2);
  t.push(2, b2Vec2(300, 0));
  t.ball(2)->SetAngularVelocity(5.0f);
  t.engine.setBallPos(2, 120, 400);
  EXPECT_NEAR(t.posPx(2).x, 120, 1e-3f);
  EXPECT_NEAR(t.posPx(2).y, 400, 1e-3f);
  EXPECT_EQ(t.ball(2)->GetAngle(), 0.0f);
  EXPECT_EQ(t.speedPx(2), 0.0f);
  EXPECT_EQ(t.ball(2)->GetAngularVelocity(), 0.0f);
  EXPECT_FALSE(t.data(2)->inPlay);
}

TEST(EngineTable, StopAllBallsTakesEveryBallOutOfPlayUntilTheRackIsSet) {
  Table t(vantelo::GAMEKIND_3BALL);
  t.engine.applyForce(0, 0, 50, 7.0f, 7.0f);
  t.step();
  // Both players' states are changed here so that the 6 chances and 0 points found after setBall
  // prove a reset and not untouched defaults.
  t.engine.changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 1; });
  t.engine.changeTurnState(1, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 3; });
  t.engine.stopAllBalls();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(t.data(i)->inPlay);
    EXPECT_EQ(t.speedPx(i), 0.0f);
    EXPECT_EQ(t.data(i)->sideSpin, 0.0f);
    EXPECT_EQ(t.data(i)->followSpin, 0.0f);
    EXPECT_FALSE(t.data(i)->spinPending);
  }
  t.engine.setHitList({4, 2});
  t.engine.setBall(0, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(t.data(i)->inPlay);  // ball 3 too, until the controller removes it
    EXPECT_NEAR(t.posPx(i).x, kRack4[i].x, 1e-3f);
    EXPECT_NEAR(t.posPx(i).y, kRack4[i].y, 1e-3f);
  }
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_TRUE(t.engine.isOpeningShot());
  EXPECT_EQ(t.engine.getTurnState(0).chances, 6);
  EXPECT_EQ(t.engine.getTurnState(1).pointsLeft, 0);
  // Starting points go in after setBall, which has just put player 1's pointsLeft from 3 back to
  // 0; in the other order the 5 and 4 would be lost.
  t.engine.setInitScore(5, 4);
  EXPECT_EQ(t.engine.getTurnState(0).pointsLeft, 5);
  EXPECT_EQ(t.engine.getTurnState(1).pointsLeft, 4);
}

TEST(EngineTable, FullPowerShotStartsAtElevenPointSixNineMetresPerSecond) {
  Table t;
  t.engine.applyForce(0, 0, 100, 0, 0);
  EXPECT_NEAR(t.ball(0)->GetLinearVelocity().Length(), 11.69f, 0.01f);
  // Together the two speeds fix the scale: 3157 px/s over 11.69 m/s is about 270 px per metre.
  EXPECT_NEAR(t.speedPx(0), 3157.0f, 1.0f);
  EXPECT_NEAR(t.ball(0)->GetMass(), 0.0091860f, 1e-6f);
}

TEST(EngineTable, RollingBallKeepsTheDampedShareOfItsSpeedEachStep) {
  Table t;
  t.place(b2Vec2(100, 100), b2Vec2(300, 100));
  t.push(0, b2Vec2(40, 200));
  float before = t.speedPx(0);
  for (int i = 0; i < 10; ++i) {
    t.step();
    EXPECT_NEAR(t.speedPx(0) / before, kDampingKeep, 1e-6f);
    // Taken anew after each step, so the ratio covers a single step and rounding does not build up
    // over the ten.
    before = t.speedPx(0);
  }
}

// A ball sent straight at a cushion from the middle of the table.
struct CushionCase {
  const char* name;
  b2Vec2 start;
  b2Vec2 velocityPx;
};

class CushionBounce : public ::testing::TestWithParam<CushionCase> {};

// Speed kept by the normal component at impact, against the damped approach speed of that step.
TEST_P(CushionBounce, ReboundsAtTheBallsRestitutionAndStaysOnTheTable) {
  const CushionCase& c = GetParam();
  Table t;
  // The other three balls stand clear of both lines of travel, x = 206 and y = 300: the nearest is
  // 100 px away, several ball widths.
  t.place(c.start, b2Vec2(330, 400), b2Vec2(80, 400), b2Vec2(330, 150));
  t.push(0, c.velocityPx);
  // Unit vector towards the cushion, so one test serves all four sides. For "Bottom" it is (0,
  // -1): the dot product is positive on the way in and negative once the ball has turned back.
  const b2Vec2 n = (1.0f / c.velocityPx.Length()) * c.velocityPx;
  float approach = 0.0f;
  float rebound = 0.0f;
  for (int i = 0; i < 600; ++i) {
    const float before = b2Dot(t.velPx(0), n);
    t.step();
    const b2Vec2 p = t.posPx(0);
    // The guide line in the match tests ends the ball's centre at x 63.6 and y 666.4, so the
    // limits 49 and 681 leave about 14.6 px of overshoot. ASSERT stops at the first step outside.
    ASSERT_GT(p.x, 49.0f);
    ASSERT_LT(p.x, 363.0f);
    ASSERT_GT(p.y, 46.0f);
    ASSERT_LT(p.y, 681.0f);
    const float after = b2Dot(t.velPx(0), n);
    if (before > 0.0f && after < 0.0f) {
      approach = before * kDampingKeep;
      rebound = -after;
      break;
    }
  }
  // approach stays 0 when no step turned the ball round, and the division below needs it above 0.
  ASSERT_GT(approach, 0.0f) << "the ball never came back";
  EXPECT_NEAR(rebound / approach, 0.98f, 2e-3f);
  EXPECT_EQ(t.engine.getHitList().size(), 1u);  // ball 0 is the cue ball in turn
}

INSTANTIATE_TEST_SUITE_P(EveryCushion, CushionBounce,
                         ::testing::Values(CushionCase{"Bottom", b2Vec2(206, 300), b2Vec2(0, -3157)},
                                           CushionCase{"Top", b2Vec2(206, 300), b2Vec2(0, 3157)},
                                           CushionCase{"Left", b2Vec2(206, 300), b2Vec2(-3157, 0)},
                                           CushionCase{"Right", b2Vec2(206, 300), b2Vec2(3157, 0)},
                                           CushionCase{"BottomSlow", b2Vec2(206, 80), b2Vec2(0, -100)},
                                           CushionCase{"TopSlow", b2Vec2(206, 640), b2Vec2(0, 100)},
                                           CushionCase{"LeftSlow", b2Vec2(90, 300), b2Vec2(-100, 0)},
                                           CushionCase{"RightSlow", b2Vec2(320, 300), b2Vec2(100, 0)}),
                         [](const ::testing::TestParamInfo<CushionCase>& info) { return info.param.name; });

TEST(EngineTable, SlowHeadOnContactStillRebounds) {
  // 100 px/s is 0.37 m/s, far below the library's usual restitution threshold.
  Table t;
  t.place(b2Vec2(206, 70), b2Vec2(330, 400));
  t.push(0, b2Vec2(0, -100));
  float lastApproach = 0.0f;
  for (int i = 0; i < 60 && t.velPx(0).y < 0.0f; ++i) {
    // Overwritten before each step; when the loop ends it holds the damped speed of the very step
    // that hit the cushion.
    lastApproach = -t.velPx(0).y * kDampingKeep;
    t.step();
  }
  ASSERT_GT(t.velPx(0).y, 0.0f);
  EXPECT_NEAR(t.velPx(0).y, 0.98f * lastApproach, 0.2f);  // about 98 px/s
}

struct CornerCase {
  const char* name;
  b2Vec2 start;
  b2Vec2 velocityPx;
};

class CornerBounce : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerBounce, BallComesOutOfEveryCornerWithBothComponentsReversed) {
  const CornerCase& c = GetParam();
  Table t;
  t.place(c.start, b2Vec2(206, 300), b2Vec2(206, 350), b2Vec2(206, 400));
  t.push(0, c.velocityPx);
  bool out = false;
  for (int i = 0; i < 30 && !out; ++i) {
    t.step();
    const b2Vec2 p = t.posPx(0);
    ASSERT_GT(p.x, 49.0f);
    ASSERT_LT(p.x, 363.0f);
    ASSERT_GT(p.y, 46.0f);
    ASSERT_LT(p.y, 681.0f);
    const b2Vec2 v = t.velPx(0);
    // Both products must be negative. After touching only the left side, (-1500, -1500) becomes
    // (+, -), the y product is still positive and the loop goes on. Stopping as soon as both have
    // turned also keeps later cushions out of the hit list.
    out = v.x * c.velocityPx.x < 0.0f && v.y * c.velocityPx.y < 0.0f;
  }
  EXPECT_TRUE(out) << "the ball did not come out of the corner";
  // Both sides were touched at the corner: one cushion entry each.
  EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{4, 4}));
}

// Each start is equally far from both of its sides: 120 - 63.6 and 666.4 - 610 are both 56.4 px.
// On a 45 degree path the ball therefore meets the two cushions together.
INSTANTIATE_TEST_SUITE_P(EveryCorner, CornerBounce,
                         ::testing::Values(CornerCase{"BottomLeft", b2Vec2(120, 117), b2Vec2(-1500, -1500)},
                                           CornerCase{"BottomRight", b2Vec2(292, 117), b2Vec2(1500, -1500)},
                                           CornerCase{"TopLeft", b2Vec2(120, 610), b2Vec2(-1500, 1500)},
                                           CornerCase{"TopRight", b2Vec2(292, 610), b2Vec2(1500, 1500)}),
                         [](const ::testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

TEST(EngineTable, BallOnBallContactConservesMomentum) {
  Table t;
  t.place(b2Vec2(150, 300), b2Vec2(165, 420));  // an off-centre hit
  t.push(0, b2Vec2(0, 1200));
  for (int i = 0; i < 60; ++i) {
    const b2Vec2 p0 = t.velPx(0) + t.velPx(2);
    t.step();
    if (t.speedPx(2) > 0.0f) {
      // Damping acts on both balls before the contact is solved; the contact itself is
      // internal to the pair.
      const b2Vec2 p1 = t.velPx(0) + t.velPx(2);
      // The balls have equal mass, so the sum of velocities stands for momentum. The tolerance
      // grows with the sum, about 1.2 px/s here.
      EXPECT_NEAR(p1.x, kDampingKeep * p0.x, 1e-3f * p0.Length());
      EXPECT_NEAR(p1.y, kDampingKeep * p0.y, 1e-3f * p0.Length());
      EXPECT_LT(t.velPx(0).x, -1.0f);  // the cue ball was deflected
      EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{2}));
      return;
    }
  }
  FAIL() << "ball 0 never reached ball 2";
}

TEST(EngineTable, HeadOnBallContactSeparatesAtTheBallsRestitution) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(206, 420));
  t.push(0, b2Vec2(0, 1200));
  for (int i = 0; i < 60; ++i) {
    const float approach = t.velPx(0).y * kDampingKeep;
    t.step();
    if (t.speedPx(2) > 0.0f) {
      // With equal masses and a restitution of 0.98, the struck ball leaves with 0.99 of the
      // approach speed and the cue ball keeps 0.01; their difference is the 0.98 checked.
      EXPECT_NEAR((t.velPx(2).y - t.velPx(0).y) / approach, 0.98f, 1e-3f);
      EXPECT_NEAR(t.velPx(0).x, 0.0f, 1e-3f);
      return;
    }
  }
  FAIL() << "ball 0 never reached ball 2";
}

}  // namespace
}  // namespace pooltest
