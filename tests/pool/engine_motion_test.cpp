// Shots, fixed-step ticking, stopping, the cushion spin rule and the follow/draw correction.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

// 0.04 s holds two steps of 1/60 s and leaves 0.00667 s, which the next tick adds to its own time.
// StepEnd comes once per tick, however many steps it makes.
TEST(EngineTick, StepsInFixedSixtiethsAndCarriesTheRest) {
  Table t;
  t.engine.tick(0.04f);
  EXPECT_EQ(t.listener.steps, 2);
  EXPECT_EQ(t.listener.stepEnds, 1);
  EXPECT_NEAR(t.engine.getStepRemainder(), 0.00667f, 1e-5f);
  t.engine.tick(0.01f);  // 0.05 s in all: the third step
  EXPECT_EQ(t.listener.steps, 3);
  EXPECT_NEAR(t.engine.getStepRemainder(), 0.0f, 1e-5f);
}

// Each frame lands right on a step boundary, so accumulated rounding must not make a frame skip a
// step or take two over ten seconds of play.
TEST(EngineTick, SteadySixtiethFramesStepOncePerFrame) {
  Table t;
  for (int frame = 1; frame <= 600; ++frame) {
    t.engine.tick(1.0f / 60.0f);
    ASSERT_EQ(t.listener.steps, frame);
  }
}

// Two seconds would be 120 steps. The cap bounds the work of one tick, and the surplus is
// discarded, so the next normal frame makes one step instead of catching up.
TEST(EngineTick, LongFrameMakesAtMostSixtyStepsAndDropsTheRest) {
  Table t;
  t.engine.tick(2.0f);
  EXPECT_EQ(t.listener.steps, 60);
  EXPECT_NEAR(t.engine.getStepRemainder(), 0.0f, 1e-5f);
  t.engine.tick(1.0f / 60.0f);
  EXPECT_EQ(t.listener.steps, 61);
}

TEST(EngineTick, ShortFrameRaisesOnlyStepEnd) {
  Table t;
  t.engine.tick(0.01f);
  EXPECT_EQ(t.listener.events, (std::vector<std::string>{"StepEnd"}));
  EXPECT_NEAR(t.engine.getStepRemainder(), 0.01f, 1e-7f);
}

TEST(EngineShot, BallOutOfPlayTakesNoShot) {
  Table t;
  t.engine.ballRemove(0);
  t.engine.applyForce(0, 0, 100, 0, 0);
  EXPECT_FALSE(t.engine.isRunning());
  EXPECT_EQ(t.speedPx(0), 0.0f);
  // The shot is refused before anything is announced: no Turn_Run_start reaches the listener.
  EXPECT_TRUE(t.listener.events.empty());
}

// A shot counts as running from applyForce until a step finds the balls at rest. The first 0.01 s
// makes no step, so even a motionless shot stays running until the total passes 1/60 s.
TEST(EngineShot, ZeroForceShotEndsAtTheNextStep) {
  Table t;
  t.engine.applyForce(0, 0, 0, 0, 0);
  EXPECT_TRUE(t.engine.isRunning());
  t.engine.tick(0.01f);  // no step yet
  EXPECT_TRUE(t.engine.isRunning());
  t.engine.tick(0.01f);
  EXPECT_FALSE(t.engine.isRunning());
  // The order matters to listeners: Turn_Run_end is raised within the step's processing, ahead of
  // that step's own Step event, and StepEnd closes the tick.
  EXPECT_EQ(t.listener.events,
            (std::vector<std::string>{"Turn_Run_start", "StepEnd", "Turn_Run_end", "Step", "StepEnd"}));
}

