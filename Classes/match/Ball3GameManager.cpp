/*
 * Runs a three-ball or four-ball match as a state machine over the table engine. A new game goes
 * through initGame, setFirstTurn and setGame; from then on update ticks the engine, waits until
 * the balls rest, has checkTurn judge the shot and lets changeTurn prepare the next aim. Slot 0 is
 * this device's player and slot 1 the opponent, and with an opponent a shot of slot 0 passes
 * through GAMEST_WAIT_ACK before the state chosen by checkTurn takes effect. The object owns the
 * engine, players, balls and its own profiles, and the engine calls back into it for steps,
 * contacts and bonus targets.
 */
#include "match/Ball3GameManager.h"

#include <cmath>
#include <cstdio>

#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "match/Ball3EngineAppManagerLink.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GamePlayer.h"
#include "match/Ball3MatchView.h"
#include "multiplayer/PlayerDataInfo.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/VecUtils.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

constexpr float kPpm = b2table::PTM_RATIO;
// Engine spin units per pixel of the spin control.
constexpr float kSpinScale = 14.6f / 66.0f;
// The acknowledgement poll runs every frame: the scheduler hands an interval timer the time since
// its last call plus the carried remainder, which would run the 60-second wait fast.
constexpr float kAckPollInterval = 0.0f;
constexpr float kRetryPollInterval = 0.1f;

// Pixel positions by ball index. In the three-ball rack the last entry serves for a moment only:
// initGameBall takes ball 3 off right after placing it.
const b2Vec2 kRack4Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
const b2Vec2 kRack3Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 528), b2Vec2(206, 200), b2Vec2(206, 1528)};

const char* const kTargetPictures[3] = {"game/multiple_b.png", "game/multiple_m.png", "game/multiple_s.png"};
// Radii by target kind, the same that placeBonusTarget hands out: 0 big, 1 medium, 2 small.
const float kTargetSizes[3] = {30.0f, 22.5f, 15.0f};

// Decides whether a player keeps the turn against an opponent. A plain TURN_SCORE is enough in the
// four-ball game; in the three-ball game it has to be a bank or cushion score.
bool isScoringResult(int kind, TurnResult r) {
  if (r == TURN_BANK_SCORE || r == TURN_CUSHION_SCORE) return true;
  return kind == GAMEKIND_4BALL && r == TURN_SCORE;
}

engine::Sprite* pictureOrEmpty(const char* file) {
  engine::Sprite* s = engine::Sprite::create(file);
  return s ? s : engine::Sprite::create();
}

