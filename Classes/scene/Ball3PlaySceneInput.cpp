// The play scene's input: table touches routed to the controller, the shot slider, the spin and
// fine-aim buttons, the end of a ball-in-hand placement, and pausing.
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "platform/bridge/Bridge.h"
#include "table/B2Table.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "table/Ball3GameEngine.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "ui/ProgressTimerProc.h"

namespace vantelo {

namespace {

constexpr float kPowerSpan = Ball3PlayScene::kDragMaxY - Ball3PlayScene::kDragMinY;  // 291

}  // namespace

// ---- Table touches -----------------------------------------------------------------------------

void Ball3PlayScene::routeTouch(const std::vector<engine::Touch*>& touches, int phase) {
  if (touches.empty() || !touches.front()) return;
  if (!isGameTouchEnabled() || !m_pGameManager) return;
  Ball3GameManager* m = m_pGameManager;
  if (m->m_nState != GAMEST_MOVE_BALL && m->m_nState != GAMEST_AIM) return;
  if (m->m_nInputMode != 0 && m->m_nInputMode != 1) return;
  engine::Touch* touch = touches.front();
  if (phase == 0 && m_pAutoPlayer) m_pAutoPlayer->clearHint();
  const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
  const b2Vec2 point(p.x, p.y);
  engine::Event event;
  if (phase == 0)
    m->MouseDown(touch, &event, point);
  else if (phase == 1)
    m->MouseMove(touch, &event, point);
  else
    m->MouseUp(touch, &event, point);
}

void Ball3PlayScene::ccTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
  routeTouch(touches, 0);
}

void Ball3PlayScene::ccTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  routeTouch(touches, 1);
}

void Ball3PlayScene::ccTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  routeTouch(touches, 2);
}

void Ball3PlayScene::ccTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}

bool Ball3PlayScene::isGameTouchEnabled() const {
  return isTouchEnabled() && !m_bLeaving && !const_cast<Ball3PlayScene*>(this)->isUpLayerExistAndModal() &&
         !isComputerTurn();
}

// ---- Shot slider -------------------------------------------------------------------------------

int Ball3PlayScene::powerForDragY(float dragY) {
  const int pulled = static_cast<int>(kPowerSpan - (dragY - kDragMinY));
  return pulled * 100 / static_cast<int>(kPowerSpan);
}

void Ball3PlayScene::moveShotButton(float dragY) {
  float y = dragY + kShotFollow;
  if (dragY <= kDragMinY) y = kShotLowY;
  if (dragY >= kDragMaxY) y = kShotRestY;
  m_pShotButton->setPositionY(y);
}

bool Ball3PlayScene::onClick_Shot(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || m->isRemoteTurn() || isComputerTurn()) return false;
  if (m->m_nState != GAMEST_AIM) return false;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur || !touch) return false;
  if (phase == CLICK_EVENT_BEGAN && m_pAutoPlayer) m_pAutoPlayer->clearHint();
  Ball3GameCue* cue = cur->getCue();
  const engine::Vec2 g = m_pPowerGauge->convertToNodeSpace(touch->getLocation());
  cue->m_dragPoint.Set(g.x, g.y);

  if (inside) {
    if (m->m_nInputMode == 1) showSpinControl(false);
    if (phase == CLICK_EVENT_BEGAN || phase == CLICK_EVENT_MOVED) {
      moveShotButton(g.y);
      cue->setPower(static_cast<float>(powerForDragY(g.y)));
      return true;
    }
    m_pShotButton->setPosition(kShotRestX, kShotRestY);
    m->setPower(powerForDragY(g.y));
    return true;
  }

  // The finger slid off the slider: the left half of the screen cancels the pull.
  const engine::Vec2 s = convertToNodeSpace(touch->getLocation());
  const bool cancelSide = s.x < kCancelLineX;
  if (phase == CLICK_EVENT_MOVED) {
    if (cancelSide) {
      if (cue->m_fPower > 0.0f) m_pAppLink->playSound("POWER_CANCEL");
      m_pShotButton->setPositionY(kShotRestY);
      cue->m_dragPoint.y = kShotRestY;
      cue->setPower(0.0f);
    } else {
      moveShotButton(g.y);
      cue->setPower(static_cast<float>(powerForDragY(g.y)));
    }
    return true;
  }
  if (phase == CLICK_EVENT_ENDED) {
    if (!cancelSide) {
      m_pShotButton->setPosition(kShotRestX, kShotRestY);
      const int power = powerForDragY(g.y);
      cue->setPower(static_cast<float>(power));
      m->setPower(power);
    }
    return true;
  }
  return false;
}

