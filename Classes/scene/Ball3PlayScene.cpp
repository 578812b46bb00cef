// The play scene: construction, the HUD and its refresh, the match states as the screen answers
// them, the announcements, the game-over and result screens, and every way back to the title.
#include "scene/Ball3PlayScene.h"

#include <cmath>
#include <cstdio>

#include "app/SaveData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/input/GLView.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3SceneAppLink.h"
#include "scene/parts/ScenePieces.h"
#include "table/Ball3GameEngine.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTiledSprite.h"
#include "ui/LabelFit.h"
#include "ui/ProgressTimerProc.h"
#include "utils/utils.h"

namespace vantelo {

using scenepieces::button;
using scenepieces::label;
using scenepieces::picture;

namespace {

// Time an announcement stays up before changeGameSt takes it away.
constexpr float kAnnouncementSeconds = 1.8f;
// Below this share of the turn time checkTimerSide starts the warning; exactly 0.3 is still quiet.
constexpr float kWarnFraction = 0.3f;
// Seconds between repeats of the warning sound.
constexpr float kWarnRepeat = 1.0f;

// One shared maker for all play scenes, built on first use; it is empty until setTitleSceneMaker
// fills it, and goTitle tests for that.
std::function<engine::Scene*()>& titleMaker() {
  static std::function<engine::Scene*()> maker;
  return maker;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

engine::Scene* Ball3PlayScene::scene(const Ball3PlaySceneDef& def) {
  engine::Scene* s = engine::Scene::create();
  if (!s) return nullptr;
  // Listening and the shown mark are set here and not in create, so a layer made by create alone
  // is not registered. onExitTransitionDidStart takes both back.
  if (Ball3PlayScene* layer = create(def)) {
    s->addChild(layer);
    layer->m_pSceneLink->addListener(layer);
    layer->m_pSceneLink->setPlayShown(true);
  }
  return s;
}

Ball3PlayScene* Ball3PlayScene::create(const Ball3PlaySceneDef& def, Ball3GameAppLink* link) {
  Ball3PlayScene* layer = new Ball3PlayScene();
  // The definition and both links must be in place before init, which chooses the HUD by mode and
  // registers the teardown hook on the scene link.
  layer->m_def = def;
  layer->m_pAppLink = link ? link : Ball3GameAppLink::sharedLink();
  // A link that is also a scene link serves both roles; for any other link, or null, the cast
  // gives null and the shared scene link steps in.
  Ball3SceneAppLink* sceneLink = dynamic_cast<Ball3SceneAppLink*>(layer->m_pAppLink);
  layer->m_pSceneLink = sceneLink ? sceneLink : Ball3SceneAppLink::sharedSceneLink();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

// The largest unsigned value marks a warning sound that is not playing; checkTimerSide writes it
// back after stopping one. The progress timer is made here, ahead of init, and destroyed in the
// destructor.
Ball3PlayScene::Ball3PlayScene()
    : m_bLeaving(false),
      m_bMyOutEnd(false),
      m_bOppOut(false),
      m_bInvited(false),
      m_layers(),
      m_pPauseLayer(nullptr),
      m_pGameManager(nullptr),
      m_pTable(nullptr),
      m_bMyTimeWarn(false),
      m_bOppTimeWarn(false),
      m_nMyWarnSound(static_cast<unsigned>(-1)),
      m_nOppWarnSound(static_cast<unsigned>(-1)),
      m_pPauseButton(nullptr),
      m_pHintButton(nullptr),
      m_pEndScoreObj(nullptr),
      m_pProgressTimer(ProgressTimerProc::create()),
      m_pShadowLayer(nullptr),
      m_pBallLayer(nullptr),
      m_pCueLayer(nullptr),
      m_nLeaderBoardReports(0),
      m_nTargetHole(0),
      m_pAppLink(nullptr),
      m_pSceneLink(nullptr),
      m_pAutoPlayer(nullptr) {}

// The order counts: the loss is recorded while the controller can still be asked, then the
// overlay, the computer hand and the controller go, and the leave command is sent last. It also
// runs after a failed init, hence the null tests.
Ball3PlayScene::~Ball3PlayScene() {
  // The keys' input goes with the scene (its leaving transition normally stops it first).
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  if (m_pKeyPull) m_pKeyPull->release();
  // However the scene goes (replaced by another screen, the director ended by the host), a running
  // online game is lost; after the application's teardown its hook has counted it already.
  countLeftOnlineGame();
  // The hook's function holds a plain pointer to this scene, so it has to be removed before the
  // object is gone.
  if (m_pSceneLink) m_pSceneLink->setTeardownHook(this, nullptr);
  hideMidAd();
  Ball3GameManager* m = m_pGameManager;
  // Remembered now because the controller is dropped further down, while the leave command at the
  // end depends on the answer.
  const bool online = m && m->getGameMode() == GAMEMODE_ONLINE;
  unschedule(&Ball3PlayScene::changeGameSt);
  unschedule(&Ball3PlayScene::hideEffectLayer);
  unschedule(&Ball3PlayScene::pingTick);
  unschedule(&Ball3PlayScene::timewarnMyCB);
  unschedule(&Ball3PlayScene::timewarnOppCB);
  if (m_pProgressTimer) m_pProgressTimer->destroy();
  m_pProgressTimer = nullptr;
  if (m_pPauseLayer) {
    // The overlay may outlive this release if someone else holds it, so its pointer to the scene
    // is cleared first.
    m_pPauseLayer->setPlayScene(nullptr);
    m_pPauseLayer->release();
    m_pPauseLayer = nullptr;
  }
  // The computer hand goes before the controller it plays; a search it left runs out harmlessly.
  setAutoPlayer(nullptr);
  if (m) {
    // The controller must not call back into a scene that is going.
    m->detachView();
    m_pGameManager = nullptr;
    removeChild(m, true);
  }
  if (m_pSceneLink) m_pSceneLink->setMessageHold(false);
  unscheduleUpdate();
  if (online) {
    Json::Value leave(Json::objectValue);
    leave["command"] = "leavematch";
    sendCommand(leave);
  }
}

// Before the controller exists, as during the first part of init, the definition answers;
// afterwards the controller does. kind works the same way.
GameMode Ball3PlayScene::mode() const { return m_pGameManager ? m_pGameManager->getGameMode() : m_def.mode; }

GameKind Ball3PlayScene::kind() const { return m_pGameManager ? m_pGameManager->getGameKind() : m_def.kind; }

void Ball3PlayScene::setTitleSceneMaker(std::function<engine::Scene*()> maker) { titleMaker() = std::move(maker); }

// Builds from the back to the front: layers, fixed controls, controller, HUD of the mode, screens,
// overlay. Later steps use the nodes of earlier ones, and readyWaitGame comes near the end so that
// the match meets a complete screen. A false return makes create delete the layer.
bool Ball3PlayScene::init() {
  if (!QdLayer::init()) return false;
  if (!m_pAppLink) m_pAppLink = Ball3GameAppLink::sharedLink();
  if (!m_pSceneLink) m_pSceneLink = Ball3SceneAppLink::sharedSceneLink();
  // Closing the window tears the application down before the scene goes: the loss is counted then.
  if (m_def.mode == GAMEMODE_ONLINE) m_pSceneLink->setTeardownHook(this, [this] { countLeftOnlineGame(); });
  setTouchEnabled(true);
  setKeypadEnabled(true);
  // The scene itself is see-through; the table picture is the background.
  setOpacity(0);

  m_pGameManager = nullptr;
  m_link.reset();
  m_bInvited = false;
  m_bMyOutEnd = false;
  m_bOppOut = false;

  // All at z 0, so that they draw in the order added and every layer stacked later (the pause
  // overlay, the popups) draws above them.
  for (int i = 0; i < 7; ++i) {
    m_layers[i] = engine::Node::create();
    addChild(m_layers[i]);
  }
  // The seven layers from the back: 0 table and panels, 1 shadows, 2 balls, 3 cue, 4 spin ball, 5
  // buttons and power gauge, 6 announcements. The result screens get their own layers after these.
  m_pShadowLayer = m_layers[1];
  m_pBallLayer = m_layers[2];
  m_pCueLayer = m_layers[3];
  m_results.createLayers(this);

  buildCommonNodes();
  buildReplayButtons();  // replay of the last shot

  // Created after the layer pointers are set, as it receives this scene and its nodes live in
  // those layers.
  m_pGameManager = Ball3GameManager::create(this, m_def.mode, m_def.kind, m_pAppLink);
  if (!m_pGameManager) return false;
  // Not drawn: the controller's nodes live in the layers above.
  addChild(m_pGameManager, -1);

  static const char* const kModeNames[3] = {"SINGLE", "2PLAYER", "MULTI"};
  if (m_def.mode != GAMEMODE_SINGLE) buildInfoPanels();
  // The range test protects the name table, which is indexed by the mode.
  if (m_def.mode >= GAMEMODE_SINGLE && m_def.mode <= GAMEMODE_ONLINE)
    sendTrackerInfo("PLAY", "GAME", "START", kModeNames[m_def.mode], 1);
  if (m_def.mode == GAMEMODE_TWO_PLAYERS) buildTwoPlayerHud();
  if (m_def.mode == GAMEMODE_ONLINE) buildOnlineHud();
  if (m_def.mode == GAMEMODE_TWO_PLAYERS || m_def.mode == GAMEMODE_ONLINE)
    buildGauges();
  else if (m_def.mode == GAMEMODE_SINGLE)
    buildSingleHud();
  buildComputerHand();
  checkDieballInfo();
  resetDieballInfo();

  buildScreens();

  m_pPauseLayer = Ball3PauseLayer::create();
  if (!m_pPauseLayer) return false;
  // The overlay is not a child while the game runs, so this reference keeps it alive between
  // pauses; the destructor releases it.
  m_pPauseLayer->retain();
  m_pPauseLayer->setPlayScene(this);

  // The controls were just built with no word on visibility, so the spin control is closed here
  // and the next call hides the announcement layer and the results. Both need the nodes made
  // above.
  showSpinControl(false);
  hideEffectLayer(0.0f);
  OnClick_Freeball_OKkEnd();

  scheduleUpdate();
  m_pGameManager->readyWaitGame();
  // Pings run in online matches alone; the destructor stops them.
  if (m_def.mode == GAMEMODE_ONLINE) schedule(&Ball3PlayScene::pingTick, kPingInterval);
  sendTrackerScreenInfo("PLAY");
  return true;
}

void Ball3PlayScene::buildCommonNodes() {
  m_pTable = picture("game/ui_table.png");
  m_pTable->setPosition(240, 400);
  m_layers[0]->addChild(m_pTable);

  m_shot.buildSpinBall(m_layers[4]);

  m_pPauseButton = button("game/ui_pause.png", this, click_selector(Ball3PlayScene::OnClick_Pause));
  m_pPauseButton->setPosition(444, 692);
  m_layers[5]->addChild(m_pPauseButton);
  m_shot.buildButtons(m_layers[5], this, click_selector(Ball3PlayScene::OnClick_AngChange),
                      click_selector(Ball3PlayScene::OnClick_SpinChange));

  m_shot.buildPowerGauge(m_layers[5], this, click_selector(Ball3PlayScene::onClick_Shot));
}

void Ball3PlayScene::buildInfoPanels() { m_hud.buildInfoPanels(m_layers[0]); }

void Ball3PlayScene::buildTwoPlayerHud() { m_hud.buildTwoPlayerTexts(m_pSceneLink->getServerCountry()); }

void Ball3PlayScene::buildOnlineHud() {
  PlayerDataInfo* infos[2] = {m_pAppLink->getMyInfo(), m_pAppLink->getOppInfo()};
  // The own side shows the translated word for "me" instead of a name. A missing info gives empty
  // texts, so the HUD can be built before the opponent's data is there.
  const std::string names[2] = {m_pAppLink->getString("playerme"), infos[1] ? infos[1]->getName() : ""};
  const std::string countries[2] = {infos[0] ? infos[0]->getCountry() : "", infos[1] ? infos[1]->getCountry() : ""};
  m_hud.buildOnlineTexts(names, countries);
  // Follows buildOnlineTexts because it fills in the win and loss figures of the HUD.
  batttle_winlose_reset();
  m_link.buildIcon(m_layers[0]);
}

void Ball3PlayScene::buildGauges() { m_hud.buildClocks(); }

void Ball3PlayScene::buildSingleHud() { m_hud.buildSinglePanels(m_layers[0]); }

// Makes a player object in two cases: against the computer it plays slot 1, in plain single play
// it owns no slot and serves the hint button. In the remaining modes none is made.
void Ball3PlayScene::buildComputerHand() {
  Ball3AutoPlayer::Settings settings;
  if (m_def.vsComputer()) {
    // The level's name key by strength; a strength without one shows the easiest's.
    static const char* const kLevels[ai::kStrengthCount] = {"cpu_easy", "cpu_normal", "cpu_hard", "cpu_champion"};
    const int level = static_cast<int>(m_def.strength);
    // A strength outside the table, such as -1 or kStrengthCount, and a null entry both fall back
    // to the first key.
    const char* levelKey = level >= 0 && level < ai::kStrengthCount && kLevels[level] ? kLevels[level] : kLevels[0];
    settings.strength = m_def.strength;
    settings.slot[0] = false;
    settings.slot[1] = true;
    settings.seed = m_def.seed;
    // A seed of 0 asks for a random one: one draw is shifted up by 32 bits and a second is merged
    // in below. Any other seed is passed on unchanged, so a definition can fix it.
    if (settings.seed == 0) {
      settings.seed = static_cast<uint64_t>(utils::rand()) << 32;
      settings.seed |= utils::rand();
    }
    setAutoPlayer(Ball3AutoPlayer::create(m_pGameManager, settings));
    const std::string name = m_pAppLink->getString("computer");
    m_pGameManager->setSlotName(1, name);
    m_pGameManager->setSlotTurnText(0, m_pAppLink->getString("yourturn"));
    m_pGameManager->setSlotTurnText(1, m_pAppLink->getString("computerturn"));
    m_hud.addComputerLabel(name + " (" + m_pAppLink->getString(levelKey) + ")");
  } else if (m_def.mode == GAMEMODE_SINGLE) {
    // Single play: no slot of its own, only the hint.
    settings.slot[0] = false;
    // With both slots off the object plays no turn by itself.
    settings.slot[1] = false;
    setAutoPlayer(Ball3AutoPlayer::create(m_pGameManager, settings));
    m_pHintButton = button("game/ui_hint.png", this, click_selector(Ball3PlayScene::onClick_Hint));
    m_pHintButton->setPosition(444, 590);
    m_layers[5]->addChild(m_pHintButton);
    engine::Label* words = label(12);
    words->setString(m_pAppLink->getString("hint"));
    const engine::Size size = m_pHintButton->getContentSize();
    labelfit::Box room;
    room.width = 80.0f;
    room.height = 30.0f;
    // Long translations have to fit a box of 80 by 30 under the button.
    labelfit::fitLabel(words, room);
    // Its top under the button, whether on one line or two.
    words->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    words->setPosition(size.width * 0.5f, 2.0f);
    m_pHintButton->addChild(words);
  }
}

// Replaces the computer hand; null just removes the present one. The old hand is removed with
// cleanup, which ends its timers and actions.
void Ball3PlayScene::setAutoPlayer(Ball3AutoPlayer* player) {
  // Without this test, setting the same hand again would remove it and then use it as the new one.
  if (player == m_pAutoPlayer) return;
  if (m_pAutoPlayer) m_pAutoPlayer->removeFromParentAndCleanup(true);
  m_pAutoPlayer = player;
  if (player) {
    // Taken from its former parent without cleanup, so its timers and actions carry over.
    if (player->getParent()) player->removeFromParentAndCleanup(false);
    addChild(player, -1);
  }
}

bool Ball3PlayScene::isComputerTurn() const { return m_pAutoPlayer && m_pAutoPlayer->isPlayingTurn(); }

void Ball3PlayScene::buildScreens() {
  m_announcements.build(m_layers[6]);

  Ball3ResultScreens::Handlers handlers;
  // The buttons of these screens call back into this scene, whose handlers pass ownButtonGuard
  // before they act.
  handlers.target = this;
  handlers.continueYes = click_selector(Ball3PlayScene::OnClick_gameover_continue_yes);
  handlers.continueNo = click_selector(Ball3PlayScene::OnClick_gameover_continue_no);
  handlers.resultMenu = click_selector(Ball3PlayScene::OnClick_playerresult_menu);
  handlers.resultRetry = click_selector(Ball3PlayScene::OnClick_playerresult_retry);
  handlers.share = click_selector(Ball3PlayScene::onClick_GoShare);
  m_results.build(handlers);
}

// ---- Engine hooks ------------------------------------------------------------------------------

void Ball3PlayScene::update(float dt) {
  QdLayer::update(dt);
  // The controller moves first; the clocks, the hint button and the aim button then show the state
  // of this frame.
  if (m_pGameManager) m_pGameManager->update(dt);
  checkTimer();
  // The hint button dims while its search runs.
  if (m_pHintButton && m_pAutoPlayer) m_pHintButton->setOpacity(m_pAutoPlayer->isBusy() ? 128 : 255);
  updateReplayButtons();  // replay of the last shot
  // The aim button shows which aim is on, however it was switched.
  m_shot.showFineAim(m_pGameManager && !m_pGameManager->isCoarseAim());
}

void Ball3PlayScene::onEnterTransitionDidFinish() {
  QdLayer::onEnterTransitionDidFinish();
  m_pSceneLink->setMainLayer(this);
  // Input is taken once the transition in has finished and given up as soon as the one out starts,
  // so two scenes in a fade do not both react.
  listenForPlayInput(true);
}

void Ball3PlayScene::onExitTransitionDidStart() {
  listenForPlayInput(false);
  // The counterpart of scene: from the start of the fade no more messages reach this listener and
  // the play screen no longer counts as shown.
  m_pSceneLink->removeListener(this);
  m_pSceneLink->setPlayShown(false);
  m_pSceneLink->setMainLayer(nullptr);
  // The full-screen ad is left out when the scene goes because of an invitation, so that it does
  // not stand in the way of the next match.
  if (!m_bInvited && !m_pSceneLink->isInvitePending()) showFullAd();
  QdLayer::onExitTransitionDidStart();
}

// ---- HUD ---------------------------------------------------------------------------------------

void Ball3PlayScene::checkDieballInfo() {
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  const Ball3GameEngine* rules = m->getGameEngine();
  // Index 0 is the own side and 1 the other; in single play just the first is read.
  const PlayerTurnState* turn[2] = {&rules->getTurnState(0), &rules->getTurnState(1)};
  if (mode() == GAMEMODE_SINGLE) {
    SaveData* data = m_pAppLink->getSaveData();
    // The best score is kept per kind of game; without save data 0 is shown.
    const int best = !data ? 0 : (kind() == GAMEKIND_4BALL ? data->get4BallHighScore() : data->get3BallHighScore());
    m_hud.showSingle(best, turn[0]->singleScore, turn[0]->chances);
  } else if (mode() == GAMEMODE_TWO_PLAYERS || mode() == GAMEMODE_ONLINE) {
    Ball3GamePlayer* players[2] = {m->getMyPlayer(), m->getOppPlayer()};
    for (int side = 0; side < 2; ++side) {
      // The last argument is 1 for a player whose cue ball is ball 1, and 0 for another ball or a
      // missing player.
      m_hud.showPoints(side, turn[side]->pointsLeft, players[side] && players[side]->getCueBall() == 1 ? 1 : 0);
    }
    if (mode() == GAMEMODE_ONLINE) m_hud.showFlags();
  }
}

void Ball3PlayScene::setTargetBall(int first, int second) {
  (void)first, (void)second;
  checkDieballInfo();
}

void Ball3PlayScene::batttle_winlose_reset() {
  PlayerDataInfo* infos[2] = {m_pAppLink->getMyInfo(), m_pAppLink->getOppInfo()};
  const bool three = kind() == GAMEKIND_3BALL;
  for (int i = 0; i < 2; ++i) {
    if (!infos[i]) continue;
    // The argument of getWins and getLosses is true for the four-ball figures, hence the negation.
    // A side without info keeps the texts it has.
    m_hud.showWinLose(i, infos[i]->getWins(!three), infos[i]->getLosses(!three));
  }
}

void Ball3PlayScene::checkTimer() {
  Ball3GameManager* m = m_pGameManager;
  // Single play has no clocks; buildGauges is not called for it either.
  if (!m || m->getGameMode() == GAMEMODE_SINGLE) return;
  if (Ball3GamePlayer* me = m->getMyPlayer()) checkTimerSide(0, me->getRemainTimePercent());
  // The second clock is left alone until the opponent is in.
  if (m->getOppUserIn()) checkTimerSide(1, m->getOppPlayer()->getRemainTimePercent());
}

void Ball3PlayScene::checkTimerSide(int side, float fraction) {
  // References pick the state of one side, so the same code below serves both and the two warnings
  // run independently.
  bool& warn = side == 0 ? m_bMyTimeWarn : m_bOppTimeWarn;
  unsigned& sound = side == 0 ? m_nMyWarnSound : m_nOppWarnSound;
  // Each side needs its own callback, because a timer is stopped by naming its method: with a
  // shared one, ending one warning would stop the other too.
  void (Ball3PlayScene::*repeat)(float) = side == 0 ? &Ball3PlayScene::timewarnMyCB : &Ball3PlayScene::timewarnOppCB;
  if (fraction < kWarnFraction) {
    // Reacts to the change, not to the level. Going from 0.31 to 0.29 starts the sound and the
    // repeat once; further calls at 0.28 or 0.27 only redraw the clock. When the fraction is back
    // at 0.3 or more, the warning ends.
    if (!warn) {
      warn = true;
      sound = m_pSceneLink->playSoundId("TIME_WARN");
      schedule(repeat, kWarnRepeat);
    }
  } else if (warn) {
    warn = false;
    m_pSceneLink->stopSound(sound);
    sound = static_cast<unsigned>(-1);
    unschedule(repeat);
  }
  m_hud.showClock(side, fraction);
}

void Ball3PlayScene::timewarnMyCB(float dt) {
  (void)dt;
  m_pSceneLink->playSoundId("TIME_WARN");
}

void Ball3PlayScene::timewarnOppCB(float dt) {
  (void)dt;
  m_pSceneLink->playSoundId("TIME_WARN");
}

// The node stays in the tree and can be shown again, unlike in removeObject.
void Ball3PlayScene::hideObject(engine::Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->setVisible(false);
}

// The node may be destroyed by this, so the caller has to clear its own pointer, as
// removeEndScoreObj does.
void Ball3PlayScene::removeObject(engine::Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->removeFromParentAndCleanup(true);
}

void Ball3PlayScene::changeCueLineTarget(int ball, float distance) {
  if (!m_pGameManager) return;
  Ball3GamePlayer* cur = m_pGameManager->getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  // A ball of -1 is replaced by the player's own cue ball. The distance is passed without its
  // sign: -0.4 becomes 0.4.
  cue->setTargetPrediction(ball == -1 ? cur->getCueBall() : ball, std::fabs(distance));
}

// ---- Match states ------------------------------------------------------------------------------

void Ball3PlayScene::checkGameSt() {
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  // Called when the match reaches a state the screen has to answer. The branches that announce or
  // count replace the state or arm a timer; states not listed need nothing from the screen.
  switch (m->getState()) {
    case GAMEST_OPENING: {
      hideEffectLayer(0.0f);
      m->startOpeningRoll();
      break;
    }
    case GAMEST_OPENING_END:
      // Set before the delay starts: changeGameSt expects START_EFFECT and turns it into AIM.
      m->setState(GAMEST_START_EFFECT);
      showEffectLayer(0, 0);
      scheduleOnce(&Ball3PlayScene::changeGameSt, kAnnouncementSeconds);
      break;
    case GAMEST_FREEBALL:
      showEffectLayer(0, 1);
      // The state remains FREEBALL during the announcement, and changeGameSt turns it into
      // MOVE_BALL.
      scheduleOnce(&Ball3PlayScene::changeGameSt, kAnnouncementSeconds);
      break;
    case GAMEST_MATCH_END:
      // Written before the result is counted, so that a second call in this state does not count
      // the match again.
      m->setState(GAMEST_RESULT);
      if (m->getGameMode() == GAMEMODE_ONLINE) {
        // A waiting changeGameSt would call hideEffectLayer and so take the result screen away
        // again.
        unschedule(&Ball3PlayScene::changeGameSt);
        const bool won = m->getIWon();
        showEffectLayer(3, won ? 2 : 3);
        countOnlineResult(won);
        if (won) {
          // Board 2 is used for three-ball wins and 3 for the other kind.
          sendLeaderBoardScore(m->getGameKind() == GAMEKIND_3BALL ? 2 : 3);
          sendMultiWinProgressAchievement(1);
          m_pAppLink->playSound("WIN");
        }
        m_pAppLink->sendMyWinLose();
        // Run after countOnlineResult, so the HUD shows totals that include this match.
        batttle_winlose_reset();
      } else if (m->getGameMode() == GAMEMODE_TWO_PLAYERS) {
        // In a two-player game m_bIWon stands for the first player; the win sound plays for
        // either.
        showEffectLayer(3, m->getIWon() ? 0 : 1);
        m_pAppLink->playSound("WIN");
      }
      break;
    case GAMEST_GAME_OVER:
      // Raised before showGameOver, which reads it. Once the question has been shown, the counting
      // stops.
      if (!m_pSceneLink->getReviewClicked()) m_pSceneLink->setReviewPlayCnt(m_pSceneLink->getReviewPlayCnt() + 1);
      m->setState(GAMEST_RESULT);
      if (!m->getIWon()) {
        showEffectLayer(1, 0);
      } else {
        showEffectLayer(2, 0);
        m_pAppLink->playSound("WIN");
      }
      break;
    default:
      break;
  }
}

// Adds one to a single win or loss figure in the save data and to the matching one in the player's
// info, then stores and publishes. It does not guard against a second call; the callers do, by
// changing the state or the playing mark first.
void Ball3PlayScene::countOnlineResult(bool won) {
  const bool three = kind() == GAMEKIND_3BALL;
  if (SaveData* data = m_pAppLink->getSaveData()) {
    if (won && three)
      data->setWin3(data->getWin3() + 1);
    else if (won)
      data->setWin4(data->getWin4() + 1);
    else if (three)
      data->setLose3(data->getLose3() + 1);
    else
      data->setLose4(data->getLose4() + 1);
  }
  // The first argument is true for four-ball, as in batttle_winlose_reset.
  if (PlayerDataInfo* me = m_pAppLink->getMyInfo()) me->addResult(!three, won);
  m_pAppLink->saveSaveData();
  m_pAppLink->setMyWinLose();
}

// Called from goTitle, the teardown hook and the destructor, which can all happen for the same
// game.
void Ball3PlayScene::countLeftOnlineGame() {
  Ball3GameManager* m = m_pGameManager;
  if (!m || m->getGameMode() != GAMEMODE_ONLINE || !m->isPlaying()) return;
  // Cleared before counting, so the next caller stops at the isPlaying test above and the loss is
  // counted once.
  m->setPlaying(false);
  countOnlineResult(false);
}

void Ball3PlayScene::changeGameSt(float dt) {
  (void)dt;
  unschedule(&Ball3PlayScene::changeGameSt);
  // The announcement goes even if the match has moved to another state in the meantime; the state
  // itself is changed in the two cases below alone.
  hideEffectLayer(0.0f);
  if (!m_pGameManager) return;
  if (m_pGameManager->getState() == GAMEST_START_EFFECT)
    m_pGameManager->setState(GAMEST_AIM);
  else if (m_pGameManager->getState() == GAMEST_FREEBALL)
    m_pGameManager->setState(GAMEST_MOVE_BALL);
}

// ---- Announcements and screens -----------------------------------------------------------------

void Ball3PlayScene::hideEffectLayer(float dt) {
  (void)dt;
  hideAd();
  // The method can be called directly or by a timer; a call still waiting is dropped, so it cannot
  // hide something shown later.
  unschedule(&Ball3PlayScene::hideEffectLayer);
  m_layers[6]->setVisible(false);
  m_results.hide();
  m_shot.showGlows(false);
}

void Ball3PlayScene::showEffectLayer(int type, int value) {
  // Clearing first means that at most one announcement or screen is up.
  hideEffectLayer(0.0f);
  // Type 0 announces the start (0) or a foul (1) and lights the glows, type 1 is the game over,
  // type 3 a result from 0 to 3. The results 0 and 1 name the winning player, 2 and 3 an online
  // win or loss.
  if (type == 0 && (value == 0 || value == 1)) {
    m_layers[6]->setVisible(true);
    if (value == 0)
      m_announcements.showStart();
    else
      m_announcements.showFoul();
    m_shot.showGlows(true);
  } else if (type == 1) {
    showGameOver();
  } else if (type == 3 && value >= 0 && value <= 3) {
    showResult(value);
  }
}

void Ball3PlayScene::showGameOver() {
  Ball3GameManager* m = m_pGameManager;
  SaveData* data = m_pAppLink->getSaveData();
  const int best = !data ? 0 : (kind() == GAMEKIND_4BALL ? data->get4BallHighScore() : data->get3BallHighScore());
  // Without a controller the score is 0 and no new best is claimed.
  m_results.showGameOver(best, m ? m->getGameEngine()->getTurnState(0).singleScore : 0, m && m->isNewBest());

  // The count was raised just before in checkGameSt. Starting from 0, the first two games give 1
  // and 2 and pass by; the third gives 3 and opens the question. Marking it as clicked when it is
  // shown keeps it from coming back.
  if (!m_pSceneLink->getReviewClicked() && m_pSceneLink->getReviewPlayCnt() > 2) {
    sendTrackerInfo("PlayScene", "GAMEREVIEW", "VIEW", "REVIEW", 0);
    m_pSceneLink->setReviewClicked(true);
    if (CCPopLayer* popup = CCPopLayer::create()) {
      popup->hide_Back_Btn();
      popup->setPopSize(397, 338);
      std::string text = m_pAppLink->getString("reviewquestion");
      utils::ReplaceString(text, "|", "\n");
      popup->setMessage(text);
      // A quarter of the width times two is the middle, where the single button sits.
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, 65, this,
                      popcallfunc_selector(Ball3PlayScene::onClick_GameReviewEnd));
      popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      popup->getBackImg()->setPosition(240, 200);
      addLayer(popup, true, 0);
      m_pAppLink->playSound("POP_WARN");
    }
  }
}

void Ball3PlayScene::showResult(int value) {
  hideMidAd();
  showAd(0);
  // A rematch needs both players, so the retry button disappears when either has left.
  if (mode() == GAMEMODE_ONLINE) m_results.setRetryVisible(!m_bMyOutEnd && !m_bOppOut);
  // Against the computer the result names the sides in words.
  std::string words;
  // Stays empty for online results and for two people at one device.
  if (m_def.vsComputer() && (value == 0 || value == 1))
    words = m_pAppLink->getString(value == 0 ? "youwin" : "computerwins");
  // The share view is reported only if showResult returns true.
  if (m_results.showResult(value, words)) sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 0);
}

// ---- End-of-turn score object ------------------------------------------------------------------

void Ball3PlayScene::checkEndScoreObj() {
  engine::Node* obj = m_pEndScoreObj;
  // Given up before the animation, as the node removes itself when its sequence ends; a pointer
  // kept here would dangle.
  m_pEndScoreObj = nullptr;
  if (!obj || !m_pGameManager) return;
  if (m_pGameManager->isStreakTurn()) {
    m_pAppLink->playSound("BLOCK_SUCCESS");
    // The streak animation lasts 0.41 seconds in all, the fade of the other branch 0.26.
    obj->runAction(engine::Sequence::create(engine::MoveTo::create(0.05f, engine::Vec2(224, 750)),
                                            engine::DelayTime::create(0.01f), engine::ScaleTo::create(0.25f, 1.5f),
                                            engine::ScaleTo::create(0.1f, 0.3f), engine::RemoveSelf::create()));
  } else {
    obj->runAction(engine::Sequence::create(engine::FadeOut::create(0.25f), engine::DelayTime::create(0.01f),
                                            engine::RemoveSelf::create()));
  }
}

void Ball3PlayScene::removeEndScoreObj() {
  if (!m_pEndScoreObj) return;
  removeObject(m_pEndScoreObj);
  m_pEndScoreObj = nullptr;
}

// ---- Screen buttons ----------------------------------------------------------------------------

bool Ball3PlayScene::ownButtonGuard(tagCLICK_EVENT_ID phase, bool inside, bool* claim) const {
  // Buttons stop acting once the scene is leaving, so a click during the fade cannot restart or
  // continue the game. On a refusal claim carries the value the handler returns.
  return clickShouldAct(isTouchEnabled() && !m_bLeaving, phase, inside, claim);
}

bool Ball3PlayScene::OnClick_gameover_continue_yes(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int,
                                                   bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  // The game-over screen belongs to single play, hence the single-player call.
  if (m_pGameManager) m_pGameManager->singleContGame();
  return true;
}

bool Ball3PlayScene::OnClick_gameover_continue_no(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int,
                                                  bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  if (!m_bLeaving) hideAd();
  goTitle(0.5f);
  return true;
}

bool Ball3PlayScene::OnClick_playerresult_menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int,
                                               bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  goTitle(0.5f);
  return true;
}

bool Ball3PlayScene::OnClick_playerresult_retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int,
                                                bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  Ball3GameManager* m = m_pGameManager;
  if (!m) return true;
  // Two players at one device restart at once. Online the wish is sent to the other side, and the
  // mark set afterwards stops a second click from sending it again.
  if (mode() == GAMEMODE_TWO_PLAYERS) {
    m->initGame();
  } else if (mode() == GAMEMODE_ONLINE && !m->isMyRetry()) {
    sendRetry();
    m->setMyRetry(true);
  }
  return true;
}

