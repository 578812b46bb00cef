#pragma once
// Touch and back-key routing. Targeted handlers (sorted by priority, lower first) see each touch
// before standard handlers; a targeted handler that claims a touch in began gets its moves and end,
// and when it swallows, no later handler sees that touch.
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class Ref;

class TouchDelegate {
 public:
  virtual ~TouchDelegate() = default;
  virtual bool ccTouchBegan(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    return false;
  }
  virtual void ccTouchMoved(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
  virtual void ccTouchEnded(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
  virtual void ccTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
  }
  virtual void ccTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    (void)touches;
    (void)event;
  }
  // The reference-counted object behind the delegate, kept alive while a touch is delivered.
  virtual Ref* touchDelegateRef() { return nullptr; }
};

class KeypadDelegate {
 public:
  virtual ~KeypadDelegate() = default;
  virtual void keyBackClicked() {}
  virtual void keyMenuClicked() {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
 public:
  void addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches);
  void addStandardDelegate(TouchDelegate* d, int priority);
  void removeDelegate(TouchDelegate* d);
  void removeAllDelegates();
  void setPriority(int priority, TouchDelegate* d);
  bool isTargeted(const TouchDelegate* d) const;
  bool isRegistered(const TouchDelegate* d) const;
  void setDispatchEvents(bool on) { m_bDispatchEvents = on; }
  bool isDispatchEvents() const { return m_bDispatchEvents; }

  // Delivers touches (design coordinates already set on them).
  void touches(const std::vector<Touch*>& touches, TouchPhase phase);

  void addKeypadDelegate(KeypadDelegate* d);
  void removeKeypadDelegate(KeypadDelegate* d);
  // Delivers the back key to every keypad delegate, in registration order.
  void dispatchBackKey();
  void dispatchMenuKey();

 private:
  struct Handler {
    TouchDelegate* delegate = nullptr;
    int priority = 0;
    bool swallows = false;
    std::vector<Touch*> claimed;
    bool removed = false;
  };
  static void insertSorted(std::vector<Handler>& list, Handler h);
  void purge();

  std::vector<Handler> m_targeted;
  std::vector<Handler> m_standard;
  std::vector<KeypadDelegate*> m_keypad;
  bool m_bDispatchEvents = true;
  int m_nDispatching = 0;
  // The storage of the touches no targeted handler swallowed, kept from one dispatch to the next.
  std::vector<Touch*> m_remaining;
};

}  // namespace engine