// ---- Spin and aim buttons ----------------------------------------------------------------------

bool Ball3PlayScene::OnClick_SpinChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || !inside) return false;
  if (m->m_nState != GAMEST_AIM || m->isRemoteTurn() || isComputerTurn()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  OnClick_SpinEnd();
  return true;
}

bool Ball3PlayScene::OnClick_AngChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || !inside) return false;
  if (m->m_nState != GAMEST_AIM || m->m_nInputMode != 0 || m->isRemoteTurn() || isComputerTurn()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m->m_bCoarseAim = !m->m_bCoarseAim;
  m->m_bAngleUsed = true;
  return true;
}

void Ball3PlayScene::showSpinControl(bool show) {
  if (!m_pGameManager) return;
  if (show) {
    m_pGameManager->m_nInputMode = 1;
    m_pGameManager->m_bSpinUsed = true;
    m_pSpinLayer->setVisible(true);
    if (Ball3GamePlayer* cur = m_pGameManager->getCurrentTurnPlayer()) {
      const b2Vec2 s = cur->getCue()->m_spin;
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
  if (resume != GAMEST_AIM && resume != GAMEST_CHOICE_POCKET) return;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur) return;
  if (m->m_nGameMode == 2) {
    if (b2Body* body = m->getGameEngine()->getBallBody(cur->m_nCueBall)) {
      const float ppm = b2table::PTM_RATIO;
      m->sendMsg_BallPos(cur->m_nCueBall, body->GetPosition().x * ppm, body->GetPosition().y * ppm);
    }
  }
  m->m_nState = resume;
  if (resume == GAMEST_AIM)
    cur->showCue();
  else
    cur->hideCue();
  cur->getCue()->setAngAtBall(m->getGameEngine()->getTargetBall());
  m->resetGameTime(resume == GAMEST_AIM ? Ball3GameManager::kTurnSeconds : 10.0f);
}

// ---- Hint --------------------------------------------------------------------------------------

bool Ball3PlayScene::onClick_Hint(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !m_pAutoPlayer || !isGameTouchEnabled() || !inside) return false;
  if (m->m_nState != GAMEST_AIM || m->isRemoteTurn() || m_pAutoPlayer->isBusy()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m_pAutoPlayer->showHint();
  return true;
}

// ---- Pause -------------------------------------------------------------------------------------

bool Ball3PlayScene::OnClick_Pause(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  if (m_pGameManager && m_pGameManager->m_nState == GAMEST_RESULT) return false;
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  setPaues(true);
  return true;
}

void Ball3PlayScene::setPaues(bool pause) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !m_pPauseLayer) return;
  engine::Scheduler* scheduler = engine::Director::current() ? engine::Director::current()->getScheduler() : nullptr;
  if (m->m_nState == GAMEST_PAUSE) {
    if (pause) return;
    removeLayer(m_pPauseLayer);
    childAllResumeActionScheduler(this);
    if (scheduler && m_pProgressTimer) scheduler->resumeTarget(m_pProgressTimer);
    resumeSchedulerAndActions();
    m->setResume();
    m_pSceneLink->setMessageHold(false);
    return;
  }
  if (!pause) return;
  m_pSceneLink->setMessageHold(true);
  if (scheduler && m_pProgressTimer) scheduler->pauseTarget(m_pProgressTimer);
  childAllPauseActionScheduler(this);
  pauseSchedulerAndActions();
  m->setPause();
  updateReplayButtons();  // the scene's update stands still until the pause ends
  m_pPauseLayer->refreshSoundButtons();
  addLayer(m_pPauseLayer, true, 0);
  // The overlay is a child like any other: it must run while the rest stands still.
  childAllResumeActionScheduler(m_pPauseLayer);
  m_pPauseLayer->resumeSchedulerAndActions();
  if (mode() == 2) m_pPauseLayer->startOnlineLimit(kOnlinePauseLimit);
  hideMidAd();
  showAd(0);
}

void Ball3PlayScene::onPause() {
  QdLayer::onPause();
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  if (mode() == 2 && m->m_bPlaying) {
    m->setMyGiveup();
    sendGiveup();
  }
  if (!(mode() == 0 && m->m_nState == GAMEST_RESULT)) setPaues(true);
}

}  // namespace vantelo
