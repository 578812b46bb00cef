/*
 * Turns key commands into a moving tint and a synthetic touch on one of a layer's buttons.
 * layerButtons gathers and orders the candidates, setButtons takes over such a list, and input
 * then steps through it or fires. The focus is an index into m_buttons, while m_pTinted separately
 * retains the coloured button. The list itself retains nothing, so it has to be handed over anew
 * when buttons come or go, and after a successful activate, which empties it.
 */
#include "ui/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/GLView.h"
#include "engine/io/Dictionary.h"
#include "ui/CCPopLayer.h"

namespace vantelo {

void KeyFocus::setButtons(const std::vector<CCTouchSprite*>& buttons) {
  CCTouchSprite* focused = getFocused();
  // The old list's buttons may be gone: only the one wearing the tint (retained) is touched.
  const auto kept = std::find(buttons.begin(), buttons.end(), focused);
  if (focused && kept == buttons.end()) {
    tint(false);
    m_nIndex = -1;
  }
  m_buttons = buttons;
  // Same button, new place: third before and first now, it goes from index 2 to 0 and keeps its
  // tint.
  if (m_nIndex >= 0) m_nIndex = static_cast<int>(kept - buttons.begin());
}

bool KeyFocus::move(int step) {
  if (m_buttons.empty() || step == 0) return false;
  const int n = static_cast<int>(m_buttons.size());
  tint(false);
  // A C++ remainder takes the dividend's sign, hence the added n: of three buttons, index 0 with
  // step -1 gives -1, then 2.
  if (m_nIndex < 0)
    m_nIndex = step > 0 ? 0 : n - 1;
  else
    m_nIndex = ((m_nIndex + step) % n + n) % n;
  tint(true);
  return true;
}

bool KeyFocus::activate() {
  CCTouchSprite* button = getFocused();
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!button || !view || !isOffered(button)) return false;
  const engine::Size& size = button->getContentSize();
  const engine::Vec2 world = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
  // Design point to the screen pixel GLView::screenToDesign maps back to it.
  const engine::Rect& port = view->getViewPortRect();
  const float topBorder = view->getFrameSize().height - port.getMaxY();
  const float x = world.x * view->getScaleX() + port.origin.x;
  // Design y grows upwards, touch y downwards: with design height 640, world y 600, scale 1.5 and
  // a top border of 20, y is 40 * 1.5 + 20 = 80.
  const float y = (view->getDesignResolutionSize().height - world.y) * view->getScaleY() + topBorder;
  const int id = kTouchId;
  // The button's own colours return before its handler runs, which may recolour or remove it.
  tint(false);
  view->handleTouchesBegin(1, &id, &x, &y);
  view->handleTouchesEnd(1, &id, &x, &y);
  // The handler may have closed the screen the button was on: the focus starts over.
  m_nIndex = -1;
  m_buttons.clear();
  return true;
}

bool KeyFocus::input(const std::string& op) {
  if (op == "next" || op == "right" || op == "down") return move(1);
  if (op == "previous" || op == "left" || op == "up") return move(-1);
  // With no focus, activate only places it on the first button; a second one touches it.
  if (op == "activate") return m_nIndex < 0 ? move(1) : activate();
  return false;
}

void KeyFocus::clear() {
  tint(false);
  m_nIndex = -1;
}

// There is one pair of saved colours, so the earlier button gets its own back before the next
// one's are stored. Its release comes last, as that may free it.
void KeyFocus::tint(bool on) {
  if (CCTouchSprite* button = m_pTinted) {
    m_pTinted = nullptr;
    button->setColor(m_savedColor);
    if (engine::Node* image = button->getNormalImage()) image->setColor(m_savedImageColor);
    button->release();
  }
  CCTouchSprite* button = on ? getFocused() : nullptr;
  if (!button) return;
  m_pTinted = button;
  button->retain();
  m_savedColor = button->getColor();
  button->setColor(kTint);
  if (engine::Node* image = button->getNormalImage()) {
    m_savedImageColor = image->getColor();
    image->setColor(kTint);
  }
}

bool KeyFocus::isOffered(CCTouchSprite* button) {
  if (!button || !button->getTouchEnable() || !button->isEnabled() || !button->m_pTarget || !button->m_pfnCallBack)
    return false;
  for (engine::Node* n = button; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void KeyFocus::collectButtons(engine::Node* node, std::vector<CCTouchSprite*>& out) {
  if (!node || !node->isVisible()) return;
  auto* button = dynamic_cast<CCTouchSprite*>(node);
  if (button && isOffered(button)) out.push_back(button);
  for (engine::Node* child : node->getChildren()) collectButtons(child, out);
}

std::vector<CCTouchSprite*> KeyFocus::layerButtons(engine::Node* layer) {
  std::vector<CCTouchSprite*> out;
  collectButtons(layer, out);
  sortByPlace(out);
  if (auto* popup = dynamic_cast<CCPopLayer*>(layer)) {
    auto close = std::find(out.begin(), out.end(), popup->getCloseBtn());
    // Moves the close button behind the rest and keeps their order: A, X, B, C becomes A, B, C, X.
    // Sorting afterwards would undo this.
    if (close != out.end()) std::rotate(close, close + 1, out.end());
  }
  return out;
}

void KeyFocus::sortByPlace(std::vector<CCTouchSprite*>& buttons) {
  auto place = [](const CCTouchSprite* b) {
    const engine::Size& size = b->getContentSize();
    return b->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
  };
  std::stable_sort(buttons.begin(), buttons.end(), [&](const CCTouchSprite* a, const CCTouchSprite* b) {
    const engine::Vec2 pa = place(a), pb = place(b);
    if (std::abs(pa.y - pb.y) > 8.0f) return pa.y > pb.y;
    return pa.x < pb.x;
  });
}

std::string KeyFocus::opOf(engine::Ref* object) {
  auto* input = dynamic_cast<engine::Dictionary*>(object);
  return input ? std::string(input->valueForKey("op")) : std::string();
}

}  // namespace vantelo