TEST(EngineShot, ShotTurnsTheBallTowardsItsAim) {
  Table t;
  t.engine.applyForce(0, 0, 100, 0, 0);  // straight up: |180 - (-90)| = 270 degrees
  EXPECT_NEAR(t.ball(0)->GetAngle(), 270.0f * b2_pi / 180.0f, 1e-5f);
  t.engine.setBall(0, 0);
  t.engine.applyForce(0, -100, 0, 0, 0);  // to the left: a full turn
  // Compared through cosine and sine because a full turn and no turn are the same heading.
  EXPECT_NEAR(std::cos(t.ball(0)->GetAngle()), 1.0f, 1e-6f);
  EXPECT_NEAR(std::sin(t.ball(0)->GetAngle()), 0.0f, 1e-5f);
  t.engine.applyForce(0, 50, 50, 0, 0);  // up and right: |180 - (-45)| = 225 degrees
  EXPECT_NEAR(t.ball(0)->GetAngle(), 225.0f * b2_pi / 180.0f, 1e-5f);
}

TEST(EngineShot, FullSideSpinGivesAboutOneHundredFortyNineRadiansPerSecond) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(300, 600));
  // The last two arguments are side spin and follow spin. Negative side spin turns the ball
  // clockwise, hence the negative angular velocity.
  t.engine.applyForce(0, 100, 0, -14.6f, 0);
  t.step();
  EXPECT_NEAR(t.ball(0)->GetAngularVelocity(), -148.9f, 0.1f);
  t.step();  // the torque acted over one step only
  EXPECT_NEAR(t.ball(0)->GetAngularVelocity(), -148.9f, 0.1f);
}

// Speeds on either side of the stop threshold, in pixels per second.
struct StopCase {
  float speedPx;
  bool stops;
};

class EngineStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(EngineStop, BallAtOrBelowFivePixelsPerSecondIsStoppedAfterTheStep) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(300, 600));
  t.push(0, b2Vec2(0, GetParam().speedPx));
  // Spin is given as well, to show that stopping a ball clears its rotation along with its
  // velocity.
  t.ball(0)->SetAngularVelocity(2.0f);
  t.step();
  if (GetParam().stops) {
    EXPECT_EQ(t.speedPx(0), 0.0f);
    EXPECT_EQ(t.ball(0)->GetAngularVelocity(), 0.0f);
  } else {
    // A ball above the threshold loses only the damping of one step.
    EXPECT_NEAR(t.speedPx(0), GetParam().speedPx * kDampingKeep, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, EngineStop, ::testing::Values(StopCase{4.0f, true}, StopCase{6.0f, false}));

// Balls are examined in order and the scan breaks off at the first one still moving. Ball 2 at 4
// px/s would qualify for stopping, but it keeps rolling until ball 0 has dropped to the threshold;
// then one scan stops both.
TEST(EngineStop, SettleScanEndsAtTheFirstMovingBall) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(300, 600));
  t.push(0, b2Vec2(0, 6));
  t.push(2, b2Vec2(0, 4));
  t.step();
  EXPECT_GT(t.speedPx(0), 5.0f);
  EXPECT_GT(t.speedPx(2), 0.0f) << "ball 2 lies beyond the moving ball 0";
  // The bound keeps the loop finite should ball 0 never settle; the check after it then fails.
  for (int i = 0; i < 20 && t.speedPx(0) > 0.0f; ++i) {
    t.step();
  }
  EXPECT_EQ(t.speedPx(0), 0.0f);
  EXPECT_EQ(t.speedPx(2), 0.0f);
}

// Spin before and after the step of the first cushion contact.
struct SpinAtCushion {
  float before = 0.0f;
  float after = 0.0f;
};

// Takes the step as a callable so that the engine and a plain Box2D world are measured in the same
// way. The bounce is recognised by vy turning from negative to positive, so it works for the
// bottom cushion. Without a bounce in 30 steps both spins come back as 0, which callers must rule
// out.
template <typename StepFn, typename Body>
SpinAtCushion spinThroughCushion(StepFn step, Body body) {
  SpinAtCushion s;
  for (int i = 0; i < 30; ++i) {
    const float vy = body->GetLinearVelocity().y;
    // Read ahead of the step, since the solver changes the spin inside it.
    s.before = body->GetAngularVelocity();
    step();
    if (vy < 0.0f && body->GetLinearVelocity().y > 0.0f) {
      s.after = body->GetAngularVelocity();
      return s;
    }
  }
  return SpinAtCushion();
}

