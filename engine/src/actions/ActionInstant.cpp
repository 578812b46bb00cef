/*
 * Actions that take no time: the first step marks the action done and calls update once, which
 * changes the target node or runs a stored function. The progress value given to update is
 * ignored, so a sequence or spawn can call update directly without going through step.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/core/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_bDone = false;
}

void ActionInstant::step(float) {
  // Set before update, so that if a callback starts this action again, the cleared flag is not
  // overwritten afterwards.
  m_bDone = true;
  update(1.0f);
}

Show* Show::create() { return createRef<Show>(); }
void Show::update(float) {
  if (m_pTarget) m_pTarget->setVisible(true);
}

Hide* Hide::create() { return createRef<Hide>(); }
void Hide::update(float) {
  if (m_pTarget) m_pTarget->setVisible(false);
}

Place* Place::create(const Vec2& position) {
  Place* a = new Place();
  a->m_position = position;
  a->autorelease();
  return a;
}
void Place::update(float) {
  if (m_pTarget) m_pTarget->setPosition(m_position);
}

RemoveSelf* RemoveSelf::create() { return createRef<RemoveSelf>(); }
void RemoveSelf::update(float) {
  if (m_pTarget) m_pTarget->removeFromParentAndCleanup(true);
}

CallFunc* CallFunc::create(std::function<void()> func) {
  CallFunc* a = new CallFunc();
  a->m_func = std::move(func);
  a->autorelease();
  return a;
}

CallFunc::~CallFunc() = default;

void CallFunc::keep(Ref* r) { m_pKept = r; }

void CallFunc::update(float) {
  if (m_func) m_func();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
  CallFuncN* a = new CallFuncN();
  a->m_func = std::move(func);
  a->autorelease();
  return a;
}

CallFuncN::~CallFuncN() = default;

void CallFuncN::keep(Ref* r) { m_pKept = r; }

void CallFuncN::update(float) {
  // Unlike CallFunc, this needs a target to hand over.
  if (m_func && m_pTarget) m_func(m_pTarget);
}

}  // namespace engine
