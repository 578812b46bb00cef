/*
 * Runs the match screen. init stacks the table layers, creates the controller as a child and
 * starts it; update then drives the controller and reads its clocks. When the controller or a
 * message changes the match state, checkGameSt answers it, and for the announced states
 * changeGameSt moves the match on after a delay. onMessage writes what the other device sent into
 * the controller. Layer and controller hold plain pointers to one another, so the destructor cuts
 * the way back. The static mode and kind must be set before create, because init reads them.
 */
#include "pool/Ball3PlayScene.h"

#include <cmath>

#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "multiplayer/PlayerDataInfo.h"
#include "pool/Ball3GameAppLink.h"
#include "pool/Ball3GameCue.h"
#include "pool/Ball3GameEngine.h"
#include "pool/Ball3GameManager.h"
#include "pool/Ball3GamePlayer.h"
#include "utils/utils.h"

namespace vantelo {

// init reads both statics when it makes the controller. Afterwards the checks here use the
// controller's m_nGameMode and m_nGameKind, so a later change of the statics does not alter a
// running match.
int Ball3PlayScene::m_gamemode = 0;
int Ball3PlayScene::m_gamekind = GAMEKIND_4BALL;

namespace {

// How long OPENING_END and FREEBALL wait before changeGameSt moves the state on.
constexpr float kAnnouncementSeconds = 1.8f;
// The test against it is strict: a remaining fraction of 0.29 warns, exactly 0.3 does not.
constexpr float kWarnFraction = 0.3f;

// The function-local static is built on the first call, so the maker can be registered at any
// moment, even during static initialisation. Returning a reference lets the setter and goTitle
// share one object.
std::function<engine::Scene*()>& titleMaker() {
  static std::function<engine::Scene*()> maker;
  return maker;
}

// The pointer handed back is not retained by the caller; it is good as long as the layer stays a
// child of the parent.
engine::Node* makeLayer(engine::Node* parent, int z) {
  engine::Node* layer = engine::Node::create();
  parent->addChild(layer, z);
  return layer;
}

}  // namespace

// A layer that fails to build still leaves a scene, just an empty one; null comes back only when
// the scene itself cannot be made.
engine::Scene* Ball3PlayScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (!s) return nullptr;
  if (Ball3PlayScene* layer = create()) s->addChild(layer);
  return s;
}