bool Ball3PlayScene::onClick_GoShare(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  sendTrackerInfo("PLAY", "GAME", "SELECT", "SHARED", 0);
  m_pAppLink->playSound("BTN_CLICK");
  goshare();
  return true;
}

void Ball3PlayScene::onClick_GameReviewEnd() {
  sendTrackerInfo("PLAY", "GAMEREVIEW", "SELECT", "REVIEW", 0);
  gomyapp();
}

// ---- Leaving -----------------------------------------------------------------------------------

CCPopLayer* Ball3PlayScene::makePopup(const std::string& message) {
  CCPopLayer* popup = CCPopLayer::create();
  if (!popup) return nullptr;
  popup->hide_Back_Btn();
  std::string text = message;
  utils::ReplaceString(text, "|", "\n");
  popup->setMessage(text);
  return popup;
}

void Ball3PlayScene::keyBackClicked() {
  // Ignores the key while the layer is not active, for one, or is already leaving.
  if (!isTouchEnabled() || !m_bActive || m_bLeaving) return;
  CCPopLayer* popup = makePopup(m_pAppLink->getString("gamegiveup"));
  if (!popup) return;
  float h = 0.0f;
  if (mode() != GAMEMODE_ONLINE) {
    const int pixels = showMidAd(0);
    const engine::Director* director = engine::Director::current();
    const engine::GLView* view = director ? director->getOpenGLView() : nullptr;
    // The ad height comes in pixels and is converted to design units: 100 pixels at a scale of 2
    // give 50. Without a view, or with a scale that is not positive, 1 is used, which also avoids
    // a division by zero.
    const float scale = view && view->getScaleY() > 0.0f ? view->getScaleY() : 1.0f;
    h = static_cast<float>(pixels) / scale;
  }
  hideAd();
  const float w = popup->getPopSize().width;
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, 65, this,
                   popcallfunc_selector(Ball3PlayScene::OnClick_Quit_End));
  popup->addNoBtn("common/button_no.png", w * 0.25f, 65, this,
                  popcallfunc_selector(Ball3PlayScene::OnClick_Quit_Cancel));
  if (h != 0.0f) {
    popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The popup hangs by its top edge 15 units below the ad: a height of 50 puts it at 800 - 50 -
    // 15 = 735. With no ad height it is centred at 400.
    popup->getBackImg()->setPosition(240, 800 - h - 15);
  } else {
    hideMidAd();
    popup->getBackImg()->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    popup->getBackImg()->setPosition(240, 400);
  }
  addLayer(popup, true, 0);
  m_pAppLink->playSound("POP_WARN");
}

