#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::Scheduler;

namespace {

void run(Scheduler& s, int frames, float dt = 1.0f / 60.0f) {
  for (int i = 0; i < frames; ++i) s.update(dt);
}

int g_target;  // any address serves as a target

TEST(Scheduler, IntervalTimerFiresOnVirtualTime) {
  struct Case {
    float interval;
    int frames;
    int expected;
  } cases[] = {
      {0.5f, 60, 2},   // a half-second timer over one second of frames
      {0.0f, 10, 10},  // every frame
      {1.0f, 59, 0},
      {1.0f, 60, 1},
  };
  for (const Case& c : cases) {
    Scheduler s;
    int fired = 0;
    s.schedule([&](float) { ++fired; }, &g_target, "t", c.interval);
    run(s, c.frames);
    EXPECT_EQ(fired, c.expected) << "interval " << c.interval << " frames " << c.frames;
  }
}

TEST(Scheduler, TheTimesATimerIsToldAddUpToTheTimeThatPassed) {
  struct Case {
    float interval;
    float dt;
  } cases[] = {{0.01f, 1.0f / 60}, {0.02f, 1.0f / 60}, {0.5f, 1.0f / 60}, {0.0f, 1.0f / 30}, {0.1f, 0.25f}};
  for (const Case& c : cases) {
    Scheduler s;
    double told = 0;
    int calls = 0;
    s.schedule(
        [&](float dt) {
          told += dt;
          ++calls;
        },
        &g_target, "t", c.interval);
    const int frames = 600;
    run(s, frames, c.dt);
    // Everything up to the last call is told; what came after it is not yet.
    EXPECT_LE(told, frames * static_cast<double>(c.dt) + 1e-3) << c.interval << " at " << c.dt;
    EXPECT_GE(told, frames * static_cast<double>(c.dt) - std::max(c.interval, c.dt) - 1e-3) << c.interval;
    EXPECT_GT(calls, 0);
  }
}

TEST(Scheduler, RepeatAndDelay) {
  Scheduler s;
  std::vector<int> fires;
  int frame = 0;
  // Delay 0.1 s, then every 0.1 s, 2 repeats: three calls in all.
  s.schedule([&](float) { fires.push_back(frame); }, &g_target, "t", 0.1f, 2, 0.1f);
  for (frame = 1; frame <= 60; ++frame) s.update(1.0f / 60.0f);
  ASSERT_EQ(fires.size(), 3u);
  EXPECT_EQ(fires[0], 6);
  EXPECT_EQ(fires[1], 12);
  EXPECT_EQ(fires[2], 18);
  EXPECT_FALSE(s.isScheduled("t", &g_target));
}

TEST(Scheduler, PausedTargetHoldsItsPlace) {
  Scheduler s;
  int fired = 0;
  s.schedule([&](float) { ++fired; }, &g_target, "t", 0.5f);
  run(s, 20);  // 1/3 s in
  s.pauseTarget(&g_target);
  run(s, 120);
  EXPECT_EQ(fired, 0);
  s.resumeTarget(&g_target);
  run(s, 9);
  EXPECT_EQ(fired, 0);
  run(s, 1);  // 30 frames of running time in all
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, PauseBeforeScheduleStartsPaused) {
  Scheduler s;
  int fired = 0;
  s.pauseTarget(&g_target);
  s.schedule([&](float) { ++fired; }, &g_target, "t", 0.0f);
  run(s, 3);
  EXPECT_EQ(fired, 0);
  s.resumeTarget(&g_target);
  run(s, 3);
  EXPECT_EQ(fired, 3);
}

TEST(Scheduler, CallbacksMayUnscheduleOrScheduleDuringATick) {
  Scheduler s;
  int self = 0, other = 0, late = 0;
  int a, b;
  s.schedule(
      [&](float) {
        ++self;
        s.unschedule("self", &a);
      },
      &a, "self", 0.0f);
  s.schedule(
      [&](float) {
        ++other;
        // Scheduling more timers (on this target and a new one) while iterating.
        s.schedule([&](float) { ++late; }, &b, "late", 0.0f);
        s.schedule([&](float) { ++late; }, &a, "late2", 0.0f);
        s.unschedule("other", &a);
      },
      &a, "other", 0.0f);
  run(s, 5);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(late, 8);  // both new timers run on each of the following four frames
}

TEST(Scheduler, UpdatesRunByPriorityBeforeTimers) {
  Scheduler s;
  std::string order;
  int a, b, c;
  s.schedule([&](float) { order += "T"; }, &c, "t", 0.0f);
  s.scheduleUpdate([&](float) { order += "2"; }, &a, 2);
  s.scheduleUpdate([&](float) { order += "1"; }, &b, -1);
  s.update(0.016f);
  EXPECT_EQ(order, "12T");
  s.unscheduleAllForTarget(&a);
  s.update(0.016f);
  EXPECT_EQ(order, "12T1T");
}

}  // namespace
