/*
 * Turns touches on a sprite into phased calls to an owner and swaps child images to match. onEnter
 * registers the button with the touch dispatcher; ccTouchBegan asks the owner through OnClick
 * whether to claim the touch, and the later phases report through the same call. selected and
 * unselected give the pressed look, while updateImagesVisibility restores the look that m_bEnabled
 * calls for. clickShouldAct is a helper that owners' callbacks can use to sort the phases.
 */
#include "ui/CCTouchSprite.h"

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"

namespace {
// The order values are negative so that children added at 0 or above, such as a label, draw over
// the button's images.
enum {
  kNormalZ = -30,
  kSelectedZ = -20,
  kDisabledZ = -10,
  kNormalTag = 10,
  kSelectedTag = 20,
  kDisabledTag = 30,
};

engine::Sprite* spriteFromFile(const char* file) { return file ? engine::Sprite::create(file) : nullptr; }
}  // namespace

CCTouchSprite* CCTouchSprite::create(const char* normalFile, const char* selectedFile, const char* disabledFile,
                                     engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* button = new CCTouchSprite();
  if (button->initWithNormalImage(normalFile, selectedFile, disabledFile, target, callback)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

// m_bEnabled starts false so that setEnabled(true) at the end of the init sees a change and sets
// up the images.
CCTouchSprite::CCTouchSprite()
    : m_eventId(CLICK_EVENT_BEGAN),
      m_bTouchEnable(false),
      m_bSwallow(true),
      m_bSelected(false),
      m_bEnabled(false),
      m_pTarget(nullptr),
      m_pfnCallBack(nullptr),
      m_pNormalImage(nullptr),
      m_pSelectedImage(nullptr),
      m_pDisabledImage(nullptr) {}

CCTouchSprite::~CCTouchSprite() = default;

bool CCTouchSprite::initWithNormalImage(const char* normalFile, const char* selectedFile, const char* disabledFile,
                                        engine::Ref* target, SEL_ClickHandler callback) {
  return initWithNormalSprite(spriteFromFile(normalFile), spriteFromFile(selectedFile), spriteFromFile(disabledFile),
                              target, callback);
}

// Any of the three images may be null. Only the normal image sets the content size, and with it
// the touch area that rect() returns.
bool CCTouchSprite::initWithNormalSprite(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                         engine::Ref* target, SEL_ClickHandler callback) {
  if (!engine::Sprite::init()) return false;
  setCallBack(target, callback);
  if (normal) {
    // The pointer is stored without a retain of its own, so it must be replaced or cleared when
    // the child is removed.
    m_pNormalImage = normal;
    addChild(normal, kNormalZ, kNormalTag);
    normal->setVisible(true);
    // All images share the lower left corner, so they cover one another when swapped.
    normal->setAnchorPoint(engine::Vec2(0, 0));
    setContentSize(normal->getContentSize());
  }
  if (selected) {
    m_pSelectedImage = selected;
    addChild(selected, kSelectedZ, kSelectedTag);
    selected->setVisible(false);
    selected->setAnchorPoint(engine::Vec2(0, 0));
  }
  if (disabled) {
    m_pDisabledImage = disabled;
    addChild(disabled, kDisabledZ, kDisabledTag);
    disabled->setVisible(false);
    disabled->setAnchorPoint(engine::Vec2(0, 0));
  }
  setEnabled(true);
  m_bSelected = false;
  return true;
}

// A target switches touch input on, but a null target does not switch it off; OnClick then returns
// false and no new touch is claimed.
void CCTouchSprite::setCallBack(engine::Ref* target, SEL_ClickHandler callback) {
  m_pTarget = target;
  m_pfnCallBack = callback;
  if (target) m_bTouchEnable = true;
}

void CCTouchSprite::setNormalImage(engine::Node* image) {
  // Null is refused, so this setter can replace the normal image but not clear it, unlike the two
  // setters below.
  if (!image || image == m_pNormalImage) return;
  addChild(image, kNormalZ, kNormalTag);
  image->setAnchorPoint(engine::Vec2(0, 0));
  if (m_pNormalImage) removeChild(m_pNormalImage, true);
  m_pNormalImage = image;
  setContentSize(image->getContentSize());
  updateImagesVisibility();
}

void CCTouchSprite::setSelectedImage(engine::Node* image) {
  // The normal image is already a child in its own role and cannot serve in a second one. Null
  // passes through and removes the current selected image.
  if (image && image == m_pNormalImage) return;
  if (image) {
    addChild(image, kSelectedZ, kSelectedTag);
    image->setAnchorPoint(engine::Vec2(0, 0));
  }
  if (m_pSelectedImage && m_pSelectedImage != image) removeChild(m_pSelectedImage, true);
  m_pSelectedImage = image;
  updateImagesVisibility();
}

void CCTouchSprite::setDisabledImage(engine::Node* image) {
  if (image && image == m_pNormalImage) return;
  if (image) {
    addChild(image, kDisabledZ, kDisabledTag);
    image->setAnchorPoint(engine::Vec2(0, 0));
  }
  if (m_pDisabledImage && m_pDisabledImage != image) removeChild(m_pDisabledImage, true);
  // With null here, a disabled button falls back to its normal image.
  m_pDisabledImage = image;
  updateImagesVisibility();
}

void CCTouchSprite::setSelectedImageAutoCreate() {
  // The image is held as a plain node, and only a sprite has a texture to share; for other nodes
  // nothing changes.
  engine::Sprite* normal = dynamic_cast<engine::Sprite*>(m_pNormalImage);
  if (!normal) return;
  engine::Sprite* image = engine::Sprite::createWithTexture(normal->getTexture());
  if (!image) return;
  const float w = normal->getContentSize().width;
  // One unit narrower than the normal image: a width of 100 gives a scale of 0.99, applied to the
  // height as well.
  image->setScale((w - 1.0f) / w);
  image->setOpacity(200);
  setSelectedImage(image);
}

void CCTouchSprite::setDisabledImageAutoCreate() {
  engine::Sprite* normal = dynamic_cast<engine::Sprite*>(m_pNormalImage);
  if (!normal) return;
  engine::Sprite* image = engine::Sprite::createWithTexture(normal->getTexture());
  if (!image) return;
  image->setColor(engine::Color3B(55, 55, 55));
  image->setOpacity(196);
  setDisabledImage(image);
}

// Measured from the anchor point, to match the touch conversion in containsTouchLocation: 100 by
// 40 with anchor (0.5, 0.5) gives (-50, -20, 100, 40).
engine::Rect CCTouchSprite::rect() {
  const engine::Size& size = getContentSize();
  const engine::Vec2& anchor = getAnchorPoint();
  return engine::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height);
}

bool CCTouchSprite::containsTouchLocation(engine::Touch* touch) {
  return rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool CCTouchSprite::getIsParentVisible(engine::Node* node) {
  if (!node) return false;
  // Starts at the node itself, then climbs, so hiding a parent layer also stops its buttons.
  for (engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool CCTouchSprite::OnClick(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside) {
  if (!m_pTarget || !m_pfnCallBack) return false;
  return (m_pTarget->*m_pfnCallBack)(sender, touch, phase, tag, inside);
}

void CCTouchSprite::onEnter() {
  // m_bSwallow is read only here; a change made while the button is on screen waits for the next
  // onEnter.
  engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, m_bSwallow);
  engine::Sprite::onEnter();
}

void CCTouchSprite::onExit() {
  engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  engine::Sprite::onExit();
}

bool CCTouchSprite::canHandleTouch() { return m_bTouchEnable && m_bEnabled && isVisible() && getIsParentVisible(this); }

bool CCTouchSprite::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
  (void)event;
  m_eventId = CLICK_EVENT_BEGAN;
  if (!containsTouchLocation(touch) || !canHandleTouch()) return false;
  const bool claimed = OnClick(this, touch, m_eventId, getTag(), true);
  // The pressed look appears only after the owner has accepted the touch.
  if (claimed) selected();
  return claimed;
}

void CCTouchSprite::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
  (void)event;
  m_eventId = CLICK_EVENT_MOVED;
  // Sliding off the button drops the pressed look and sliding back restores it; the owner learns
  // of either through the inside flag.
  const bool inside = containsTouchLocation(touch);
  if (inside)
    selected();
  else
    unselected();
  if (canHandleTouch()) OnClick(this, touch, m_eventId, getTag(), inside);
}

void CCTouchSprite::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
  (void)event;
  m_eventId = CLICK_EVENT_ENDED;
  if (!canHandleTouch()) return;
  // Runs before unselected(), so isSelected() still tells the callback whether the button was
  // pressed. A release outside is reported too, with inside false.
  OnClick(this, touch, m_eventId, getTag(), containsTouchLocation(touch));
  unselected();
}

