#pragma once
// Timers and per-frame updates on virtual time: nothing here reads a clock; update(dt) is the clock.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

constexpr unsigned kRepeatForever = UINT_MAX - 1;

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls func every `interval` seconds (0: every frame) after `delay`, `repeat` + 1 times in all
  // (kRepeatForever: until unscheduled). Scheduling an existing key again updates its interval.
  void schedule(SchedulerFunc func, void* target, const std::string& key, float interval,
                unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, void* target) const;

  // Calls func once per frame; lower priority values run first.
  void scheduleUpdate(SchedulerFunc func, void* target, int priority, bool paused = false);
  void unscheduleUpdate(void* target);

  void unscheduleAllForTarget(void* target);
  void unscheduleAll();

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;

  void setTimeScale(float scale) { m_timeScale = scale; }
  float getTimeScale() const { return m_timeScale; }

  // Advances virtual time by dt: updates first (by priority), then timers in scheduling order.
  void update(float dt);

 private:
  struct Timer {
    std::string key;
    SchedulerFunc func;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;    // towards the next call (keeps the phase)
    double sinceCall = 0;  // since the last call: what the callback is told
    unsigned repeat = kRepeatForever;
    unsigned timesExecuted = 0;
    bool useDelay = false;
    bool removed = false;
  };
  struct TargetEntry {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::unique_ptr<Timer>> timers;  // stable while callbacks add more
  };
  struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    SchedulerFunc func;
    bool removed = false;
    uint64_t order = 0;
  };

  TargetEntry& entryFor(void* target, bool paused);
  void purgeRemoved();
  bool fireTimer(Timer& t, float dt);  // true when the timer is finished

  // Element references of an unordered_map survive rehashing; entries are erased only by purge.
  std::unordered_map<void*, TargetEntry> m_targets;
  std::vector<void*> m_targetOrder;                      // targets in the order they first scheduled
  std::vector<std::unique_ptr<UpdateEntry>> m_updates;   // by priority, then arrival
  std::unordered_map<void*, bool> m_pausedWithoutEntry;  // pause requested before any schedule
  uint64_t m_nextOrder = 0;
  float m_timeScale = 1.0f;
  int m_updating = 0;
};

}  // namespace engine