void Ball3PlayScene::OnClick_Quit_End() {
  hideMidAd();
  if (mode() == GAMEMODE_ONLINE) {
    Json::Value leave(Json::objectValue);
    leave["command"] = "leavematch";
    sendCommand(leave);
    // A missing controller is treated as a finished match. For a finished online match the leave
    // command is sent and the method returns without goTitle.
    const GameSt st = m_pGameManager ? m_pGameManager->getState() : GAMEST_RESULT;
    if (st == GAMEST_MATCH_END || st == GAMEST_RESULT) return;
  }
  goTitle(1.0f);
}

void Ball3PlayScene::OnClick_Quit_Cancel() { hideMidAd(); }

void Ball3PlayScene::onError(std::string text) {
  // The bars become line breaks in makePopup, so the error text stands in brackets on a line of
  // its own: "x" gives "[x]" below the message.
  CCPopLayer* popup = makePopup(m_pAppLink->getString("playgameerror") + "|[" + text + "]");
  if (!popup) return;
  popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, 65, this,
                  popcallfunc_selector(Ball3PlayScene::onErrorEndClicked));
  addLayer(popup, true, 0);
  m_pAppLink->playSound("POP_WARN");
}

void Ball3PlayScene::onErrorEndClicked() { goTitle(1.0f); }

void Ball3PlayScene::goTitle(float fadeSeconds) {
  // The first call wins: a later one, perhaps with another fade length, is ignored.
  if (m_bLeaving) return;
  m_bLeaving = true;
  setTouchEnabled(false);
  // An online game left while it runs is lost: counted on the way out, the result shown at once.
  countLeftOnlineGame();
  if (!titleMaker()) return;
  engine::Scene* title = titleMaker()();
  engine::Director* director = engine::Director::current();
  // Both pointers are tested because the maker may return null and there may be no current
  // director; the scene is then not replaced.
  if (title && director) director->replaceScene(engine::TransitionFade::create(fadeSeconds, title));
}

}  // namespace vantelo