// The "x%d" multiplier label, centred on a target picture.
void addMultiplierLabel(engine::Sprite* sprite, int multiplier, float scale) {
  char text[16];
  std::snprintf(text, sizeof text, "x%d", multiplier);
  engine::LabelBMFont* label = engine::LabelBMFont::create(text, "fonts/num.fnt");
  // A target without its label is still playable, so a missing font is not treated as a failure.
  if (!label) return;
  const engine::Size& size = sprite->getContentSize();
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setPosition(size.width * 0.5f, size.height * 0.5f);
  label->setScale(scale);
  // Above the picture and below the shine, which createBonusTargetSprite adds at 2.
  sprite->addChild(label, 1);
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

Ball3GameManager* Ball3GameManager::create(Ball3MatchView* view, GameMode mode, GameKind kind, Ball3GameAppLink* link) {
  // The manager comes back autoreleased, so whoever keeps it must retain it; if init fails it is
  // deleted and the caller gets null.
  Ball3GameManager* manager = new Ball3GameManager(view, mode, kind, link);
  if (manager->init()) {
    manager->autorelease();
    return manager;
  }
  delete manager;
  return nullptr;
}

// Takes the layers from the view once; without a view they stay null, and the code that adds
// pictures tests for that. Without a link the shared one is used, so m_pAppLink is used later
// without a test.
Ball3GameManager::Ball3GameManager(Ball3MatchView* view, GameMode mode, GameKind kind, Ball3GameAppLink* link)
    : m_nShotCount(0),
      m_nStreak(0),
      m_nTurnScore(0),
      m_bSpinUsed(false),
      m_bAngleUsed(false),
      m_bBonusHit(false),
      m_bStreakTurn(false),
      m_fMultiplier(1.0f),
      m_nGameMode(mode),
      m_nGameKind(kind),
      m_nFirstTurn(0),
      m_nAimBall(2),
      m_nTurnIndex(0),
      m_bPlayedOnce(false),
      m_bIWon(false),
      m_bPlaying(false),
      m_bGameOver(false),
      m_bTurnEndReceived(false),
      m_bOppGiveup(false),
      m_bMyRetry(false),
      m_bOppRetry(false),
      m_pCueLayer(view ? view->getCueLayer() : nullptr),
      m_pShadowLayer(view ? view->getShadowLayer() : nullptr),
      m_pBallLayer(view ? view->getBallLayer() : nullptr),
      m_pTable(view ? view->getTableNode() : nullptr),
      m_pView(view),
      m_fOpenVelA(0.0f),
      m_fOpenVelB(0.0f),
      m_pEngine(nullptr),
      m_fRecvX(),
      m_fRecvY(),
      m_bRecvAlive(),
      m_bCoarseAim(true),
      m_lastTouch(0.0f, 0.0f),
      m_curTouch(0.0f, 0.0f),
      m_upTouch(0.0f, 0.0f),
      m_bOpeningStarted(false),
      m_bOpeningEndReceived(false),
      m_nState(GAMEST_WAIT_INIT),
      m_nInputMode(0),
      m_nSavedState(GAMEST_AIM),
      m_bAckReceived(false),
      m_fAckWait(0.0f),
      m_nResumeState(GAMEST_OPENING),
      m_nPauseState(GAMEST_WAIT_INIT),
      m_bSingleGameOver(false),
      m_bNewBest(false),
      m_bPeerPaused(false),
      m_fPeerPauseSeconds(0.0f),
      m_fInitWait(0.0f),
      m_peerPauseClock(0),
      m_pAppLink(link ? link : Ball3GameAppLink::sharedLink()),
      m_pOwnMyProfile(nullptr),
      m_pOppProfile(nullptr),
      m_pShotReplay(nullptr) {
  // The engine is given this object twice, for two roles, and keeps calling it, so it must be
  // deleted while the members used by the callbacks still exist.
  m_pEngine = new Ball3GameEngine(static_cast<unsigned>(kind), this, this);
  m_pEngine->setAppLink(Ball3EngineAppManagerLink::sharedLink());
}

Ball3GameManager::~Ball3GameManager() {
  endReplay();
  // The limit's timer is registered under m_peerPauseClock instead of this node and its callback
  // captures this, so it has to be removed by hand before the object goes.
  endPeerPause();
  unschedule(&Ball3GameManager::checkTurnEndAck);
  unschedule(&Ball3GameManager::checkRetry);
  clearPlayers();
  // The engine clears its bonus targets and raises OnDestroyPenaltyBody for each: the sprites
  // and their records go while this object can still answer.
  delete m_pEngine;
  m_pEngine = nullptr;
  clearBalls();
  if (m_pOppProfile) m_pOppProfile->release();
  if (m_pOwnMyProfile) m_pOwnMyProfile->release();
  clearShotRecord();
}

// Gives back the reference taken when each player was added. The list is empty afterwards, so a
// second call does nothing.
void Ball3GameManager::clearPlayers() {
  for (Ball3GamePlayer* p : m_pPlayers) p->release();
  m_pPlayers.clear();
}

void Ball3GameManager::clearBalls() {
  for (Ball3GameBall* b : m_pBalls) {
    // The layers hold the two pictures as children, so releasing the ball alone would leave them
    // on the table.
    if (b->getTouchSprite()) b->getTouchSprite()->removeFromParentAndCleanup(true);
    if (b->getShadowSprite()) b->getShadowSprite()->removeFromParentAndCleanup(true);
    b->release();
  }
  m_pBalls.clear();
}

// Clears what counts for a single shot; the multiplier's neutral value is 1. The streak and the
// shot count span several shots and are reset elsewhere.
void Ball3GameManager::clearTurnValues() {
  m_nTurnScore = 0;
  m_bSpinUsed = false;
  m_bAngleUsed = false;
  m_bBonusHit = false;
  m_fMultiplier = 1.0f;
}

// Seats the players and makes the balls, but starts no game. Old players and balls are dropped
// first, so a second call does not pile them up.
bool Ball3GameManager::init() {
  if (!Node::init()) return false;
  m_bSingleGameOver = false;
  m_bNewBest = false;
  m_nTurnIndex = 0;
  m_nInputMode = 0;
  m_bPlayedOnce = false;
  m_nShotCount = 0;
  m_nStreak = 0;
  m_bStreakTurn = false;
  clearTurnValues();
  m_lastTouch.SetZero();
  m_curTouch.SetZero();
  m_upTouch.SetZero();
  m_nResumeState = GAMEST_OPENING;
  clearPlayers();
  clearBalls();

  // The link's profile is borrowed. When there is none, an empty one is made, kept in
  // m_pOwnMyProfile and released by the destructor.
  PlayerDataInfo* mine = m_pAppLink->getMyInfo();
  if (!mine) {
    if (!m_pOwnMyProfile) m_pOwnMyProfile = new PlayerDataInfo();
    mine = m_pOwnMyProfile;
  }
  Ball3GamePlayer* me = Ball3GamePlayer::create(this, mine);
  if (!me) return false;
  me->retain();
  m_pPlayers.push_back(me);
  me->setSlot(0);
  me->setCueBall(0);
  me->setRoomOwner(true);
  if (m_nGameMode == GAMEMODE_TWO_PLAYERS) addOppUser(false);
  if (m_nGameMode == GAMEMODE_ONLINE) addOppUser(true);
  // addOppUser reports no failure, so the number of players shows whether it worked: one in the
  // single game, two otherwise.
  if (m_pPlayers.size() != (m_nGameMode == GAMEMODE_SINGLE ? 1u : 2u)) return false;

  init_ball();
  // init_ball and setBall skip whatever they cannot make; the count catches it. The three-ball
  // game needs four as well, since its ball 3 is just hidden later.
  return m_pBalls.size() == 4;
}

// Seats the opponent in slot 1 with cue ball 1, and does nothing if one is already there. The
// profile object is kept and used again; only an online game fills it from the link.
void Ball3GameManager::addOppUser(bool online) {
  if (getOppUserIn()) return;
  if (!m_pOppProfile) m_pOppProfile = new PlayerDataInfo();
  if (online) m_pOppProfile->setUserInfo(m_pAppLink->getOppInfo());
  Ball3GamePlayer* opp = Ball3GamePlayer::create(this, m_pOppProfile);
  if (!opp) return;
  opp->retain();
  m_pPlayers.push_back(opp);
  opp->setSlot(1);
  opp->setCueBall(1);
  opp->setRoomOwner(false);
}

void Ball3GameManager::init_ball() {
  for (int i = 0; i < 4; ++i) {
    if (m_pEngine->getBallBody(i)) setBall(i);
  }
}

void Ball3GameManager::setBall(int index) {
  Ball3GameBall* ball = Ball3GameBall::create(this, index);
  if (!ball) return;
  // This reference belongs to m_pBalls and is given back in clearBalls.
  ball->retain();
  m_pBalls.push_back(ball);
  if (m_pBallLayer) m_pBallLayer->addChild(ball->getTouchSprite());
  if (m_pShadowLayer) m_pShadowLayer->addChild(ball->getShadowSprite());
}

// ---- Players and balls -------------------------------------------------------------------------

Ball3GamePlayer* Ball3GameManager::getCurrentTurnPlayer() const {
  if (m_pPlayers.empty()) return nullptr;
  // A negative index becomes a huge unsigned number, so the one comparison below rejects both ends
  // and yields null.
  const size_t slot = static_cast<size_t>(m_nTurnIndex);
  return slot < m_pPlayers.size() ? m_pPlayers[slot] : nullptr;
}

Ball3GamePlayer* Ball3GameManager::getMyPlayer() const { return m_pPlayers.empty() ? nullptr : m_pPlayers[0]; }

Ball3GamePlayer* Ball3GameManager::getOppPlayer() const { return m_pPlayers.size() < 2 ? nullptr : m_pPlayers[1]; }

bool Ball3GameManager::getIsRoomOwner() const {
  Ball3GamePlayer* me = getMyPlayer();
  return me && me->isRoomOwner();
}

// Searches by the index in the ball's data, not by place in the list. An index that no ball has,
// such as -1, gives null.
Ball3GameBall* Ball3GameManager::getBall(int index) const {
  for (Ball3GameBall* b : m_pBalls) {
    BallData* data = b->getBallData();
    if (data && data->index == index) return b;
  }
  return nullptr;
}

Ball3GameBall* Ball3GameManager::getTargetBall() const { return getBall(m_pEngine->getTargetBall()); }

// The engine keeps a turn index of its own, so changes go through here to keep the two equal.
void Ball3GameManager::setTurnIndex(int index) {
  m_nTurnIndex = index;
  m_pEngine->setTurnIndex(index);
}

// Gives -1 while the turn's slot is empty, as it is in init before the first player is added.
int Ball3GameManager::getTurnCueBall() const {
  Ball3GamePlayer* p = getCurrentTurnPlayer();
  return p ? p->getCueBall() : -1;
}

float Ball3GameManager::getTurnAimOverlap() const {
  Ball3GamePlayer* p = getCurrentTurnPlayer();
  return p && p->getCue() ? p->getCue()->getTargetOverlap() : 0.0f;
}

// The way leads from the body to its sprite and from the sprite to the record, with null if either
// is missing. The casts check nothing, so pass only bodies set up by addPenaltyCircleBody.
BonusTargetInfo* Ball3GameManager::getBonusTargetInfo(b2Body* target) {
  if (!target) return nullptr;
  engine::Node* sprite = reinterpret_cast<engine::Node*>(target->GetUserData().pointer);
  return sprite ? static_cast<BonusTargetInfo*>(sprite->getUserData()) : nullptr;
}

void Ball3GameManager::sendSingleScoreAchievements() {
  if (m_pView) m_pView->sendSingleScoreAchievements();
}

bool Ball3GameManager::isGameTouchEnabled() const { return m_pView && m_pView->isGameTouchEnabled(); }

// Ball3GameCue::OnClick_Cue asks for mode 0, so the stick does not react while the control is
// shown.
bool Ball3GameManager::isSpinControlShown() const { return m_nInputMode == 1; }

void Ball3GameManager::toggleSpinControl() {
  if (m_pView) m_pView->OnClick_SpinEnd();
}

void Ball3GameManager::aimCueAtBall(Ball3GameBall* ball) {
  Ball3GamePlayer* p = getCurrentTurnPlayer();
  if (!p || !ball) return;
  p->getCue()->setAngAtBall(ball->getIndex());
  p->getCue()->addAng(0.0f);
}

// Aims at the engine's target ball. The angle comes from the ball positions of this moment, so
// call it after the balls have been placed.
void Ball3GameManager::aimCurrentCueAtTarget() {
  Ball3GamePlayer* p = getCurrentTurnPlayer();
  if (p) p->getCue()->setAngAtBall(m_pEngine->getTargetBall());
}

// ---- Games -------------------------------------------------------------------------------------

void Ball3GameManager::readyWaitGame() {
  // Without an opponent in his slot a two-player or online game is not started, because
  // setFirstTurn would treat it as a single game.
  if (m_nGameMode == GAMEMODE_SINGLE || getOppUserIn()) initGame();
}

// Starts a fresh game: clears the flags of the last one, draws the opening speeds, resets the
// engine's balls and scores, picks who begins and racks the balls. The speeds must be drawn before
// setFirstTurn, because a host sends them from there.
void Ball3GameManager::initGame() {
  endReplay();
  clearShotRecord();
  unschedule(&Ball3GameManager::checkRetry);
  m_bSingleGameOver = false;
  m_bNewBest = false;
  m_bTurnEndReceived = false;
  m_bGameOver = false;
  m_bPlaying = false;
  m_nShotCount = 0;
  m_bStreakTurn = false;
  m_nStreak = 0;
  clearTurnValues();
  m_bCoarseAim = true;
  // A state saved by an earlier game's last shot must not come back.
  m_nSavedState = GAMEST_AIM;
  // The opponent's allowance of pause time is counted per game.
  m_fPeerPauseSeconds = 0.0f;
  // Passing false cannot set off another initGame from within these setters, as they start one
  // only for true.
  setMyRetry(false);
  setOppRetry(false);
  setGiveup(false);

  const unsigned r1 = utils::rand();
  const unsigned r2 = utils::rand();
  // r1 % 70 + 30 is 30 to 99, so this speed lies between 3.7 and 10.6; the other lies between 5.5
  // and 10.4.
  m_fOpenVelA = static_cast<float>(r1 % 70 + 30) / 10.0f + 0.7f;
  m_fOpenVelB = static_cast<float>(r2 % 50 + 50) / 10.0f + 0.5f;

  m_pEngine->setBall(m_fOpenVelA, m_fOpenVelB);
  m_pEngine->setInitScore(5, 5);
  setFirstTurn();
  if (m_nGameKind == GAMEKIND_4BALL || m_nGameKind == GAMEKIND_3BALL) m_nAimBall = 2;
  // An online guest does not rack here. It stays in GAMEST_WAIT_INIT, where update limits how long
  // it waits.
  if (!(m_nGameMode == GAMEMODE_ONLINE && !m_pAppLink->isMatchHost())) setGame();

  OnTargetBallDetermined(TARGET_BALL_NONE, TARGET_BALL_NONE);
  if (m_pView) m_pView->checkGameSt();
}

// Chooses who begins, sets the starting state and deals out the cue balls. A game without an
// opponent skips the opening roll and goes straight to GAMEST_OPENING_END.
void Ball3GameManager::setFirstTurn() {
  if (!getOppUserIn()) {
    m_bOpeningStarted = false;
    // The clock is reset with GAMEST_AIM set, and the real starting state follows after it; the
    // branch with an opponent below does the same.
    m_nState = GAMEST_AIM;
    m_nFirstTurn = 0;
    setTurnIndex(0);
    resetGameTime(kTurnSeconds);
    m_nState = GAMEST_OPENING_END;
    getMyPlayer()->setCueBall(0);
    return;
  }
  bool host = false;
  if (m_nGameMode == GAMEMODE_TWO_PLAYERS) {
    m_nFirstTurn = 0;
    // With both players at one device there is nobody else to open the game, so this device takes
    // the host's part.
    m_pAppLink->setMatchHost(true);
    host = true;
  } else {
    host = m_pAppLink->isMatchHost();
    // The host begins the first game and the winner the later ones. Index 0 means this device, so
    // the two devices store opposite numbers for the same player: if the host begins, it has 0 and
    // the guest has 1.
    if (!m_bPlayedOnce)
      m_nFirstTurn = host ? 0 : 1;
    else
      m_nFirstTurn = m_bIWon ? 0 : 1;
    // Sends the speeds along so that both devices can roll the opening with the same numbers.
    if (host) sendMsg_initGame(0, m_fOpenVelA, m_fOpenVelB);
  }
  setTurnIndex(m_nFirstTurn);
  m_nState = GAMEST_AIM;
  resetGameTime(kTurnSeconds);
  // The host may roll at once; the guest waits for the game to be opened.
  m_nState = host ? GAMEST_OPENING : GAMEST_WAIT_INIT;
  m_fInitWait = 0.0f;
  m_bOpeningStarted = false;
  m_bOpeningEndReceived = false;
  // Whoever begins plays cue ball 0. If the opponent begins, m_nFirstTurn is 1: this player gets
  // ball 1 and the opponent 1 ^ 1 = 0.
  getMyPlayer()->setCueBall(m_nFirstTurn);
  getOppPlayer()->setCueBall(m_nFirstTurn ^ 1);
}

// Racks the balls and opens play for the player set by setFirstTurn, which has to run before it,
// since the turn index decides whose cue is shown and whose is hidden.
void Ball3GameManager::setGame() {
  m_bCoarseAim = true;
  m_nShotCount = 0;
  m_bStreakTurn = false;
  m_nStreak = 0;
  clearTurnValues();

  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (cur) {
    cur->showCue();
    cur->getCue()->setAngAtBall(m_nAimBall);
  }
  if (getOppUserIn()) m_pPlayers[static_cast<size_t>(m_nTurnIndex ^ 1)]->hideCue();

  // Moves the balls, so it ends by aiming the cue again; the angle set above was taken from their
  // old places.
  initGameBall();

  removeAllPenaltyBody();
  if (m_pView) {
    // The view removes the object first and then drops its pointer to it; the other way round it
    // could no longer find it.
    m_pView->removeEndScoreObj();
    m_pView->setEndScoreObj(nullptr);
    m_pView->resetDieballInfo();
  }
  initGameTime();
  resetGameTime(kTurnSeconds);
  setMyRetry(false);
  setOppRetry(false);
  // checkTurnEndAck gives up its wait when the match is neither playing nor over, so this must be
  // set before the first shot.
  m_bPlaying = true;

  if (getOppUserIn()) showTurnToast();
}

void Ball3GameManager::startOpeningRoll() {
  Ball3GameEngine* engine = m_pEngine;
  // A shot of zero force comes before the speeds; set the other way round, it would act on balls
  // already in motion.
  engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
  const float a = m_fOpenVelA;
  const float b = m_fOpenVelB;
  // With a = 4 and b = 6 the balls get (4, 6), (6, 4), (-4, 6) and (-6, 4): all move towards
  // larger y, two to each side. The three-ball game uses the first three.
  const b2Vec2 v[4] = {b2Vec2(a, b), b2Vec2(b, a), b2Vec2(-a, b), b2Vec2(-b, a)};
  const int balls = m_nGameKind == GAMEKIND_4BALL ? 4 : 3;
  for (int i = 0; i < balls; ++i) {
    if (b2Body* body = engine->getBallBody(i)) body->SetLinearVelocity(v[i]);
  }
  // Tells update that balls at rest now mean the end of the roll and not that it has yet to begin.
  m_bOpeningStarted = true;
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->hideCue();
}

void Ball3GameManager::setOpeningEnd() {
  // The other device may have started its opening a little earlier (it sent the opening speeds)
  // and so reached the end first. Ending here while the balls still roll would leave the rest of
  // the scatter in the shot record, and the first shot would be judged on it.
  if (m_nState == GAMEST_OPENING && m_bOpeningStarted && m_pEngine->isRunning()) {
    // Remembered for update, which calls this method again once the balls here have come to rest.
    m_bOpeningEndReceived = true;
    return;
  }
  m_bOpeningEndReceived = false;
  m_nState = GAMEST_OPENING_END;
  if (m_pView) m_pView->checkGameSt();
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) {
    cur->getCue()->setAngAtBall(m_pEngine->getTargetBall());
    cur->showCue();
  }
}

