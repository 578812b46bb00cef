/*
 * Shows a logo on a white page for about three seconds, then replaces it with one of two
 * more-games pages or the title. The constructor schedules timer() at one-second steps, init()
 * builds the picture and makes the ad calls, and timer() picks the next scene from the invitation
 * state, the play count and what the promotion managers report.
 */
#include "menus/Logo.h"

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/MoreManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "menus/MoreGame.h"
#include "menus/MoreScene.h"
#include "menus/TitleScene.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

namespace {
constexpr int kLeaveTick = 3;
// The more-games page follows the logo during the first launches.
constexpr int kMoreGameLaunches = 4;
constexpr float kToMoreGameFade = 1.0f;
constexpr float kToMoreSceneFade = 0.5f;
constexpr float kToTitleSlide = 0.5f;
}  // namespace

engine::Scene* Logo::scene() {
  engine::Scene* s = engine::Scene::create();
  if (Logo* layer = create()) s->addChild(layer);
  return s;
}

Logo* Logo::create() { return engine::createRef<Logo>(); }

Logo::Logo() { schedule(&Logo::timer, 1.0f); }

Logo::~Logo() { unschedule(&Logo::timer); }

bool Logo::init() {
  if (!QdLayer::init()) return false;
  setName("Logo");
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Vec2 centre(origin.x + visible.width / 2, origin.y + visible.height / 2);

  // The sprite has no image: its 480 by 800 rectangle tinted white is the page, added before the
  // logo so that it lies underneath.
  engine::Sprite* page = engine::Sprite::create();
  page->setTextureRect(engine::Rect(0, 0, 480, 800));
  page->setColor(engine::Color3B(255, 255, 255));
  page->setPosition(centre);
  addChild(page);

  if (engine::Sprite* logo = engine::Sprite::create("logo/logo_m.png")) {
    logo->setPosition(centre);
    addChild(logo);
  }

  createFullAD();
  createMidAd();
  if (AppManager* app = AppManager::sharedAppManager()) app->connectDoor();
  sendTrackerScreenInfo("LOGO");
  return true;
}

// Counts the page's seconds; on the third it leads on, to a promotion page or the title.
void Logo::timer(float) {
  ++m_nTick;
  // An exact match makes the scene change happen once. The timer may tick on during the
  // transition, and ticks 4, 5 and later return here.
  if (m_nTick != kLeaveTick) return;
  setTouchEnabled(false);
  engine::Director* director = engine::Director::getInstance();
  AppManager* app = AppManager::sharedAppManager();
  // A login through an invitation skips both promotion pages and goes straight to the title.
  if (!app->isLoginInvited()) {
    // A play count of 4 still qualifies for MoreGame; at 5, or with an empty list, the choice
    // falls to MoreScene.
    if (app->getPlayCnt() <= kMoreGameLaunches && MoreGame::hasGamesToShow()) {
      director->replaceScene(engine::TransitionFade::create(kToMoreGameFade, MoreGame::scene()));
      return;
    }
    if (MoreManager::getInstance()->isMoreViewOk()) {
      director->replaceScene(engine::TransitionFade::create(kToMoreSceneFade, MoreScene::scene()));
      CrossManager::getInstance()->setCrossCDNEnable(false);
      return;
    }
  }
  director->replaceScene(engine::TransitionSlideInR::create(kToTitleSlide, TitleScene::scene()));
}

}  // namespace vantelo
