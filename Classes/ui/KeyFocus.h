#pragma once
// Keyboard focus among a screen's buttons: a tint marks the focused one, steps move it (wrapping),
// and activating it gives the button the touch a finger lifted at its centre gives, through the
// GLView, so a key reaches exactly the handler a click reaches.
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "ui/CCTouchSprite.h"

namespace engine {
class Dictionary;
class Node;
}  // namespace engine

namespace vantelo {

class KeyFocus {
 public:
  // The host's focus keys, a dictionary whose "op" is next, previous, left, right, up, down or activate.
  static constexpr const char* kNotification = "ui.input";
  // The touch id the focus gives its touches (apart from the host's pointers).
  static constexpr int kTouchId = 91;
  static constexpr engine::Color3B kTint{255, 190, 40};

  KeyFocus() = default;
  ~KeyFocus() { tint(false); }
  KeyFocus(const KeyFocus&) = delete;
  KeyFocus& operator=(const KeyFocus&) = delete;

  // The buttons offered now, in focus order. The focus stays on its button when that is still
  // offered, else it is dropped (the first step then lands on the first button).
  void setButtons(const std::vector<CCTouchSprite*>& buttons);
  // Moves the focus step places on, wrapping; with no focus, +1 lands on the first and -1 on the last.
  bool move(int step);
  // The focused button's touch at its centre, began then ended; false without a focus.
  bool activate();
  // One host step (see kNotification); false when it did nothing.
  bool input(const std::string& op);
  // Drops the focus, the tint taken off.
  void clear();
  CCTouchSprite* getFocused() const { return m_nIndex >= 0 ? m_buttons[static_cast<size_t>(m_nIndex)] : nullptr; }
  int getIndex() const { return m_nIndex; }

  // The visible, touch-enabled buttons under node with a handler, in drawing order.
  static void collectButtons(engine::Node* node, std::vector<CCTouchSprite*>& out);
  // The buttons of a layer on top of a screen's stack in reading order, a popup's close button last.
  static std::vector<CCTouchSprite*> layerButtons(engine::Node* layer);
  // Reading order: top row first, each row left to right (rows within a few design points).
  static void sortByPlace(std::vector<CCTouchSprite*>& buttons);
  // Whether a button can take a touch now: itself and every parent visible, enabled, touch on.
  static bool isOffered(CCTouchSprite* button);
  // The op of a host notification's dictionary.
  static std::string opOf(engine::Ref* object);

 private:
  void tint(bool on);

  std::vector<CCTouchSprite*> m_buttons;  // not owned
  int m_nIndex = -1;
  CCTouchSprite* m_pTinted = nullptr;  // retained while it wears the tint: its colours come back even
                                       // when its screen has let it go
  engine::Color3B m_savedColor;
  engine::Color3B m_savedImageColor;
};

}  // namespace vantelo
