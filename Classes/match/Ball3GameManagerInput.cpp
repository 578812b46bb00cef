// The local player's aim, spin and shot, and the guide-line prediction.
#include <cmath>

#include "engine/core/Types.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "table/B2Table.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "table/Ball3GameEngine.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "scene/Ball3PlayScene.h"
#include "table/VecUtils.h"

namespace vantelo {

namespace {

constexpr float kPpm = b2table::PTM_RATIO;
constexpr float kSpinScale = 14.6f / 66.0f;
constexpr float kAimDivisorX = 314.0f;
constexpr float kAimDivisorY = 635.0f;
constexpr float kFactorCushion = 60.0f;
constexpr float kFactorBall = 15.0f;
constexpr float kFactorFine = 2.0f;
constexpr float kSpinLimit = 56.0f;
constexpr float kSpinDeadZone = 11.0f;
constexpr float kSpinCentreX = 66.0f;
constexpr float kSpinCentreY = 85.0f;
constexpr float kGuideRayPixels = 1280.0f;
constexpr float kRadToDeg = 57.29578f;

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
    if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->getCue()->m_spinDrag.SetZero();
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
    b2Body* body = m_pEngine->getBallBody(cur->m_nCueBall);
    if (!body) return;
    const b2Vec2 p = kPpm * body->GetPosition() + (m_curTouch - m_lastTouch);
    if (!m_pEngine->givenPosCollide(cur->m_nCueBall, p.x, p.y)) {
      m_pEngine->setBallPos(cur->m_nCueBall, p.x, p.y);
      m_lastTouch = m_curTouch;
    }
    return;
  }

  if (m_nInputMode == 1) {
    // Spin drag: the point leaves the centre only after a dead zone and snaps back inside it.
    const b2Vec2 d = point - m_lastTouch;
    m_lastTouch = point;
    b2Vec2 t = cue->m_spin + d;
    if (t.Length() <= kSpinLimit) {
      const bool centred = cue->m_spin.x == 0.0f && cue->m_spin.y == 0.0f;
      if (centred && cue->m_spinDrag.Length() < kSpinDeadZone) {
        cue->m_spinDrag += t;
      } else if (centred) {
        const b2Vec2 s = t + cue->m_spinDrag;
        setSpin(s.x, s.y);
        cue->m_spinDrag.SetZero();
      } else {
        if (cue->m_spin.Length() >= kSpinDeadZone && t.Length() < kSpinDeadZone) t.SetZero();
        setSpin(t.x, t.y);
      }
    }
    if (m_pScene && m_pScene->m_pSpinPoint) {
      m_pScene->m_pSpinPoint->setPosition(kSpinCentreX + cue->m_spin.x, kSpinCentreY + cue->m_spin.y);
    }
    return;
  }

  if (m_nInputMode != 0) return;
  Ball3GameBall* ballNode = getBall(cur->m_nCueBall);
  if (!ballNode) return;
  const engine::Vec2& b = ballNode->getTouchSprite()->getPosition();
  const float dx = m_curTouch.x - m_lastTouch.x;
  const float dy = m_curTouch.y - m_lastTouch.y;
  float factor = kFactorFine;
  if (m_bCoarseAim) factor = cue->m_nTargetBall == cur->m_nCueBall ? kFactorCushion : kFactorBall;
  float delta;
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
    if (m_nGameMode == 2) {
      sendMsg_Control(cue->m_aimDir.x, cue->m_aimDir.y, cue->m_fAimAngle, cue->m_spin.x, cue->m_spin.y, 0);
    }
  } else if (m_nInputMode == 1) {
    if (m_pScene) m_pScene->OnClick_SpinEnd();
  }
}

void Ball3GameManager::setSpin(float x, float y) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  Ball3GameCue* cue = cur->getCue();
  cue->setSpin(x, y);
  if (m_nGameMode == 2 && m_nTurnIndex == 0) {
    sendMsg_Control(cue->m_aimDir.x, cue->m_aimDir.y, cue->m_fAimAngle, x, y, 0);
  }
}

