// The play scene's input: table touches routed to the controller, the shot slider, the spin and
// fine-aim buttons, the end of a ball-in-hand placement, and pausing.
#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/Dictionary.h"
#include "engine/render/Sprite.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameBall.h"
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
  // Only the first touch of the set drives the table; further fingers in the same event are
  // ignored, and an empty set is dropped.
  if (touches.empty() || !touches.front()) return;
  routeTablePoint(phase, convertToNodeSpace(touches.front()->getLocation()));
}

// Table input from fingers and from the keys meets here. p is in the scene's own space, and phase
// is 0 for a press, 1 for a move and anything else for a lift. A point is passed on only while the
// manager is placing a ball or aiming and its input mode is 0 or 1; otherwise it is dropped
// without a word to the caller.
void Ball3PlayScene::routeTablePoint(int phase, const engine::Vec2& p) {
  if (!isGameTouchEnabled() || !m_pGameManager) return;
  Ball3GameManager* m = m_pGameManager;
  if (m->getState() != GAMEST_MOVE_BALL && m->getState() != GAMEST_AIM) return;
  if (m->getInputMode() != 0 && m->getInputMode() != 1) return;
  if (phase == 0 && m_pAutoPlayer) m_pAutoPlayer->clearHint();
  const b2Vec2 point(p.x, p.y);
  engine::Event event;
  if (phase == 0)
    m->MouseDown(nullptr, &event, point);
  else if (phase == 1)
    m->MouseMove(nullptr, &event, point);
  else
    m->MouseUp(nullptr, &event, point);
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

// The strict test, for input that acts on the table: besides what isTouchBlocked() looks at, it
// refuses while the scene is being left and during the computer's turn. The const_cast lets this
// const method call the layer check.
bool Ball3PlayScene::isGameTouchEnabled() const {
  return isTouchEnabled() && !m_bLeaving && !const_cast<Ball3PlayScene*>(this)->isUpLayerExistAndModal() &&
         !isComputerTurn();
}

// The looser test. It says nothing about leaving or whose turn it is, so pullShotTo() and
// tapButton() add the conditions they need; that is how the pause button can still be tapped by
// key while the computer plays.
bool Ball3PlayScene::isTouchBlocked() const {
  return !isTouchEnabled() || const_cast<Ball3PlayScene*>(this)->isUpLayerExistAndModal();
}

// ---- Shot slider -------------------------------------------------------------------------------

void Ball3PlayScene::resetShotSlider() { m_shot.resetSlider(); }

void Ball3PlayScene::setShotSliderY(float y) { m_shot.setSliderY(y); }

void Ball3PlayScene::showShotPull(float power) { m_shot.showPull(power); }

int Ball3PlayScene::powerForDragY(float dragY) { return Ball3ShotControls::powerForDragY(dragY); }

// Runs a pull on the shot slider. While the finger moves, only the slider and the cue's power
// change; the manager gets the power once, when the pull is let go. The key pull arrives here too,
// as a touch sent through the dispatcher by giveKeyPull().
bool Ball3PlayScene::onClick_Shot(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || m->isRemoteTurn() || isComputerTurn()) return false;
  if (m->getState() != GAMEST_AIM) return false;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur || !touch) return false;
  if (phase == CLICK_EVENT_BEGAN && m_pAutoPlayer) m_pAutoPlayer->clearHint();
  Ball3GameCue* cue = cur->getCue();
  // Power is read from the height in the gauge's own space, so the touch is converted before
  // anything uses it. The cancel test further down works in the scene's space instead.
  const engine::Vec2 g = m_shot.getPowerGauge()->convertToNodeSpace(touch->getLocation());
  cue->setDragPoint(g.x, g.y);

  if (inside) {
    // Taking hold of the slider closes an open spin control, so the shot is not pulled in spin
    // input.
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
      // The sound plays once per cancel: the power is set to 0 just below, so further moves on the
      // left half find nothing to cancel until the finger comes back and pulls again.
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
    // Letting go on the cancel side sends no power to the manager. Putting the slider and the cue
    // back is the work of the move branch above, which is why cancelShotPull() sends a move there
    // before it lets go.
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
  // Earlier phases only claim the press; the action waits until the finger lifts on the button.
  // The aim and hint buttons work the same way.
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  OnClick_SpinEnd();
  return true;
}

