/*
 * Turns elapsed time into a progress from 0 to 1 and applies it to a node's position, scale,
 * rotation, opacity, colour or visibility. startWithTarget must come before update, since it
 * records the values to blend from. Sequence, Spawn and Repeat turn the progress back into seconds
 * and drive their inner actions through startWithTarget, update and stop, while RepeatForever
 * passes frame time to its inner action's step. An inner update may run a callback that stops the
 * outer action, so they check that m_pTarget is unchanged before going on.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
template <class T>
T* make(float duration) {
  T* a = new T();
  a->initWithDuration(duration);
  a->autorelease();
  return a;
}

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// Blends in float, so b may lie below a: from 255 to 0 at t = 0.25 gives 191.25, rounded to 191.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(std::clamp(std::lround(a + (static_cast<float>(b) - a) * t), 0L, 255L));
}
}  // namespace

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
  m_fDuration = std::max(0.0f, duration);
  m_dElapsed = 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_dElapsed = 0;
}

bool ActionInterval::isDone() const { return m_dElapsed + kActionTimeEpsilon >= m_fDuration; }

void ActionInterval::step(float dt) {
  m_dElapsed += dt;
  // An action of zero length already counts as done, so the division is not reached for it. A
  // finished action gets exactly 1, however far the last frame overshot.
  update(isDone() ? 1.0f : clamp01(m_dElapsed / m_fDuration));
}

// --- Moves ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  MoveBy* a = make<MoveBy>(duration);
  a->m_delta = delta;
  return a;
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at start rather than at creation, so a move that is run again continues from where the
  // node then stands.
  m_start = target->getPosition();
}

void MoveBy::update(float t) {
  if (m_pTarget) m_pTarget->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  MoveTo* a = make<MoveTo>(duration);
  a->m_end = position;
  return a;
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Needs m_start, which MoveBy::startWithTarget has just recorded.
  m_delta = m_end - m_start;
}

void MoveTo::update(float t) {
  if (!m_pTarget) return;
  // Sets the end itself at the last update, because start plus delta can miss it by a rounding
  // error.
  m_pTarget->setPosition(t >= 1.0f ? m_end : m_start + m_delta * t);
}

// --- Scales ---

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  ScaleTo* a = make<ScaleTo>(duration);
  a->m_fEndX = sx;
  a->m_fEndY = sy;
  return a;
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_fStartX = target->getScaleX();
  m_fStartY = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!m_pTarget) return;
  if (t >= 1.0f) {
    m_pTarget->setScaleX(m_fEndX);
    m_pTarget->setScaleY(m_fEndY);
    return;
  }
  m_pTarget->setScaleX(m_fStartX + (m_fEndX - m_fStartX) * t);
  m_pTarget->setScaleY(m_fStartY + (m_fEndY - m_fStartY) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  ScaleBy* a = make<ScaleBy>(duration);
  a->m_fFactorX = sx;
  a->m_fFactorY = sy;
  return a;
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // The factors become end values for ScaleTo::update: a node at scale 2 with factor 1.5 ends at
  // 3. The start scales must be recorded first.
  m_fEndX = m_fStartX * m_fFactorX;
  m_fEndY = m_fStartY * m_fFactorY;
}

// --- Rotations ---

RotateTo* RotateTo::create(float duration, float degrees) {
  RotateTo* a = make<RotateTo>(duration);
  a->m_fDest = degrees;
  return a;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_fStart = std::fmod(target->getRotation(), 360.0f);
  // The short way round: folding the whole difference (not each angle on its own, which leaves it
  // anywhere in (-720, 720)) gives (-360, 360), and one more turn brings it into [-180, 180].
  m_fDiff = std::fmod(m_fDest - m_fStart, 360.0f);
  // From 350 to 10 degrees the difference is -340, which becomes +20. The node then ends at 370,
  // which looks the same as 10.
  if (m_fDiff > 180.0f) m_fDiff -= 360.0f;
  if (m_fDiff < -180.0f) m_fDiff += 360.0f;
}

void RotateTo::update(float t) {
  if (m_pTarget) m_pTarget->setRotation(m_fStart + m_fDiff * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
  RotateBy* a = make<RotateBy>(duration);
  a->m_fAngle = degrees;
  return a;
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The angle is not folded here, so 720 degrees really makes two turns.
  m_fStart = target->getRotation();
}

void RotateBy::update(float t) {
  if (m_pTarget) m_pTarget->setRotation(m_fStart + m_fAngle * t);
}

// --- Opacity and colour ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  FadeTo* a = make<FadeTo>(duration);
  a->m_to = opacity;
  return a;
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = target->getOpacity();
}

void FadeTo::update(float t) {
  if (m_pTarget) m_pTarget->setOpacity(t >= 1.0f ? m_to : lerpByte(m_from, m_to, t));
}

FadeIn* FadeIn::create(float duration) { return make<FadeIn>(duration); }

// Fades from 0 whatever opacity the node has, so FadeTo's reading of the current value is
// bypassed.
void FadeIn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = 0;
  m_to = 255;
}

FadeOut* FadeOut::create(float duration) { return make<FadeOut>(duration); }

void FadeOut::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = 255;
  m_to = 0;
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  TintTo* a = make<TintTo>(duration);
  a->m_to = Color3B(r, g, b);
  return a;
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = target->getColor();
}

void TintTo::update(float t) {
  if (!m_pTarget) return;
  m_pTarget->setColor(
      t >= 1.0f ? m_to
                : Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
  TintBy* a = make<TintBy>(duration);
  a->m_dr = dr;
  a->m_dg = dg;
  a->m_db = db;
  return a;
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = target->getColor();
}

void TintBy::update(float t) {
  if (!m_pTarget) return;
  auto ch = [t](uint8_t from, int16_t d) {
    // Works from the starting colour, not the current one, so clamping in one frame does not
    // affect the next: 200 with a change of 100 stays at 255 once it gets there.
    return static_cast<uint8_t>(std::clamp(std::lround(from + d * t), 0L, 255L));
  };
  m_pTarget->setColor(Color3B(ch(m_from.r, m_dr), ch(m_from.g, m_dg), ch(m_from.b, m_db)));
}

Blink* Blink::create(float duration, unsigned times) {
  Blink* a = make<Blink>(duration);
  // At least one blink, since update divides by this count.
  a->m_nTimes = std::max(1u, times);
  return a;
}

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_bOriginalVisible = target->isVisible();
}

void Blink::update(float t) {
  if (!m_pTarget) return;
  // Each blink is a hidden half followed by a shown half.
  const float slice = 1.0f / static_cast<float>(m_nTimes);
  // With two blinks a slice is 0.5: t = 0.1 is hidden, t = 0.3 is shown, and t = 0.6 is hidden
  // again.
  const float m = std::fmod(t, slice);
  m_pTarget->setVisible(m > slice / 2.0f);
}

void Blink::stop() {
  // Puts back the visibility found at the start, whichever half the last update left showing.
  if (m_pTarget) m_pTarget->setVisible(m_bOriginalVisible);
  ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) { return make<DelayTime>(duration); }

// --- Sequence ---

Sequence* Sequence::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
  Sequence* s = new Sequence();
  double total = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    // Held until the destructor releases it.
    a->retain();
    s->m_actions.push_back(a);
    // Durations 1, 2 and 0.5 give starts 0, 1 and 3 and a total of 3.5.
    s->m_starts.push_back(total);
    total += a->getDuration();
  }
  s->initWithDuration(static_cast<float>(total));
  s->autorelease();
  return s;
}

Sequence::~Sequence() {
  for (FiniteTimeAction* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_nCurrent = 0;
  m_bCurrentStarted = false;
}

// One call may finish several actions, so a long frame skips none. With durations 1, 2 and 0.5, t
// = 0.9 means 3.15 s: the first two are completed in order and the third gets 0.3.
void Sequence::update(float t) {
  const double time = t >= 1.0f ? static_cast<double>(m_fDuration) : static_cast<double>(t) * m_fDuration;
  Node* target = m_pTarget;
  while (target && m_nCurrent < m_actions.size()) {
    FiniteTimeAction* a = m_actions[m_nCurrent];
    const double start = m_starts[m_nCurrent];
    const double end = start + a->getDuration();
    if (time + kActionTimeEpsilon < start) break;
    if (!m_bCurrentStarted) {
      // Started only when its turn comes, so it reads the node as the earlier actions left it.
      a->startWithTarget(target);
      m_bCurrentStarted = true;
    }
    // The test on t finishes whatever remains at the end, even if rounding leaves the time short
    // of the last end.
    if (time + kActionTimeEpsilon >= end || t >= 1.0f) {
      a->update(1.0f);
      // A callback may have stopped this sequence (node removed, actions stopped).
      if (m_pTarget != target) return;
      a->stop();
      ++m_nCurrent;
      m_bCurrentStarted = false;
      continue;
    }
    // An action of zero length was completed above, so this does not divide by zero.
    a->update(clamp01((time - start) / a->getDuration()));
    break;
  }
}

void Sequence::stop() {
  // Only the current action can be running: earlier ones were stopped as they finished, and later
  // ones have not started.
  if (m_bCurrentStarted && m_nCurrent < m_actions.size()) m_actions[m_nCurrent]->stop();
  m_bCurrentStarted = false;
  ActionInterval::stop();
}

// --- Spawn ---

Spawn* Spawn::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
  Spawn* s = new Spawn();
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    a->retain();
    s->m_actions.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  // One flag per action that was kept; null entries have none, so the indexes of both lists match.
  s->m_finished.assign(s->m_actions.size(), false);
  s->initWithDuration(longest);
  s->autorelease();
  return s;
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : m_actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_finished.assign(m_actions.size(), false);
  // Every action starts at once and records its starting values before any of them changes the
  // node.
  for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}

void Spawn::update(float t) {
  const double time = t >= 1.0f ? static_cast<double>(m_fDuration) : static_cast<double>(t) * m_fDuration;
  Node* target = m_pTarget;
  for (size_t i = 0; i < m_actions.size() && m_pTarget == target; ++i) {
    if (m_finished[i]) continue;
    FiniteTimeAction* a = m_actions[i];
    const double d = a->getDuration();
    // Shorter actions finish early: with durations 1 and 4, t = 0.5 means 2 s, so the first is
    // completed and the second gets 0.5.
    if (time + kActionTimeEpsilon >= d || t >= 1.0f) {
      a->update(1.0f);
      if (m_pTarget != target) return;
      a->stop();
      // Keeps later updates, and stop, from touching this action again.
      m_finished[i] = true;
    } else {
      a->update(clamp01(time / d));
    }
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < m_actions.size(); ++i)
    if (!m_finished[i]) m_actions[i]->stop();
  ActionInterval::stop();
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) return nullptr;
  Repeat* r = new Repeat();
  r->m_pInner = action;
  r->m_nTimes = std::max(1u, times);
  // The duration covers all passes, so progress here spans the whole repeat and not a single pass.
  r->initWithDuration(action->getDuration() * static_cast<float>(r->m_nTimes));
  r->autorelease();
  return r;
}

Repeat::~Repeat() = default;

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_nDone = 0;
  m_pInner->startWithTarget(target);
  m_bInnerRunning = true;
}

void Repeat::update(float t) {
  const double d = m_pInner->getDuration();
  const double time = t >= 1.0f ? static_cast<double>(m_fDuration) : static_cast<double>(t) * m_fDuration;
  Node* target = m_pTarget;
  while (target && m_nDone < m_nTimes) {
    const double passStart = m_nDone * d;
    if (!m_bInnerRunning) {
      // A restart records new starting values, so a repeated MoveBy goes on from where the last
      // pass ended. The first pass was already started by startWithTarget.
      m_pInner->startWithTarget(target);
      m_bInnerRunning = true;
    }
    // With three passes of 2 s, t = 0.75 means 4.5 s: two passes are completed and the third gets
    // 0.25. Passes of zero length all run within a single update.
    if (time + kActionTimeEpsilon >= passStart + d || t >= 1.0f) {
      m_pInner->update(1.0f);
      if (m_pTarget != target) return;
      m_pInner->stop();
      m_bInnerRunning = false;
      ++m_nDone;
      continue;
    }
    m_pInner->update(clamp01((time - passStart) / d));
    break;
  }
}

void Repeat::stop() {
  // Between passes the inner action is already stopped, and the flag prevents a second stop.
  if (m_bInnerRunning) m_pInner->stop();
  m_bInnerRunning = false;
  ActionInterval::stop();
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) return nullptr;
  RepeatForever* r = new RepeatForever();
  r->m_pInner = action;
  r->autorelease();
  return r;
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
  // Has no duration of its own, so only the basic start is needed; the inner action keeps the
  // time.
  Action::startWithTarget(target);
  m_pInner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  Node* target = m_pTarget;
  if (!target) return;
  m_pInner->step(dt);
  // A pass that ended mid-frame hands its extra time to the next pass; a pass of no length runs
  // once per frame.
  while (m_pTarget == target && m_pInner->isDone()) {
    // Must be read before the restart, which sets the elapsed time back to 0. A 1 s pass at 0.9 s
    // that gets a 0.3 s frame hands on 0.2 s.
    const double extra = m_pInner->getElapsed() - m_pInner->getDuration();
    m_pInner->stop();
    m_pInner->startWithTarget(target);
    // Without this break a pass of zero length would be done again at once and the loop would not
    // end.
    if (m_pInner->getDuration() <= 0 || extra <= kActionTimeEpsilon) break;
    m_pInner->step(static_cast<float>(extra));
  }
}

void RepeatForever::stop() {
  m_pInner->stop();
  Action::stop();
}

}  // namespace engine