void Ball3GameManager::setPower(int power) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur) return;
  if (power < 0) power = 0;
  if (power > 100) power = 100;
  Ball3GameCue* cue = cur->getCue();
  if (cue->m_pPowerLabel) cue->m_pPowerLabel->setVisible(false);
  if (power == 0) return;
  if (m_nGameMode == 2 && m_nTurnIndex == 0) {
    sendMsg_Control(cue->m_aimDir.x, cue->m_aimDir.y, cue->m_fAimAngle, cue->m_spin.x, cue->m_spin.y, power);
  }
  shoot(power);
}

void Ball3GameManager::shoot(int power) {
  if (m_nState == GAMEST_REPLAY) return;  // the replay's table is not the match's
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  Ball3GameCue* cue = cur->getCue();
  b2Vec2 n = cue->m_aimDir;
  n.Normalize();
  const float p = static_cast<float>(power);
  m_pEngine->applyForce(cur->m_nCueBall, p * n.x, p * n.y, cue->m_spin.x * kSpinScale, cue->m_spin.y * kSpinScale);
  recordShot();
  m_pAppLink->playSound("CUE_COLLIDE_S");
  m_nState = GAMEST_SHOT;
  cur->hideCue();
  cue->m_spin.SetZero();
  resetGameTime(kTurnSeconds);
}

// ---- The opponent's shot -----------------------------------------------------------------------

namespace {

bool usableAim(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const float length = b2Vec2(x, y).Length();
  return length > 0.0f && std::isfinite(length);
}

}  // namespace

// A peer's message can carry anything; nothing that is not a number, or an aim without a
// direction, may reach the cue or, through the shot, the physics.
bool Ball3GameManager::setCueRotate(float cueX, float cueY, float cueAng) {
  Ball3GamePlayer* cur = getCurrentTurnPlayer();
  if (!cur || !usableAim(cueX, cueY) || !std::isfinite(cueAng)) return false;
  Ball3GameCue* cue = cur->getCue();
  cue->m_aimDir.Set(cueX, cueY);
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
  if (cue->m_pPowerLabel) cue->m_pPowerLabel->setVisible(false);
  if (power == 0) return true;
  if (!usableAim(cue->m_aimDir.x, cue->m_aimDir.y)) return false;
  if (!std::isfinite(cue->m_spin.x) || !std::isfinite(cue->m_spin.y)) return false;
  shoot(power);
  return true;
}

bool Ball3GameManager::setControlMsg(float cueX, float cueY, float cueAng, float spinX, float spinY, int power) {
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
  b2Body* c = m_pEngine->getBallBody(cur->m_nCueBall);
  if (!c) return;

  const Ball3GameEngine::AimContact hit = m_pEngine->findAimContact(cur->m_nCueBall, cue->m_aimDir);
  int best = hit.ball;
  const float overlap = hit.overlapPx;
  point.SetZero();
  if (best != -1) point = kPpm * hit.contact;

  const b2Vec2 from = kPpm * c->GetPosition();
  const float dBall = b2Distance(from, point) / kPpm;
  const b2Vec2 to = from + kGuideRayPixels * cue->m_aimDir;
  b2Vec2 cushion(0.0f, 0.0f);
  float dCushion = 0.0f;
  for (const auto& line : kCushionLines) {
    if (Ball3GameEngine::getCollidePoint(from, to, line[0], line[1], cushion)) {
      dCushion = b2Distance(from, cushion) / kPpm;
      break;
    }
  }

  if (dCushion >= dBall && best != -1) {
    const b2Vec2 struck = kPpm * m_pEngine->getBallBody(best)->GetPosition();
    cue->m_fObjectLineAngle = utils::Vec2Angle(struck - point, b2Vec2(-1.0f, 0.0f)) * kRadToDeg;
    cue->m_fCueBallLineAngle = overlap > 0.0f ? cue->m_fObjectLineAngle - 90.0f : cue->m_fObjectLineAngle + 90.0f;
  } else {
    point = cushion;
    best = -1;
  }

  if (m_pScene) {
    m_pScene->changeCueLineTarget(best, overlap);
  } else {
    cue->m_nTargetBall = best == -1 ? cur->m_nCueBall : best;
    cue->m_fTargetOverlap = std::fabs(overlap);
  }
}

}  // namespace vantelo
