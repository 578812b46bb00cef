#pragma once
// What a ball node asks of the match controller and, through it, of the play scene: the engine whose
// bodies it follows, whether touches are taken, and where they go. Every answer has a default, so
// without a match around it a ball node takes no touches.
#include <box2d/box2d.h>

namespace engine {
class Event;
class Touch;
}  // namespace engine

namespace vantelo {

class Ball3GameBall;
class Ball3GameEngine;

class Ball3GameBallController {
 public:
  // Cue-ball index of the player in turn, -1 when no player is in turn.
  virtual int getTurnCueBall() const { return -1; }
  // The engine whose ball bodies the ball nodes follow.
  virtual Ball3GameEngine* getGameEngine() const { return nullptr; }
  // The play scene takes game touches (no modal layer or pause overlay above it).
  virtual bool isGameTouchEnabled() const { return false; }
  // Online play: the local player is in turn. Always true outside online play.
  virtual bool isLocalTurn() const { return true; }
  // The controller is aiming (its turn clock runs).
  virtual bool isAimState() const { return false; }
  // The play scene's spin control is open.
  virtual bool isSpinControlShown() const { return false; }
  // Opens the play scene's spin control when closed, closes it when open.
  virtual void toggleSpinControl() {}
  // Table touches in the scene's coordinates (aiming, moving the ball in hand).
  virtual bool MouseDown(engine::Touch* touch, engine::Event* event, const b2Vec2& point) {
    (void)touch, (void)event, (void)point;
    return false;
  }
  virtual void MouseMove(engine::Touch* touch, engine::Event* event, const b2Vec2& point) {
    (void)touch, (void)event, (void)point;
  }
  // Turns the cue of the player in turn to aim at this ball.
  virtual void aimCueAtBall(Ball3GameBall* ball) { (void)ball; }

 protected:
  ~Ball3GameBallController() = default;
};

}  // namespace vantelo
