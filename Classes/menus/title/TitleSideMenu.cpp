#include "menus/title/TitleSideMenu.h"

#include "app/AppManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/Scale9Sprite.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleOptions.h"
#include "menus/title/TitleWidgets.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

using namespace titleparts;

namespace {

// The panel follows a drag to the right by this share of the finger's way, once past the minimum.
constexpr float kSideFollow = 0.3f;
constexpr float kSideFollowMin = 21.0f;

}  // namespace

TitleSideMenu::TitleSideMenu(TitleScene* title)
    : m_pTitle(title),
      m_pSideDimmer(nullptr),
      m_pSidePanel(nullptr),
      m_pSideMulti(nullptr),
      m_pSideAchieve(nullptr),
      m_pSideLeader(nullptr),
      m_pSideSignIn(nullptr),
      m_pSideSignOut(nullptr),
      m_swipeStartMs(0),
      m_swipeEndMs(0),
      m_bSideMenuOpen(false),
      m_bSideMenuMoving(false) {}

bool TitleSideMenu::init() {
  m_bSideMenuOpen = m_bSideMenuMoving = false;
  m_pSideDimmer = makeDimmer(m_pTitle, click_selector(TitleScene::onClick_GplusBlackBack));
  if (!m_pSideDimmer) return false;
  m_pTitle->addChild(m_pSideDimmer);
  m_pSidePanel = CCTouchSprite::create("title/sub_bg.png", nullptr, nullptr, m_pTitle,
                                       click_selector(TitleScene::onClick_GplusBack));
  if (!m_pSidePanel) return false;
  m_pSidePanel->setAnchorPoint(engine::Vec2(0, 0));
  m_pSidePanel->setPosition(TitleScene::kSideRestX, TitleScene::kSideY);
  m_pTitle->addChild(m_pSidePanel);
  struct ButtonSpec {
    CCTouchSprite** slot;
    const char* file;
    float x, y;
    SEL_ClickHandler callback;
  };
  const ButtonSpec side[] = {
      {&m_pSideMulti, "title/sub_multi.png", 170, 533, click_selector(TitleScene::onClick_MultiPlayer)},
      {&m_pSideAchieve, "title/sub_achieve.png", 170, 443, click_selector(TitleScene::onClick_GameAchiv)},
      {&m_pSideLeader, "title/sub_leader.png", 170, 353, click_selector(TitleScene::onClick_GameLeader)},
      {&m_pSideSignIn, "title/sub_signin000.png", 170, 60, click_selector(TitleScene::onClick_GooLogin)},
      {&m_pSideSignOut, "title/sub_signout000.png", 170, 60, click_selector(TitleScene::onClick_GooLogout)},
  };
  for (const ButtonSpec& b : side) {
    *b.slot = makeButton(b.file, m_pTitle, b.callback);
    if (!*b.slot) return false;
    (*b.slot)->setPosition(b.x, b.y);
    m_pSidePanel->addChild(*b.slot);
  }
  setGreyedImage(m_pSideMulti);
  setGreyedImage(m_pSideAchieve);
  setGreyedImage(m_pSideLeader);
  return true;
}

void TitleSideMenu::show() {
  m_bSideMenuMoving = true;
  m_swipeStart = m_swipeCur = m_swipeEnd = engine::Vec2();
  m_swipeStartMs = m_swipeEndMs = 0;
  refreshDimmer();
  m_pSidePanel->setOpacity(255);
  m_pSidePanel->setVisible(true);
  m_pSidePanel->setPosition(TitleScene::kSideRestX, TitleScene::kSideY);
  m_pSidePanel->stopAllActions();
  m_pSidePanel->runAction(engine::Sequence::create(
      engine::MoveTo::create(TitleScene::kSideSlide, engine::Vec2(TitleScene::kSideOpenX, TitleScene::kSideY)),
      engine::DelayTime::create(0.01f), engine::CallFunc::create(m_pTitle, &TitleScene::showGplusEnd)));
}

void TitleSideMenu::showEnd() {
  m_bSideMenuMoving = false;
  m_bSideMenuOpen = true;
}

