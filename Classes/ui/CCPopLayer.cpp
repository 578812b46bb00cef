/*
 * Builds a modal message box and routes each way of closing it to a callback on the screen that
 * opened it. init creates the panel, close button and text, and the setters then resize or fill
 * that panel, so they need a successful init first. A click on a button passes through answerPhase
 * to answer, which runs the stored target and function pair and then takes the layer off its
 * parent. The back key reaches the same end by its own route, and m_bHidden keeps the removal from
 * happening twice.
 */
#include "ui/CCPopLayer.h"

#include <algorithm>

#include "ui/UiSound.h"

namespace {
const char* const kPanelFile = "common/popup.png";
const char* const kCloseFile = "common/popup_close.png";
const engine::Rect kPanelCenter(21, 21, 6, 6);
const float kCloseInset = 26.0f;
const float kTextMargin = 42.0f;
const float kTextSize = 20.0f;
const float kTextRaise = 40.0f;

// Draw order among the panel's children: a background sprite stays beneath the text, and the close
// button lies above the answer buttons.
enum {
  kZBackground = 5,
  kZMessage = 7,
  kZYes = 20,
  kZNo = 30,
  kZOk = 40,
  kZClose = 100,
};

}  // namespace

CCPopLayer* CCPopLayer::create() { return engine::createRef<CCPopLayer>(); }

CCPopLayer::CCPopLayer()
    : m_pBackImg(nullptr),
      m_pCloseBtn(nullptr),
      m_bHidden(false),
      m_pMessageLabel(nullptr),
      m_pYesTarget(nullptr),
      m_pfnYesCallBack(nullptr),
      m_pNoTarget(nullptr),
      m_pfnNoCallBack(nullptr),
      m_pOkTarget(nullptr),
      m_pfnOkCallBack(nullptr),
      m_pHideTarget(nullptr),
      m_pfnHideCallBack(nullptr) {}

CCPopLayer::~CCPopLayer() = default;

bool CCPopLayer::init() {
  if (!QdLayer::init()) return false;
  setTouchEnabled(true);
  setKeypadEnabled(true);

  m_pBackImg = engine::Scale9Sprite::create(kPanelFile, engine::Rect(), kPanelCenter);
  if (!m_pBackImg) return false;
  m_pBackImg->setPosition(240, 400);
  addChild(m_pBackImg, 1);

  // Dims whatever lies behind the panel.
  setColor(engine::Color3B(0, 0, 0));
  setOpacity(100);

  const engine::Size panel = m_pBackImg->getContentSize();
  m_pCloseBtn = CCTouchSprite::create(kCloseFile, nullptr, nullptr, this, click_selector(CCPopLayer::OnClick_Hide));
  m_pCloseBtn->setAnchorPoint(engine::Vec2(0, 0));
  m_pCloseBtn->setSelectedImageAutoCreate();
  m_pCloseBtn->setPosition(panel.width - kCloseInset, panel.height - kCloseInset);
  m_pBackImg->addChild(m_pCloseBtn, kZClose);

  m_pMessageLabel = engine::Label::create("", engine::kDefaultFontName, kTextSize,
                                          engine::Size(panel.width - kTextMargin, 0), engine::TextHAlignment::Center);
  m_pMessageLabel->setColor(engine::Color3B(0, 0, 0));
  m_pMessageLabel->setPosition(panel.width / 2, panel.height / 2 + kTextRaise);
  m_pBackImg->addChild(m_pMessageLabel, kZMessage);

  // Has to come last, because it dereferences the panel, the close button and the label. At 400 by
  // 280 the close button lands at (374, 254), and the text is 358 wide, centred on (200, 180).
  setPopSize(400, 280);
  return true;
}

// Re-places only the close button and the text. Answer buttons and background sprites keep their
// old positions, and a height chosen through setMessagePositionY is overwritten, so set the size
// first.
void CCPopLayer::setPopSize(float w, float h) {
  m_popSize = engine::Size(w, h);
  m_pBackImg->setContentSize(m_popSize);
  m_pCloseBtn->setPosition(w - kCloseInset, h - kCloseInset);
  m_pMessageLabel->setPosition(w / 2, h / 2 + kTextRaise);
  m_pMessageLabel->setDimensions(engine::Size(w - kTextMargin, 0));
}

void CCPopLayer::setMessage(const std::string& text) { m_pMessageLabel->setString(text); }

// Maps t linearly onto the text's centre, from 31 above the panel's bottom to 11 below its top. On
// a panel 280 high, 0 gives 31, 0.5 gives 150 and 1 gives 269.
void CCPopLayer::setMessagePositionY(float t) {
  t = std::min(1.0f, std::max(0.0f, t));
  const float w = m_popSize.width;
  const float h = m_popSize.height;
  m_pMessageLabel->setPosition(w / 2, ((h - kTextMargin) / 10) * (t * 10) + 21 + 10);
}

