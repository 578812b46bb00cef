/*
 * Drives per-frame update callbacks and keyed interval timers from update(), which scales the time
 * step, runs the updates by priority and then the timers, target by target. A target's entry holds
 * its timers and the paused flag that both kinds obey. Unscheduling marks an item as removed;
 * purgeRemoved() erases it once no update is running. A pause on a target without an entry is
 * remembered apart and applied when the entry is made.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::TargetEntry& Scheduler::entryFor(void* target, bool paused) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) return it->second;
  TargetEntry& e = m_targets[target];
  e.target = target;
  auto p = m_pausedWithoutEntry.find(target);
  // A remembered pause wins over the argument, which in turn counts just for a new entry:
  // scheduling more on a known target does not change its paused state.
  e.paused = p != m_pausedWithoutEntry.end() ? p->second : paused;
  m_targetOrder.push_back(target);
  return e;
}

void Scheduler::schedule(SchedulerFunc func, void* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
  TargetEntry& e = entryFor(target, paused);
  for (auto& t : e.timers) {
    // Scheduling a live key again changes its interval and nothing else; callback, repeat count,
    // delay and elapsed time stay as they were.
    if (t->key == key && !t->removed) {
      t->interval = interval;
      return;
    }
  }
  auto t = std::make_unique<Timer>();
  t->key = key;
  t->func = std::move(func);
  t->interval = interval;
  t->delay = delay;
  t->repeat = repeat;
  // Without a positive delay the first call comes after one interval; with one, the delay replaces
  // that first wait.
  t->useDelay = delay > 0.0f;
  e.timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  for (auto& t : it->second.timers)
    if (t->key == key) t->removed = true;
  // During an update the timer unscheduled here may be the one firing, and erasing it would
  // destroy the function still running.
  if (!m_updating) purgeRemoved();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return false;
  for (const auto& t : it->second.timers)
    if (t->key == key && !t->removed) return true;
  return false;
}

void Scheduler::scheduleUpdate(SchedulerFunc func, void* target, int priority, bool paused) {
  for (auto& u : m_updates)
    if (u->target == target && !u->removed) return;
  // The entry is needed even without timers, because it holds the paused flag that update()
  // checks.
  entryFor(target, paused);
  auto u = std::make_unique<UpdateEntry>();
  u->target = target;
  u->priority = priority;
  u->func = std::move(func);
  u->order = m_nextOrder++;
  // Lower priorities run first and equal ones in order of registration: a new 5 put into 0, 5, 10
  // lands just before the 10.
  auto pos = std::find_if(m_updates.begin(), m_updates.end(),
                          [&](const std::unique_ptr<UpdateEntry>& o) { return o->priority > priority; });
  m_updates.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto& u : m_updates)
    if (u->target == target) u->removed = true;
  if (!m_updating) purgeRemoved();
}

void Scheduler::unscheduleAllForTarget(void* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end())
    for (auto& t : it->second.timers) t->removed = true;
  m_pausedWithoutEntry.erase(target);
  // The purge in this call also drops the timers marked above.
  unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
  for (auto& kv : m_targets)
    for (auto& t : kv.second.timers) t->removed = true;
  for (auto& u : m_updates) u->removed = true;
  if (!m_updating) purgeRemoved();
}

void Scheduler::pauseTarget(void* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end())
    it->second.paused = true;
  else
    m_pausedWithoutEntry[target] = true;
}

void Scheduler::resumeTarget(void* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) it->second.paused = false;
  // Dropped even if an entry exists, or the old pause would return when that entry is purged and
  // later made again.
  m_pausedWithoutEntry.erase(target);
}

bool Scheduler::isTargetPaused(void* target) const {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) return it->second.paused;
  auto p = m_pausedWithoutEntry.find(target);
  return p != m_pausedWithoutEntry.end() && p->second;
}

void Scheduler::purgeRemoved() {
  // Updates go first, so that the search for a target's remaining update below sees live ones
  // only.
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                 [](const std::unique_ptr<UpdateEntry>& u) { return u->removed; }),
                  m_updates.end());
  bool erased = false;
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    auto& timers = it->second.timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [](const std::unique_ptr<Timer>& t) { return t->removed; }),
        timers.end());
    const void* target = it->second.target;
    const bool hasUpdate = std::any_of(m_updates.begin(), m_updates.end(),
                                       [&](const std::unique_ptr<UpdateEntry>& u) { return u->target == target; });
    if (timers.empty() && !hasUpdate) {
      // Keep a paused state that outlives the entry, so a later schedule starts paused.
      if (it->second.paused) m_pausedWithoutEntry[it->second.target] = true;
      it = m_targets.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  // Targets without an entry leave the order list too; one scheduled anew later goes to the end.
  if (erased)
    m_targetOrder.erase(std::remove_if(m_targetOrder.begin(), m_targetOrder.end(),
                                       [this](void* t) { return m_targets.find(t) == m_targets.end(); }),
                        m_targetOrder.end());
}

bool Scheduler::fireTimer(Timer& t, float dt) {
  t.elapsed += dt;
  t.sinceCall += dt;
  if (t.useDelay) {
    if (t.elapsed + 1e-9 < t.delay) return false;
    // Time beyond the delay already counts towards the first interval.
    t.elapsed -= t.delay;
    t.useDelay = false;
  } else {
    if (t.elapsed + 1e-9 < t.interval) return false;
    // One call per frame at most; the remainder carries over so a steady frame rate keeps phase.
    t.elapsed = t.interval > 0 ? t.elapsed - t.interval : 0;
    // More than a whole interval left over is dropped. With an interval of 0.1 and a frame of
    // 0.35, 0.25 would remain and cause extra calls on the following frames, so it becomes 0.
    if (t.elapsed > t.interval) t.elapsed = 0;
  }
  // The callback is told the time since its last call (since scheduling for the first), so the times
  // it is told add up to the time that passed, whatever the interval and the frame rate.
  const double passed = t.sinceCall;
  t.sinceCall = 0;
  ++t.timesExecuted;
  // Decide before the call: the callback may unschedule or reschedule this very timer.
  const bool done = t.repeat != kRepeatForever && t.timesExecuted > t.repeat;
  t.func(static_cast<float>(passed));
  return done;
}

void Scheduler::update(float dt) {
  dt *= m_timeScale;
  // A count rather than a flag, so a nested update leaves the purge to the outermost one.
  ++m_updating;

  // Index loops over the sizes at the start: whatever callbacks add first runs next frame.
  const size_t updateCount = m_updates.size();
  for (size_t i = 0; i < updateCount && i < m_updates.size(); ++i) {
    UpdateEntry* u = m_updates[i].get();
    if (u->removed || isTargetPaused(u->target)) continue;
    u->func(dt);
  }

  const size_t targetCount = m_targetOrder.size();
  // The order list shrinks only in purgeRemoved(), which is held back during an update, so the
  // index stays in range.
  for (size_t ti = 0; ti < targetCount; ++ti) {
    auto it = m_targets.find(m_targetOrder[ti]);
    if (it == m_targets.end()) continue;
    TargetEntry& entry = it->second;
    const size_t timerCount = entry.timers.size();
    // The paused flag is read again before each timer, so a callback that pauses its own target
    // stops the rest of its timers in this frame.
    for (size_t i = 0; i < timerCount && !entry.paused; ++i) {
      // Each timer is its own heap object, so this pointer survives a callback that adds timers
      // and makes the vector reallocate.
      Timer* t = entry.timers[i].get();
      if (t->removed) continue;
      if (fireTimer(*t, dt)) t->removed = true;
    }
  }

  --m_updating;
  if (!m_updating) purgeRemoved();
}

}  // namespace engine
