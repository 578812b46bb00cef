/*
 * Declares a wrapper that holds one interval action and a rate, with three subclasses that each
 * override update() for their own curve and share the base's start and stop handling.
 */
#pragma once
// Reshapes the progress of an interval action: t^rate (in), t^(1/rate) (out), or both halves.
#include "engine/actions/ActionInterval.h"
#include "engine/core/RefPtr.h"

namespace engine {

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  ActionInterval* getInnerAction() const { return m_pInner; }
  bool initWithAction(ActionInterval* action, float rate);

 protected:
  RefPtr<ActionInterval> m_pInner;
  // Exponent of the curves: at 2, progress 0.5 maps to 0.25 for t^rate and about 0.71 for
  // t^(1/rate).
  float m_fRate = 2.0f;
};

class EaseIn : public ActionEase {
 public:
  static EaseIn* create(ActionInterval* action, float rate);
  void update(float t) override;
};

class EaseOut : public ActionEase {
 public:
  static EaseOut* create(ActionInterval* action, float rate);
  void update(float t) override;
};

class EaseInOut : public ActionEase {
 public:
  static EaseInOut* create(ActionInterval* action, float rate);
  void update(float t) override;
};

}  // namespace engine