// Places all four balls by the rack of the game kind and then takes ball 3 out of the three-ball
// game, picture and shadow included.
void Ball3GameManager::initGameBall() {
  const bool threeBall = m_nGameKind == GAMEKIND_3BALL;
  const b2Vec2* rack = threeBall ? kRack3Ball : kRack4Ball;
  for (int i = 0; i < 4; ++i) m_pEngine->setBallPos(i, rack[i].x, rack[i].y);
  if (threeBall) m_pEngine->ballRemove(3);
  for (Ball3GameBall* b : m_pBalls) {
    const bool shown = !(threeBall && b->getIndex() == 3);
    b->getTouchSprite()->setVisible(shown);
    b->getShadowSprite()->setVisible(shown);
    // No engine step has followed the new positions yet, so the balls' own step is run with no
    // time passing.
    b->step(0.0f);
  }
  aimCurrentCueAtTarget();
}

std::string Ball3GameManager::playerName(int turnIndex) const {
  if (m_nGameMode == GAMEMODE_TWO_PLAYERS) {
    // Computer hand: its slot goes by its own name.
    if ((turnIndex == 0 || turnIndex == 1) && !m_strSlotName[turnIndex].empty()) return m_strSlotName[turnIndex];
    return turnIndex == 0 ? "1Player" : "2Player";
  }
  // Online the name comes from the player on turn, whatever index is passed, so the index must be
  // the current one. changeTurn therefore builds its text after setTurnIndex.
  Ball3GamePlayer* p = getCurrentTurnPlayer();
  if (!p || !p->getInfo()) return std::string();
  return turnIndex == 0 ? p->getInfo()->getRealName() : p->getInfo()->getName();
}

