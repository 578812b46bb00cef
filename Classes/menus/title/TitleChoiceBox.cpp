#include "menus/title/TitleChoiceBox.h"

#include "app/AppManager.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleOnlineStart.h"
#include "menus/title/TitleOptions.h"
#include "menus/title/TitleSideMenu.h"
#include "menus/title/TitleWidgets.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlaySceneDef.h"

namespace vantelo {

using namespace titleparts;

namespace {

// The last two-player choice: -1 two people, else the computer's strength.
const char* const kComputerChoiceKey = "title_vs_computer";
// The computer's strength last chosen, kept while two people play too. A new player starts at the
// easiest.
const char* const kComputerLevelKey = "title_computer_level";
const char* const kLevelNames[ai::kStrengthCount] = {"cpu_easy", "cpu_normal", "cpu_hard", "cpu_champion"};
// The strength buttons, side by side in the panel.
constexpr float kLevelButtonScale = 0.8f;
constexpr float kLevelButtonStep = 96.0f;

bool validLevel(int level) { return level >= 0 && level < ai::kStrengthCount; }

}  // namespace

TitleChoiceBox::TitleChoiceBox(TitleScene* title)
    : m_pTitle(title),
      m_pChoiceDimmer(nullptr),
      m_pChoicePopup(nullptr),
      m_pChoiceClose(nullptr),
      m_pChoice3Ball(nullptr),
      m_pChoice4Ball(nullptr),
      m_pComputerPanel(nullptr),
      m_pComputerToggle(nullptr),
      m_pComputerTick(),
      m_pLevelButton(),
      m_bChoiceOpen(false),
      m_nSelectMode(GAMEMODE_SINGLE),
      m_bVsComputer(false),
      m_nComputerLevel(0) {}

bool TitleChoiceBox::init() {
  m_bChoiceOpen = false;
  m_nSelectMode = GAMEMODE_SINGLE;
  {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const int last = settings->getIntegerForKey(kComputerChoiceKey, -1);
    const int level = settings->getIntegerForKey(kComputerLevelKey, -1);
    m_bVsComputer = validLevel(last);
    m_nComputerLevel = validLevel(level) ? level : m_bVsComputer ? last : 0;
  }
  m_pChoiceDimmer = makeDimmer(m_pTitle, click_selector(TitleScene::onClick_Choice34BlackBack));
  if (!m_pChoiceDimmer) return false;
  m_pTitle->addChild(m_pChoiceDimmer);
  m_pChoicePopup = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pChoicePopup) return false;
  m_pChoicePopup->setContentSize(engine::Size(400, 200));
  m_pChoicePopup->setPosition(240, 200);
  m_pTitle->addChild(m_pChoicePopup);
  {
    const engine::Size box = m_pChoicePopup->getContentSize();
    m_pChoiceClose = makeButton("common/popup_close.png", m_pTitle, click_selector(TitleScene::onClick_Choice34Exit));
    m_pChoice3Ball = makeButton("title/select_3ball.png", m_pTitle, click_selector(TitleScene::onClick_Choice3Ball));
    m_pChoice4Ball = makeButton("title/select_4ball.png", m_pTitle, click_selector(TitleScene::onClick_Choice4Ball));
    if (!m_pChoiceClose || !m_pChoice3Ball || !m_pChoice4Ball) return false;
    m_pChoiceClose->setAnchorPoint(engine::Vec2(0, 0));
    m_pChoiceClose->setPosition(box.width - 26, box.height - 26);
    m_pChoice3Ball->setPosition(110, 95);
    m_pChoice4Ball->setPosition(297, 95);
    m_pChoicePopup->addChild(m_pChoiceClose);
    m_pChoicePopup->addChild(m_pChoice3Ball);
    m_pChoicePopup->addChild(m_pChoice4Ball);
  }
  // The vs-computer choice: a tick box with its words, and the four strengths below it.
  m_pComputerPanel = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pComputerPanel) return false;
  m_pComputerPanel->setContentSize(engine::Size(400, 110));
  m_pComputerPanel->setPosition(240, 365);
  m_pTitle->addChild(m_pComputerPanel);
  m_pComputerToggle = makeButton("title/select_cpu.png", m_pTitle, click_selector(TitleScene::onClick_VsComputer));
  if (!m_pComputerToggle) return false;
  m_pComputerToggle->setPosition(200, 78);
  m_pComputerPanel->addChild(m_pComputerToggle);
  const engine::Size bar = m_pComputerToggle->getContentSize();
  const char* const ticks[2] = {"title/select_tick000.png", "title/select_tick001.png"};
  for (int i = 0; i < 2; ++i) {
    m_pComputerTick[i] = engine::Sprite::create(ticks[i]);
    if (!m_pComputerTick[i]) return false;
    m_pComputerTick[i]->setPosition(26, bar.height * 0.5f + 1);
    m_pComputerToggle->addChild(m_pComputerTick[i], 1);
  }
  engine::Label* words = engine::Label::create(app()->getstringData("vscomputer"), engine::kDefaultFontName, 18);
  words->setAnchorPoint(engine::Vec2(0, 0.5f));
  words->setPosition(50, bar.height * 0.5f + 1);
  if (words->getContentSize().width > bar.width - 60) words->setScale((bar.width - 60) / words->getContentSize().width);
  m_pComputerToggle->addChild(words, 1);
  for (int i = 0; i < ai::kStrengthCount; ++i) {
    CCTouchSprite* b =
        makeButton("title/select_level.png", m_pTitle, click_selector(TitleScene::onClick_ComputerLevel));
    if (!b) return false;
    b->setTag(i);
    b->setPosition(200 + kLevelButtonStep * (static_cast<float>(i) - 0.5f * (ai::kStrengthCount - 1)), 30);
    b->setScale(kLevelButtonScale);
    m_pComputerPanel->addChild(b);
    engine::Label* name = engine::Label::create(app()->getstringData(kLevelNames[i]), engine::kDefaultFontName, 18);
    const engine::Size size = b->getContentSize();
    name->setPosition(size.width * 0.5f, size.height * 0.5f + 1);
    if (name->getContentSize().width > size.width - 12)
      name->setScale((size.width - 12) / name->getContentSize().width);
    b->addChild(name, 1);
    m_pLevelButton[i] = b;
  }
  return true;
}

