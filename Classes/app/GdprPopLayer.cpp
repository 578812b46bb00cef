/*
 * Builds a modal consent popup from pictures and answer buttons, and runs the two-step withdrawal
 * of consent on top of it. Each button kind has one target and callback pair; a click goes through
 * answerPhase() to answer(), which hands over the pair and then, except for the extra button,
 * closes the popup. Withdrawal chains two such popups on the same owner layer: the first opens the
 * confirmation, and the confirmation stores the refusal and schedules the end of the application
 * on the owner.
 */
#include "app/GdprPopLayer.h"

#include "app/GdprManager.h"
#include "engine/core/Director.h"
#include "ui/UiSound.h"

namespace vantelo {

namespace {
const char* const kBoardFile = "gdpr/board.webp";
const char* const kCloseFile = "gdpr/bt_close.webp";
const engine::Color3B kPressedTint(125, 147, 185);

const char* const kWithdrawLockKey = "GdprPopLayer::withdrawLock";
const char* const kWithdrawEndKey = "GdprPopLayer::withdrawEnd";
const float kWithdrawLockDelay = 0.02f;
const float kWithdrawEndDelay = 0.3f;

enum {
  kZDimmer = 0,
  kZBoard = 1,
  kZImage = 5,
  kZButton = 20,
  kZClose = 100,
};

void playSound(const char* name) { playUiSound(name); }
}  // namespace

GdprPopLayer* GdprPopLayer::create() { return engine::createRef<GdprPopLayer>(); }

GdprPopLayer::GdprPopLayer()
    : m_pDimmer(nullptr),
      m_pBoard(nullptr),
      m_pCloseBtn(nullptr),
      m_pYesTarget(nullptr),
      m_pfnYesCallBack(nullptr),
      m_pNoTarget(nullptr),
      m_pfnNoCallBack(nullptr),
      m_pOkTarget(nullptr),
      m_pfnOkCallBack(nullptr),
      m_pExtraTarget(nullptr),
      m_pfnExtraCallBack(nullptr),
      m_pHideTarget(nullptr),
      m_pfnHideCallBack(nullptr),
      m_bClosed(false) {}

GdprPopLayer::~GdprPopLayer() = default;

bool GdprPopLayer::init() {
  if (!QdLayer::init()) return false;
  setTouchEnabled(true);
  setKeypadEnabled(true);

  // The plain sprite is given a 480 by 800 rectangle centred at (240, 400), so it spans (0, 0) to
  // (480, 800) and darkens what lies behind the board.
  m_pDimmer = engine::Sprite::create();
  m_pDimmer->setTextureRect(engine::Rect(0, 0, 480, 800));
  m_pDimmer->setColor(engine::Color3B(0, 0, 0));
  m_pDimmer->setOpacity(196);
  m_pDimmer->setPosition(240, 400);
  addChild(m_pDimmer, kZDimmer);

  m_pBoard = engine::Sprite::create(kBoardFile);
  // The board is required, since the close button, images and answer buttons are all its children
  // and are placed in its coordinates.
  if (!m_pBoard) return false;
  m_pBoard->setPosition(240, 400);
  addChild(m_pBoard, kZBoard);

  m_pCloseBtn = CCTouchSprite::create(kCloseFile, nullptr, nullptr, this, click_selector(GdprPopLayer::OnClick_Hide));
  m_pCloseBtn->setSelectedImageAutoCreate();
  m_pCloseBtn->setPosition(410, 412);
  m_pBoard->addChild(m_pCloseBtn, kZClose);
  // Hidden from the start: the popup is meant to be left through an answer button or the back key.
  hide_CloseX_Btn();
  return true;
}

engine::Sprite* GdprPopLayer::addImage(const char* file, float x, float y) {
  engine::Sprite* image = engine::Sprite::create(file);
  // A missing picture gives null and leaves the rest of the popup usable.
  if (!image) return nullptr;
  image->setPosition(x, y);
  m_pBoard->addChild(image, kZImage);
  return image;
}

CCTouchSprite* GdprPopLayer::addAnswerBtn(const char* file, float x, float y, SEL_ClickHandler handler) {
  CCTouchSprite* button = CCTouchSprite::create(file, nullptr, nullptr, this, handler);
  if (!button) return nullptr;
  if (engine::Sprite* pressed = engine::Sprite::create(file)) {
    const float w = button->getContentSize().width;
    pressed->setColor(kPressedTint);
    pressed->setOpacity(200);
    // Makes the pressed picture one unit narrower: a width of 200 gives a scale of 0.995. The test
    // keeps a zero width out of the division.
    if (w > 0) pressed->setScale((w - 1.0f) / w);
    button->setSelectedImage(pressed);
  }
  button->setPosition(x, y);
  m_pBoard->addChild(button, kZButton);
  return button;
}

CCTouchSprite* GdprPopLayer::addYesBtn(const char* file, float x, float y, engine::Ref* target,
                                       SEL_PopCallFunc callback) {
  // The pair is stored before the button is built, so it is set even if the picture fails to load.
  // There is one slot per kind, so a second call replaces the first answer.
  m_pYesTarget = target;
  m_pfnYesCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(GdprPopLayer::yesCallBack));
}