// A slot's own turn text replaces the whole sentence; otherwise it is put together from the name
// and the link's word for the turn.
std::string Ball3GameManager::turnToastText(int turnIndex) const {
  if (m_nGameMode == GAMEMODE_TWO_PLAYERS && (turnIndex == 0 || turnIndex == 1) &&
      !m_strSlotTurnText[turnIndex].empty()) {
    return m_strSlotTurnText[turnIndex] + "\n";
  }
  return playerName(turnIndex) + m_pAppLink->getString("turn") + "\n";
}

void Ball3GameManager::showTurnToast() {
  std::string text = turnToastText(m_nTurnIndex);
  // A bar in the text stands for a line break; changeTurn treats its toast the same way.
  utils::ReplaceString(text, "|", "\n");
  m_pAppLink->toast(text);
}

// Goes on after the end of a single game. Unlike initGame it neither resets the engine's balls and
// scores nor racks, so the balls stay where the last shot left them, and both turn states get 6
// chances again.
void Ball3GameManager::singleContGame() {
  endReplay();
  unschedule(&Ball3GameManager::checkRetry);
  m_bSingleGameOver = false;
  m_bNewBest = false;
  m_bTurnEndReceived = false;
  m_bGameOver = false;
  m_bPlaying = false;
  m_nShotCount = 0;
  m_bStreakTurn = false;
  m_nStreak = 0;
  clearTurnValues();
  m_bCoarseAim = true;
  setMyRetry(false);
  setOppRetry(false);
  setGiveup(false);

  m_pEngine->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 6; });
  m_pEngine->changeTurnState(1, [&](vantelo::PlayerTurnState& s) { s.chances = 6; });
  setFirstTurn();
  clearTurnValues();
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) {
    cur->showCue();
    cur->getCue()->setAngAtBall(m_nAimBall);
    // Replaces the angle just set by one towards the engine's current target ball.
    aimCurrentCueAtTarget();
  }
  removeAllPenaltyBody();
  if (m_pView) {
    m_pView->removeEndScoreObj();
    m_pView->setEndScoreObj(nullptr);
    m_pView->resetDieballInfo();
  }
  initGameTime();
  resetGameTime(kTurnSeconds);
  setMyRetry(false);
  setOppRetry(false);
  m_bPlaying = true;
  OnTargetBallDetermined(TARGET_BALL_NONE, TARGET_BALL_NONE);
  if (m_pView) m_pView->checkGameSt();
}

// Brings the table to a halt in the middle of a shot, for example when a player gives up, and
// hides the cues of both players. It leaves the state alone; the callers set it afterwards.
void Ball3GameManager::stopGame() {
  endReplay();
  m_pEngine->getWorld()->ClearForces();
  m_pEngine->stopAllBalls();
  m_pEngine->procTurnHoleBall();
  for (Ball3GamePlayer* p : m_pPlayers) p->hideCue();
}

// ---- Frame -------------------------------------------------------------------------------------

