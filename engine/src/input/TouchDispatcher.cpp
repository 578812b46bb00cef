/*
 * Delivers touches to registered delegates in ascending priority, and key presses to keypad
 * delegates. Targeted handlers come first and see one touch at a time; one that claims a touch at
 * its start gets the later phases of it, and may swallow it. What is left goes as a batch to the
 * standard handlers. Handlers may register or remove delegates while a dispatch runs: removals are
 * then only marked, and the outermost dispatch purges them at its end.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace engine {

// Inserts before the first live handler with a greater priority, so equal priorities keep the
// order of registration. A new 0 added to 0, 0, 5 becomes the third entry.
void TouchDispatcher::insertSorted(std::vector<Handler>& list, Handler h) {
  auto pos =
      std::find_if(list.begin(), list.end(), [&](const Handler& o) { return !o.removed && o.priority > h.priority; });
  list.insert(pos, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches) {
  // A delegate can be in one of the two lists only; a second registration is ignored, even with
  // another priority.
  if (!d || isRegistered(d)) return;
  Handler h;
  h.delegate = d;
  h.priority = priority;
  h.swallows = swallowsTouches;
  insertSorted(m_targeted, std::move(h));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* d, int priority) {
  if (!d || isRegistered(d)) return;
  Handler h;
  h.delegate = d;
  h.priority = priority;
  insertSorted(m_standard, std::move(h));
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
  for (auto* list : {&m_targeted, &m_standard})
    for (Handler& h : *list)
      if (h.delegate == d) h.removed = true;
  // Erasing during a dispatch would shift the entries under the index loops in touches(), so the
  // marked ones then stay until it ends.
  if (!m_nDispatching) purge();
}

void TouchDispatcher::removeAllDelegates() {
  for (auto* list : {&m_targeted, &m_standard})
    for (Handler& h : *list) h.removed = true;
  if (!m_nDispatching) purge();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* d) {
  for (auto* list : {&m_targeted, &m_standard}) {
    auto it = std::find_if(list->begin(), list->end(), [&](const Handler& h) { return h.delegate == d && !h.removed; });
    if (it == list->end()) continue;
    // The copy takes the claimed touches along, so a touch in progress still reaches this delegate
    // after the change.
    Handler h = *it;
    h.priority = priority;
    if (m_nDispatching) {
      it->removed = true;
    } else {
      list->erase(it);
    }
    insertSorted(*list, std::move(h));
  }
}

bool TouchDispatcher::isTargeted(const TouchDelegate* d) const {
  return std::any_of(m_targeted.begin(), m_targeted.end(),
                     [&](const Handler& h) { return h.delegate == d && !h.removed; });
}

bool TouchDispatcher::isRegistered(const TouchDelegate* d) const {
  return isTargeted(d) || std::any_of(m_standard.begin(), m_standard.end(),
                                      [&](const Handler& h) { return h.delegate == d && !h.removed; });
}

void TouchDispatcher::purge() {
  for (auto* list : {&m_targeted, &m_standard})
    list->erase(std::remove_if(list->begin(), list->end(), [](const Handler& h) { return h.removed; }), list->end());
}

void TouchDispatcher::touches(const std::vector<Touch*>& touches, TouchPhase phase) {
  if (!m_bDispatchEvents || touches.empty()) return;
  // Counts nested dispatches, since a handler may cause another one. Entries are purged only when
  // the count is back at zero.
  ++m_nDispatching;
  Event event;
  // A dispatch from inside a handler takes storage of its own.
  std::vector<Touch*> remaining = std::move(m_remaining);
  remaining.assign(touches.begin(), touches.end());

  // Targeted handlers: index loop over a snapshot size, since handlers may register others.
  const size_t targetedCount = m_targeted.size();
  for (Touch* touch : touches) {
    for (size_t i = 0; i < targetedCount && i < m_targeted.size(); ++i) {
      Handler& h = m_targeted[i];
      if (h.removed) continue;
      TouchDelegate* d = h.delegate;
      // Holds a reference across the callback, for delegates that offer one, so that a handler may
      // drop the last other reference to its own delegate.
      Ref* keep = d->touchDelegateRef();
      if (keep) keep->retain();
      bool claimed = false;
      if (phase == TouchPhase::Began) {
        claimed = d->ccTouchBegan(touch, &event);
        // Looked up again by index: the callback may have registered handlers and moved the
        // vector's storage, which leaves h dangling. The delegate check guards against another
        // entry now being at this index.
        if (claimed && i < m_targeted.size() && m_targeted[i].delegate == d) m_targeted[i].claimed.push_back(touch);
      } else {
        // Phases after the first reach only a handler that claimed this touch when it began.
        auto& list = h.claimed;
        auto it = std::find(list.begin(), list.end(), touch);
        if (it != list.end()) {
          claimed = true;
          // Erased before the callback, which may move the storage that list and it refer to.
          if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) list.erase(it);
          if (phase == TouchPhase::Moved)
            d->ccTouchMoved(touch, &event);
          else if (phase == TouchPhase::Ended)
            d->ccTouchEnded(touch, &event);
          else
            d->ccTouchCancelled(touch, &event);
        }
      }
      const bool swallows = i < m_targeted.size() && m_targeted[i].delegate == d && m_targeted[i].swallows;
      if (keep) keep->release();
      // A swallowed touch skips the later targeted handlers and the standard ones. If A is claimed
      // by a swallowing handler and B by none, the standard handlers receive a batch with B alone.
      if (claimed && swallows) {
        remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
        break;
      }
    }
  }

  if (!remaining.empty()) {
    // As above, the count is taken beforehand, so a handler appended by a callback waits for the
    // next dispatch.
    const size_t standardCount = m_standard.size();
    for (size_t i = 0; i < standardCount && i < m_standard.size(); ++i) {
      if (m_standard[i].removed) continue;
      TouchDelegate* d = m_standard[i].delegate;
      Ref* keep = d->touchDelegateRef();
      if (keep) keep->retain();
      switch (phase) {
        case TouchPhase::Began:
          d->ccTouchesBegan(remaining, &event);
          break;
        case TouchPhase::Moved:
          d->ccTouchesMoved(remaining, &event);
          break;
        case TouchPhase::Ended:
          d->ccTouchesEnded(remaining, &event);
          break;
        case TouchPhase::Cancelled:
          d->ccTouchesCancelled(remaining, &event);
          break;
      }
      if (keep) keep->release();
    }
  }
  // Clearing keeps the capacity, and handing the vector back lets the next dispatch reuse it
  // without allocating.
  remaining.clear();
  m_remaining = std::move(remaining);
  --m_nDispatching;
  if (!m_nDispatching) purge();
}

void TouchDispatcher::addKeypadDelegate(KeypadDelegate* d) {
  if (d && std::find(m_keypad.begin(), m_keypad.end(), d) == m_keypad.end()) m_keypad.push_back(d);
}

void TouchDispatcher::removeKeypadDelegate(KeypadDelegate* d) {
  m_keypad.erase(std::remove(m_keypad.begin(), m_keypad.end(), d), m_keypad.end());
}

void TouchDispatcher::dispatchBackKey() {
  // Iterates over a copy because a callback may change m_keypad. The lookup skips a delegate
  // removed by an earlier callback, and one added meanwhile waits for the next key press.
  std::vector<KeypadDelegate*> list = m_keypad;
  for (KeypadDelegate* d : list)
    if (std::find(m_keypad.begin(), m_keypad.end(), d) != m_keypad.end()) d->keyBackClicked();
}

void TouchDispatcher::dispatchMenuKey() {
  std::vector<KeypadDelegate*> list = m_keypad;
  for (KeypadDelegate* d : list)
    if (std::find(m_keypad.begin(), m_keypad.end(), d) != m_keypad.end()) d->keyMenuClicked();
}

}  // namespace engine