CCTouchSprite* GdprPopLayer::addNoBtn(const char* file, float x, float y, engine::Ref* target,
                                      SEL_PopCallFunc callback) {
  // This pair also serves the back key, see keyBackClicked().
  m_pNoTarget = target;
  m_pfnNoCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(GdprPopLayer::noCallBack));
}

CCTouchSprite* GdprPopLayer::addOkBtn(const char* file, float x, float y, engine::Ref* target,
                                      SEL_PopCallFunc callback) {
  m_pOkTarget = target;
  m_pfnOkCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(GdprPopLayer::okCallBack));
}

CCTouchSprite* GdprPopLayer::addExtraBtn(const char* file, float x, float y, engine::Ref* target,
                                         SEL_PopCallFunc callback) {
  m_pExtraTarget = target;
  m_pfnExtraCallBack = callback;
  return addAnswerBtn(file, x, y, click_selector(GdprPopLayer::extraCallBack));
}

void GdprPopLayer::setHideClickFunc(engine::Ref* target, SEL_PopCallFunc callback) {
  m_pHideTarget = target;
  m_pfnHideCallBack = callback;
}

void GdprPopLayer::hide_CloseX_Btn() { m_pCloseBtn->setVisible(false); }

void GdprPopLayer::OnClick_Hide_End() {
  if (!m_bClosed && m_pParentLayer) {
    // Leaving the stack may drop the last reference while one of our handlers is still running.
    retain();
    autorelease();
    m_pParentLayer->removeLayer(this);
  }
  // Set even when there was no parent layer. From then on the back key is ignored and a repeated
  // call removes nothing.
  m_bClosed = true;
}

void GdprPopLayer::keyBackClicked() {
  if (!isTouchEnabled() || !m_bActive || m_bClosed) return;
  // The callback may take this popup off its layer, yet OnClick_Hide_End() still reads members
  // afterwards. The extra reference keeps the object alive until the autorelease pool drops it.
  retain();
  autorelease();
  // Back means "no" when a complete pair was given, otherwise it falls to the hide pair. The
  // popups built below pass null for "no", so Back simply closes them and leaves consent
  // unchanged.
  if (m_pNoTarget && m_pfnNoCallBack)
    callPopCallback(m_pNoTarget, m_pfnNoCallBack);
  else
    callPopCallback(m_pHideTarget, m_pfnHideCallBack);
  OnClick_Hide_End();
}

bool GdprPopLayer::answerPhase(tagCLICK_EVENT_ID phase, bool inside, bool* result) {
  return clickShouldAct(isTouchEnabled(), phase, inside, result);
}

void GdprPopLayer::answer(engine::Ref* target, SEL_PopCallFunc callback, bool close) {
  // The callback has to come before the close: onClick_Withdraw_End() and
  // onClick_WithdrawYes_End() still need m_pParentLayer to reach the owner.
  answerPopup(this, target, callback);
  if (close) OnClick_Hide_End();
}

bool GdprPopLayer::yesCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  // Left unset here, so clickShouldAct() must fill it on every path; it is returned whether or not
  // the click acts.
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pYesTarget, m_pfnYesCallBack, true);
  return result;
}

bool GdprPopLayer::noCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pNoTarget, m_pfnNoCallBack, true);
  return result;
}