void Ball3GameManager::update(float dt) {
  // Called with the time of the frame. A pause freezes everything here and a replay takes the
  // frame for itself, so neither the engine nor the clock advances in them.
  if (m_nState == GAMEST_PAUSE) return;
  if (m_nState == GAMEST_REPLAY) {
    updateReplay(dt);
    return;
  }
  // The opening roll runs at triple speed: a frame of 0.02 seconds counts as 0.06.
  m_pEngine->tick(m_nState == GAMEST_OPENING ? 3.0f * dt : dt);

  if (m_nState == GAMEST_WAIT_INIT && m_nGameMode == GAMEMODE_ONLINE) {
    // A host that never opens the game (or two devices that both think the other hosts) must not
    // keep this one waiting for ever: the match ends as a lost link does.
    m_fInitWait += dt;
    if (m_fInitWait >= kInitWaitSeconds) {
      m_fInitWait = 0.0f;
      m_nState = GAMEST_MATCH_END;
      m_pAppLink->toast("WAIT TIME ERROR!!!");
      if (m_pView) m_pView->onErrorEndClicked();
    }
    return;
  }

  if (m_nState == GAMEST_OPENING) {
    // Both tests are needed: before startOpeningRoll the balls are at rest too, and that must not
    // pass for the end of the roll.
    if (!m_bOpeningStarted || m_pEngine->isRunning()) return;
    // Online the device whose opponent begins declares the end of the opening and sends it; the
    // beginner's device waits for that message. In a local game this device decides alone.
    if (m_nGameMode != GAMEMODE_ONLINE || m_nTurnIndex == 1) {
      m_nState = GAMEST_OPENING_END;
      if (m_pView) m_pView->checkGameSt();
      if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) {
        aimCurrentCueAtTarget();
        cur->showCue();
      }
      m_pEngine->procTurnHoleBall();
      if (m_nGameMode == GAMEMODE_ONLINE) sendMsg_initGameEnd();
    } else {
      // This device broke: the other device's opening end decides.
      m_pEngine->procTurnHoleBall();
      if (m_bOpeningEndReceived) setOpeningEnd();
    }
    return;
  }

  if (m_nState == GAMEST_SHOT) {
    if (m_pEngine->isRunning()) return;
    noteShotEnd();
    float x[4] = {};
    float y[4] = {};
    bool alive[4] = {};
    // This device's own shot: it is judged here, and the positions at rest go out to the opponent.
    if (m_nTurnIndex == 0) {
      checkTurn();
      // Read after checkTurn, so balls that the judgement moved or took out are sent as they now
      // are. A missing body stays at (0, 0) and not alive.
      for (int i = 0; i < 4; ++i) {
        b2Body* body = m_pEngine->getBallBody(i);
        if (!body) continue;
        x[i] = body->GetPosition().x * kPpm;
        y[i] = body->GetPosition().y * kPpm;
        alive[i] = Ball3GameEngine::getBallData(body)->inPlay;
      }
      for (int i = 0; i < 4; ++i) {
        // Sets the table to the very pixel values that go into the message, by the same call with
        // which the receiver applies them.
        if (m_pEngine->getBallBody(i)) m_pEngine->setBallPos(i, x[i], y[i]);
      }
      if (getOppUserIn()) {
        // checkTurn has already chosen the next state. It is put aside, because the next turn may
        // not start until the opponent confirms this one.
        m_nSavedState = m_nState;
        m_nState = GAMEST_WAIT_ACK;
        m_bAckReceived = false;
        m_fAckWait = 0.0f;
        schedule(&Ball3GameManager::checkTurnEndAck, kAckPollInterval);
        if (m_nGameMode == GAMEMODE_TWO_PLAYERS) {
          // With both players at one device there is no message to wait for, so the confirmation
          // is given at once. checkTurnEndAck then restores the saved state within this frame,
          // which requires GAMEST_WAIT_ACK to be set before the call.
          m_bTurnEndReceived = true;
          m_bAckReceived = true;
          checkTurnEndAck(0.0f);
        }
      }
      if (m_nGameMode == GAMEMODE_ONLINE) sendMsg_TurnEnd(x, y, alive);
    } else {
      if (m_nGameMode == GAMEMODE_TWO_PLAYERS) {
        m_bTurnEndReceived = true;
        m_bAckReceived = true;
        checkTurnEndAck(0.0f);
      }
      // The balls have stopped here but the opponent's result is not in yet; the state stays
      // GAMEST_SHOT and the next frame looks again.
      if (!m_bTurnEndReceived) return;
      checkTurn();
      if (m_nGameMode == GAMEMODE_ONLINE) {
        logTurnEndCorrection();
        for (int i = 0; i < 4; ++i) {
          b2Body* body = m_pEngine->getBallBody(i);
          if (!body) continue;
          BallData* data = Ball3GameEngine::getBallData(body);
          // The sender's table wins over the one computed here. A ball that differs in being in
          // play takes over both flag and position, one in play on both sides just the position,
          // and one out on both sides is left alone.
          if (data->inPlay != m_bRecvAlive[i]) {
            data->inPlay = m_bRecvAlive[i];
            m_pEngine->setBallPos(i, m_fRecvX[i], m_fRecvY[i]);
          } else if (data->inPlay) {
            m_pEngine->setBallPos(i, m_fRecvX[i], m_fRecvY[i]);
          }
        }
      }
      // Cleared so that the opponent's next shot waits for its own message. The confirmation goes
      // out last, when the received table is in place.
      m_bTurnEndReceived = false;
      if (m_nGameMode == GAMEMODE_ONLINE) sendMsg_TurnEnd_ACk();
    }
    return;
  }

  // The clock runs only against an opponent, and only in the states in which a player has
  // something to decide, not while balls roll.
  if (m_nGameMode != GAMEMODE_SINGLE &&
      (m_nState == GAMEST_MOVE_BALL || m_nState == GAMEST_CHOICE_POCKET || m_nState == GAMEST_AIM)) {
    checkGameTime(dt);
  }
}

// Runs each frame while the result of this device's shot is unconfirmed. It ends in one of three
// ways: the state has moved on, the confirmation has come, or the time has run out.
void Ball3GameManager::checkTurnEndAck(float dt) {
  // The wait ends with the match: a give-up, a result or the opponent's leave ends it, and
  // nothing that comes after may take the match back to the saved state.
  if (m_nState != GAMEST_WAIT_ACK || (!m_bPlaying && !m_bGameOver)) {
    unschedule(&Ball3GameManager::checkTurnEndAck);
    m_fAckWait = 0.0f;
    return;
  }
  if (m_bAckReceived) {
    m_nState = m_nSavedState;
    unschedule(&Ball3GameManager::checkTurnEndAck);
    // After a win by slot 0 checkTurn leaves the closing steps to this place, so that they follow
    // the confirmation.
    if (m_nState == GAMEST_MATCH_END) {
      if (m_pView) m_pView->checkGameSt();
      m_bPlayedOnce = true;
      setResult(true);
    }
    return;
  }
  // Adds up frame times and, at the limit, ends the match as a lost connection through the view.
  m_fAckWait += dt;
  if (m_fAckWait >= kAckWaitSeconds) {
    m_pAppLink->toast("WAIT TIME ERROR!!!");
    m_fAckWait = 0.0f;
    unschedule(&Ball3GameManager::checkTurnEndAck);
    if (m_pView) m_pView->onErrorEndClicked();
  }
}

// ---- Turns -------------------------------------------------------------------------------------