bool Ball3PlayScene::OnClick_AngChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isTouchEnabled() || m_bLeaving || !inside) return false;
  // Input mode 0 is required, so this button is refused while the spin control is open. The spin
  // button has no such test, because it must also close that control.
  if (m->getState() != GAMEST_AIM || m->getInputMode() != 0 || m->isRemoteTurn() || isComputerTurn()) return false;
  if (phase != CLICK_EVENT_ENDED) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m->toggleCoarseAim();
  m_shot.showFineAim(!m->isCoarseAim());
  return true;
}

// Keeps the manager's input mode and the spin layer in step; change them together through here. On
// opening, the mark is set from the current player's cue, so it shows the spin the cue already
// holds.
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

// A toggle in spite of its name: in input mode 1 it closes the control, in any other mode it opens
// it.
void Ball3PlayScene::OnClick_SpinEnd() {
  if (m_pGameManager) showSpinControl(m_pGameManager->getInputMode() != 1);
}

void Ball3PlayScene::setSpinMark(float x, float y) { m_shot.setSpinMark(x, y); }

bool Ball3PlayScene::isSpinLayerVisible() const { return m_shot.isSpinLayerVisible(); }

// Touches the layer alone and leaves the manager's input mode as it is. isSpinLayerVisible()
// answers for the layer, while isSpinControlShown() answers for the mode.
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
  // When the guard refuses the click, it also supplies the value to return through claim.
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  m_pAppLink->playSound("BTN_CLICK");
  setPaues(true);
  return true;
}

// Enters or leaves the pause, with the manager's state as the only record of which side we are on.
// Asking for the state already in force does nothing, so repeated calls are harmless. The message
// hold goes on first and comes off last, so it spans the whole pause.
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
  // The progress timer is a scheduler target of its own, paused here and resumed by hand on the
  // way out.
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
  // Going to the background during a running online match gives it up: the manager records it and
  // the other device is told before the pause begins. Otherwise the scene just pauses, except on
  // the result of a single game.
  if (mode() == GAMEMODE_ONLINE && m->isPlaying()) {
    m->setMyGiveup();
    sendGiveup();
  }
  if (!(mode() == GAMEMODE_SINGLE && m->getState() == GAMEST_RESULT)) setPaues(true);
}

// ---- Keys and the wheel ------------------------------------------------------------------------

void Ball3PlayScene::listenForPlayInput(bool listen) {
  engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
  // Both observers are removed first in either case, so turning listening on twice does not
  // register them twice. The callbacks hold a bare this, so listening must be off before the scene
  // is destroyed.
  centre->removeObserver(this, kPlayInputNotification);
  centre->removeObserver(this, KeyFocus::kNotification);
  if (listen) {
    centre->addObserver(this, kPlayInputNotification, [this](engine::Ref* object) {
      if (auto* input = dynamic_cast<engine::Dictionary*>(object)) playInput(*input);
    });
    centre->addObserver(this, KeyFocus::kNotification,
                        [this](engine::Ref* object) { onKey_Focus(KeyFocus::opOf(object)); });
    return;
  }
  m_keyFocus.clear();
  // Leaving: the keys' fingers go as a finger lifted off the glass would.
  liftKeyFinger();
  if (m_pKeyPull) giveKeyPull(engine::TouchPhase::Cancelled, m_keyPullPoint);
}

// Works out afresh for each key which buttons can take the focus: those of the top layer if there
// is one, else the game-over choice, else the result buttons. With none of these on screen the key
// is not taken.
bool Ball3PlayScene::onKey_Focus(const std::string& op) {
  std::vector<CCTouchSprite*> buttons;
  auto offer = [&buttons](std::initializer_list<CCTouchSprite*> list) {
    for (CCTouchSprite* b : list)
      if (KeyFocus::isOffered(b)) buttons.push_back(b);
  };
  if (QdLayer* top = getTopLayer())
    buttons = KeyFocus::layerButtons(top);
  else if (m_results.isGameOverShown())
    offer({m_results.getContinueNo(), m_results.getContinueYes()});
  else if (m_results.getResultKind() >= 0)
    offer({m_results.getResultMenu(), m_results.getResultRetry(), m_results.getShareButton()});
  // Set even when the list is empty, so the focus is not left with the buttons of a screen that
  // has gone.
  m_keyFocus.setButtons(buttons);
  if (buttons.empty()) return false;
  return m_keyFocus.input(op);
}

