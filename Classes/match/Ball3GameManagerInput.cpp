// The local player's aim, spin and shot, and the guide-line prediction.
#include <cmath>

#include "engine/core/Types.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "match/Ball3MatchView.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/VecUtils.h"

namespace vantelo {

namespace {

// Turns the local player's touches, and the other device's control messages, into cue state, and
// cue state into shots. Touches are read by game state and input mode: they move the cue ball,
// drag the spin point or turn the aim. Local and received power both end in shoot, which takes aim
// and spin from the current player's cue, so those must be set first. Online, local changes are
// sent out as control messages whose power is 0 until a shot is given. Positions here are in
// pixels, while bodies hold metres, so kPpm converts between them.
constexpr float kPpm = b2table::PTM_RATIO;
constexpr float kSpinScale = 14.6f / 66.0f;
constexpr float kAimDivisorX = 314.0f;
constexpr float kAimDivisorY = 635.0f;
constexpr float kFactorCushion = 60.0f;
constexpr float kFactorBall = 15.0f;
constexpr float kFactorFine = 2.0f;
constexpr float kSpinLimit = 56.0f;
constexpr float kSpinDeadZone = 11.0f;
constexpr float kGuideRayPixels = 1280.0f;
constexpr float kRadToDeg = 57.29578f;

// The four sides in pixels, in the same space as kPpm times a body position. setCueTargetBall
// tries them in this order and stops at the first one the guide ray meets.
const b2Vec2 kCushionLines[4][2] = {
    {b2Vec2(63.6f, 666.4f), b2Vec2(348.4f, 666.4f)},
    {b2Vec2(63.6f, 60.6f), b2Vec2(348.4f, 60.6f)},
    {b2Vec2(63.6f, 60.6f), b2Vec2(63.6f, 666.4f)},
    {b2Vec2(348.4f, 60.6f), b2Vec2(348.4f, 666.4f)},
};

}  // namespace

bool Ball3GameManager::MouseDown(engine::Touch* touch, engine::Event* event, const b2Vec2& point) {
  (void)touch, (void)event;
  if (m_nState == GAMEST_REPLAY) return false;
  m_lastTouch = point;
  if (isRemoteTurn()) return false;
  if (m_nInputMode == 1) {
    // Travel left from an earlier touch must not count towards the dead zone of this one.
    if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->getCue()->setSpinDrag(b2Vec2(0.0f, 0.0f));
  }
  return true;
}

void Ball3GameManager::MouseMove(engine::Touch* touch, engine::Event* event, const b2Vec2& point) {
  (void)touch, (void)event;
  if (isRemoteTurn() || m_nState == GAMEST_REPLAY) return;
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  m_curTouch = point;

  if (m_nState == GAMEST_MOVE_BALL) {
    b2Body* body = m_pEngine->getBallBody(cur->getCueBall());
    if (!body) return;
    const b2Vec2 p = kPpm * body->GetPosition() + (m_curTouch - m_lastTouch);
    // m_lastTouch advances only when the ball really moves. While the spot is blocked the finger's
    // travel keeps adding up, so the ball catches up with the finger at the first free position.
    if (!m_pEngine->givenPosCollide(cur->getCueBall(), p.x, p.y)) {
      m_pEngine->setBallPos(cur->getCueBall(), p.x, p.y);
      m_lastTouch = m_curTouch;
    }
    return;
  }

  if (m_nInputMode == 1) {
    // Spin drag: the point leaves the centre only after a dead zone and snaps back inside it.
    const b2Vec2 d = point - m_lastTouch;
    m_lastTouch = point;
    b2Vec2 t = cue->getSpin() + d;
    // A step that would pass the limit is dropped whole, not clamped: from (50, 0) a drag of 10 to
    // the right gives 60, over 56, and the spin stays at (50, 0).
    if (t.Length() <= kSpinLimit) {
      const bool centred = cue->getSpin().x == 0.0f && cue->getSpin().y == 0.0f;
      // While the spin is zero, travel gathers in the spin drag. With steps of 6 to the right it
      // grows to 6, then 12; the third step finds 12 past the dead zone of 11 and sets the spin to
      // 18.
      if (centred && cue->getSpinDrag().Length() < kSpinDeadZone) {
        cue->setSpinDrag(cue->getSpinDrag() + t);
      } else if (centred) {
        const b2Vec2 s = t + cue->getSpinDrag();
        setSpin(s.x, s.y);
        cue->setSpinDrag(b2Vec2(0.0f, 0.0f));
      } else {
        // Only a step that crosses inwards snaps to zero. A spin already inside the dead zone can
        // still move freely there.
        if (cue->getSpin().Length() >= kSpinDeadZone && t.Length() < kSpinDeadZone) t.SetZero();
        setSpin(t.x, t.y);
      }
    }
    if (m_pView) m_pView->setSpinMark(cue->getSpin().x, cue->getSpin().y);
    return;
  }

  if (m_nInputMode != 0) return;
  Ball3GameBall* ballNode = getBall(cur->getCueBall());
  if (!ballNode) return;
  const engine::Vec2& b = ballNode->getTouchSprite()->getPosition();
  const float dx = m_curTouch.x - m_lastTouch.x;
  const float dy = m_curTouch.y - m_lastTouch.y;
  float factor = kFactorFine;
  // A target equal to the cue ball's own index stands for no ball struck, as setCueTargetBall
  // reports it. A drag of 10 across gives about 1.91 with the cushion factor, 0.48 with the ball
  // factor and 0.06 with the fine one.
  if (m_bCoarseAim) factor = cue->getTargetBallIndex() == cur->getCueBall() ? kFactorCushion : kFactorBall;
  float delta;
  // Only the larger component counts. The sign flips on the far side of the ball, so that circling
  // it with the finger turns the cue in one sense all the way round.
  if (std::fabs(dx) >= std::fabs(dy)) {
    delta = dx * factor / kAimDivisorX;
    if (m_curTouch.y > b.y) delta = -delta;
  } else {
    delta = dy * factor / kAimDivisorY;
    if (m_curTouch.x < b.x) delta = -delta;
  }
  m_lastTouch = m_curTouch;
  cue->addAng(delta);
}

void Ball3GameManager::MouseUp(engine::Touch* touch, engine::Event* event, const b2Vec2& point) {
  (void)touch, (void)event;
  m_upTouch = point;
  if (isRemoteTurn() || m_nState != GAMEST_AIM) return;
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  if (m_nInputMode == 0) {
    // Aim is sent once, on release, not on each move. The final 0 is the power, which
    // setControlMsg takes as no shot.
    if (m_nGameMode == GAMEMODE_ONLINE) {
      sendMsg_Control(cue->getAimDir().x, cue->getAimDir().y, cue->getAimAngle(), cue->getSpin().x, cue->getSpin().y,
                      0);
    }
  } else if (m_nInputMode == 1) {
    if (m_pView) m_pView->OnClick_SpinEnd();
  }
}

void Ball3GameManager::setSpin(float x, float y) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  cue->setSpin(x, y);
  // Slot 0 is this device's player, so only the local player's own spin is sent.
  if (m_nGameMode == GAMEMODE_ONLINE && m_nTurnIndex == 0) {
    sendMsg_Control(cue->getAimDir().x, cue->getAimDir().y, cue->getAimAngle(), x, y, 0);
  }
}

