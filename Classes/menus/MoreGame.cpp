/*
 * Builds the page both more-games screens share and adds the variant that follows the logo.
 * initPage() copies the game list and lays out up to four rows, whose buttons carry their list
 * index as tag so that a click can find its store id. The start button calls the virtual
 * startGame(), which decides where the subclass goes next. Exits through leaveFor() set
 * m_bLeaving, which the click handlers and goTitle() check so that the scene is not replaced
 * twice.
 */
#include "menus/MoreGame.h"

#include <algorithm>

#include "app/AppManager.h"
#include "app/SceneFactory.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "menus/MoreScene.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

namespace {

constexpr float kToTitleSlide = 0.5f;
constexpr float kToMoreFade = 0.5f;
constexpr float kInviteCheckInterval = 0.1f;
constexpr int kStoreKind = 4;
constexpr float kRowTop = 520.0f;
constexpr float kRowStep = 90.0f;
constexpr size_t kMaxRows = 4;

}  // namespace

MorePageLayer::MorePageLayer() : m_pStartButton(nullptr), m_bLeaving(false) {}

bool MorePageLayer::initPage(const std::vector<MoreGameEntry>& games) {
  if (!QdLayer::init()) return false;
  setTouchEnabled(true);
  setKeypadEnabled(true);
  m_games = games;

  if (engine::Sprite* bg = engine::Sprite::create("bg/main_bg.png")) {
    bg->setPosition(240, 400);
    addChild(bg);
  }
  if (engine::Sprite* heading = engine::Sprite::create("title/moregames.png")) {
    heading->setPosition(240, 690);
    addChild(heading);
  }
  engine::Scale9Sprite* panel =
      engine::Scale9Sprite::create("common/popup.png", engine::Rect(), engine::Rect(21, 21, 6, 6));
  // Three games give a panel 90 * 3 + 40 = 310 high, centred at 520 - 90 * 2 / 2 = 430, the middle
  // of rows at 520, 430 and 340. The minimum of one row matters for an empty list, where the
  // unsigned rows - 1 would wrap around.
  if (panel) {
    // As many rows as there are games (at most kMaxRows), around their centre line.
    const size_t rows = std::max<size_t>(1, std::min(m_games.size(), kMaxRows));
    panel->setContentSize(engine::Size(440, kRowStep * static_cast<float>(rows) + 40));
    panel->setPosition(240, kRowTop - kRowStep * static_cast<float>(rows - 1) / 2);
    addChild(panel);
  }
  for (size_t i = 0; i < m_games.size() && i < kMaxRows; ++i) {
    const float y = kRowTop - kRowStep * static_cast<float>(i);
    engine::Label* name = engine::Label::create(m_games[i].m_strTitle, engine::kDefaultFontName, 24);
    name->setColor(engine::Color3B(0, 0, 0));
    name->setAnchorPoint(engine::Vec2(0, 0.5f));
    name->setPosition(50, y);
    addChild(name, 1);
    CCTouchSprite* button = CCTouchSprite::create("title/more_btn.png", nullptr, nullptr, this,
                                                  click_selector(MorePageLayer::onClick_Entry));
    if (!button) continue;
    button->setSelectedImageAutoCreate();
    // The tag is the index in m_games, not in m_entryButtons: a row whose button could not be
    // created is skipped there, so the two can differ.
    button->setTag(static_cast<int>(i));
    button->setPosition(400, y);
    addChild(button, 1);
    m_entryButtons.push_back(button);
  }
  m_pStartButton = CCTouchSprite::create("common/button_done.png", nullptr, nullptr, this,
                                         click_selector(MorePageLayer::onClick_Start));
  if (m_pStartButton) {
    m_pStartButton->setSelectedImageAutoCreate();
    m_pStartButton->setPosition(240, 120);
    addChild(m_pStartButton, 1);
  }
  return true;
}

bool MorePageLayer::onClick_Entry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside) {
  bool claim;
  // When the click should not act, the handler still returns the claim that clickShouldAct()
  // filled in.
  if (!clickShouldAct(isTouchEnabled() && !m_bLeaving, phase, inside, &claim)) return claim;
  AppManager::sharedAppManager()->playSoundEffect("BTN_CLICK");
  // The sign is tested before the cast, since a negative tag would turn into a huge index.
  if (tag >= 0 && static_cast<size_t>(tag) < m_games.size()) {
    sendTrackerInfo("MORE", "LIST", "SELECT", m_games[static_cast<size_t>(tag)].m_strStoreId, 0);
    goMarketApp(kStoreKind, m_games[static_cast<size_t>(tag)].m_strStoreId);
  }
  return claim;
}

bool MorePageLayer::onClick_Start(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!clickShouldAct(isTouchEnabled() && !m_bLeaving, phase, inside, &claim)) return claim;
  AppManager::sharedAppManager()->playSoundEffect("BTN_CLICK");
  startGame();
  return claim;
}

void MorePageLayer::onEnterTransitionDidFinish() {
  LaunchSceneLayer::onEnterTransitionDidFinish();
  if (m_games.empty()) goTitle();
}

void MorePageLayer::goTitle() {
  if (m_bLeaving) return;
  engine::Scene* title = createScene(SceneId::Title);
  // Returning before leaveFor() keeps m_bLeaving false, so a failed title scene leaves this page
  // usable.
  if (!title) return;
  leaveFor(engine::TransitionSlideInR::create(kToTitleSlide, title));
}

void MorePageLayer::leaveFor(engine::Scene* next) {
  // The flag is set before the scene is replaced, so a click or an invitation arriving during the
  // transition cannot start a second one.
  m_bLeaving = true;
  setTouchEnabled(false);
  engine::Director::getInstance()->replaceScene(next);
}

engine::Scene* MoreGame::scene() {
  engine::Scene* s = engine::Scene::create();
  if (MoreGame* layer = create()) s->addChild(layer);
  return s;
}

MoreGame* MoreGame::create() { return engine::createRef<MoreGame>(); }

std::vector<MoreGameEntry> MoreGame::localList() { return MoreManager::getInstance()->getMoreList(); }

bool MoreGame::init() {
  if (!initPage(localList())) return false;
  setName("MoreGame");
  schedule(&MoreGame::checkInvited, kInviteCheckInterval);
  sendTrackerScreenInfo("MOREGAME");
  return true;
}

// Polled every 0.1 seconds because the invitation may arrive while the page is already showing. If
// the start button has begun a transition, goTitle() leaves that one in place.
void MoreGame::checkInvited(float) {
  AppManager* app = AppManager::sharedAppManager();
  if (app && app->isLoginInvited()) {
    unschedule(&MoreGame::checkInvited);
    goTitle();
  }
}

void MoreGame::startGame() {
  AppManager* app = AppManager::sharedAppManager();
  // From a play count of 2 the start button makes a detour over MoreScene when the manager allows
  // it; a count of 1 goes to the title directly.
  if (app->getPlayCnt() >= 2 && MoreManager::getInstance()->isMoreViewOk()) {
    leaveFor(engine::TransitionFade::create(kToMoreFade, MoreScene::scene()));
    return;
  }
  goTitle();
}

}  // namespace vantelo
