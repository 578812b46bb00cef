// Bonus targets: placement, collection by ball 0, removal after the step and clearing.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

// Counts everything in the world, balls included, so the tests compare it before and after a call
// and not with a fixed number.
int bodyCount(const Ball3GameEngine& e) { return e.getWorld()->GetBodyCount(); }

// Adds a target and registers it with the fake controller as active. A refused spot returns null
// and registers nothing, so callers can check the result.
b2Body* addTarget(Table& t, float x, float y, float r, int multiplier = 3) {
  b2Body* body = t.engine.addPenaltyCircleBody(x, y, r);
  if (body) {
    t.controller.targets[body] = vantelo::BonusTargetInfo{0, multiplier, true};
  }
  return body;
}

TEST(BonusTarget, TargetIsAStaticSensorWhereAsked) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  b2Body* target = addTarget(t, 206, 400, 20);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetType(), b2_staticBody);
  // Bodies are placed in world units; multiplying by kPpm gives the pixels the target was asked
  // for in.
  EXPECT_NEAR(target->GetPosition().x * kPpm, 206, 1e-3f);
  EXPECT_NEAR(target->GetPosition().y * kPpm, 400, 1e-3f);
  ASSERT_NE(target->GetFixtureList(), nullptr);
  EXPECT_TRUE(target->GetFixtureList()->IsSensor());
  EXPECT_NEAR(target->GetFixtureList()->GetShape()->m_radius * kPpm, 20, 1e-4f);
  EXPECT_TRUE(t.engine.isContainsPenaltyBody(target));
  EXPECT_FALSE(t.engine.isContainsPenaltyBody(t.ball(0)));
}

TEST(BonusTarget, BlockedSpotsAreRefusedAndChangeNothing) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  const int bodies = bodyCount(t.engine);
  EXPECT_EQ(t.engine.addPenaltyCircleBody(300, 620, 10), nullptr);  // over ball 2's box
  EXPECT_EQ(t.engine.addPenaltyCircleBody(55, 300, 10), nullptr);   // through the cushion
  EXPECT_EQ(t.engine.addPenaltyCircleBody(206, 675, 10), nullptr);
  // A refusal must not leave a half-made body behind in the world.
  EXPECT_EQ(bodyCount(t.engine), bodies);
  EXPECT_TRUE(t.engine.getPenaltyList().empty());
  ASSERT_NE(addTarget(t, 206, 400, 20), nullptr);
  // The centres are 25 pixels apart and the radii add up to 30, so the circles overlap by 5.
  EXPECT_EQ(t.engine.addPenaltyCircleBody(206, 425, 10), nullptr) << "over another target";
}

TEST(BonusTarget, ObjectBallRollsThroughWithoutCollecting) {
  Table t;
  // Ball 0 waits off to the side, so only ball 2, rolling straight up x = 206, meets the target.
  t.place(b2Vec2(80, 100), b2Vec2(206, 150));
  addTarget(t, 206, 350, 20);
  t.engine.applyForce(2, 0, 15, 0, 0);
  b2Body* target = t.engine.getPenaltyList().front();  // the shot's world holds a new body
  t.runShot();
  // The target spans y 330 to 370, so beyond 400 the ball's centre has left it well behind.
  EXPECT_GT(t.posPx(2).y, 400.0f) << "ball 2 passed the target";
  EXPECT_TRUE(t.controller.targets[target].active);
  EXPECT_TRUE(t.engine.isContainsPenaltyBody(target));
  EXPECT_TRUE(t.listener.blocked.empty());
  EXPECT_TRUE(t.listener.destroyed.empty());
}

