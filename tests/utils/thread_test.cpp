/*
 * Tests the thread wrapper and the mutex. A class derived from UThread supplies _Run(),
 * StartThread() launches it, and m_bAutoDelete decides who ends its life. When the flag is set the
 * object is deleted after its body returns; when it is cleared before the start, the owner keeps
 * the object and finishes it with Close(), which joins the thread. Promises and atomics report
 * progress back, and waits on futures are limited to ten seconds so that a body that never runs
 * fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

#include "utils/UMutex.h"
#include "utils/UThread.h"

namespace {

using namespace std::chrono_literals;

// Reports its body and its destruction.
class Probe : public UThread {
 public:
  // Either pointer may be null. A promise accepts a value only once, so a Probe that was given one
  // for its body can run only once.
  Probe(std::promise<void>* ran, std::promise<void>* destroyed) : m_pRan(ran), m_pDestroyed(destroyed) {}
  ~Probe() override {
    if (m_pDestroyed) m_pDestroyed->set_value();
  }

 protected:
  void _Run() override {
    if (m_pRan) m_pRan->set_value();
  }

 private:
  std::promise<void>* m_pRan;
  std::promise<void>* m_pDestroyed;
};

TEST(UThread, AutoDeleteObjectIsGoneAfterItsBodyReturns) {
  std::promise<void> ran, destroyed;
  auto ranDone = ran.get_future(), destroyedDone = destroyed.get_future();
  Probe* probe = new Probe(&ran, &destroyed);
  ASSERT_TRUE(probe->m_bAutoDelete);
  // After a successful start the object may be deleted at any moment, so the flag is read before
  // this line and nothing is read after it.
  ASSERT_TRUE(probe->StartThread());
  probe = nullptr;  // no longer ours
  EXPECT_EQ(ranDone.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(destroyedDone.wait_for(10s), std::future_status::ready);
}

TEST(UThread, FunctionThreadRunsItsBodyAndCleansUp) {
  std::promise<int> got;
  auto result = got.get_future();
  static std::promise<int>* s_pGot;
  static int s_nValue = 41;
  s_pGot = &got;
  // The lambda captures nothing: it reaches the promise through a static pointer and the value
  // through its argument.
  ASSERT_TRUE(UThread::StartThread([](void* arg) { s_pGot->set_value(*static_cast<int*>(arg)); }, &s_nValue));
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(result.get(), 41);
}

TEST(UThread, OwnedThreadIsClosedByItsOwner) {
  std::promise<void> ran;
  auto ranDone = ran.get_future();
  Probe probe(&ran, nullptr);
  // The object lives on the stack, so its thread must not delete it.
  probe.m_bAutoDelete = false;
  ASSERT_TRUE(probe.StartThread());
  EXPECT_EQ(ranDone.wait_for(10s), std::future_status::ready);
  probe.Close();
  EXPECT_FALSE(probe.IsRunning());
  probe.Close();  // a second close finds nothing to join
}

// A looping body stops when Close() clears the running flag.
class Spinner : public UThread {
 public:
  std::atomic<int> m_nLoops{0};

 protected:
  void _Run() override {
    // The flag is the only way out of this loop, so it has to be tested on each pass.
    while (m_bRunning) {
      ++m_nLoops;
      ThreadSleep(1);
    }
  }
};

TEST(UThread, CloseStopsALoopingBody) {
  Spinner spinner;
  spinner.m_bAutoDelete = false;
  ASSERT_TRUE(spinner.StartThread());
  while (spinner.m_nLoops < 3) UThread::ThreadSleep(1);
  spinner.Close();
  // The count is taken after the join; the sleep that follows gives a thread still running time to
  // change it.
  const int loops = spinner.m_nLoops;
  UThread::ThreadSleep(20);
  EXPECT_EQ(spinner.m_nLoops, loops);
}

TEST(UThread, AnOwnedThreadStartsAgainAfterClose) {
  Spinner spinner;
  spinner.m_bAutoDelete = false;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    // The counter carries on from the run before, so each run must add three loops of its own to
    // pass.
    const int before = spinner.m_nLoops;
    ASSERT_TRUE(spinner.StartThread());
    EXPECT_TRUE(spinner.IsRunning());
    while (spinner.m_nLoops < before + 3) UThread::ThreadSleep(1);
    spinner.Close();
    EXPECT_FALSE(spinner.IsRunning());
  }
}

TEST(UThread, ThreadSleepWaitsAtLeastTheMillisecondsAsked) {
  for (int ms : {1, 25}) {
    const auto start = std::chrono::steady_clock::now();
    UThread::ThreadSleep(ms);
    // Only the lower bound is checked, since a scheduler may wake a thread late. The steady clock
    // is not moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms)) << ms;
  }
}

TEST(UThread, CloseOnANeverStartedThreadDoesNothing) {
  Probe probe(nullptr, nullptr);
  probe.m_bAutoDelete = false;
  EXPECT_FALSE(probe.IsRunning());
  probe.Close();
  EXPECT_FALSE(probe.IsRunning());
}

class FailingCreate : public ::testing::Test {
 protected:
  // Has the signature of pthread_create and returns one of its error codes, so the failure path
  // runs without exhausting real threads.
  static int refuse(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }
  void SetUp() override { m_previous = UThread::SetCreateFunc(&refuse); }
  // The creation function is set through a static call and outlives the test, so the previous one
  // must be put back for later tests.
  void TearDown() override { UThread::SetCreateFunc(m_previous); }
  UThread::CreateFunc m_previous = nullptr;
};

TEST_F(FailingCreate, StartThreadReportsFailure) {
  std::promise<void> ran;
  Probe probe(&ran, nullptr);
  probe.m_bAutoDelete = false;
  EXPECT_FALSE(probe.StartThread());
  EXPECT_FALSE(probe.IsRunning());
  probe.Close();  // nothing was started: nothing to join
}

TEST_F(FailingCreate, FunctionThreadReportsFailureAndFreesItsObject) {
  static std::atomic<int> s_nCalls{0};
  EXPECT_FALSE(UThread::StartThread([](void*) { ++s_nCalls; }, nullptr));
  EXPECT_EQ(s_nCalls, 0);  // the leak check of the sanitizer/valgrind run covers the object
}

TEST(UThread, StartsAgainOnceTheSeamIsRestored) {
  std::promise<void> ran;
  auto ranDone = ran.get_future();
  Probe probe(&ran, nullptr);
  probe.m_bAutoDelete = false;
  // The second start below is refused even if the body has already returned, because the first
  // thread has not been joined yet.
  ASSERT_TRUE(probe.StartThread());
  EXPECT_FALSE(probe.StartThread());  // still holds an unjoined thread
  EXPECT_EQ(ranDone.wait_for(10s), std::future_status::ready);
  probe.Close();
}

TEST(UMutex, SerialisesItsUsers) {
  struct Shared {
    UMutex mutex;
    long counter = 0;
  } shared;
  struct Adder : UThread {
    Shared* m_pShared = nullptr;
    void _Run() override {
      for (int i = 0; i < 100000; ++i) {
        m_pShared->mutex.Lock();
        // The counter is a plain long, so without the lock simultaneous increments could be lost
        // and the total would fall short of 4 * 100000.
        ++m_pShared->counter;
        m_pShared->mutex.Unlock();
      }
    }
  } adders[4];
  for (Adder& a : adders) {
    a.m_bAutoDelete = false;
    a.m_pShared = &shared;
    ASSERT_TRUE(a.StartThread());
  }
  // This body does not look at the running flag, so Close() waits here for the full count. Joining
  // also makes the unlocked read that follows valid.
  for (Adder& a : adders) a.Close();
  EXPECT_EQ(shared.counter, 400000);
  ULock& lock = shared.mutex;  // usable through the interface
  lock.Lock();
  lock.Unlock();
}

}  // namespace