void TitleSideMenu::hide() {
  m_bSideMenuMoving = true;
  m_pSidePanel->setOpacity(255);
  m_pSidePanel->setVisible(true);
  m_pSidePanel->setPosition(TitleScene::kSideOpenX, TitleScene::kSideY);
  m_pSidePanel->stopAllActions();
  m_pSidePanel->runAction(engine::Sequence::create(
      engine::MoveTo::create(TitleScene::kSideSlide, engine::Vec2(TitleScene::kSideRestX, TitleScene::kSideY)),
      engine::DelayTime::create(0.01f), engine::CallFunc::create(m_pTitle, &TitleScene::hideGplusEnd)));
}

void TitleSideMenu::hideEnd() {
  m_pSidePanel->setOpacity(0);
  m_pSidePanel->setVisible(false);
  m_pSidePanel->setPosition(TitleScene::kSideRestX, TitleScene::kSideY);
  m_bSideMenuOpen = false;
  m_bSideMenuMoving = false;
  // The dimmer stays while the options box, which shares it, is open.
  refreshDimmer();
}

void TitleSideMenu::refreshDimmer() {
  m_pSideDimmer->setVisible(m_bSideMenuOpen || m_bSideMenuMoving || m_pTitle->getOptions()->isOpen());
}

void TitleSideMenu::refreshSignIn(bool signedIn) {
  m_pSideSignIn->setVisible(!signedIn);
  m_pSideSignOut->setVisible(signedIn);
  m_pSideMulti->setEnabled(signedIn);
  m_pSideAchieve->setEnabled(signedIn);
  m_pSideLeader->setEnabled(signedIn);
}

bool TitleSideMenu::holds(const engine::Node* node) const { return node && node->getParent() == m_pSidePanel; }

bool TitleSideMenu::onClick_BlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  TitleOptions* options = m_pTitle->getOptions();
  if (!(m_bSideMenuOpen || options->isOpen()) || m_pTitle->getChoiceBox()->isOpen() || m_bSideMenuMoving) return false;
  // Touches on the panel or the options box are theirs.
  if (touchOn(m_pSidePanel, touch) || touchOn(options->getOptionPopup(), touch)) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  if (m_bSideMenuOpen) hide();
  return claim;
}

bool TitleSideMenu::onClick_Back(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  if (!m_bSideMenuOpen || m_bSideMenuMoving || m_pTitle->getOptions()->isOpen() || m_pTitle->getChoiceBox()->isOpen() ||
      !m_pTitle->isTouchEnabled())
    return false;
  if (!inside) {
    m_pSidePanel->setPositionX(TitleScene::kSideOpenX);
    return false;
  }
  const engine::Vec2 at = touch ? touch->getLocation() : engine::Vec2();
  switch (phase) {
    case CLICK_EVENT_BEGAN:
      // A touch on one of the panel's buttons belongs to the button.
      for (engine::Node* child : m_pSidePanel->getChildren())
        if (dynamic_cast<CCTouchSprite*>(child) && touchOn(child, touch)) return false;
      m_swipeStartMs = app()->getSvrTimeMs();
      m_swipeStart = at;
      return true;
    case CLICK_EVENT_MOVED: {
      m_swipeCur = at;
      const float d = (m_swipeCur.x - m_swipeStart.x) * kSideFollow;
      if (d > kSideFollowMin) m_pSidePanel->setPositionX(TitleScene::kSideOpenX + d);
      return true;
    }
    case CLICK_EVENT_ENDED:
      m_swipeEndMs = app()->getSvrTimeMs();
      m_swipeEnd = at;
      if (static_cast<float>(m_swipeEndMs - m_swipeStartMs) < TitleScene::kSideFlickMs &&
          m_swipeEnd.x - m_swipeStart.x > TitleScene::kSideFlickPx)
        hide();
      else
        m_pSidePanel->setPositionX(TitleScene::kSideOpenX);
      return true;
  }
  return false;
}

bool TitleSideMenu::onClick_SignIn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (m_bSideMenuMoving || m_pTitle->getOptions()->isOpen() || m_pTitle->getChoiceBox()->isOpen() ||
      m_pTitle->isLeaving())
    return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  signIn();
  return claim;
}

void TitleSideMenu::signIn() {
  hideMidAd();
  showAd(0);
  m_pTitle->lockTouches();
  sendCommand("googlelogin");
}

bool TitleSideMenu::onClick_SignOut(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bSideMenuOpen || m_bSideMenuMoving || m_pTitle->getOptions()->isOpen() || m_pTitle->getChoiceBox()->isOpen())
    return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  m_pTitle->lockTouches();
  sendCommand("googlelogout");
  return claim;
}

}  // namespace vantelo