void Ball3GameManager::setPower(int power) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  if (power < 0) power = 0;
  if (power > 100) power = 100;
  Ball3GameCue* cue = cur->getCue();
  if (cue->getPowerLabel()) cue->getPowerLabel()->setVisible(false);
  // Zero power hides the label but neither sends nor shoots.
  if (power == 0) return;
  if (m_nGameMode == GAMEMODE_ONLINE && m_nTurnIndex == 0) {
    // Must go out before shoot, which clears the spin the message has to carry.
    sendMsg_Control(cue->getAimDir().x, cue->getAimDir().y, cue->getAimAngle(), cue->getSpin().x, cue->getSpin().y,
                    power);
  }
  shoot(power);
}

void Ball3GameManager::shoot(int power) {
  if (m_nState == GAMEST_REPLAY) return;  // the replay's table is not the match's
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  Ball3GameCue* cue = cur->getCue();
  b2Vec2 n = cue->getAimDir();
  // Strength must come from power alone: an aim of (3, 4) at power 50 gives a force of (30, 40).
  n.Normalize();
  const float p = static_cast<float>(power);
  m_pEngine->applyForce(cur->getCueBall(), p * n.x, p * n.y, cue->getSpin().x * kSpinScale,
                        cue->getSpin().y * kSpinScale);
  // Has to follow applyForce, because it reads the engine's last shot start and drops the record
  // if no shot is running.
  recordShot();
  m_pAppLink->playSound("CUE_COLLIDE_S");
  m_nState = GAMEST_SHOT;
  cur->hideCue();
  cue->clearSpin();
  resetGameTime(kTurnSeconds);
}

