/*
 * Runs actions on nodes frame by frame: each target has an entry with its action list and pause
 * flag, and m_order keeps the order in which targets are stepped. The manager holds one reference
 * to each target with an entry and one to each listed action. Removal sets a slot to null, and
 * purge later compacts the list and drops the target once it is empty. While m_bUpdating is set,
 * purging waits for the end of update, so indices stay valid.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  auto it = m_targets.find(target);
  if (it == m_targets.end()) {
    it = m_targets.emplace(target, Entry{}).first;
    // The paused argument counts only for a target's first action; later ones join the entry in
    // whatever pause state it has.
    it->second.paused = paused;
    m_order.push_back(target);
    target->retain();
  }
  action->retain();
  it->second.actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (auto& kv : m_targets) {
    auto& v = kv.second.actions;
    auto a = std::find(v.begin(), v.end(), action);
    if (a != v.end()) {
      *a = nullptr;
      // The slot is already null here, so a nested removal from stop() cannot find the action and
      // release it twice.
      action->stop();
      action->release();
      if (!m_bUpdating) purge(kv.first);
      return;
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  for (Action*& a : it->second.actions) {
    if (a && a->getTag() == tag) {
      Action* doomed = a;
      a = nullptr;
      doomed->stop();
      doomed->release();
      break;
    }
  }
  if (!m_bUpdating) purge(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  for (Action*& a : it->second.actions) {
    if (!a) continue;
    Action* doomed = a;
    a = nullptr;
    doomed->stop();
    doomed->release();
  }
  if (!m_bUpdating) purge(target);
}

void ActionManager::removeAllActions() {
  // Works on a copy because purge edits m_order as targets run empty.
  std::vector<Node*> targets = m_order;
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return nullptr;
  for (Action* a : it->second.actions)
    if (a && a->getTag() == tag) return a;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return 0;
  return std::count_if(it->second.actions.begin(), it->second.actions.end(), [](Action* a) { return a != nullptr; });
}

void ActionManager::pauseTarget(Node* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) it->second.paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
  // A target without actions has no entry: it reads as not paused, and pauseTarget on it leaves
  // nothing behind.
  auto it = m_targets.find(target);
  return it != m_targets.end() && it->second.paused;
}

void ActionManager::purge(Node* target) {
  auto it = m_targets.find(target);
  if (it == m_targets.end()) return;
  auto& v = it->second.actions;
  v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
  if (v.empty()) {
    m_targets.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), target), m_order.end());
    // Last, since this may destroy the node.
    target->release();
  }
}

void ActionManager::update(float dt) {
  m_bUpdating = true;
  // A member scratch list keeps the frame free of allocations once it has grown.
  std::vector<Node*>& targets = m_scratch;
  targets.assign(m_order.begin(), m_order.end());
  for (Node* target : targets) {
    auto it = m_targets.find(target);
    if (it == m_targets.end() || it->second.paused) continue;
    // Index loop: actions started during this frame are appended and run from the next frame.
    const size_t count = it->second.actions.size();
    for (size_t i = 0; i < count; ++i) {
      auto cur = m_targets.find(target);
      if (cur == m_targets.end() || cur->second.paused) break;
      Action* a = cur->second.actions[i];
      if (!a) continue;
      // Keeps the action alive if step() removes it from the manager.
      a->retain();
      a->step(dt);
      auto after = m_targets.find(target);
      // If step() removed the action, its slot is null and the removal has already stopped and
      // released it; finishing it here too would release it twice.
      if (after != m_targets.end() && i < after->second.actions.size() && after->second.actions[i] == a &&
          a->isDone()) {
        after->second.actions[i] = nullptr;
        a->stop();
        a->release();
      }
      a->release();
    }
  }
  m_bUpdating = false;
  for (Node* target : targets) purge(target);
  targets.clear();
}

}  // namespace engine