bool GdprPopLayer::okCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pOkTarget, m_pfnOkCallBack, true);
  return result;
}

bool GdprPopLayer::extraCallBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  // Passes false, so the popup stays open and the player can still answer after reading the
  // details.
  if (answerPhase(phase, inside, &result)) answer(m_pExtraTarget, m_pfnExtraCallBack, false);
  return result;
}

bool GdprPopLayer::OnClick_Hide(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool result;
  if (answerPhase(phase, inside, &result)) answer(m_pHideTarget, m_pfnHideCallBack, true);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Withdrawal

GdprPopLayer* GdprPopLayer::showWithdrawPopup(QdLayer* owner) {
  if (!owner) return nullptr;
  GdprPopLayer* pop = create();
  if (!pop) return nullptr;
  pop->addImage("gdpr/title_gdpr.webp", 215, 412);
  pop->addImage("gdpr/content_gdpr.webp", 225, 280);
  // The popup is its own target here, so the callbacks are its own methods and the caller needs no
  // handlers.
  pop->addExtraBtn("gdpr/learnmore.webp", 380, 185, pop, popcallfunc_selector(GdprPopLayer::onClick_DetailView));
  // Keeping consent needs no action: the popup just closes.
  pop->addNoBtn("gdpr/bt_agree_b.webp", 115, 88, nullptr, nullptr);
  // "Yes" means yes to withdrawing, which is why the disagree picture sits in this slot and the
  // agree picture in the "no" slot.
  pop->addYesBtn("gdpr/bt_disagree.webp", 335, 88, pop, popcallfunc_selector(GdprPopLayer::onClick_Withdraw_End));
  pop->hide_CloseX_Btn();
  owner->addLayer(pop, true, 0);
  playSound("POP_WARN");
  return pop;
}

void GdprPopLayer::onClick_DetailView() { GdprManager::getInstance()->goDetailView(); }

// The first popup is still on the owner's stack here; it closes right after, leaving the
// confirmation on top.
void GdprPopLayer::onClick_Withdraw_End() {
  QdLayer* owner = m_pParentLayer;
  if (!owner) return;
  // The confirmation is a separate popup on the same owner. Its callbacks are bound to the new
  // object, so onClick_WithdrawYes_End() runs on the confirmation and not on this one.
  GdprPopLayer* pop = create();
  if (!pop) return;
  pop->addImage("gdpr/title_notice.webp", 225, 412);
  pop->addImage("gdpr/content_notice.webp", 225, 280);
  pop->addExtraBtn("gdpr/learnmore.webp", 380, 185, pop, popcallfunc_selector(GdprPopLayer::onClick_DetailView));
  // Sides are swapped against the first popup: the button that goes on with the withdrawal is now
  // at x 115, where the one keeping consent was.
  pop->addYesBtn("gdpr/bt_yes.webp", 115, 88, pop, popcallfunc_selector(GdprPopLayer::onClick_WithdrawYes_End));
  pop->addNoBtn("gdpr/bt_no.webp", 335, 88, nullptr, nullptr);
  pop->hide_CloseX_Btn();
  owner->addLayer(pop, true, 0);
  playSound("POP_WARN");
}

// The timers run on the owner, which outlives this popup.
void GdprPopLayer::onClick_WithdrawYes_End() {
  // The refusal is recorded before any timer starts, so it does not depend on the delayed shutdown
  // being reached.
  GdprManager::getInstance()->setDisAgree();
  QdLayer* owner = m_pParentLayer;
  // With no owner there is nothing to carry the timers, so the application ends at once.
  if (!owner) {
    engine::Director::getInstance()->end();
    return;
  }
  // By the time the first timer fires, answer() has closed this popup, so the lambda captures the
  // owner and not this. It blocks touch and keys and then starts the second timer, so the end
  // comes about 0.02 + 0.3 = 0.32 seconds after the click.
  owner->scheduleOnce(
      [owner](float) {
        owner->setTouchEnabled(false);
        owner->setKeypadEnabled(false);
        owner->setActive(false);
        owner->scheduleOnce([](float) { engine::Director::getInstance()->end(); }, kWithdrawEndKey, kWithdrawEndDelay);
      },
      kWithdrawLockKey, kWithdrawLockDelay);
}

}  // namespace vantelo
