#include "menus/title/TitleQuestions.h"

#include "app/AppManager.h"
#include "app/MoreManager.h"
#include "engine/core/Director.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleWidgets.h"
#include "platform/bridge/Bridge.h"
#include "ui/CCPopLayer.h"

namespace vantelo {

using namespace titleparts;

TitleQuestions::TitleQuestions(TitleScene* title) : m_pTitle(title), m_pQuitPopup(nullptr), m_bQuitOpen(false) {}

CCPopLayer* TitleQuestions::makePopup(const std::string& message) {
  CCPopLayer* popup = CCPopLayer::create();
  if (!popup) return nullptr;
  popup->hide_Back_Btn();
  popup->setMessage(withBreaks(message));
  return popup;
}

void TitleQuestions::showPopup(CCPopLayer* popup) {
  m_pTitle->addLayer(popup, true, 0);
  app()->playSoundEffect("POP_WARN");
}

void TitleQuestions::showOkPopup(const std::string& message) {
  CCPopLayer* popup = makePopup(message);
  if (!popup) return;
  popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, nullptr, nullptr);
  showPopup(popup);
}

void TitleQuestions::showQuitPopup() {
  CCPopLayer* popup = makePopup(app()->getstringData("quitMessage"));
  if (!popup) return;
  showMidAd(0);
  hideAd();
  m_bQuitOpen = true;
  popup->setPopSize(popup->getPopSize().width + 50, popup->getPopSize().height);
  const float w = popup->getPopSize().width;
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3 + 45, kButtonLine, m_pTitle,
                   popcallfunc_selector(TitleScene::OnClick_Quit_End));
  popup->addNoBtn("common/button_no.png", w * 0.25f - 45, kButtonLine, m_pTitle,
                  popcallfunc_selector(TitleScene::OnClick_Quit_Cancel));
  popup->setMessagePositionY(0.65f);
  popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  popup->getBackImg()->setPosition(240, 200);
  if (CCTouchSprite* more =
          makeButton("title/more_quit.png", m_pTitle, click_selector(TitleScene::onClick_MoreQuitButton))) {
    more->setPosition(w * 0.5f, kButtonLine);
    popup->getBackImg()->addChild(more, 20);
  }
  m_pQuitPopup = popup;
  showPopup(popup);
}

void TitleQuestions::quitEnd() {
  m_bQuitOpen = false;
  m_pQuitPopup = nullptr;
  engine::Director::getInstance()->end();
}

void TitleQuestions::quitCancel() {
  m_bQuitOpen = false;
  m_pQuitPopup = nullptr;
  hideMidAd();
  showAd(0);
}

bool TitleQuestions::onClick_MoreQuitButton(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  CCPopLayer* popup = m_pQuitPopup;
  if (!popup || !clickShouldAct(popup->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pQuitPopup = nullptr;
  answerPopup(popup, m_pTitle, popcallfunc_selector(TitleScene::onClick_MoreQuit));
  popup->OnClick_Hide_End();
  return claim;
}

void TitleQuestions::moreQuit() {
  m_bQuitOpen = false;
  track("TITLE", "MAINMENU", "SELECT", "END_CALLSHOP");
  if (MoreManager::getInstance()->isMoreViewOk()) {
    m_pTitle->leaveForMore();
  } else {
    hideMidAd();
    showAd(0);
    goGoogleQuandor();
  }
}

void TitleQuestions::showGoogleLoginPopup() {
  hideAd();
  showMidAd(0);
  CCPopLayer* popup = makePopup(app()->getstringData("nogooglelogin"));
  if (!popup) return;
  // This question may be closed without an answer (its close button and the back key).
  popup->getCloseBtn()->setVisible(true);
  popup->addOkBtn("title/sub_signin000.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, m_pTitle,
                  popcallfunc_selector(TitleScene::OnClick_GooLogin_End));
  popup->setHideClickFunc(m_pTitle, popcallfunc_selector(TitleScene::OnClick_GooLogin_Cancel));
  popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  popup->getBackImg()->setPosition(240, 200);
  showPopup(popup);
}

void TitleQuestions::googleLoginCancel() {
  hideMidAd();
  showAd(0);
}

}  // namespace vantelo
