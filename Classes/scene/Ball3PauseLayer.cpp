/*
 * Runs the pause overlay on top of the play scene. The bars switch the sound, continue, or ask a
 * yes/no question before a restart or the way to the menu. Continue and the back key end in
 * OnClick_Hide_End, which clears the scene's pause and takes the overlay off; gameRetry goes
 * through it too before it restarts the controller. The scene must be given through setPlayScene;
 * without it mode and sceneLink use fallbacks. For online pauses startOnlineLimit arms
 * pauseCheckTimer, which leaves the match when it fires.
 */
#include "scene/Ball3PauseLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameManager.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

// The bars share x = 240 and differ in height alone; the caller still has to add the bar to the
// layer.
CCTouchSprite* bar(const char* file, engine::Ref* target, SEL_ClickHandler callback, float y) {
  CCTouchSprite* b = CCTouchSprite::create(file, nullptr, nullptr, target, callback);
  b->setSelectedImageAutoCreate();
  b->setPosition(240, y);
  return b;
}

}  // namespace

Ball3PauseLayer* Ball3PauseLayer::create() {
  Ball3PauseLayer* layer = new Ball3PauseLayer();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

engine::Scene* Ball3PauseLayer::scene() {
  engine::Scene* s = engine::Scene::create();
  if (s) {
    if (Ball3PauseLayer* layer = create()) s->addChild(layer);
  }
  return s;
}

Ball3PauseLayer::Ball3PauseLayer()
    : m_pSoundOnButton(nullptr),
      m_pSoundOffButton(nullptr),
      m_pMenuButton(nullptr),
      m_pRetryButton(nullptr),
      m_pContinueButton(nullptr),
      m_pPlayScene(nullptr) {}

Ball3PauseLayer::~Ball3PauseLayer() { unschedule(&Ball3PauseLayer::pauseCheckTimer); }

bool Ball3PauseLayer::init() {
  if (!QdLayer::init()) return false;
  setTouchEnabled(true);
  setKeypadEnabled(true);
  setColor(engine::Color3B(0, 0, 0));
  // 128 of 255 is about half, so the table stays visible, darkened, behind the bars.
  setOpacity(128);
  // Both sound bars lie at the same place; refreshSoundButtons shows the one that fits the stored
  // setting.
  m_pSoundOnButton = bar("title/bar_soundon.png", this, click_selector(Ball3PauseLayer::OnClick_Sound), 510);
  m_pSoundOffButton = bar("title/bar_soundoff.png", this, click_selector(Ball3PauseLayer::OnClick_Sound), 510);
  m_pMenuButton = bar("common/bar_menu.png", this, click_selector(Ball3PauseLayer::OnClick_Menu), 430);
  m_pRetryButton = bar("common/bar_retry.png", this, click_selector(Ball3PauseLayer::OnClick_Retry), 350);
  m_pContinueButton = bar("common/bar_continue.png", this, click_selector(Ball3PauseLayer::OnClick_Continue), 270);
  for (CCTouchSprite* b : {m_pSoundOnButton, m_pSoundOffButton, m_pMenuButton, m_pRetryButton, m_pContinueButton}) {
    addChild(b);
  }
  refreshSoundButtons();
  return true;
}

// Asks the running controller first, then the scene's definition while there is no controller, and
// answers single play when no scene is set.
GameMode Ball3PauseLayer::mode() const {
  Ball3GameManager* m = m_pPlayScene ? m_pPlayScene->getGameManager() : nullptr;
  return m ? m->getGameMode() : (m_pPlayScene ? m_pPlayScene->getDefinition().mode : GAMEMODE_SINGLE);
}

Ball3SceneAppLink* Ball3PauseLayer::sceneLink() const {
  return m_pPlayScene ? m_pPlayScene->getSceneLink() : Ball3SceneAppLink::sharedSceneLink();
}

void Ball3PauseLayer::click() {
  if (m_pPlayScene)
    m_pPlayScene->getAppLink()->playSound("BTN_CLICK");
  else
    sceneLink()->playSound("BTN_CLICK");
}

void Ball3PauseLayer::refreshSoundButtons() {
  const bool on = sceneLink()->getSoundOn();
  m_pSoundOnButton->setVisible(on);
  m_pSoundOffButton->setVisible(!on);
}

bool Ball3PauseLayer::OnClick_Sound(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  // When the click is not to be acted on, claim holds the answer to return; the other bars follow
  // the same pattern.
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  Ball3SceneAppLink* link = sceneLink();
  const bool on = link->getSoundOn();
  // The sender has to match the stored setting, so a click from the bar that should be hidden
  // changes nothing. Music follows the sound in both directions.
  if (on && sender == m_pSoundOnButton) {
    link->setSoundOn(false);
    link->setMusicOn(false);
    m_pSoundOnButton->setVisible(false);
    m_pSoundOffButton->setVisible(true);
  } else if (!on && sender == m_pSoundOffButton) {
    link->setSoundOn(true);
    link->setMusicOn(true);
    m_pSoundOnButton->setVisible(true);
    m_pSoundOffButton->setVisible(false);
    // Played after the sound is back on; switching off stays silent.
    click();
  }
  return true;
}

void Ball3PauseLayer::ask(const char* messageKey, engine::Ref* yesTarget, SEL_PopCallFunc yes) {
  CCPopLayer* popup = CCPopLayer::create();
  if (!popup) return;
  popup->hide_Back_Btn();
  std::string text = m_pPlayScene ? m_pPlayScene->getAppLink()->getString(messageKey) : std::string();
  // A bar in the message text stands for a line break: "a|b" is shown on two lines.
  utils::ReplaceString(text, "|", "\n");
  popup->setMessage(text);
  const float w = popup->getPopSize().width;
  // Yes sits at three quarters of the width and No at one quarter: 300 and 100 for a width of 400.
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, 65, yesTarget, yes);
  popup->addNoBtn("common/button_no.png", w * 0.25f, 65, this, popcallfunc_selector(Ball3PauseLayer::popCancel));
  popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  popup->getBackImg()->setPosition(240, 200);
  addLayer(popup, true, 0);
}