bool Ball3PlayScene::playInput(const engine::Dictionary& input) {
  const std::string op = input.valueForKey("op");
  // A missing number reads as 0, so a pull without a power is a pull to 0.
  auto number = [&](const char* key) {
    const engine::PlistValue* v = input.objectForKey(key);
    return v ? static_cast<float>(v->asReal()) : 0.0f;
  };
  if (op == "arrows") return moveKeyFinger(number("x"), number("y"));
  if (op == "arrows-end") {
    liftKeyFinger();
    return true;
  }
  if (op == "pull") return pullShotTo(static_cast<int>(number("power")));
  if (op == "pull-release") return releaseShotPull();
  if (op == "pull-cancel") return cancelShotPull();
  if (op == "button") return tapButton(input.valueForKey("name"));
  if (op == "wheel") return turnAimByWheel(engine::Vec2(number("x"), number("y")), static_cast<int>(number("steps")));
  return false;
}

// Plays a finger on the table from arrow steps. The first call presses on the cue ball and moves
// at once; later calls only move, until liftKeyFinger().
bool Ball3PlayScene::moveKeyFinger(float dx, float dy) {
  Ball3GameManager* m = m_pGameManager;
  if (!m || !isGameTouchEnabled()) {
    liftKeyFinger();
    return false;
  }
  const bool spin = m->getInputMode() == 1;
  if (!m_bKeyFinger) {
    // Checked only for a new press. Once the finger is down, routeTablePoint() filters its points
    // by state.
    if (m->getState() != GAMEST_AIM && m->getState() != GAMEST_MOVE_BALL) return false;
    Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
    Ball3GameBall* ball = cur ? m->getBall(cur->getCueBall()) : nullptr;
    if (!ball || !ball->getTouchSprite()) return false;
    // Pressed on the cue ball's centre line: a sideways drag there turns the cue the same way
    // wherever the cue points.
    m_keyFinger = ball->getTouchSprite()->getPosition();
    m_bKeyFinger = true;
    routeTablePoint(0, m_keyFinger);
  }
  // Aiming, a drag to the left at the ball's height turns the cue clockwise; the spin point
  // follows the finger as it is.
  if (spin)
    m_keyFinger += engine::Vec2(dx, dy);
  else
    m_keyFinger += engine::Vec2(-dx, 0.0f);
  routeTablePoint(1, m_keyFinger);
  return true;
}

void Ball3PlayScene::liftKeyFinger() {
  if (!m_bKeyFinger) return;
  // Cleared before the lift is routed, so a call back into this method from the manager finds no
  // finger to lift again.
  m_bKeyFinger = false;
  routeTablePoint(2, m_keyFinger);
}

// Turns a power into a height on the gauge, for feeding powerForDragY() through a touch. More
// power means a lower y: 0 gives kDragMaxY. With a span of 250, power 33 is 82.5, rounded up to 83
// below the top. Powers outside 0 to 100 are clamped.
float Ball3PlayScene::dragYForPower(int power) {
  power = std::max(0, std::min(100, power));
  const float span = kDragMaxY - kDragMinY;
  return kDragMaxY - std::ceil(static_cast<float>(power) * span / 100.0f);
}

// Sends the keys' pull through the touch dispatcher, so it takes the same path as a real finger.
// gaugePoint is in the gauge's space. Only Began may create the touch; any other phase without a
// pull is ignored.
void Ball3PlayScene::giveKeyPull(engine::TouchPhase phase, const engine::Vec2& gaugePoint) {
  engine::Director* director = engine::Director::current();
  engine::Sprite* gauge = m_shot.getPowerGauge();
  if (!director || !gauge || !director->getTouchDispatcher()) return;
  if (!m_pKeyPull) {
    if (phase != engine::TouchPhase::Began) return;
    m_pKeyPull = new engine::Touch();
  }
  m_keyPullPoint = gaugePoint;
  // The keys' own finger id, apart from the pointer's.
  m_pKeyPull->setTouchInfo(-2, gauge->convertToWorldSpace(gaugePoint));
  engine::Touch* touch = m_pKeyPull;
  const bool last = phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled;
  // The member is emptied before the last dispatch, so a handler that ends the pull again finds
  // none. The local pointer keeps the touch for the release below, which gives up the reference
  // taken by new.
  if (last) m_pKeyPull = nullptr;
  director->getTouchDispatcher()->touches({touch}, phase);
  if (last) touch->release();
}

