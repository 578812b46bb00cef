/*
 * Runs per-frame callbacks and keyed timers for arbitrary target pointers. update() drives both:
 * first the frame callbacks in ascending priority, then the timers of each target in the order the
 * targets were registered. A target's entry holds its pause flag, which gates both kinds, so a
 * target with only a frame callback has an entry too. Callbacks may schedule or unschedule freely,
 * because removal during a tick just sets a mark and purgeRemoved() erases once the outermost
 * update() ends.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

// The paused argument counts only for a new entry; an existing one keeps its state.
Scheduler::TargetEntry& Scheduler::entryFor(void* target, bool paused) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) return it->second;
  TargetEntry& e = m_targets[target];
  e.target = target;
  auto p = m_pausedWithoutEntry.find(target);
  // A pause recorded before the target had an entry overrides the caller's argument.
  e.paused = p != m_pausedWithoutEntry.end() ? p->second : paused;
  e.order = m_nextOrder++;
  return e;
}

void Scheduler::schedule(SchedulerFunc func, void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
  TargetEntry& e = entryFor(target, paused);
  // A live timer with the same key keeps its callback, delay, repeat and elapsed time; only the
  // interval changes. Marked timers are passed over, so a key unscheduled during a tick can be
  // scheduled again at once.
  for (Timer& t : e.timers) {
    if (t.key == key && !t.removed) {
      t.interval = interval;
      return;
    }
  }
  Timer t;
  t.key = key;
  t.func = std::move(func);
  t.interval = interval;
  t.delay = delay;
  t.repeat = repeat;
  t.useDelay = delay > 0.0f;
  e.timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  for (Timer& t : it->second.timers)
    if (t.key == key) t.removed = true;
  // During a tick the erase must wait, since update() addresses timers by index.
  if (!m_updating) purgeRemoved();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return false;
  for (const Timer& t : it->second.timers)
    if (t.key == key && !t.removed) return true;
  return false;
}

void Scheduler::scheduleUpdate(SchedulerFunc func, void* target, int priority, bool paused) {
  for (UpdateEntry& u : m_updates)
    if (u.target == target && !u.removed) return;
  // Creates the entry that carries the pause flag, even if the target has no timers.
  entryFor(target, paused);
  UpdateEntry u;
  u.target = target;
  u.priority = priority;
  u.func = std::move(func);
  u.order = m_nextOrder++;
  // Inserting before the first higher priority keeps equal priorities in scheduling order: a new 0
  // among 0, 0, 5 goes third.
  auto pos = std::find_if(m_updates.begin(), m_updates.end(), [&](const UpdateEntry& o) {
    return o.priority > priority;
  });
  m_updates.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
  for (UpdateEntry& u : m_updates)
    if (u.target == target) u.removed = true;
  if (!m_updating) purgeRemoved();
}

void Scheduler::unscheduleAllForTarget(void* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end())
    for (Timer& t : it->second.timers) t.removed = true;
  m_pausedWithoutEntry.erase(target);
  // This call also purges the timers marked above, unless a tick is running.
  unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
  for (auto& kv : m_targets)
    for (Timer& t : kv.second.timers) t.removed = true;
  for (UpdateEntry& u : m_updates) u.removed = true;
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
  // The record can coexist with an entry, so it is cleared in both cases; otherwise a later new
  // entry would start paused.
  m_pausedWithoutEntry.erase(target);
}

bool Scheduler::isTargetPaused(void* target) const {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) return it->second.paused;
  auto p = m_pausedWithoutEntry.find(target);
  return p != m_pausedWithoutEntry.end() && p->second;
}

void Scheduler::purgeRemoved() {
  // Updates go first so that the hasUpdate test below sees only live ones.
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                 [](const UpdateEntry& u) { return u.removed; }),
                  m_updates.end());
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    auto& timers = it->second.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
                 timers.end());
    const void* target = it->second.target;
    const bool hasUpdate = std::any_of(m_updates.begin(), m_updates.end(),
                                       [&](const UpdateEntry& u) { return u.target == target; });
    if (timers.empty() && !hasUpdate) {
      // Keep a paused state that outlives the entry, so a later schedule starts paused.
      if (it->second.paused) m_pausedWithoutEntry[it->second.target] = true;
      it = m_targets.erase(it);
    } else {
      ++it;
    }
  }
}

bool Scheduler::fireTimer(Timer& t, float dt) {
  t.elapsed += dt;
  if (t.useDelay) {
    // The small slack lets a sum that rounding left just short of the limit fire in this frame.
    if (t.elapsed + 1e-9 < t.delay) return false;
    const double passed = t.elapsed;
    // Time beyond the delay counts towards the first interval: delay 1.0 reached at 1.1 leaves
    // 0.1.
    t.elapsed -= t.delay;
    t.useDelay = false;
    ++t.timesExecuted;
    t.func(static_cast<float>(passed));
  } else {
    if (t.elapsed + 1e-9 < t.interval) return false;
    const double passed = t.elapsed;
    // One call per frame at most; the remainder carries over so a steady frame rate keeps phase.
    t.elapsed = t.interval > 0 ? t.elapsed - t.interval : 0;
    // A backlog longer than one interval is dropped: interval 0.1 with 0.35 elapsed leaves 0.25,
    // which becomes 0.
    if (t.elapsed > t.interval) t.elapsed = 0;
    ++t.timesExecuted;
    t.func(static_cast<float>(t.interval > 0 ? passed : dt));
  }
  // The first call is not a repeat, so repeat 2 gives three calls and repeat 0 gives one.
  return t.repeat != kRepeatForever && t.timesExecuted > t.repeat;
}

void Scheduler::update(float dt) {
  dt *= m_timeScale;
  // A counter, so an update() nested in a callback leaves purging to the outer one.
  ++m_updating;

  // Snapshot what exists now: entries added during this tick first run next tick.
  const size_t updateCount = m_updates.size();
  std::vector<std::pair<void*, uint64_t>> updateOrder;
  updateOrder.reserve(updateCount);
  for (const UpdateEntry& u : m_updates) updateOrder.emplace_back(u.target, u.order);
  for (const auto& [target, order] : updateOrder) {
    // Looked up by its unique order number, as callbacks can insert entries and shift positions.
    auto it = std::find_if(m_updates.begin(), m_updates.end(),
                           [&](const UpdateEntry& u) { return u.order == order; });
    if (it == m_updates.end() || it->removed || isTargetPaused(target)) continue;
    SchedulerFunc f = it->func;  // the entry may move if the callback schedules more updates
    f(dt);
  }

  std::vector<std::pair<uint64_t, void*>> targets;
  targets.reserve(m_targets.size());
  for (auto& kv : m_targets) targets.emplace_back(kv.second.order, kv.first);
  std::sort(targets.begin(), targets.end());
  for (const auto& [order, target] : targets) {
    auto it = m_targets.find(target);
    if (it == m_targets.end() || it->second.order != order || it->second.paused) continue;
    const size_t timerCount = it->second.timers.size();
    // Timers are only appended during a tick, so index i stays with the same timer.
    for (size_t i = 0; i < timerCount; ++i) {
      auto cur = m_targets.find(target);  // callbacks may add targets and rehash the map
      // Checked before each timer, so a callback that pauses its target also holds back the
      // target's remaining timers.
      if (cur == m_targets.end() || cur->second.paused) break;
      if (i >= cur->second.timers.size()) break;
      Timer& t = cur->second.timers[i];
      if (t.removed) continue;
      // Copy what the callback needs: it may schedule more timers and move this one.
      Timer copy = t;
      const bool done = fireTimer(copy, dt);
      auto after = m_targets.find(target);
      if (after == m_targets.end() || i >= after->second.timers.size()) continue;
      Timer& live = after->second.timers[i];
      if (live.removed) continue;
      // Only progress is written back, so an interval changed by the callback through schedule()
      // survives.
      live.elapsed = copy.elapsed;
      live.useDelay = copy.useDelay;
      live.timesExecuted = copy.timesExecuted;
      if (done) live.removed = true;
    }
  }

  --m_updating;
  if (!m_updating) purgeRemoved();
}

}  // namespace engine