bool Ball3PauseLayer::OnClick_Retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  click();
  // popCancel takes both steps back when the player answers No.
  hideAd();
  (void)showMidAd(0);
  ask("gameretry", this, popcallfunc_selector(Ball3PauseLayer::gameRetry));
  return true;
}

bool Ball3PauseLayer::OnClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  click();
  hideAd();
  (void)showMidAd(0);
  ask("gamegiveup", this, popcallfunc_selector(Ball3PauseLayer::quitEnd));
  return true;
}

bool Ball3PauseLayer::OnClick_Continue(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  click();
  OnClick_Hide_End();
  return true;
}

void Ball3PauseLayer::keyBackClicked() {
  // Without a parent layer the overlay is not stacked, and there is no pause to leave.
  if (isTouchEnabled() && m_pParentLayer) OnClick_Hide_End();
}

void Ball3PauseLayer::popCancel() {
  hideMidAd();
  showAd(0);
}

void Ball3PauseLayer::quitEnd() {
  if (m_pPlayScene) m_pPlayScene->OnClick_Quit_End();
}

void Ball3PauseLayer::gameRetry() {
  Ball3PlayScene* scene = m_pPlayScene;
  hideMidAd();
  if (!scene) return;
  // A pending announcement would otherwise fire into the restarted game and move its state on.
  scene->unschedule(&Ball3PlayScene::changeGameSt);
  scene->hideEffectLayer(0.0f);
  // The pause ends before the controller is touched, so the new game does not start under the
  // overlay.
  OnClick_Hide_End();
  Ball3GameManager* m = scene->getGameManager();
  if (!m) return;
  switch (mode()) {
    case GAMEMODE_SINGLE:
      m->stopGame();
      // Clears the win mark for the new single game; the two-player restart below does not touch
      // it.
      m->setIWon(false);
      m->initGame();
      break;
    case GAMEMODE_TWO_PLAYERS:
      m->stopGame();
      m->initGame();
      break;
    case GAMEMODE_ONLINE:
      // Restarting an online game gives it up.
      m->setMyGiveup();
      scene->sendGiveup();
      break;
    default:
      break;
  }
}

void Ball3PauseLayer::OnClick_Hide_End() {
  // Leaving the stack may drop the scene's last reference but one; ours stays until the frame ends.
  retain();
  autorelease();
  if (mode() == GAMEMODE_ONLINE) unschedule(&Ball3PauseLayer::pauseCheckTimer);
  if (m_pPlayScene) {
    // The flag is cleared even when the overlay is not stacked; the removal needs a parent layer.
    m_pPlayScene->setPaues(false);
    if (m_pParentLayer) m_pPlayScene->removeLayer(this);
  }
  hideAd();
}

void Ball3PauseLayer::startOnlineLimit(float seconds) { schedule(&Ball3PauseLayer::pauseCheckTimer, seconds); }

void Ball3PauseLayer::pauseCheckTimer(float dt) {
  (void)dt;
  // Makes the limit fire once. The mode is checked afterwards, because the scene or its controller
  // may have changed while the timer ran.
  unschedule(&Ball3PauseLayer::pauseCheckTimer);
  if (mode() != GAMEMODE_ONLINE || !m_pPlayScene) return;
  Ball3PlayScene* scene = m_pPlayScene;
  scene->getAppLink()->toast(scene->getAppLink()->getString("pausegametimeerror"));
  Json::Value leave(Json::objectValue);
  leave["command"] = "leavematch";
  // The leave command goes out before goTitle begins to replace the scene.
  scene->getSceneLink()->sendHostCommand(leave);
  scene->goTitle(1.0f);
}

}  // namespace vantelo
