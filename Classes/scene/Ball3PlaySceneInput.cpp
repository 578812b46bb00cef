// The play scene's input: table touches routed to the controller, the shot slider, the spin and
// fine-aim buttons, the end of a ball-in-hand placement, and pausing.
#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "ui/ProgressTimerProc.h"

namespace vantelo {

// ---- Table touches -----------------------------------------------------------------------------

void Ball3PlayScene::routeTouch(const std::vector<engine::Touch*>& touches, int phase) {
  if (touches.empty() || !touches.front()) return;
  if (!isGameTouchEnabled() || !m_pGameManager) return;
  Ball3GameManager* m = m_pGameManager;
  if (m->getState() != GAMEST_MOVE_BALL && m->getState() != GAMEST_AIM) return;
  if (m->getInputMode() != 0 && m->getInputMode() != 1) return;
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

bool Ball3PlayScene::isTouchBlocked() const {
  return !isTouchEnabled() || const_cast<Ball3PlayScene*>(this)->isUpLayerExistAndModal();
}

// ---- Shot slider -------------------------------------------------------------------------------

void Ball3PlayScene::resetShotSlider() { m_shot.resetSlider(); }

void Ball3PlayScene::setShotSliderY(float y) { m_shot.setSliderY(y); }

void Ball3PlayScene::showShotPull(float power) { m_shot.showPull(power); }

int Ball3PlayScene::powerForDragY(float dragY) { return Ball3ShotControls::powerForDragY(dragY); }

bool Ball3PlayScene::onClick_Shot(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || m->isRemoteTurn() || isComputerTurn()) return false;
  if (m->getState() != GAMEST_AIM) return false;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur || !touch) return false;
  if (phase == CLICK_EVENT_BEGAN && m_pAutoPlayer) m_pAutoPlayer->clearHint();
  Ball3GameCue* cue = cur->getCue();
  const engine::Vec2 g = m_shot.getPowerGauge()->convertToNodeSpace(touch->getLocation());
  cue->setDragPoint(g.x, g.y);

  if (inside) {
    if (m->getInputMode() == 1) showSpinControl(false);
    if (phase == CLICK_EVENT_BEGAN || phase == CLICK_EVENT_MOVED) {
      m_shot.followDrag(g.y);
      cue->setPower(static_cast<float>(powerForDragY(g.y)));
      return true;
    }
    m_shot.resetSlider();
    m->setPower(powerForDragY(g.y));
    return true;
  }

  // The finger slid off the slider: the left half of the screen cancels the pull.
  const engine::Vec2 s = convertToNodeSpace(touch->getLocation());
  const bool cancelSide = s.x < kCancelLineX;
  if (phase == CLICK_EVENT_MOVED) {
    if (cancelSide) {
      if (cue->getPower() > 0.0f) m_pAppLink->playSound("POWER_CANCEL");
      m_shot.setSliderY(kShotRestY);
      cue->setDragPointY(kShotRestY);
      cue->setPower(0.0f);
    } else {
      m_shot.followDrag(g.y);
      cue->setPower(static_cast<float>(powerForDragY(g.y)));
    }
    return true;
  }
  if (phase == CLICK_EVENT_ENDED) {
    if (!cancelSide) {
      m_shot.resetSlider();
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
  if (m->getState() != GAMEST_AIM || m->isRemoteTurn() || isComputerTurn()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  OnClick_SpinEnd();
  return true;
}

bool Ball3PlayScene::OnClick_AngChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || !inside) return false;
  if (m->getState() != GAMEST_AIM || m->getInputMode() != 0 || m->isRemoteTurn() || isComputerTurn()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m->toggleCoarseAim();
  return true;
}

void Ball3PlayScene::showSpinControl(bool show) {
  if (!m_pGameManager) return;
  if (show) {
    m_pGameManager->setSpinInput(true);
    m_shot.setSpinLayerVisible(true);
    if (Ball3GamePlayer* cur = m_pGameManager->getCurrentTurnPlayer()) {
      const b2Vec2 s = cur->getCue()->getSpin();
      m_shot.setSpinMark(s.x, s.y);
    }
  } else {
    m_pGameManager->setSpinInput(false);
    m_shot.setSpinLayerVisible(false);
  }
}

void Ball3PlayScene::OnClick_SpinEnd() {
  if (m_pGameManager) showSpinControl(m_pGameManager->getInputMode() != 1);
}

void Ball3PlayScene::setSpinMark(float x, float y) { m_shot.setSpinMark(x, y); }

bool Ball3PlayScene::isSpinLayerVisible() const { return m_shot.isSpinLayerVisible(); }

void Ball3PlayScene::setSpinLayerVisible(bool visible) { m_shot.setSpinLayerVisible(visible); }

bool Ball3PlayScene::isSpinControlShown() const { return m_pGameManager && m_pGameManager->getInputMode() == 1; }

void Ball3PlayScene::OnClick_Freeball_OKkEnd() {
  if (m_pGameManager) m_pGameManager->resumeAfterBallInHand();
}

// ---- Hint --------------------------------------------------------------------------------------

bool Ball3PlayScene::onClick_Hint(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !m_pAutoPlayer || !isGameTouchEnabled() || !inside) return false;
  if (m->getState() != GAMEST_AIM || m->isRemoteTurn() || m_pAutoPlayer->isBusy()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m_pAutoPlayer->showHint();
  return true;
}

// ---- Pause -------------------------------------------------------------------------------------

bool Ball3PlayScene::OnClick_Pause(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  if (m_pGameManager && m_pGameManager->getState() == GAMEST_RESULT) return false;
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
  if (m->getState() == GAMEST_PAUSE) {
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
  if (mode() == GAMEMODE_ONLINE) m_pPauseLayer->startOnlineLimit(kOnlinePauseLimit);
  hideMidAd();
  showAd(0);
}

void Ball3PlayScene::onPause() {
  QdLayer::onPause();
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  if (mode() == GAMEMODE_ONLINE && m->isPlaying()) {
    m->setMyGiveup();
    sendGiveup();
  }
  if (!(mode() == GAMEMODE_SINGLE && m->getState() == GAMEST_RESULT)) setPaues(true);
}

}  // namespace vantelo
