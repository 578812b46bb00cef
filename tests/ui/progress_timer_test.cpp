/*
 * Checks timers that count an int64_t from one value to another and report to callbacks on the
 * way. The watcher collects both kinds of report, and run() advances its frame number together
 * with the engine, so a finish can be pinned to a frame. Values strictly between the ends arrive
 * as steps, and the end value arrives once, as the finish. The timer object keeps itself alive
 * until destroy() is called, so each test ends its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "UiTestEnv.h"
#include "engine/core/Node.h"
#include "ui/ProgressTimerProc.h"

namespace {

using uitest::UiTest;

// Records what the scheduler reports, with the frame on which it came.
class Watcher : public engine::Ref {
 public:
  void onStep(engine::Node* node, int64_t* value) {
    EXPECT_EQ(node, m_pExpectedNode);
    steps.push_back(*value);
  }
  void onFinish(engine::Node* node, int64_t* value) {
    EXPECT_EQ(node, m_pExpectedNode);
    finishes.push_back(*value);
    finishFrame = frame;
    if (m_pDestroyOnFinish) m_pDestroyOnFinish->destroy();
  }
  std::vector<int64_t> steps;
  std::vector<int64_t> finishes;
  int frame = 0;
  // Stays -1 until a finish is reported.
  int finishFrame = -1;
  engine::Node* m_pExpectedNode = nullptr;
  // When set, the finish callback destroys the timer object while that object is still in the
  // middle of its update.
  ProgressTimerProc* m_pDestroyOnFinish = nullptr;
};

class ProgressTimerTest : public UiTest {
 protected:
  static void run(Watcher& w, int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the frame runs, so a callback in the first frame sees 1; the row with
      // duration 0 relies on that.
      ++w.frame;
      frames();
    }
  }
};

struct TimerCase {
  const char* name;
  float duration;
  int64_t from, to;
  // One second takes 60 frames; the upper bound leaves one more, since summed float steps can fall
  // just short of the duration.
  int finishMin, finishMax;  // frame range of the single finish call
  bool stepsExpected;
};

TEST_F(ProgressTimerTest, CountsToTheEndValueAndFinishesOnce) {
  const TimerCase cases[] = {
      {"0 to 100 over 1 s", 1.0f, 0, 100, 60, 61, true},
      {"100 to 0 over 1 s", 1.0f, 100, 0, 60, 61, true},
      {"duration 0", 0.0f, 0, 100, 1, 1, false},
      {"10 to 10 over 0.5 s", 0.5f, 10, 10, 30, 31, false},
      {"-5 to 1000000000000 over 2 s", 2.0f, -5, 1000000000000LL, 120, 121, true},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressTimerProc* proc = ProgressTimerProc::create();
    ASSERT_NE(proc, nullptr);
    Watcher w;
    engine::Node* node = engine::Node::create();
    w.m_pExpectedNode = node;
    proc->addProgressTimer(c.duration, c.from, c.to, node, &w, progresstimer_selector(Watcher::onFinish), &w,
                           progresstimer_selector(Watcher::onStep));
    // The ten spare frames would expose a second finish.
    run(w, c.finishMax + 10);

    ASSERT_EQ(w.finishes.size(), 1u);
    EXPECT_EQ(w.finishes[0], c.to);
    EXPECT_GE(w.finishFrame, c.finishMin);
    EXPECT_LE(w.finishFrame, c.finishMax);
    EXPECT_EQ(proc->getCount(), 0u);
    EXPECT_EQ(!w.steps.empty(), c.stepsExpected);
    // The row from 10 to 10 takes the downward branch, but it has no steps to check.
    const bool up = c.from < c.to;
    for (size_t i = 0; i < w.steps.size(); ++i) {
      if (up) {
        EXPECT_LT(w.steps[i], c.to);
        EXPECT_GT(w.steps[i], c.from);
        if (i) {
          // Strictly greater, so the same value is never reported on two frames.
          EXPECT_GT(w.steps[i], w.steps[i - 1]);
        }
      } else {
        EXPECT_GT(w.steps[i], c.to);
        EXPECT_LT(w.steps[i], c.from);
        if (i) {
          EXPECT_LT(w.steps[i], w.steps[i - 1]);
        }
      }
    }
    proc->destroy();
  }
}

TEST_F(ProgressTimerTest, EntriesRunSideBySideAndMissingCallbacksAreSkipped) {
  ProgressTimerProc* proc = ProgressTimerProc::create();
  Watcher w;
  proc->addProgressTimer(0.5f, 0, 30, nullptr, nullptr, nullptr, nullptr, nullptr);
  proc->addProgressTimer(0.25f, 0, 1000, nullptr, &w, progresstimer_selector(Watcher::onFinish), nullptr, nullptr);
  EXPECT_EQ(proc->getCount(), 2u);
  // 0.25 s is 15 frames, so 16 are enough for the second entry while the first still needs about
  // 30.
  run(w, 16);
  EXPECT_EQ(w.finishes, std::vector<int64_t>{1000});
  EXPECT_EQ(proc->getCount(), 1u);
  run(w, 20);
  EXPECT_EQ(proc->getCount(), 0u);
  proc->destroy();
}

// Counts its own destruction.
class ProbeProc : public ProgressTimerProc {
 public:
  explicit ProbeProc(bool* gone) : m_pGone(gone) {}
  ~ProbeProc() override { *m_pGone = true; }
  // Written by the destructor, so the bool must outlive the object.
  bool* m_pGone;
};

TEST_F(ProgressTimerTest, DestroyStopsEverythingAndReleasesTheScheduler) {
  bool gone = false;
  ProbeProc* proc = engine::createRef<ProbeProc>(&gone);
  Watcher w;
  proc->addProgressTimer(1.0f, 0, 100, nullptr, &w, progresstimer_selector(Watcher::onFinish), &w,
                         progresstimer_selector(Watcher::onStep));
  run(w, 10);
  EXPECT_FALSE(gone);  // keeps itself alive once the pool has drained
  const size_t seen = w.steps.size();
  EXPECT_GT(seen, 0u);
  proc->destroy();
  EXPECT_TRUE(gone);
  // With the 10 frames before, this goes past the full second, so a timer still running would have
  // finished.
  run(w, 60);
  EXPECT_EQ(w.steps.size(), seen);
  EXPECT_TRUE(w.finishes.empty());
}

TEST_F(ProgressTimerTest, DestroyFromAFinishCallbackIsSafe) {
  bool gone = false;
  ProbeProc* proc = engine::createRef<ProbeProc>(&gone);
  Watcher w;
  w.m_pDestroyOnFinish = proc;
  proc->addProgressTimer(0.0f, 0, 7, nullptr, &w, progresstimer_selector(Watcher::onFinish), nullptr, nullptr);
  // Due in the same frame as the entry before it, whose callback destroys the timer, so the value
  // 8 must never arrive.
  proc->addProgressTimer(0.0f, 0, 8, nullptr, &w, progresstimer_selector(Watcher::onFinish), nullptr, nullptr);
  run(w, 3);
  EXPECT_TRUE(gone);
  EXPECT_EQ(w.finishes, std::vector<int64_t>{7});  // nothing advances after destroy()
}

}  // namespace