// ---- Spin and aim buttons, ball in hand --------------------------------------------------------

void Ball3GameManager::setSpinInput(bool shown) {
  m_nInputMode = shown ? 1 : 0;
  if (shown) m_bSpinUsed = true;
}

void Ball3GameManager::toggleCoarseAim() {
  m_bCoarseAim = !m_bCoarseAim;
  m_bAngleUsed = true;
}

bool Ball3GameManager::resumeAfterBallInHand() {
  const GameSt resume = m_nResumeState;
  // Any other resume state is refused before anything is sent or changed.
  if (resume != GAMEST_AIM && resume != GAMEST_CHOICE_POCKET) return false;
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return false;
  if (m_nGameMode == GAMEMODE_ONLINE) {
    if (b2Body* body = m_pEngine->getBallBody(cur->getCueBall())) {
      // Sent in pixels, the unit in which receiveBallPos hands it to setBallPos.
      sendMsg_BallPos(cur->getCueBall(), body->GetPosition().x * kPpm, body->GetPosition().y * kPpm);
    }
  }
  m_nState = resume;
  if (resume == GAMEST_AIM)
    cur->showCue();
  else
    cur->hideCue();
  cur->getCue()->setAngAtBall(m_pEngine->getTargetBall());
  resetGameTime(resume == GAMEST_AIM ? kTurnSeconds : 10.0f);
  return true;
}

// ---- The opponent's shot -----------------------------------------------------------------------

namespace {

bool usableAim(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const float length = b2Vec2(x, y).Length();
  // Finite parts are not enough. Squaring 1e30 overflows to infinity and squaring 1e-30 underflows
  // to zero, and neither length could be normalised in shoot.
  return length > 0.0f && std::isfinite(length);
}

}  // namespace

// A peer's message can carry anything; nothing that is not a number, or an aim without a
// direction, may reach the cue or, through the shot, the physics.
bool Ball3GameManager::setCueRotate(float cueX, float cueY, float cueAng) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur || !usableAim(cueX, cueY) || !std::isfinite(cueAng)) return false;
  Ball3GameCue* cue = cur->getCue();
  cue->setAimDir(cueX, cueY);
  cue->setPos();
  cue->setRotate(180.0f - cueAng);
  return true;
}

bool Ball3GameManager::setSpinMsg(float spinX, float spinY) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur || !std::isfinite(spinX) || !std::isfinite(spinY)) return false;
  cur->getCue()->setSpin(spinX, spinY);
  return true;
}

bool Ball3GameManager::setPowerMsg(int power) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return false;
  if (power < 0) power = 0;
  if (power > 100) power = 100;
  Ball3GameCue* cue = cur->getCue();
  if (cue->getPowerLabel()) cue->getPowerLabel()->setVisible(false);
  // A zero is a valid message without a shot, hence true.
  if (power == 0) return true;
  // Power uses the aim and spin already stored on the cue, so they are checked again here before
  // they reach the engine.
  if (!usableAim(cue->getAimDir().x, cue->getAimDir().y)) return false;
  if (!std::isfinite(cue->getSpin().x) || !std::isfinite(cue->getSpin().y)) return false;
  shoot(power);
  return true;
}

