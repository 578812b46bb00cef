#pragma once
// Runs actions per target on the scheduler's clock; pausing a target holds its actions in place.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, Node* target) const;
  size_t getNumberOfRunningActionsInTarget(Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(Node* target) const;

  void update(float dt);

 private:
  struct Entry {
    std::vector<Action*> actions;  // retained
    bool paused = false;
  };
  std::unordered_map<Node*, Entry> m_targets;
  std::vector<Node*> m_order;  // targets in the order their first action arrived
  std::vector<Node*> m_scratch;
  bool m_bUpdating = false;
  void purge(Node* target);
};

}  // namespace engine
