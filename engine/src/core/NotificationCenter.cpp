/*
 * Delivers named notifications synchronously to callbacks registered under a target pointer and a
 * name. Removing an observer marks it, and marked ones are erased once no post is running, so the
 * indices a running post walks keep their meaning. A callback may therefore add or remove
 * observers, or post again, while it is being called.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace engine {

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
  if (!g_center) g_center = new NotificationCenter();
  return g_center;
}

void NotificationCenter::destroyInstance() {
  delete g_center;
  g_center = nullptr;
}

void NotificationCenter::addObserver(void* target, const std::string& name, std::function<void(Ref*)> callback) {
  // A live duplicate keeps its first callback. One already marked for removal does not block
  // registering again.
  for (const Observer& o : m_observers)
    if (o.target == target && o.name == name && !o.removed) return;
  m_observers.push_back({target, name, std::move(callback)});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
  for (Observer& o : m_observers)
    if (o.target == target && o.name == name) o.removed = true;
  if (!m_nPosting)
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

void NotificationCenter::removeAllObservers(void* target) {
  for (Observer& o : m_observers)
    if (o.target == target) o.removed = true;
  if (!m_nPosting)
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  ++m_nPosting;
  // Observers appended by a callback lie beyond this count, so they first hear the next post.
  const size_t count = m_observers.size();
  for (size_t i = 0; i < count && i < m_observers.size(); ++i) {
    if (m_observers[i].removed || m_observers[i].name != name) continue;
    // Called through a copy, because a callback that adds an observer can reallocate the vector
    // and move the original.
    auto cb = m_observers[i].callback;
    cb(object);
  }
  if (--m_nPosting == 0)
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return std::count_if(m_observers.begin(), m_observers.end(),
                       [&](const Observer& o) { return o.name == name && !o.removed; });
}

}  // namespace engine
