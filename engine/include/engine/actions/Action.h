#pragma once
// Base of every action a node can run. Concrete actions (moves, fades, sequences, ...) derive from it.
#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  virtual void startWithTarget(Node* target) { m_pTarget = target; }
  virtual void stop() { m_pTarget = nullptr; }
  virtual bool isDone() const { return true; }
  // Called once per frame with the frame's dt.
  virtual void step(float dt) { (void)dt; }
  // Progress 0..1 for timed actions.
  virtual void update(float t) { (void)t; }

  Node* getTarget() const { return m_pTarget; }
  int getTag() const { return m_nTag; }
  void setTag(int tag) { m_nTag = tag; }

 protected:
  Node* m_pTarget = nullptr;
  int m_nTag = kInvalidTag;
};

}  // namespace engine
