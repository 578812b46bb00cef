#include "menus/title/TitleEntryChecks.h"

#include <utility>
#include <vector>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/ImageDownloader.h"
#include "app/VarList.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleQuestions.h"
#include "menus/title/TitleWidgets.h"
#include "platform/bridge/Bridge.h"
#include "ui/CCPopLayer.h"

namespace vantelo {

using namespace titleparts;

namespace {

constexpr int kStoreKind = 4;
constexpr int kPromotionsMax = 8;

}  // namespace

TitleEntryChecks::TitleEntryChecks(TitleScene* title)
    : m_pTitle(title), m_pNoticeList(std::make_unique<std::list<TitleNotice>>()) {}

void TitleEntryChecks::takePromotions() {
  VarList* vars = VarList::getInstance();
  if (!vars->getCrossOn() || vars->getCross_Svr_OK()) return;
  std::vector<CrossPromotion> list;
  for (int n = 0; n < kPromotionsMax; ++n) {
    const std::string link = vars->getCross_Link(n);
    if (link.empty()) break;
    list.push_back(CrossPromotion{vars->getCross_ImgUrl(n), link});
  }
  CrossManager::getInstance()->setPromotions(std::move(list));
  vars->setCross_Svr_OK(true);
}

void TitleEntryChecks::checkVarVersion() {
  VarList* vars = VarList::getInstance();
  if (vars->getVersionChecked()) return;
  vars->setVersionChecked(true);
  vars->checkVarList();
  TitleQuestions* questions = m_pTitle->getQuestions();
  if (!vars->getVersionOk()) {
    CCPopLayer* popup = questions->makePopup(app()->getstringData("versionerror_update"));
    if (!popup) return;
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, m_pTitle,
                     popcallfunc_selector(TitleScene::versionErrorOk));
    popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, m_pTitle,
                    popcallfunc_selector(TitleScene::versionErrorCancel));
    questions->showPopup(popup);
    return;
  }
  if (!vars->getOptionUpdate()) {
    optionUpdateCancel();
    return;
  }
  std::string text = vars->getSVR_VAR_Option_Update_VALUE();
  if (text.empty()) text = app()->getstringData("optionupdatecheck");
  CCPopLayer* popup = questions->makePopup(text);
  if (!popup) return;
  const float w = popup->getPopSize().width;
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, m_pTitle,
                   popcallfunc_selector(TitleScene::optionUpdateOk));
  popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, m_pTitle,
                  popcallfunc_selector(TitleScene::optionUpdateCancel));
  questions->showPopup(popup);
}

// The game may not be played in a version the server no longer accepts: the question comes back
// until the player updates or quits.
void TitleEntryChecks::versionErrorOk() {
  VarList* vars = VarList::getInstance();
  goUpdate(kStoreKind, vars->getSVR_VAR_AID());
  vars->setVersionChecked(false);
  checkVarVersion();
}

void TitleEntryChecks::versionErrorCancel() { engine::Director::getInstance()->end(); }

void TitleEntryChecks::optionUpdateOk() {
  goUpdate(kStoreKind, VarList::getInstance()->getSVR_VAR_Option_Update_AID());
}

void TitleEntryChecks::optionUpdateCancel() {
  VarList* vars = VarList::getInstance();
  TitleQuestions* questions = m_pTitle->getQuestions();
  const std::string link = vars->getSVR_VAR_Notify_Link();
  SEL_PopCallFunc ok = link.empty() ? nullptr : popcallfunc_selector(TitleScene::notifyClicked);
  engine::Ref* target = ok ? m_pTitle : nullptr;
  if (vars->getNotifyTxt()) {
    m_pNoticeList->push_back(TitleNotice{vars->getSVR_VAR_Notify_TxtValue(), link});
    if (CCPopLayer* popup = questions->makePopup(vars->getSVR_VAR_Notify_TxtValue())) {
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, target, ok);
      questions->showPopup(popup);
    }
  } else if (vars->getNotifyImg()) {
    const std::string url = vars->getSVR_VAR_Notify_ImgValue();
    const std::string name = vars->notifyImageFileName();
    if (CCPopLayer* popup = name.empty() ? nullptr : CCPopLayer::create()) {
      popup->hide_Back_Btn();
      popup->setPopSize(460, 700);
      engine::Sprite* picture = engine::Sprite::create();
      picture->setName("noticePicture");
      popup->setBackground(picture, 0.5f, 0.5f);
      if (!ImageDownloader::showDownloaded(name, picture)) ImageDownloader::download(url, name, picture);
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, target, ok);
      questions->showPopup(popup);
    }
  }
  app()->setLoginInvited(false);
}

void TitleEntryChecks::notifyClicked() { openUrl(VarList::getInstance()->getSVR_VAR_Notify_Link()); }

void TitleEntryChecks::checkPopUpProcess() {
  CrossManager* cross = CrossManager::getInstance();
  CrossPromotion next;
  if (app()->getPlayCnt() >= 2 && cross->nextPromotion(&next)) {
    m_strCrossStoreId = next.m_strStoreId;
    CCPopLayer* popup = m_pTitle->getQuestions()->makePopup(std::string());
    if (!popup) return;
    const std::string name = CrossManager::imageFileName(next.m_strImageUrl);
    if (!name.empty()) {
      popup->setPopSize(460, 700);
      engine::Sprite* picture = engine::Sprite::create();
      picture->setName("promotionPicture");
      popup->setBackground(picture, 0.5f, 0.5f);
      if (!ImageDownloader::showDownloaded(name, picture) && cross->isCrossCDNEnable())
        ImageDownloader::download(next.m_strImageUrl, name, picture);
    }
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, m_pTitle,
                     popcallfunc_selector(TitleScene::onClick_CrossYes));
    popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, m_pTitle,
                    popcallfunc_selector(TitleScene::onClick_CrossNo));
    m_pTitle->getQuestions()->showPopup(popup);
    return;
  }
  cross->setCrossCDNEnable(false);
  showAd(0);
}

void TitleEntryChecks::crossYes() {
  goMarketApp(kStoreKind, m_strCrossStoreId);
  checkPopUpProcess();
}

void TitleEntryChecks::crossNo() { checkPopUpProcess(); }

}  // namespace vantelo