void TitleChoiceBox::open(GameMode mode) {
  m_nSelectMode = mode;
  show();
}

void TitleChoiceBox::show() {
  showMidAd(0);
  m_bChoiceOpen = true;
  m_pChoiceDimmer->setVisible(true);
  m_pChoicePopup->setOpacity(255);
  m_pChoicePopup->setVisible(true);
  if (m_pComputerPanel) m_pComputerPanel->setVisible(m_nSelectMode == GAMEMODE_TWO_PLAYERS);
  refreshComputerChoice();
}

void TitleChoiceBox::hide() {
  hideMidAd();
  m_bChoiceOpen = false;
  m_pChoiceDimmer->setVisible(false);
  m_pChoicePopup->setOpacity(0);
  m_pChoicePopup->setVisible(false);
  if (m_pComputerPanel) m_pComputerPanel->setVisible(false);
}

bool TitleChoiceBox::mayAct() const {
  return m_bChoiceOpen && !m_pTitle->getSideMenu()->isMoving() && !m_pTitle->getOptions()->isOpen() &&
         !m_pTitle->isLeaving();
}

bool TitleChoiceBox::onClick_Choice(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct()) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  hide();
  const bool threeBall = sender == m_pChoice3Ball;
  switch (m_nSelectMode) {
    case GAMEMODE_SINGLE:
    case GAMEMODE_TWO_PLAYERS:
      startLocalGame(threeBall);
      break;
    case GAMEMODE_ONLINE:
      track("TITLE", "MAINMENU", "SELECT", "MAIN_MULTIPLAY");
      m_pTitle->getOnlineStart()->requestMatch(threeBall ? GAMEKIND_3BALL : GAMEKIND_4BALL);
      break;
    default:
      break;
  }
  return claim;
}