bool Ball3PlayScene::pullShotTo(int power) {
  Ball3GameManager* m = m_pGameManager;
  const bool canPull =
      m && m->getState() == GAMEST_AIM && !isTouchBlocked() && !m_bLeaving && !m->isRemoteTurn() && !isComputerTurn();
  if (!canPull) {
    // A pull the table no longer takes (a popup came, the turn passed) ends where it is.
    if (m_pKeyPull) giveKeyPull(engine::TouchPhase::Cancelled, m_keyPullPoint);
    return false;
  }
  const engine::Vec2 point(kShotRestX, dragYForPower(power));
  giveKeyPull(m_pKeyPull ? engine::TouchPhase::Moved : engine::TouchPhase::Began, point);
  // Looked up after the dispatch, since the pull may not have started or may have been ended by a
  // handler on the way.
  return m_pKeyPull != nullptr;
}

bool Ball3PlayScene::releaseShotPull() {
  if (!m_pKeyPull) return false;
  giveKeyPull(engine::TouchPhase::Ended, m_keyPullPoint);
  return true;
}

bool Ball3PlayScene::cancelShotPull() {
  if (!m_pKeyPull) return false;
  // Off the slider onto the left half of the screen, as a finger cancels, and let go there.
  engine::Sprite* gauge = m_shot.getPowerGauge();
  // Chosen in the scene's space, where the cancel line is measured, then taken through world space
  // into the gauge's, which giveKeyPull() expects.
  const engine::Vec2 left =
      gauge ? gauge->convertToNodeSpace(convertToWorldSpace(engine::Vec2(kCancelLineX / 2, 400))) : m_keyPullPoint;
  giveKeyPull(engine::TouchPhase::Moved, left);
  // The move may itself have ended the pull, so it is checked again.
  if (m_pKeyPull) giveKeyPull(engine::TouchPhase::Ended, left);
  return true;
}

// Taps a button by name with a real press and lift at its centre, so its own handler and
// conditions apply. An unknown name or a button that is hidden, itself or through a parent,
// returns false; true means the tap was sent, not that the button acted on it.
bool Ball3PlayScene::tapButton(const std::string& name) {
  CCTouchSprite* button = name == "spin"          ? m_shot.getSpinButton()
                          : name == "angle"       ? m_shot.getAngleButton()
                          : name == "hint"        ? m_pHintButton
                          : name == "replay"      ? m_replay.getReplayButton()
                          : name == "replay-half" ? m_replay.getHalfButton()
                          : name == "pause"       ? m_pPauseButton
                                                  : nullptr;
  engine::Director* director = engine::Director::current();
  if (!button || !director || !director->getTouchDispatcher() || isTouchBlocked() || m_bLeaving) return false;
  if (!button->isVisible() || !button->getIsParentVisible(button)) return false;
  const engine::Size size = button->getContentSize();
  engine::Touch* touch = new engine::Touch();
  touch->setTouchInfo(-3, button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
  director->getTouchDispatcher()->touches({touch}, engine::TouchPhase::Began);
  director->getTouchDispatcher()->touches({touch}, engine::TouchPhase::Ended);
  touch->release();
  return true;
}

bool Ball3PlayScene::turnAimByWheel(const engine::Vec2& point, int steps) {
  // The wheel borrows the arrow keys' finger, so it stands back while that finger is down;
  // otherwise its lift would end the arrow drag.
  if (steps == 0 || m_bKeyFinger) return false;
  // The table with its rails, in the scene's space (the buttons and the gauge lie beside it).
  const engine::Vec2 p = convertToNodeSpace(point);
  if (p.x < kTableLeft || p.x > kTableRight || p.y < kTableBottom || p.y > kTableTop) return false;
  // Each wheel event is a whole drag: press, one move of kWheelStep per step, lift. With 3 steps
  // while aiming, the finger goes 3 * kWheelStep to the left.
  if (!moveKeyFinger(kWheelStep * static_cast<float>(steps), 0.0f)) return false;
  liftKeyFinger();
  return true;
}

}  // namespace vantelo