// fx and fy are fractions of the panel size at the time of the call: 0.5, 0.5 on a 400 by 280
// panel gives (200, 140).
void CCPopLayer::setBackground(engine::Node* sprite, float fx, float fy) {
  if (!sprite) return;
  sprite->setPosition(fx * m_popSize.width, fy * m_popSize.height);
  m_pBackImg->addChild(sprite, kZBackground);
}

void CCPopLayer::hide_Back_Btn() { m_pCloseBtn->setVisible(false); }

CCTouchSprite* CCPopLayer::addAnswerBtn(const char* file, float x, float y, SEL_ClickHandler handler, int zOrder) {
  CCTouchSprite* button = CCTouchSprite::create(file, nullptr, nullptr, this, handler);
  if (!button) return nullptr;
  // The pressed look reuses the same picture, darkened, slightly transparent and one pixel
  // narrower: a width of 100 gives a scale of 0.99.
  if (engine::Sprite* pressed = engine::Sprite::create(file)) {
    const float w = button->getContentSize().width;
    pressed->setOpacity(200);
    pressed->setScale((w - 1.0f) / w);
    pressed->setColor(engine::Color3B(200, 200, 200));
    button->setSelectedImage(pressed);
  }
  button->setPosition(x, y);
  m_pBackImg->addChild(button, zOrder);
  return button;
}

// The target is kept as a plain pointer without a retain, so it must outlive the popup's last
// answer. There is one pair per kind of answer: a second call also redirects the button added
// earlier.
CCTouchSprite* CCPopLayer::addYesBtn(const char* file, float x, float y, engine::Ref* target,
                                     SEL_PopCallFunc callback) {
  m_pYesTarget = target;
  m_pfnYesCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(CCPopLayer::yesCallBack), kZYes);
}

CCTouchSprite* CCPopLayer::addNoBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback) {
  m_pNoTarget = target;
  m_pfnNoCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(CCPopLayer::noCallBack), kZNo);
}

CCTouchSprite* CCPopLayer::addOkBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback) {
  m_pOkTarget = target;
  m_pfnOkCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(CCPopLayer::okCallBack), kZOk);
}

// This pair serves the close button, and also the back key while that button is visible.
void CCPopLayer::setHideClickFunc(engine::Ref* target, SEL_PopCallFunc callback) {
  m_pHideTarget = target;
  m_pfnHideCallBack = callback;
}

void CCPopLayer::OnClick_Hide_End() {
  if (!m_bHidden && m_pParentLayer) {
    // Leaving the stack may drop the last reference while a handler of ours is still running.
    retain();
    autorelease();
    m_pParentLayer->removeLayer(this);
  }
  // Set even when there was no parent layer, so later calls do nothing.
  m_bHidden = true;
}

// Counts as No, followed by the close button's answer if that button is visible, or by OK if it is
// hidden. Unset pairs are skipped, so a box with only an OK button and no close button answers OK.
// Both callbacks run if both are set.
void CCPopLayer::keyBackClicked() {
  if (!isTouchEnabled()) return;
  // Taken before the callbacks, since one of them may release the popup while this function still
  // needs its members.
  retain();
  autorelease();
  callPopCallback(m_pNoTarget, m_pfnNoCallBack);
  if (m_pCloseBtn->isVisible())
    callPopCallback(m_pHideTarget, m_pfnHideCallBack);
  else
    callPopCallback(m_pOkTarget, m_pfnOkCallBack);
  OnClick_Hide_End();
}

// The click handlers pass in an uninitialised result and return it, so it must be written for
// every phase, including those that do not act.
bool CCPopLayer::answerPhase(tagCLICK_EVENT_ID phase, bool inside, bool* result) {
  return clickShouldAct(isTouchEnabled(), phase, inside, result);
}

void answerPopup(engine::Ref* popup, engine::Ref* target, SEL_PopCallFunc callback) {
  playUiSound("BTN_CLICK");
  popup->retain();
  popup->autorelease();
  callPopCallback(target, callback);
}

// The callback runs while the popup is still on its parent. If it closes the popup itself, the
// second OnClick_Hide_End finds m_bHidden set and removes nothing.
void CCPopLayer::answer(engine::Ref* target, SEL_PopCallFunc callback) {
  answerPopup(this, target, callback);
  OnClick_Hide_End();
}

bool CCPopLayer::yesCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pYesTarget, m_pfnYesCallBack);
  return result;
}

bool CCPopLayer::noCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pNoTarget, m_pfnNoCallBack);
  return result;
}

bool CCPopLayer::okCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pOkTarget, m_pfnOkCallBack);
  return result;
}

bool CCPopLayer::OnClick_Hide(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pHideTarget, m_pfnHideCallBack);
  return result;
}
