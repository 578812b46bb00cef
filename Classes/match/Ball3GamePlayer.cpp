/*
 * Keeps one player's turn clock and owns the cue it plays with. Creation builds the cue and hangs
 * its five parts in the manager's cue layer rather than under the player node, and destruction
 * takes them out again. The clock and the two cue lines depend on isInTurn, which compares the
 * slot with the manager's turn index. Only resetGameTime starts the clock, so checkGameTime counts
 * nothing before it.
 */
#include "match/Ball3GamePlayer.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"

namespace vantelo {

Ball3GamePlayer* Ball3GamePlayer::create(Ball3GameManager* manager, PlayerDataInfo* info) {
  Ball3GamePlayer* player = new Ball3GamePlayer();
  if (player->init(manager, info)) {
    player->autorelease();
    return player;
  }
  delete player;
  return nullptr;
}

Ball3GamePlayer::Ball3GamePlayer()
    : m_pManager(nullptr),
      m_pInfo(nullptr),
      m_pCue(nullptr),
      m_nSlot(0),
      m_nCueBall(0),
      m_bRoomOwner(false),
      m_bClockRunning(false),
      m_fElapsed(0.0f),
      m_fLimit(Ball3GameManager::kTurnSeconds) {}

Ball3GamePlayer::~Ball3GamePlayer() {
  if (m_pCue) {
    // These parts are children of the cue layer, so they would stay there after this node is gone.
    // They go before the release because they are reached through the cue.
    if (m_pCue->getCueSprite()) m_pCue->getCueSprite()->removeFromParentAndCleanup(true);
    if (m_pCue->getCueShadow()) m_pCue->getCueShadow()->removeFromParentAndCleanup(true);
    if (m_pCue->getGhostBall()) m_pCue->getGhostBall()->removeFromParentAndCleanup(true);
    if (m_pCue->getObjectLine()) m_pCue->getObjectLine()->removeFromParentAndCleanup(true);
    if (m_pCue->getCueBallLine()) m_pCue->getCueBallLine()->removeFromParentAndCleanup(true);
    m_pCue->release();
  }
}

bool Ball3GamePlayer::init(Ball3GameManager* manager, PlayerDataInfo* info) {
  if (!Node::init()) return false;
  m_pManager = manager;
  m_pInfo = info;
  m_nCueBall = 0;
  m_nSlot = 0;
  m_pCue = Ball3GameCue::create(manager, 0);
  if (!m_pCue) return false;
  // The destructor gives this reference back. After a failed create m_pCue is null, and it skips
  // the cue.
  m_pCue->retain();
  if (engine::Node* layer = manager ? manager->getCueLayer() : nullptr) {
    layer->addChild(m_pCue->getCueShadow());
    layer->addChild(m_pCue->getCueSprite());
    layer->addChild(m_pCue->getGhostBall());
    layer->addChild(m_pCue->getObjectLine());
    layer->addChild(m_pCue->getCueBallLine());
  }
  return true;
}

bool Ball3GamePlayer::isInTurn() const { return m_pManager && m_nSlot == m_pManager->getTurnIndex(); }

void Ball3GamePlayer::showCue() {
  m_pCue->getCueShadow()->setVisible(true);
  m_pCue->getCueSprite()->setVisible(true);
  m_pCue->setVisible(true);
  m_pCue->getGhostBall()->setVisible(true);
  if (isInTurn()) {
    m_pCue->getObjectLine()->setVisible(true);
    m_pCue->getCueBallLine()->setVisible(true);
  }
}

void Ball3GamePlayer::hideCue() {
  m_pCue->getCueShadow()->setVisible(false);
  m_pCue->getCueSprite()->setVisible(false);
  m_pCue->setVisible(false);
  m_pCue->getGhostBall()->setVisible(false);
  if (isInTurn()) {
    m_pCue->getObjectLine()->setVisible(false);
    m_pCue->getCueBallLine()->setVisible(false);
  }
}

void Ball3GamePlayer::changeCue() { m_pCue->changeCue(0); }

void Ball3GamePlayer::initGameTime() {
  m_fElapsed = 0.0f;
  m_bClockRunning = false;
}

void Ball3GamePlayer::resetGameTime(float limit) {
  m_fElapsed = 0.0f;
  m_fLimit = limit;
  m_bClockRunning = true;
}

int Ball3GamePlayer::checkGameTime(float dt) {
  if (!isInTurn() || !m_bClockRunning) return 1;
  // With a limit of 30, 29.9 seconds gone and a dt of 0.2, the sum passes the limit and the call
  // returns 0 once. The clock is then stopped, so the next call returns 1.
  m_fElapsed += dt;
  if (m_fElapsed < m_fLimit) return 1;
  m_bClockRunning = false;
  m_fElapsed = 0.0f;
  return 0;
}

float Ball3GamePlayer::getRemainTimePercent() const {
  // The result is a fraction: 5 seconds gone of 20 gives 0.75. A limit of zero or less never
  // reaches the division.
  if (!isInTurn() || m_fLimit <= 0.0f) return 1.0f;
  return (m_fLimit - m_fElapsed) / m_fLimit;
}

}  // namespace vantelo