void TitleChoiceBox::startLocalGame(bool threeBall) {
  const bool two = m_nSelectMode == GAMEMODE_TWO_PLAYERS;
  track("TITLE", "MAINMENU", "SELECT", two ? "MAIN_GAME_2PLAYER" : "MAIN_GAME_SINGLE");
  Ball3PlaySceneDef def = defaultPlaySceneDef();
  def.mode = two ? GAMEMODE_TWO_PLAYERS : GAMEMODE_SINGLE;
  def.kind = threeBall ? GAMEKIND_3BALL : GAMEKIND_4BALL;
  if (two && m_bVsComputer) {
    def.opponent = OPPONENT_COMPUTER;
    def.strength = static_cast<ai::Strength>(m_nComputerLevel);
  }
  if (two) {
    // The next visit offers the same choice, and the same strength once the computer is ticked.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey(kComputerChoiceKey, def.vsComputer() ? m_nComputerLevel : -1);
    settings->setIntegerForKey(kComputerLevelKey, m_nComputerLevel);
    if (!settings->flush()) engine::log("title: the vs-computer choice is not kept");
  }
  m_pTitle->leaveForPlay(def);
}

bool TitleChoiceBox::onClick_Exit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bChoiceOpen) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  hide();
  showAd(0);
  return claim;
}

// Swallows touches around the box, so nothing behind it reacts; the box's own buttons, which
// come after the dimmer, get theirs.
bool TitleChoiceBox::onClick_BlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID, int, bool inside) {
  return m_bChoiceOpen && inside && !touchOn(m_pChoicePopup, touch) && !touchOn(m_pComputerPanel, touch);
}

bool TitleChoiceBox::onClick_VsComputer(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!mayAct() || m_nSelectMode != GAMEMODE_TWO_PLAYERS) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pTitle->playClick();
  m_bVsComputer = !m_bVsComputer;
  refreshComputerChoice();
  return claim;
}

// Choosing a strength also chooses to play the computer.
bool TitleChoiceBox::onClick_ComputerLevel(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int,
                                           bool inside) {
  bool claim = false;
  if (!mayAct() || m_nSelectMode != GAMEMODE_TWO_PLAYERS) return false;
  if (!clickShouldAct(m_pTitle->isTouchEnabled(), phase, inside, &claim)) return claim;
  const engine::Node* button = dynamic_cast<engine::Node*>(sender);
  if (!button || !validLevel(button->getTag())) return claim;
  m_pTitle->playClick();
  m_nComputerLevel = button->getTag();
  m_bVsComputer = true;
  refreshComputerChoice();
  return claim;
}

void TitleChoiceBox::refreshComputerChoice() {
  if (m_pComputerTick[0]) m_pComputerTick[0]->setVisible(!m_bVsComputer);
  if (m_pComputerTick[1]) m_pComputerTick[1]->setVisible(m_bVsComputer);
  for (int i = 0; i < ai::kStrengthCount; ++i) {
    CCTouchSprite* b = m_pLevelButton[i];
    if (!b) continue;
    // The chosen strength stands out; all stay greyed while two people play.
    const bool chosen = m_bVsComputer && i == m_nComputerLevel;
    const engine::Color3B colour = chosen ? engine::Color3B(255, 255, 255) : engine::Color3B(120, 120, 120);
    if (auto* face = dynamic_cast<engine::Sprite*>(b->getNormalImage())) face->setColor(colour);
    b->setScale(kLevelButtonScale * (chosen ? 1.08f : 1.0f));
  }
}

}  // namespace vantelo