bool Ball3GameManager::setControlMsg(float cueX, float cueY, float cueAng, float spinX, float spinY, int power) {
  // All values are checked before the first is applied, so a bad spin cannot leave the cue with a
  // new aim and an old spin.
  if (!usableAim(cueX, cueY) || !std::isfinite(cueAng) || !std::isfinite(spinX) || !std::isfinite(spinY)) {
    return false;
  }
  if (!setCueRotate(cueX, cueY, cueAng) || !setSpinMsg(spinX, spinY)) return false;
  return power == 0 || setPowerMsg(power);
}

// ---- Guide-line prediction ---------------------------------------------------------------------

void Ball3GameManager::setCueTargetBall(b2Vec2& point) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  b2Body* c = m_pEngine->getBallBody(cur->getCueBall());
  if (!c) return;

  const Ball3GameEngine::AimContact hit = m_pEngine->findAimContact(cur->getCueBall(), cue->getAimDir());
  int best = hit.ball;
  const float overlap = hit.overlapPx;
  point.SetZero();
  if (best != -1) point = kPpm * hit.contact;

  const b2Vec2 from = kPpm * c->GetPosition();
  const float dBall = b2Distance(from, point) / kPpm;
  const b2Vec2 to = from + kGuideRayPixels * cue->getAimDir();
  b2Vec2 cushion(0.0f, 0.0f);
  float dCushion = 0.0f;
  for (const auto& line : kCushionLines) {
    if (Ball3GameEngine::getCollidePoint(from, to, line[0], line[1], cushion)) {
      dCushion = b2Distance(from, cushion) / kPpm;
      break;
    }
  }

  // The ball counts only if the cushion is no nearer: ball at 0.5 and cushion at 0.8 keeps the
  // ball, cushion at 0.3 drops it.
  if (dCushion >= dBall && best != -1) {
    const b2Vec2 struck = kPpm * m_pEngine->getBallBody(best)->GetPosition();
    const float objectLine = utils::Vec2Angle(struck - point, b2Vec2(-1.0f, 0.0f)) * kRadToDeg;
    // The second line is square to the struck ball's line, and the overlap's sign picks the side:
    // for 30 degrees, a positive overlap gives -60, otherwise 120.
    cue->setLineAngles(objectLine, overlap > 0.0f ? objectLine - 90.0f : objectLine + 90.0f);
  } else {
    point = cushion;
    best = -1;
  }

  if (m_pView) {
    m_pView->changeCueLineTarget(best, overlap);
  } else {
    // With no ball struck the cue ball's own index is stored, which MouseMove reads to choose the
    // cushion factor.
    cue->setTargetPrediction(best == -1 ? cur->getCueBall() : best, std::fabs(overlap));
  }
}

// ---- What the other device reports -------------------------------------------------------------

void Ball3GameManager::receiveOpening(float velA, float velB) {
  m_fOpenVelA = velA;
  m_fOpenVelB = velB;
  setGame();
  // Set after setGame, so the opening state is the one that stands.
  m_nState = GAMEST_OPENING;
}

void Ball3GameManager::receiveBallPos(int index, float x, float y) {
  m_nState = GAMEST_AIM;
  m_pEngine->setBallPos(index, x, y);
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) {
    cur->showCue();
    cur->getCue()->setAngAtBall(m_pEngine->getTargetBall());
  }
  resetGameTime(kTurnSeconds);
}

// Only stores the reported ball; the table itself is not moved here. logTurnEndCorrection compares
// these values with this table bit by bit.
void Ball3GameManager::setRecvBall(int index, float x, float y, bool alive) {
  m_fRecvX[index] = x;
  m_fRecvY[index] = y;
  m_bRecvAlive[index] = alive;
}

void Ball3GameManager::receiveTurnEndAck() {
  // A repeated acknowledgement is ignored, so checkTurnEndAck is not run from here a second time
  // while the flag is set.
  if (m_bAckReceived) return;
  m_bAckReceived = true;
  checkTurnEndAck(0.0f);
}

}  // namespace vantelo