// The spin after the cushion is 0.9 of the spin before it plus 0.1 of what the solver alone would
// leave. If the solver took 148.9 down to 50, the engine would keep 134.0 + 5.0 = 139.0.
TEST(EngineCushionSpin, CushionTakesOnlyATenthOfTheSolversChangeOfSpin) {
  // The engine's shot...
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(300, 600));
  t.engine.applyForce(0, 0, -100, 14.6f, 0);
  const SpinAtCushion engine = spinThroughCushion([&] { t.step(); }, t.ball(0));

  // ...and the same ball in a world with the same bodies but no engine callbacks.
  b2World bare(b2Vec2(0, 0));
  vantelo::B2Table::configureWorld(&bare);
  vantelo::B2Table::createCushionLoop(&bare, nullptr);
  b2Body* ball = vantelo::B2Table::createBall(&bare, 206, 300, 0);
  // Impulse and torque repeat the engine's shot by hand; the comparison below holds only while
  // they match what applyForce does.
  ball->ApplyLinearImpulse(b2Vec2(0, -100 * 0.29f / kPpm), ball->GetWorldCenter(), true);
  ball->ApplyTorque(0.12f, true);
  const SpinAtCushion plain = spinThroughCushion([&] { bare.Step(kStep, 120, 120); }, ball);

  // These two guards reject the zeros returned when no bounce was seen.
  ASSERT_GT(engine.before, 140.0f);
  ASSERT_NE(plain.after, 0.0f);
  // Equal spins on arrival show that any later difference comes from the contact itself.
  EXPECT_NEAR(engine.before, plain.before, 1e-3f);
  EXPECT_NEAR(engine.after, 0.9f * engine.before + 0.1f * plain.after, 0.05f);
  EXPECT_GT(engine.after / engine.before, 0.88f);  // keeps about 90 %
  EXPECT_LT(plain.after / plain.before, 0.5f);     // where the bare solver keeps far less
}

// Speed of ball 0 at the step its first contact begins, with a given aim overlap.
struct FirstContact {
  b2Vec2 before;  // velocity before that step, px/s
  b2Vec2 after;   // velocity after it, px/s
  // Stays false if nothing was touched within the step limit; the velocities then mean nothing.
  bool found = false;
};

// Steps until the hit list grows, so a cushion ends the search just as a ball does. `before` is
// overwritten on every pass and ends up as the velocity just ahead of the contact step.
FirstContact firstContactOf(Table& t) {
  FirstContact r;
  for (int i = 0; i < 200; ++i) {
    const size_t hits = t.engine.getHitList().size();
    r.before = t.velPx(0);
    t.step();
    if (t.engine.getHitList().size() > hits) {
      r.after = t.velPx(0);
      r.found = true;
      return r;
    }
  }
  return r;
}

TEST(EngineFollow, SideSpinAloneHalvesTheSpeedAfterTheFirstContactWhenABallIsAimedAt) {
  // A half-ball cut: the cue ball keeps plenty of speed after the contact.
  auto shoot = [](float overlap, float side, FirstContact& out, std::vector<int>& hits) {
    Table t;
    // The target is 14.6 px to the side, half of the 29.2 px between touching centres.
    t.place(b2Vec2(206, 300), b2Vec2(220.6f, 500));
    // The controller's overlap tells the engine whether a ball is aimed at: 0 means none, and the
    // spin correction then stays off.
    t.controller.overlap = overlap;
    t.engine.applyForce(0, 0, 40, side, 0);
    out = firstContactOf(t);
    t.step();
    hits = t.engine.getHitList();
    return t.speedPx(0);
  };
  FirstContact aimed, unaimed;
  std::vector<int> hitsAimed, hitsUnaimed;
  shoot(13.7f, 14.6f, aimed, hitsAimed);
  shoot(0.0f, 14.6f, unaimed, hitsUnaimed);
  ASSERT_TRUE(aimed.found);
  ASSERT_TRUE(unaimed.found);
  // Shows that the first contact was ball 2 and not a cushion, which would take another path.
  EXPECT_EQ(hitsAimed, (std::vector<int>{2}));
  // Keeps the ratio below meaningful: dividing by a nearly stopped ball's speed would prove
  // nothing.
  EXPECT_GT(unaimed.after.Length(), 100.0f);
  EXPECT_NEAR(aimed.after.Length() / unaimed.after.Length(), 0.5f, 1e-4f);
  // Direction is kept.
  EXPECT_NEAR(b2Cross(aimed.after, unaimed.after) / (aimed.after.Length() * unaimed.after.Length()), 0.0f, 1e-4f);
}

