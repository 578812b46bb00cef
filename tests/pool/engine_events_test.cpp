// Order of the engine's events within a tick and across one shot.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

// Within one world step: contact events, then targets destroyed, then the shot's end, then Step.
// A contact also ends when its target is destroyed, so EndContact may follow a destruction.
int rankInStep(const std::string& e) {
  if (e == "BeginContact" || e == "onBlockBodyCollide") {
    return 0;
  }
  if (e == "OnDestroyPenaltyBody(true)") {
    return 1;
  }
  if (e == "Turn_Run_end") {
    return 2;
  }
  if (e == "Step") {
    return 3;
  }
  return -1;
}

TEST(EngineEvents, EachTickRaisesStepEventsInOrderThenStepEnd) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(206, 480));
  b2Body* target = t.engine.addPenaltyCircleBody(206, 300, 20);
  ASSERT_NE(target, nullptr);
  t.controller.targets[target] = vantelo::BonusTargetInfo{2, 5, true};
  t.engine.applyForce(0, 0, 25, 0, 0);
  ASSERT_EQ(t.listener.events, (std::vector<std::string>{"Turn_Run_start"}));
  t.listener.events.clear();

  int ticks = 0;
  int destroyedInTicks = 0;
  bool ended = false;
  while (!ended && ticks < 400) {
    t.engine.tick(0.05f);  // three steps, then the carried remainder
    ++ticks;
    const std::vector<std::string> events = t.listener.events;
    t.listener.events.clear();
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back(), "StepEnd");
    int rank = 0;
    int steps = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
      const std::string& e = events[i];
      if (e == "EndContact") {
        ASSERT_LE(rank, 1) << "EndContact after the shot's end";
        continue;
      }
      const int r = rankInStep(e);
      ASSERT_GE(r, 0) << "unexpected event " << e;
      ASSERT_GE(r, rank) << e << " after a later kind of event in the same step";
      rank = r == 3 ? 0 : r;
      steps += r == 3 ? 1 : 0;
      if (e == "onBlockBodyCollide") {
        ASSERT_EQ(events[i + 1], "BeginContact") << "the target's own contact follows";
      }
      destroyedInTicks += e == "OnDestroyPenaltyBody(true)" ? 1 : 0;
      ended = ended || e == "Turn_Run_end";
    }
    ASSERT_EQ(events[events.size() - 2], "Step");
    ASSERT_TRUE(steps == 3 || steps == 2) << steps;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(destroyedInTicks, 1);

  // The rules come after the shot, with the clean-up event before the result.
  EXPECT_EQ(t.engine.checkTurnResult(), vantelo::TURN_NOSCORE);  // ball 2 only
  EXPECT_EQ(t.listener.events, (std::vector<std::string>{"Hole_EventEnd"}));
}

TEST(EngineEvents, TargetCollectedInAStepIsDestroyedBeforeThatStepIsReported) {
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  b2Body* target = t.engine.addPenaltyCircleBody(206, 250, 20);
  t.controller.targets[target] = vantelo::BonusTargetInfo{0, 2, true};
  t.engine.applyForce(0, 0, 25, 0, 0);
  t.listener.events.clear();
  while (t.listener.blocked.empty()) {
    t.step();
  }
  EXPECT_EQ(t.listener.events.back(), "StepEnd");
  const std::vector<std::string> lastStep(t.listener.events.end() - 6, t.listener.events.end());
  EXPECT_EQ(lastStep, (std::vector<std::string>{"onBlockBodyCollide", "BeginContact", "OnDestroyPenaltyBody(true)",
                                                "EndContact", "Step", "StepEnd"}));
}

}  // namespace
}  // namespace pooltest
