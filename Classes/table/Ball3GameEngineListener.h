#pragma once
// What the rules engine tells its owner about the table. Every operation has an empty default, so
// an owner overrides only what it needs; the engine skips every call when it has no listener.
#include <box2d/box2d.h>

namespace vantelo {

enum TargetBallKind : int {
  TARGET_BALL_NONE = 0,
};

class Ball3GameEngineListener {
 public:
  virtual void Step(float dt) { (void)dt; }
  virtual void StepEnd(float dt) { (void)dt; }
  virtual void JointDestroyed(b2Joint* joint) { (void)joint; }
  virtual void BeginContact(b2Contact* contact) { (void)contact; }
  virtual void EndContact(b2Contact* contact) { (void)contact; }
  virtual void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    (void)contact;
    (void)oldManifold;
  }
  virtual void PostSolve(const b2Contact* contact, const b2ContactImpulse* impulse) {
    (void)contact;
    (void)impulse;
  }
  virtual void Turn_Run_start() {}
  virtual void Turn_Run_end() {}
  virtual void Hole_TurnEvent(int a, int b) {
    (void)a;
    (void)b;
  }
  virtual void Hole_Event(int a, int b, bool c) {
    (void)a;
    (void)b;
    (void)c;
  }
  virtual void Hole_EventEnd() {}
  virtual void OnTargetBallDetermined(TargetBallKind first, TargetBallKind second) {
    (void)first;
    (void)second;
  }
  virtual void OnBallDie(int index) { (void)index; }
  virtual void OnFirstBallCollide(int index, float x, float y, float speed) {
    (void)index;
    (void)x;
    (void)y;
    (void)speed;
  }
  // The body is still valid during the call and destroyed right after it.
  virtual void OnDestroyPenaltyBody(b2Body* body, bool collected) {
    (void)body;
    (void)collected;
  }
  virtual void onBlockBodyCollide(b2Body* body) { (void)body; }

 protected:
  // Never deleted through this interface: the engine does not own its listener.
  ~Ball3GameEngineListener() = default;
};

}  // namespace vantelo