void CCTouchSprite::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
  (void)touch;
  (void)event;
  // The owner gets no call for a cancelled touch; only the look is reset.
  unselected();
}

void CCTouchSprite::touchDelegateRetain() { retain(); }
void CCTouchSprite::touchDelegateRelease() { release(); }

void CCTouchSprite::selected() {
  m_bSelected = true;
  if (!m_pNormalImage) return;
  if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
  if (m_pSelectedImage) {
    m_pNormalImage->setVisible(false);
    m_pSelectedImage->setVisible(true);
  } else {
    // With no selected image the normal one has to stay, or the button would vanish while pressed.
    m_pNormalImage->setVisible(true);
  }
}

void CCTouchSprite::unselected() {
  m_bSelected = false;
  if (m_bEnabled) {
    if (m_pNormalImage) {
      m_pNormalImage->setVisible(true);
      if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
      if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    }
  } else {
    // selected() may have hidden the disabled image, so the full disabled look is rebuilt.
    updateImagesVisibility();
  }
}

void CCTouchSprite::setEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  updateImagesVisibility();
}

// Picks the resting look: normal when enabled, the disabled image when not, or normal again if
// there is no disabled image. The selected image is hidden in each case, so a call during a press
// drops the pressed look.
void CCTouchSprite::updateImagesVisibility() {
  if (m_bEnabled) {
    if (m_pNormalImage) m_pNormalImage->setVisible(true);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
  } else if (m_pDisabledImage) {
    if (m_pNormalImage) m_pNormalImage->setVisible(false);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    m_pDisabledImage->setVisible(true);
  } else {
    if (m_pNormalImage) m_pNormalImage->setVisible(true);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
  }
}

// The result says whether to act, while *claim is what the callback should return to the button.
// Released inside, both are true; pressed inside, only *claim is; outside, neither is.
bool clickShouldAct(bool ownerTouchOn, tagCLICK_EVENT_ID phase, bool inside, bool* claim) {
  *claim = false;
  if (!ownerTouchOn || !inside) return false;
  if (phase == CLICK_EVENT_BEGAN || phase == CLICK_EVENT_MOVED) {
    *claim = true;
    return false;
  }
  if (phase != CLICK_EVENT_ENDED) return false;
  *claim = true;
  return true;
}
