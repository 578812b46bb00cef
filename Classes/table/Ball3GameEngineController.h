#pragma once
// What the rules engine reads from and writes to the match controller while it runs. The match
// controller implements it next to the engine's listener; a simulation brings its own.
#include <box2d/box2d.h>

#include "table/GameTypes.h"

namespace vantelo {

// The controller's record of one bonus target, kept behind the target body's sprite.
struct BonusTargetInfo {
  int kind;  // 0 big, 1 medium, 2 small
  int multiplier;
  bool active;  // collectable; the engine clears it when ball 0 collects the target
};

class Ball3GameEngineController {
 public:
  // Cue-ball index of the player in turn, -1 when no player is in turn.
  virtual int getTurnCueBall() const = 0;
  // Aim overlap in pixels kept by the cue of the player in turn (0 without a target).
  virtual float getTurnAimOverlap() const = 0;
  virtual GameMode getGameMode() const = 0;
  // Ball 0 collected a bonus target this turn, and the multiplier it gave.
  virtual bool getBonusHit() const = 0;
  virtual float getMultiplier() const = 0;
  // The controller's record of a bonus target body, null when it has none.
  virtual BonusTargetInfo* getBonusTargetInfo(b2Body* target) = 0;

  // Single play: the chances are used up.
  virtual void setSingleGameOver() = 0;
  // Online play: the current turn scored.
  virtual void setTurnScore(int score) = 0;
  // Single play: a scoring shot has been saved; the play scene reports its achievements.
  virtual void sendSingleScoreAchievements() = 0;

  // A shot starts in a new world: each bonus target's body is replaced by one in the same place
  // with the same user data. Both bodies are alive during the call; whatever is kept by the old
  // body moves to the new one.
  virtual void penaltyBodyRebuilt(b2Body* oldBody, b2Body* newBody) { (void)oldBody, (void)newBody; }

 protected:
  ~Ball3GameEngineController() = default;
};

}  // namespace vantelo
