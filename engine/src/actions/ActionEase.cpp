/*
 * Bends the time curve of another action: each update turns the linear progress t into an eased
 * value and passes it to the inner action. The wrapper takes over the inner duration and forwards
 * start and stop, so the inner action never counts time itself. At t = 1 the inner action gets
 * exactly 1.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {

namespace {
template <class T>
T* make(ActionInterval* action, float rate) {
  if (!action) return nullptr;
  T* a = new T();
  if (!a->initWithAction(action, rate)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}
}  // namespace

bool ActionEase::initWithAction(ActionInterval* action, float rate) {
  // A rate of 0 is refused because EaseOut divides by it.
  if (!action || rate <= 0) return false;
  initWithDuration(action->getDuration());
  m_pInner = action;
  m_fRate = rate;
  return true;
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_pInner->startWithTarget(target);
}

void ActionEase::stop() {
  m_pInner->stop();
  ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return make<EaseIn>(action, rate); }
void EaseIn::update(float t) { m_pInner->update(t >= 1.0f ? 1.0f : std::pow(t, m_fRate)); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return make<EaseOut>(action, rate); }
void EaseOut::update(float t) { m_pInner->update(t >= 1.0f ? 1.0f : std::pow(t, 1.0f / m_fRate)); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return make<EaseInOut>(action, rate); }
void EaseInOut::update(float t) {
  if (t >= 1.0f) {
    m_pInner->update(1.0f);
    return;
  }
  const float u = t * 2.0f;
  // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875: the second half mirrors the first.
  m_pInner->update(u < 1.0f ? 0.5f * std::pow(u, m_fRate) : 1.0f - 0.5f * std::pow(2.0f - u, m_fRate));
}

}  // namespace engine