void Ball3GameManager::checkTurn() {
  // Turns the engine's verdict into the next state. Against an opponent that is a win or a change
  // of turn; the single game either ends or counts the streak. TURN_BAD_KIND leaves the state
  // untouched.
  const TurnResult r = m_pEngine->checkTurnResult();
  if (m_nGameMode == GAMEMODE_TWO_PLAYERS || m_nGameMode == GAMEMODE_ONLINE) {
    if (r == TURN_BAD_KIND) return;
    if (r == TURN_WIN) {
      // With m_bPlaying off, this flag keeps checkTurnEndAck waiting for the confirmation of the
      // winning shot, and it lets a rematch start.
      m_bGameOver = true;
      m_bPlaying = false;
      m_bIWon = m_nTurnIndex == 0;
      if (m_pView) m_pView->checkDieballInfo();
      if (!getOppUserIn()) {
        initGame();
        return;
      }
      unschedule(&Ball3GameManager::checkRetry);
      setMyRetry(false);
      setOppRetry(false);
      m_nState = GAMEST_MATCH_END;
      // The opponent's win is closed here. For a win of slot 0 update still has the confirmation
      // ahead, and checkTurnEndAck does the closing.
      if (m_nTurnIndex == 1) {
        if (m_pView) m_pView->checkGameSt();
        m_bPlayedOnce = true;
        setResult(true);
      }
      return;
    }
    changeTurn(!isScoringResult(m_nGameKind, r), false);
    return;
  }

  if (m_bSingleGameOver) {
    m_bNewBest = false;
    const int score = m_pEngine->getTurnState(0).singleScore;
    if (SaveData* data = m_pAppLink->getSaveData()) {
      const bool four = m_nGameKind == GAMEKIND_4BALL;
      const int best = four ? data->get4BallHighScore() : data->get3BallHighScore();
      // An equal score is not a new best, and then nothing is saved or sent.
      if (score > best) {
        if (four)
          data->set4BallHighScore(score);
        else
          data->set3BallHighScore(score);
        m_bNewBest = true;
        m_pAppLink->saveSaveData();
        if (m_pView) {
          m_pView->sendSingleAchievement();
          m_pView->sendLeaderBoardScore(four ? 1 : 0);
        }
      }
    }
    m_bIWon = false;
    m_nState = GAMEST_GAME_OVER;
    if (m_pView) {
      m_pView->checkGameSt();
      m_pView->checkDieballInfo();
    }
    return;
  }
  if (r == TURN_BAD_KIND) return;
  // In the single game a plain score counts towards the streak in both game kinds, unlike in
  // isScoringResult.
  if (r == TURN_SCORE || r == TURN_BANK_SCORE || r == TURN_CUSHION_SCORE) {
    ++m_nStreak;
    m_bStreakTurn = true;
  } else {
    m_nStreak = 0;
    m_bStreakTurn = false;
  }
  ++m_nShotCount;
  // There is no one to pass to, so the turn stays and only the next aim is set up.
  changeTurn(false, false);
}

// Prepares the next aim, with pass telling whether the turn goes to the other slot. Without an
// opponent it stays with slot 0 and the bonus target is renewed instead. If the turn is kept
// against an opponent, the text stays empty and no toast appears.
void Ball3GameManager::changeTurn(bool pass, bool freeBall) {
  (void)freeBall;  // no turn of these games gives the ball in hand
  m_bCoarseAim = true;
  clearTurnValues();
  std::string text;

  if (!getOppUserIn()) {
    setTurnIndex(0);
    if (pass) m_pAppLink->playSound("TURN_CHANGE");
    removeAllPenaltyBody();
    if (m_pView) {
      m_pView->checkEndScoreObj();
      m_pView->setEndScoreObj(nullptr);
    }
    m_bStreakTurn = false;
    // Old targets are gone by now; a new one needs at least two scoring shots in a row.
    if (m_nStreak > 1) placeBonusTarget();
  } else if (pass) {
    m_pAppLink->playSound("TURN_CHANGE");
    // XOR with 1 swaps the slots 0 and 1. The text below is built afterwards, so it names the new
    // player.
    setTurnIndex(m_nTurnIndex ^ 1);
    text = turnToastText(m_nTurnIndex);
  }

  m_nState = GAMEST_AIM;
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) {
    cur->showCue();
    aimCurrentCueAtTarget();
  }
  resetGameTime(kTurnSeconds);
  if (getOppUserIn()) m_pPlayers[static_cast<size_t>(m_nTurnIndex ^ 1)]->hideCue();
  if (!text.empty()) {
    utils::ReplaceString(text, "|", "\n");
    m_pAppLink->toast(text);
  }
  if (m_pView) m_pView->checkDieballInfo();
}

// Looks for a free place at random and then draws the size. A longer streak makes the small target
// with the high multiplier more likely.
void Ball3GameManager::placeBonusTarget() {
  float x = 0.0f;
  float y = 0.0f;
  for (int i = 0; i < 100; ++i) {
    x = static_cast<float>(utils::rand() % 265);
    y = static_cast<float>(utils::rand() % 589);
    // Tests with 30, the radius of the biggest target, as the size is not drawn yet. If all 100
    // tries collide, the last place is used.
    if (!m_pEngine->givenPosCollide(nullptr, x, y, 30.0f, 30.0f)) break;
  }
  const unsigned p = utils::rand() % 100;
  // Thresholds for small and medium by streak; the rest is big.
  unsigned small = 10, medium = 40;
  if (m_nStreak == 3) {
    small = 25;
    medium = 75;
  } else if (m_nStreak >= 4) {
    small = 60;
    medium = 90;
  }
  // p is 0 to 99. A streak of 2 gives 10 per cent small, 30 medium and 60 big; a streak of 3 gives
  // 25, 50 and 25; from 4 on it is 60, 30 and 10. Small pays x5, medium x3 and big x2.
  if (p < small)
    addPenaltyCircleBody(2, 5, x, y, 15.0f);
  else if (p < medium)
    addPenaltyCircleBody(1, 3, x, y, 22.5f);
  else
    addPenaltyCircleBody(0, 2, x, y, 30.0f);
}

// ---- Turn clock, time-outs, pause --------------------------------------------------------------

void Ball3GameManager::initGameTime() {
  if (Ball3GamePlayer* opp = getOppPlayer()) opp->initGameTime();
  if (Ball3GamePlayer* me = getMyPlayer()) me->initGameTime();
}

// Resets the clock of the player on turn only, so setTurnIndex has to come first. initGameTime is
// the one for both players.
void Ball3GameManager::resetGameTime(float seconds) {
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->resetGameTime(seconds);
  if (m_pView) m_pView->checkTimer();
}

// The argument has no effect; what happens at the end of a match is that both clocks are reset.
void Ball3GameManager::setResult(bool result) {
  (void)result;
  initGameTime();
}

