#include "menus/title/TitleOptions.h"

#include <string>

#include "app/AppManager.h"
#include "app/GdprManager.h"
#include "app/GdprPopLayer.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleSideMenu.h"
#include "menus/title/TitleWidgets.h"

namespace vantelo {

using namespace titleparts;

namespace {

const char* const kVersionText = "Ver 1.3.0";
const char* const kBuildCode = "AGGF";

}  // namespace

TitleOptions::TitleOptions(TitleScene* title)
    : m_pTitle(title),
      m_pOptionPopup(nullptr),
      m_pOptionClose(nullptr),
      m_pSoundOnButton(nullptr),
      m_pSoundOffButton(nullptr),
      m_pGdprButton(nullptr),
      m_bOptionOpen(false) {}

bool TitleOptions::init() {
  m_bOptionOpen = false;
  m_pOptionPopup = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pOptionPopup) return false;
  m_pOptionPopup->setContentSize(engine::Size(400, 450));
  m_pOptionPopup->setPosition(240, 400);
  m_pTitle->addChild(m_pOptionPopup);
  const engine::Size box = m_pOptionPopup->getContentSize();
  m_pOptionClose = makeButton("common/popup_close.png", m_pTitle, click_selector(TitleScene::onClick_OptionExit));
  m_pSoundOnButton = makeButton("title/bar_soundon.png", m_pTitle, click_selector(TitleScene::onClick_Sound));
  m_pSoundOffButton = makeButton("title/bar_soundoff.png", m_pTitle, click_selector(TitleScene::onClick_Sound));
  m_pGdprButton = makeButton("gdpr/bt_option_gdpr.webp", m_pTitle, click_selector(TitleScene::onClick_Gdpr));
  if (!m_pOptionClose || !m_pSoundOnButton || !m_pSoundOffButton || !m_pGdprButton) return false;
  m_pOptionClose->setAnchorPoint(engine::Vec2(0, 0));
  m_pOptionClose->setPosition(box.width - 26, box.height - 26);
  m_pSoundOnButton->setPosition(200, 380);
  m_pSoundOffButton->setPosition(200, 380);
  m_pGdprButton->setPosition(200, 80);
  m_pGdprButton->setVisible(GdprManager::getInstance()->getConsentApplies());
  m_pOptionPopup->addChild(m_pOptionClose);
  m_pOptionPopup->addChild(m_pSoundOnButton);
  m_pOptionPopup->addChild(m_pSoundOffButton);
  m_pOptionPopup->addChild(m_pGdprButton);
  std::string version = kVersionText;
  version.append(kBuildCode + 1, 2);
  engine::Label* label = engine::Label::create(version, engine::kDefaultFontName, 18);
  label->setColor(engine::Color3B(0, 0, 0));
  label->setAnchorPoint(engine::Vec2(0, 0));
  label->setPosition(21, 21);
  m_pOptionPopup->addChild(label);

  // The host's own pages, when the host has them: a labelled button each below the sound button.
  auto hostButton = [&](const char* key, SEL_ClickHandler handler, float y) {
    CCTouchSprite* b = makeButton("title/select_cpu.png", m_pTitle, handler);
    if (!b) return b;
    b->setPosition(200, y);
    engine::Label* words = engine::Label::create(app()->getstringData(key), engine::kDefaultFontName, 18);
    words->setPosition(b->getContentSize().width / 2, b->getContentSize().height / 2);
    b->addChild(words);
    m_pOptionPopup->addChild(b);
    return b;
  };
  m_pHelpButton = hostButton("option_help", click_selector(TitleScene::onClick_HostHelp), 270);
  m_pSettingsButton = hostButton("option_settings", click_selector(TitleScene::onClick_HostSettings), 210);
  refreshHostButtons();

  const bool soundOn = app()->getSoundOn();
  m_pSoundOnButton->setVisible(soundOn);
  m_pSoundOffButton->setVisible(!soundOn);
  return true;
}

void TitleOptions::refreshHostButtons() {
  engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
  if (m_pHelpButton) m_pHelpButton->setVisible(centre->observerCount(kHostHelp) > 0);
  if (m_pSettingsButton) m_pSettingsButton->setVisible(centre->observerCount(kHostSettings) > 0);
}

void TitleOptions::show() {
  m_bOptionOpen = true;
  refreshHostButtons();
  m_pGdprButton->setVisible(GdprManager::getInstance()->getConsentApplies());
  m_pTitle->getSideMenu()->refreshDimmer();
  m_pOptionPopup->setOpacity(255);
  m_pOptionPopup->setVisible(true);
}

void TitleOptions::hide() {
  m_bOptionOpen = false;
  // The dimmer stays while the side menu, which shares it, is open or moving.
  m_pTitle->getSideMenu()->refreshDimmer();
  m_pOptionPopup->setOpacity(0);
  m_pOptionPopup->setVisible(false);
}

bool TitleOptions::mayAct() const {
  const TitleSideMenu* side = m_pTitle->getSideMenu();
  return m_bOptionOpen && !side->isOpen() && !side->isMoving();
}

bool TitleOptions::onClick_Exit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct() || m_pTitle->getChoiceBox()->isOpen()) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  hide();
  return claim;
}

bool TitleOptions::onClick_Sound(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct() || m_pTitle->getChoiceBox()->isOpen()) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  AppManager* a = app();
  if (a->getSoundOn() && sender == m_pSoundOnButton) {
    a->setSoundOn(false);
    a->setMusicOn(false);
    m_pSoundOnButton->setVisible(false);
    m_pSoundOffButton->setVisible(true);
  } else if (!a->getSoundOn() && sender == m_pSoundOffButton) {
    a->setSoundOn(true);
    a->setMusicOn(true);
    m_pSoundOnButton->setVisible(true);
    m_pSoundOffButton->setVisible(false);
    m_pTitle->playClick();
  }
  return claim;
}

bool TitleOptions::onClick_Gdpr(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct()) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  hide();
  GdprPopLayer::showWithdrawPopup(m_pTitle);
  return claim;
}

}  // namespace vantelo

namespace vantelo {

bool TitleOptions::onClick_HostPage(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct() || m_pTitle->getChoiceBox()->isOpen()) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  hide();
  engine::NotificationCenter::getInstance()->postNotification(sender == m_pHelpButton ? kHostHelp : kHostSettings);
  return claim;
}

}  // namespace vantelo