// The first contact uses up the stored spin and clears the pending flag. If either survived, the
// next step would change the speed again; instead it shows just the ordinary damping.
TEST(EngineFollow, CorrectionRunsOncePerShot) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(220.6f, 500));
  t.controller.overlap = 13.7f;
  t.engine.applyForce(0, 0, 40, 14.6f, 0);
  ASSERT_TRUE(firstContactOf(t).found);
  EXPECT_EQ(t.data(0)->sideSpin, 0.0f);
  EXPECT_FALSE(t.data(0)->spinPending);
  const float v = t.speedPx(0);
  t.step();
  EXPECT_NEAR(t.speedPx(0) / v, kDampingKeep, 1e-5f);
}

struct FollowCase {
  const char* name;
  float followSpin;
  float sign;  // +1 the cue ball goes on along its line, -1 it comes back
};

class EngineFollowCentreOn : public ::testing::TestWithParam<FollowCase> {};

// A head-on hit would almost stop the cue ball, so the speed seen afterwards comes from the
// correction. The expected 0.485 is half of k = 0.97, and the sign of the follow spin decides
// between going on and coming back.
TEST_P(EngineFollowCentreOn, CueBallMovesAlongItsOldLineAtAboutHalfItsImpactSpeed) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(206, 500));
  t.controller.overlap = kCentreOnOverlapPx;  // k = 0.97, a = 0.9603 at full spin
  t.engine.applyForce(0, 0, 40, 0, GetParam().followSpin);
  const FirstContact c = firstContactOf(t);
  ASSERT_TRUE(c.found);
  const float impact = c.before.Length();
  // The tolerance scales with the impact speed, so the check limits the deviation in direction.
  EXPECT_NEAR(c.after.x, 0.0f, 1e-3f * impact);
  EXPECT_GT(GetParam().sign * c.after.y, 0.0f);
  EXPECT_NEAR(c.after.Length() / impact, 0.485f, 0.01f);
  EXPECT_EQ(t.data(0)->followSpin, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(FollowAndDraw, EngineFollowCentreOn,
                         ::testing::Values(FollowCase{"Follow", 14.6f, 1.0f}, FollowCase{"Draw", -14.6f, -1.0f}),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

// The same full follow shot is played with and without an aimed ball. Without one the spin is
// ignored and the cue ball passes nearly all its speed to ball 2.
TEST(EngineFollow, WithoutAnAimedBallFollowChangesNothing) {
  auto impactSpeed = [](float overlap) {
    Table t;
    t.place(b2Vec2(206, 300), b2Vec2(206, 500));
    t.controller.overlap = overlap;
    t.engine.applyForce(0, 0, 40, 0, 14.6f);
    return firstContactOf(t).after;
  };
  const b2Vec2 plain = impactSpeed(0.0f);
  const b2Vec2 aimed = impactSpeed(kCentreOnOverlapPx);
  EXPECT_LT(plain.Length(), 0.05f * aimed.Length());  // a head-on hit all but stops it
}

}  // namespace
}  // namespace pooltest