void Ball3GameManager::checkGameTime(float dt) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  // The player's clock is advanced by this call, and any answer other than 0 means that time is
  // left.
  if (!cur || cur->checkGameTime(dt) != 0) return;
  // The opponent's own device handles his time-out and reports it with a message, so this one does
  // nothing when his clock runs out here.
  if (m_nGameMode == GAMEMODE_ONLINE && m_nTurnIndex != 0) return;
  switch (m_nState) {
    case GAMEST_AIM:
      setTimeOver(TIMEOVER_AIM);
      break;
    case GAMEST_MOVE_BALL:
      setTimeOver(TIMEOVER_MOVEBALL);
      break;
    case GAMEST_CHOICE_POCKET:
      setTimeOver(TIMEOVER_POCKET);
      break;
    default:
      break;
  }
}

void Ball3GameManager::setTimeOver(TIMEOVERKIND kind) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  switch (kind) {
    // Running out of time counts as a shot without force. It enters GAMEST_SHOT like a real one,
    // so the usual end of a shot judges it and passes the turn.
    case TIMEOVER_AIM: {
      if (m_nGameMode == GAMEMODE_ONLINE && m_nTurnIndex == 0) sendMsg_TimeOver();
      Ball3GameCue* cue = cur->getCue();
      // Spin goes from control pixels to engine units: 33 becomes 7.3. It is read before clearSpin
      // below.
      m_pEngine->applyForce(0, 0.0f, 0.0f, cue->getSpin().x * kSpinScale, cue->getSpin().y * kSpinScale);
      recordShot();
      m_nState = GAMEST_SHOT;
      cur->hideCue();
      cue->clearSpin();
      break;
    }
    case TIMEOVER_MOVEBALL:
      if (m_pView) m_pView->OnClick_Freeball_OKkEnd();
      break;
    case TIMEOVER_POCKET:
      if (m_nGameMode == GAMEMODE_ONLINE) sendMsg_TargetHole(0);
      break;
  }
}

void Ball3GameManager::setPause() {
  // A second pause would otherwise store GAMEST_PAUSE as the state to return to, and setResume
  // could not leave it.
  if (m_nState == GAMEST_PAUSE) return;
  pauseSchedulerAndActions();
  m_nPauseState = m_nState;
  m_nState = GAMEST_PAUSE;
}

void Ball3GameManager::setResume() {
  if (m_nState != GAMEST_PAUSE) return;
  // Also ends a pause asked for by the opponent, so its clock does not run on after play resumes.
  endPeerPause();
  resumeSchedulerAndActions();
  m_nState = m_nPauseState;
}

// Pauses at the opponent's request, as long as his allowance for this game is not used up. The
// time adds up over all his pauses, so many short ones run into the same limit. A request during a
// pause is ignored.
void Ball3GameManager::receivePeerPause() {
  if (m_nState == GAMEST_PAUSE || m_fPeerPauseSeconds >= kPeerPauseSeconds) return;
  setPause();
  m_bPeerPaused = true;
  // This node's own timers stand still during the pause; the limit's clock runs on a target of
  // its own.
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { peerPauseTick(dt); }, &m_peerPauseClock,
                                                            "peerPauseTick", 0.0f);
}

void Ball3GameManager::receivePeerResume() {
  // Only a pause that the opponent began is lifted; one made on this device stays.
  if (m_bPeerPaused) setResume();
}

void Ball3GameManager::peerPauseTick(float dt) {
  if (!m_bPeerPaused) return;
  m_fPeerPauseSeconds += dt;
  if (m_fPeerPauseSeconds >= kPeerPauseSeconds) {
    engine::log("online: the opponent's pauses have run out; the game goes on");
    // The seconds are kept, so a further request in this game is turned down by receivePeerPause.
    setResume();
  }
}

void Ball3GameManager::endPeerPause() {
  if (!m_bPeerPaused) return;
  // Clearing the flag first makes a second call harmless; setResume, the destructor and the tick
  // itself all lead here.
  m_bPeerPaused = false;
  if (engine::Director* director = engine::Director::current())
    director->getScheduler()->unschedule("peerPauseTick", &m_peerPauseClock);
}

// ---- Rematch and giving up ---------------------------------------------------------------------

void Ball3GameManager::setMyRetry(bool retry) {
  // The toast appears when the wish changes from no to yes, not when it is repeated.
  if (retry && !m_bMyRetry) m_pAppLink->toast("Wait for other players.");
  m_bMyRetry = retry;
  // Whichever of the two wishes comes second starts the rematch; setOppRetry has the same test for
  // the other order.
  if (m_bGameOver && retry && m_bOppRetry) initGame();
}

void Ball3GameManager::setOppRetry(bool retry) {
  m_bOppRetry = retry;
  // The opponent may ask for a rematch before this device has finished the match, for instance
  // while it awaits a confirmation. The wish is then looked at every 0.1 seconds until the game is
  // over here.
  if (!m_bGameOver && retry) schedule(&Ball3GameManager::checkRetry, kRetryPollInterval);
  if (m_bGameOver && m_bMyRetry && retry) initGame();
}

void Ball3GameManager::checkRetry(float dt) {
  (void)dt;
  if (m_bGameOver && m_bMyRetry && m_bOppRetry) {
    unschedule(&Ball3GameManager::checkRetry);
    initGame();
  }
}

// Counts the match as lost for this device. Any rematch wish is dropped, so a new game needs fresh
// ones from both sides.
void Ball3GameManager::setMyGiveup() {
  stopGame();
  m_bGameOver = true;
  m_bIWon = false;
  m_bPlaying = false;
  setMyRetry(false);
  setOppRetry(false);
  m_nState = GAMEST_MATCH_END;
  if (m_pView) m_pView->checkGameSt();
  m_bPlayedOnce = true;
  setResult(true);
}

// Takes the opponent's giving up; false merely clears the flag, as initGame does. During a match
// this device wins, and after its end the view goes back to the title.
void Ball3GameManager::setGiveup(bool giveup) {
  m_bOppGiveup = giveup;
  if (!giveup) return;
  // Lifts the opponent's pause first; otherwise a later resume would put the state from before the
  // pause over GAMEST_MATCH_END.
  if (m_bPeerPaused) setResume();
  if (!m_bGameOver) {
    stopGame();
    m_bGameOver = true;
    m_bPlaying = false;
    m_bIWon = true;
    setMyRetry(false);
    setOppRetry(false);
    m_nState = GAMEST_MATCH_END;
    if (m_pView) m_pView->checkGameSt();
    m_bPlayedOnce = true;
    setResult(true);
  } else if (m_pView) {
    m_pView->goTitle(0.5f);
  }
}

// ---- Bonus targets -----------------------------------------------------------------------------

bool Ball3GameManager::addPenaltyCircleBody(int kind, int multiplier, float x, float y, float radius) {
  // Makes the body, then its sprite and record. Body user data points to the sprite and sprite
  // user data to the record; OnDestroyPenaltyBody frees both. With a bad kind or no body it
  // returns false before any sprite exists.
  if (kind < 0 || kind > 2) return false;
  b2Body* body = m_pEngine->addPenaltyCircleBody(x, y, radius);
  if (!body) return false;

  engine::Node* sprite = createBonusTargetSprite(kind, multiplier, radius);
  sprite->retain();  // the body holds it until the target is destroyed
  const b2Vec2 pos = kPpm * body->GetPosition();
  sprite->setPosition(pos.x, pos.y);
  sprite->setUserData(new BonusTargetInfo{kind, multiplier, true});
  if (m_pShadowLayer) m_pShadowLayer->addChild(sprite);
  body->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite);
  return true;
}