TEST(BonusTarget, BallZeroCollectsOnceAndTheTargetIsGoneAfterThatStep) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  addTarget(t, 206, 350, 20);
  const int bodies = bodyCount(t.engine);
  t.engine.applyForce(0, 0, 15, 0, 0);
  b2Body* target = t.engine.getPenaltyList().front();  // the shot's world holds a new body
  // Stays -1 until the first step that reports a collection, so the checks in the loop run once,
  // right after that step.
  int stepOfCollection = -1;
  for (int i = 0; i < 400 && t.engine.isRunning(); ++i) {
    // Taken before the step, so that the speed afterwards can be compared with damping as the only
    // change.
    const b2Vec2 v = t.velPx(0);
    t.step();
    if (stepOfCollection < 0 && !t.listener.blocked.empty()) {
      stepOfCollection = i;
      // The body is destroyed by now. From here on the pointer is only compared or used as a key,
      // never followed.
      EXPECT_FALSE(t.engine.isContainsPenaltyBody(target));
      EXPECT_EQ(bodyCount(t.engine), bodies - 1);
      // A sensor: the ball rolls on undeflected.
      EXPECT_NEAR(t.velPx(0).x, 0.0f, 1e-4f);
      EXPECT_NEAR(t.velPx(0).y, v.y * kDampingKeep, 1e-2f);
    }
  }
  // Without this, a ball that missed the target would skip the checks in the loop unnoticed.
  ASSERT_GE(stepOfCollection, 0);
  EXPECT_GT(t.posPx(0).y, 400.0f);
  EXPECT_EQ(t.listener.blocked, (std::vector<b2Body*>{target}));
  ASSERT_EQ(t.listener.destroyed.size(), 1u);
  EXPECT_EQ(t.listener.destroyed[0].first, target);
  // The flag tells a collected target, true, from one that was merely cleared away, false.
  EXPECT_TRUE(t.listener.destroyed[0].second);
  EXPECT_FALSE(t.controller.targets[target].active);
  EXPECT_TRUE(t.engine.getHitList().empty()) << "a target is no entry of the record";
}

TEST(BonusTarget, RollingOverATargetCancelsFollow) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  addTarget(t, 206, 250, 20);
  t.engine.applyForce(0, 0, 15, 0, 8.0f);
  // The bound keeps a missed target from looping forever; the size check below then fails.
  for (int i = 0; i < 100 && t.listener.blocked.empty(); ++i) {
    t.step();
  }
  ASSERT_EQ(t.listener.blocked.size(), 1u);
  EXPECT_EQ(t.data(0)->followSpin, 0.0f);
  // The empty record shows that no recorded hit came before, so it was the target that took the
  // follow away.
  EXPECT_TRUE(t.engine.getHitList().empty());
}

TEST(BonusTarget, ClearingRaisesOneNotCollectedPerTargetInCreationOrder) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  b2Body* first = addTarget(t, 120, 400, 15);
  b2Body* second = addTarget(t, 280, 300, 25);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  t.engine.removeAllPenaltyBody();
  EXPECT_EQ(t.listener.destroyed, (std::vector<std::pair<b2Body*, bool>>{{first, false}, {second, false}}));
  EXPECT_TRUE(t.engine.getPenaltyList().empty());
  // With no targets left, a second clearing must raise no further events: the count stays at 2.
  t.engine.removeAllPenaltyBody();
  EXPECT_EQ(t.listener.destroyed.size(), 2u);
}

TEST(BonusTarget, OnlyTargetsAreEverDestroyed) {
  Table t;
  b2Body* target = addTarget(t, 120, 400, 15);
  // Counted with the target in place, so the final check expects exactly one body fewer.
  const int bodies = bodyCount(t.engine);
  t.engine.removePenaltyBody(t.ball(1), false);  // a ball is no target
  t.engine.removePenaltyBody(nullptr, false);
  EXPECT_EQ(bodyCount(t.engine), bodies);
  EXPECT_TRUE(t.listener.destroyed.empty());
  t.engine.removePenaltyBody(target, false);
  t.engine.removePenaltyBody(target, false);  // already gone
  EXPECT_EQ(t.listener.destroyed.size(), 1u);
  EXPECT_EQ(bodyCount(t.engine), bodies - 1);
}

TEST(BonusTarget, EngineTakesItsTargetsAwayWhenDestroyed) {
  // Declared outside the inner block so that they outlive the engine, whose destructor still
  // reports to the listener.
  FakeController controller;
  FakeAppLink app;
  RecordingListener listener;
  {
    Ball3GameEngine engine(vantelo::GAMEKIND_4BALL, &listener, &controller);
    engine.setAppLink(&app);
    ASSERT_NE(engine.addPenaltyCircleBody(120, 400, 15), nullptr);
  }
  // The target was never collected, so its one event carries false, just as when targets are
  // cleared by hand.
  ASSERT_EQ(listener.destroyed.size(), 1u);
  EXPECT_FALSE(listener.destroyed[0].second);
}

}  // namespace
}  // namespace pooltest