// The link must be set before init, which hands it to the controller. A layer whose init failed
// has not been autoreleased yet, so it is deleted directly here.
Ball3PlayScene* Ball3PlayScene::create(Ball3GameAppLink* link) {
  Ball3PlayScene* layer = new Ball3PlayScene();
  layer->m_pAppLink = link ? link : Ball3GameAppLink::sharedLink();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

// Null pointers matter from the start: the destructor also runs after a failed init and tests
// m_pGameManager. The result kind starts at -1 because 0 already means that the first player won.
Ball3PlayScene::Ball3PlayScene()
    : m_pGameManager(nullptr),
      m_pTable(nullptr),
      m_pShadowLayer(nullptr),
      m_pBallLayer(nullptr),
      m_pCueLayer(nullptr),
      m_pSpinLayer(nullptr),
      m_pSpinPoint(nullptr),
      m_pShotButton(nullptr),
      m_pEndScoreObj(nullptr),
      m_bLeaving(false),
      m_fGauge{1.0f, 1.0f},
      m_bTimeWarning(false),
      m_nResultKind(-1),
      m_bGameOverShown(false),
      m_nAchievementReports(0),
      m_nLeaderBoardReports(0),
      m_pAppLink(nullptr) {}

Ball3PlayScene::~Ball3PlayScene() {
  // The controller goes with this layer's children, after this destructor: it must not call back.
  if (m_pGameManager) m_pGameManager->m_pScene = nullptr;
}

void Ball3PlayScene::setTitleSceneMaker(std::function<engine::Scene*()> maker) { titleMaker() = std::move(maker); }

// A false return makes create delete the layer. The layers are built before the controller, since
// the controller is given this scene on creation.
bool Ball3PlayScene::init() {
  if (!QdLayer::init()) return false;
  if (!m_pAppLink) m_pAppLink = Ball3GameAppLink::sharedLink();

  m_pTable = engine::Sprite::create("game/ui_table.png");
  // A missing picture is replaced by a plain node, so the code below can use m_pTable without a
  // null test.
  if (!m_pTable) m_pTable = engine::Node::create();
  // With the anchor in the lower left corner, the picture's corner sits on this layer's origin
  // instead of its centre.
  m_pTable->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
  addChild(m_pTable, 0);
  m_pShadowLayer = makeLayer(this, 1);
  m_pBallLayer = makeLayer(this, 2);
  m_pCueLayer = makeLayer(this, 3);
  m_pSpinLayer = makeLayer(this, 4);
  m_pSpinPoint = engine::Sprite::create("game/spin_point.png");
  if (!m_pSpinPoint) m_pSpinPoint = engine::Sprite::create();
  // (66, 85) is the point for no spin; showSpinControl adds the cue's spin to the same two
  // numbers.
  m_pSpinPoint->setPosition(66.0f, 85.0f);
  m_pSpinLayer->addChild(m_pSpinPoint);
  m_pSpinLayer->setVisible(false);
  // The shot slider itself is invisible; the play scene hangs the power fill on it.
  m_pShotButton = engine::Sprite::create();
  m_pShotButton->setPosition(30.0f, 350.0f);
  addChild(m_pShotButton, 5);

  m_pGameManager = Ball3GameManager::create(this, m_gamemode, m_gamekind, m_pAppLink);
  if (!m_pGameManager) return false;
  addChild(m_pGameManager);
  // Has to follow the creation of the controller: without one showSpinControl returns at once and
  // the input mode would not be set to 0.
  showSpinControl(false);
  scheduleUpdate();
  m_pGameManager->readyWaitGame();
  return true;
}

void Ball3PlayScene::update(float dt) {
  QdLayer::update(dt);
  // The controller runs before checkTimer, so the gauges take the clock values of this frame and
  // not those of the last.
  if (m_pGameManager) m_pGameManager->update(dt);
  checkTimer();
}

// ---- Match states ------------------------------------------------------------------------------

void Ball3PlayScene::checkGameSt() {
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  // Acts on the state found at the time of the call. OPENING_END, MATCH_END and GAME_OVER are
  // overwritten in their branches, so a second call does not repeat their work.
  switch (m->m_nState) {
    case GAMEST_OPENING: {
      Ball3GameEngine* engine = m->getGameEngine();
      engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
      const float a = m->m_fOpenVelA;
      const float b = m->m_fOpenVelB;
      // Two numbers describe the whole opening, which is why msg_main_init carries just x and y.
      // With a = 1 and b = 2 the balls start at (1, 2), (2, 1), (-1, 2) and (-2, 1), all at the
      // same speed.
      const b2Vec2 v[4] = {b2Vec2(a, b), b2Vec2(b, a), b2Vec2(-a, b), b2Vec2(-b, a)};
      // A three-ball game uses the first three vectors and leaves the fourth.
      const int balls = m->m_nGameKind == GAMEKIND_4BALL ? 4 : 3;
      for (int i = 0; i < balls; ++i) {
        if (b2Body* body = engine->getBallBody(i)) body->SetLinearVelocity(v[i]);
      }
      m->m_bOpeningStarted = true;
      // The cue stays hidden while the balls roll; msg_main_init_end shows it again.
      if (Ball3GamePlayer* cur = m->getCurrentTurnPlayer()) cur->hideCue();
      break;
    }
    case GAMEST_OPENING_END:
      // changeGameSt looks for START_EFFECT when the delay ends and turns it into AIM.
      m->m_nState = GAMEST_START_EFFECT;
      scheduleOnce(&Ball3PlayScene::changeGameSt, kAnnouncementSeconds);
      break;
    case GAMEST_FREEBALL:
      // Here the state is left as it is: changeGameSt recognises FREEBALL itself and turns it into
      // MOVE_BALL.
      scheduleOnce(&Ball3PlayScene::changeGameSt, kAnnouncementSeconds);
      break;
    case GAMEST_MATCH_END:
      // Set before the counting, so that another call while the result is up falls to the default
      // branch and the match is not counted twice.
      m->m_nState = GAMEST_RESULT;
      if (m->m_nGameMode == 2) {
        // An announcement may still be waiting for its delay when an online match ends.
        unschedule(&Ball3PlayScene::changeGameSt);
        m_nResultKind = m->m_bIWon ? 2 : 3;
        const bool three = m->m_nGameKind == GAMEKIND_3BALL;
        if (SaveData* data = m_pAppLink->getSaveData()) {
          if (m->m_bIWon) {
            if (three)
              data->setWin3(data->getWin3() + 1);
            else
              data->setWin4(data->getWin4() + 1);
          } else if (three) {
            data->setLose3(data->getLose3() + 1);
          } else {
            data->setLose4(data->getLose4() + 1);
          }
        }
        if (PlayerDataInfo* me = m_pAppLink->getMyInfo()) {
          // Binds to exactly one of four counters: a won three-ball match raises m_nWin3, a lost
          // four-ball match m_nLose4.
          int& counter = m->m_bIWon ? (three ? me->m_nWin3 : me->m_nWin4) : (three ? me->m_nLose3 : me->m_nLose4);
          ++counter;
        }
        // These calls follow the counting; made earlier, they would work with totals that lack
        // this match.
        m_pAppLink->saveSaveData();
        m_pAppLink->setMyWinLose();
        if (m->m_bIWon) {
          sendLeaderBoardScore(three ? 2 : 3);
          m_pAppLink->playSound("WIN");
        }
        m_pAppLink->sendMyWinLose();
      } else if (m->m_nGameMode == 1) {
        // Here m_bIWon tells which of the two players won, and the sound plays in both cases
        // because one of them did.
        m_nResultKind = m->m_bIWon ? 0 : 1;
        m_pAppLink->playSound("WIN");
      }
      break;
    case GAMEST_GAME_OVER:
      m->m_nState = GAMEST_RESULT;
      m_bGameOverShown = !m->m_bIWon;
      if (m->m_bIWon) m_pAppLink->playSound("WIN");
      break;
    default:
      break;
  }
}

void Ball3PlayScene::changeGameSt(float dt) {
  (void)dt;
  // The state may have changed during the delay, so just the two announced states are moved on; a
  // match already in RESULT stays there.
  unschedule(&Ball3PlayScene::changeGameSt);
  if (!m_pGameManager) return;
  if (m_pGameManager->m_nState == GAMEST_START_EFFECT)
    m_pGameManager->m_nState = GAMEST_AIM;
  else if (m_pGameManager->m_nState == GAMEST_FREEBALL)
    m_pGameManager->m_nState = GAMEST_MOVE_BALL;
}

void Ball3PlayScene::checkTimer() {
  Ball3GameManager* m = m_pGameManager;
  // Mode 0 leaves the gauges at the full 1.0 the constructor gave them.
  if (!m || m->m_nGameMode == 0) return;
  for (int i = 0; i < 2; ++i) {
    Ball3GamePlayer* p = i == 0 ? m->getMyPlayer() : m->getOppPlayer();
    m_fGauge[i] = p ? p->getRemainTimePercent() : 1.0f;
  }
  const Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  // Worked out afresh on each call from the player whose turn it is, so the warning goes off by
  // itself when the turn passes to someone with enough time.
  m_bTimeWarning = cur && cur->getRemainTimePercent() < kWarnFraction;
}

void Ball3PlayScene::checkDieballInfo() {}

void Ball3PlayScene::setTargetBall(int first, int second) {
  (void)first, (void)second;
  checkDieballInfo();
}

void Ball3PlayScene::changeCueLineTarget(int ball, float distance) {
  if (!m_pGameManager) return;
  Ball3GamePlayer* cur = m_pGameManager->getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  // A ball of -1 is replaced by the player's own cue ball, so the cue does not receive -1 from
  // that case. The distance loses its sign: -0.4 is stored as 0.4.
  cue->m_nTargetBall = ball == -1 ? cur->m_nCueBall : ball;
  cue->m_fTargetOverlap = std::fabs(distance);
}

void Ball3PlayScene::OnDestroyPenaltyBody(int unused) { (void)unused; }

// ---- End-of-turn score object ------------------------------------------------------------------

void Ball3PlayScene::checkEndScoreObj() {
  engine::Node* obj = m_pEndScoreObj;
  // The pointer is given up before the animation starts. The node removes itself at the end of its
  // sequence, and removeEndScoreObj must not reach for it after that.
  m_pEndScoreObj = nullptr;
  if (!obj || !m_pGameManager) return;
  if (m_pGameManager->m_bStreakTurn) {
    m_pAppLink->playSound("BLOCK_SUCCESS");
    // Adds up to 0.41 seconds: 0.05 to move, 0.01 to wait, 0.25 to grow and 0.1 to shrink. The
    // fade below takes 0.26.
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
  m_pEndScoreObj->stopAllActions();
  m_pEndScoreObj->removeFromParentAndCleanup(true);
  m_pEndScoreObj = nullptr;
}

// ---- Spin control and ball in hand -------------------------------------------------------------

void Ball3PlayScene::showSpinControl(bool show) {
  if (!m_pGameManager) return;
  if (show) {
    // m_nInputMode is the one record of whether the control is open; OnClick_SpinEnd toggles on it
    // and isSpinControlShown reads it.
    m_pGameManager->m_nInputMode = 1;
    m_pGameManager->m_bSpinUsed = true;
    m_pSpinLayer->setVisible(true);
    if (Ball3GamePlayer* cur = m_pGameManager->getCurrentTurnPlayer()) {
      const b2Vec2 s = cur->getCue()->m_spin;
      // The marker is placed anew at each opening with a current player: a spin of (10, -5) puts
      // it at (76, 80).
      m_pSpinPoint->setPosition(66.0f + s.x, 85.0f + s.y);
    }
  } else {
    m_pGameManager->m_nInputMode = 0;
    m_pSpinLayer->setVisible(false);
  }
}

void Ball3PlayScene::OnClick_SpinEnd() {
  if (m_pGameManager) showSpinControl(m_pGameManager->m_nInputMode != 1);
}

bool Ball3PlayScene::isSpinControlShown() const { return m_pGameManager && m_pGameManager->m_nInputMode == 1; }

void Ball3PlayScene::OnClick_Freeball_OKkEnd() {
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  const GameSt resume = m->m_nResumeState;
  // The placing can end in these two states alone; with another resume state the call changes
  // nothing.
  if (resume != GAMEST_AIM && resume != GAMEST_CHOICE_POCKET) return;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur) return;
  if (m->m_nGameMode == 2) {
    if (b2Body* body = m->getGameEngine()->getBallBody(cur->m_nCueBall)) {
      // Body coordinates are multiplied by 270 for the message: 0.5 goes out as 135. This is done
      // online only, before play resumes.
      m->sendMsg_BallPos(cur->m_nCueBall, body->GetPosition().x * 270.0f, body->GetPosition().y * 270.0f);
    }
  }
  m->m_nState = resume;
  if (resume == GAMEST_AIM)
    cur->showCue();
  else
    cur->hideCue();
  cur->getCue()->setAngAtBall(m->getGameEngine()->getTargetBall());
  // Aiming gets the full turn time, the choice of a pocket 10 seconds.
  m->resetGameTime(resume == GAMEST_AIM ? Ball3GameManager::kTurnSeconds : 10.0f);
}

bool Ball3PlayScene::isGameTouchEnabled() const {
  // The cast is needed because the layer test is called from a const method.
  return isTouchEnabled() && !m_bLeaving && !const_cast<Ball3PlayScene*>(this)->isUpLayerExistAndModal();
}

// ---- Reports -----------------------------------------------------------------------------------

void Ball3PlayScene::sendMultiScoreAchievement(int count) {
  (void)count;
  ++m_nAchievementReports;
}
void Ball3PlayScene::sendSpinScoreAchievement(int count) {
  (void)count;
  ++m_nAchievementReports;
}
void Ball3PlayScene::sendAngleScoreAchievement(int count) {
  (void)count;
  ++m_nAchievementReports;
}
void Ball3PlayScene::sendSingleAchievement() { ++m_nAchievementReports; }
void Ball3PlayScene::sendSingleScoreAchievements() { ++m_nAchievementReports; }
void Ball3PlayScene::sendLeaderBoardScore(int board) {
  (void)board;
  ++m_nLeaderBoardReports;
}

// ---- Messages from the other device ------------------------------------------------------------

void Ball3PlayScene::onMessage(const std::string& text) {
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  Json::Value msg;
  // Text that is not a JSON object is reported and dropped before anything in the controller is
  // touched.
  if (!parseJsonText(text, msg) || !msg.isObject()) {
    m_pAppLink->toast("Message Parse ERROR!!");
    return;
  }
  const std::string command = jsonString(msg, "command", "");
  // Command names match in either case, so "MSG_MAIN_INIT" is accepted too.
  auto is = [&command](const char* name) { return utils::iequals(command, name); };
  // A missing key or a value that is not a number reads as 0.
  auto number = [&msg](const char* key) {
    const Json::Value& v = msg[key];
    return v.isNumeric() ? static_cast<float>(v.asDouble()) : 0.0f;
  };

  if (is("msg_main_init")) {
    // The velocities go in before checkGameSt, whose OPENING branch reads them to launch the
    // balls.
    m->m_fOpenVelA = number("x");
    m->m_fOpenVelB = number("y");
    m->setGame();
    m->m_nState = GAMEST_OPENING;
    checkGameSt();
  } else if (is("msg_main_init_end")) {
    // checkGameSt turns this into START_EFFECT at once, so the cue is aimed and shown while the
    // announcement is still running.
    m->m_nState = GAMEST_OPENING_END;
    checkGameSt();
    if (Ball3GamePlayer* cur = m->getCurrentTurnPlayer()) {
      cur->getCue()->setAngAtBall(m->getGameEngine()->getTargetBall());
      cur->showCue();
    }
  } else if (is("msg_main_ball")) {
    m->m_nState = GAMEST_AIM;
    m->getGameEngine()->setBallPos(jsonInt(msg, "index", 0), number("x"), number("y"));
    if (Ball3GamePlayer* cur = m->getCurrentTurnPlayer()) {
      cur->showCue();
      cur->getCue()->setAngAtBall(m->getGameEngine()->getTargetBall());
    }
    m->resetGameTime(Ball3GameManager::kTurnSeconds);
  } else if (is("msg_main_control")) {
    m->setControlMsg(number("cue_x"), number("cue_y"), number("cue_ang"), number("spin_x"), number("spin_y"),
                     jsonInt(msg, "power", 0));
  } else if (is("msg_main_trunend")) {
    const int count = jsonInt(msg, "ballcnt", 0);
    const Json::Value& list = msg["balllist"];
    // Stops at the smaller of the stated count and the real list: a count of 4 with three entries
    // reads three, and a value that is no array reads none.
    for (int i = 0; i < count && list.isArray() && i < static_cast<int>(list.size()); ++i) {
      const Json::Value& ball = list[i];
      if (!ball.isObject()) continue;
      const int index = jsonInt(ball, "index", -1);
      // The index addresses the receive arrays, so entries outside 0 to 3 are skipped; a missing
      // index reads as -1 and is skipped as well.
      if (index < 0 || index > 3) continue;
      const Json::Value& x = ball["ball_x"];
      const Json::Value& y = ball["ball_y"];
      m->m_fRecvX[index] = x.isNumeric() ? static_cast<float>(x.asDouble()) : 0.0f;
      m->m_fRecvY[index] = y.isNumeric() ? static_cast<float>(y.asDouble()) : 0.0f;
      // Only a JSON true counts as alive; a number or a missing key gives false.
      m->m_bRecvAlive[index] = ball["alive"].isBool() && ball["alive"].asBool();
    }
    // Raised after the loop, so that whoever sees the flag finds the positions already stored.
    m->m_bTurnEndReceived = true;
  } else if (is("msg_main_trunend_Ack")) {
    // A repeated acknowledgement is ignored while the flag is still set, so checkTurnEndAck is not
    // run twice for one turn.
    if (!m->m_bAckReceived) {
      m->m_bAckReceived = true;
      m->checkTurnEndAck(0.0f);
    }
  } else if (is("msg_main_timeover")) {
    m->setTimeOver(TIMEOVER_AIM);
  } else if (is("msg_main_pause")) {
    m->setPause();
  } else if (is("msg_main_resume")) {
    m->setResume();
  } else if (is("msg_main_giveup")) {
    m->setGiveup(true);
  } else if (is("msg_main_retry")) {
    m->setOppRetry(true);
  }
}

// ---- Leaving -----------------------------------------------------------------------------------

void Ball3PlayScene::onErrorEndClicked() { goTitle(1.0f); }

void Ball3PlayScene::goTitle(float fadeSeconds) {
  if (m_bLeaving) return;
  // Set first: a second call returns above, and isGameTouchEnabled answers false from here on.
  m_bLeaving = true;
  setTouchEnabled(false);
  if (!titleMaker()) return;
  engine::Scene* title = titleMaker()();
  engine::Director* director = engine::Director::current();
  if (title && director) director->replaceScene(engine::TransitionFade::create(fadeSeconds, title));
}

}  // namespace vantelo