engine::Node* Ball3GameManager::createBonusTargetSprite(int kind, int multiplier, float radius) {
  engine::Sprite* sprite = pictureOrEmpty(kTargetPictures[kind >= 0 && kind <= 2 ? kind : 0]);
  const float width = sprite->getContentSize().width;
  // Scales the picture to the target's diameter: radius 15 on a picture 60 wide gives 0.5.
  if (width > 0.0f) sprite->setScale(2.0f * radius / width);
  // For x5 at radius 15 this is 15 * 0.8 / 30 = 0.4. Two-digit numbers get a smaller factor so
  // that they fit.
  addMultiplierLabel(sprite, multiplier, radius * (multiplier < 10 ? 0.8f : 0.6f) / 30.0f);
  const float h = sprite->getContentSize().width * 0.5f;
  if (engine::Sprite* shine = engine::Sprite::create("game/multiple_shine.png")) {
    // Up and to the left of the middle: with h = 35 the shine sits at (10, 60).
    shine->setPosition(h - h / 1.4f, h + h / 1.4f);
    // 90 degrees in a quarter of a second, over and over, make one turn per second.
    shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.25f, 90.0f)));
    sprite->addChild(shine, 2);
  }
  return sprite;
}

void Ball3GameManager::removeAllPenaltyBody() { m_pEngine->removeAllPenaltyBody(); }

// Undoes addPenaltyCircleBody. The record is deleted while the sprite can still be reached, then
// the sprite leaves its layer and the body's reference is released. With the pointer set to 0 a
// second call for the same body frees nothing twice.
void Ball3GameManager::OnDestroyPenaltyBody(b2Body* target, bool collected) {
  (void)collected;
  engine::Node* sprite = reinterpret_cast<engine::Node*>(target->GetUserData().pointer);
  if (sprite) {
    delete static_cast<BonusTargetInfo*>(sprite->getUserData());
    sprite->setUserData(nullptr);
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
    target->GetUserData().pointer = 0;
  }
  if (m_pView) m_pView->OnDestroyPenaltyBody(0);
}

void Ball3GameManager::onBlockBodyCollide(b2Body* target) {
  BonusTargetInfo* info = getBonusTargetInfo(target);
  if (!info) return;
  m_bBonusHit = true;
  // Assigned, not multiplied: after a hit on x2 and then on x5 the factor is 5. clearTurnValues
  // sets it back to 1.
  m_fMultiplier = static_cast<float>(info->multiplier);
  m_pAppLink->playSound("BLOCK_COLLIDE");

  const int kind = info->kind >= 0 && info->kind <= 2 ? info->kind : 0;
  engine::Sprite* copy = pictureOrEmpty(kTargetPictures[kind]);
  const b2Vec2 pos = kPpm * target->GetPosition();
  copy->setPosition(pos.x, pos.y);
  const float width = copy->getContentSize().width;
  // Here 30 is the full width, so the flying copy is equally big for each kind; its label still
  // follows the kind's radius.
  if (width > 0.0f) copy->setScale(30.0f / width);
  addMultiplierLabel(copy, info->multiplier, kTargetSizes[kind] * (info->multiplier < 10 ? 0.8f : 0.6f) / 30.0f);
  if (m_pBallLayer) m_pBallLayer->addChild(copy, 10);
  if (m_pView) {
    m_pView->setEndScoreObj(copy);
    // The lambda holds the view and not this manager, so the view must still exist when the flight
    // of about half a second ends.
    Ball3MatchView* view = m_pView;
    copy->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, engine::Vec2(224, 730)), engine::DelayTime::create(0.01f),
                                 engine::CallFuncN::create([view](engine::Node* n) { view->moveEndScoreObject(n); })));
  }
}

// ---- Engine listener ---------------------------------------------------------------------------

void Ball3GameManager::OnBallDie(int) {}
void Ball3GameManager::OnFirstBallCollide(int, float, float, float) {}
void Ball3GameManager::Step(float) { noteTableStep(); }
void Ball3GameManager::BeginContact(b2Contact* contact) { noteCushionContact(contact); }

void Ball3GameManager::noteCushionContact(b2Contact* contact) {
  // A null answer means that this contact makes no sound.
  if (const char* effect = m_cushionSound.onContact(contact)) m_pAppLink->playSound(effect);
}
void Ball3GameManager::EndContact(b2Contact*) {}
void Ball3GameManager::Turn_Run_end() {}
void Ball3GameManager::Hole_TurnEvent(int, int) {}
void Ball3GameManager::Hole_Event(int, int, bool) {}

void Ball3GameManager::StepEnd(float dt) {
  // Lets the balls' own step run after an engine step, when their bodies have reached new
  // positions.
  for (Ball3GameBall* b : m_pBalls) b->step(dt);
}

void Ball3GameManager::Turn_Run_start() {
  if (m_pView) m_pView->showSpinControl(false);
}

// Adds the points of a turn to the saved statistics, for this device's player in online games
// only. Nothing is saved or sent when there are no points and neither spin nor angle was used.
void Ball3GameManager::Hole_EventEnd() {
  if (m_nGameMode != GAMEMODE_ONLINE || m_nTurnIndex != 0) return;
  const int t = m_nTurnScore;
  SaveData* data = m_pAppLink->getSaveData();
  if (!data) return;
  if (t > 0) data->setMultiScoreCnt(data->getMultiScoreCnt() + t);
  if (m_bSpinUsed) data->setSpinScoreCnt(data->getSpinScoreCnt() + t);
  if (m_bAngleUsed) data->setAngleScoreCnt(data->getAngleScoreCnt() + t);
  if (t > 0 || m_bSpinUsed || m_bAngleUsed) {
    m_pAppLink->saveSaveData();
    m_pAppLink->setMyWinLose();
    if (m_pView) {
      if (t > 0) m_pView->sendMultiScoreAchievement(t);
      if (m_bSpinUsed) m_pView->sendSpinScoreAchievement(t);
      if (m_bAngleUsed) m_pView->sendAngleScoreAchievement(t);
    }
  }
}

// first belongs to the player on turn, second to the other one. The view wants slot 0 before slot
// 1, so the two are swapped while slot 1 plays. -1 means no ball, and without an opponent the
// second is dropped.
void Ball3GameManager::OnTargetBallDetermined(TargetBallKind first, TargetBallKind second) {
  int a = static_cast<int>(first);
  int b = static_cast<int>(second);
  if (first == TARGET_BALL_NONE) a = -1;
  if (second == TARGET_BALL_NONE || !getOppUserIn()) b = -1;
  if (!m_pView) return;
  if (m_nTurnIndex == 1)
    m_pView->setTargetBall(b, a);
  else
    m_pView->setTargetBall(a, b);
}

}  // namespace vantelo
