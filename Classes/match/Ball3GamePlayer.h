#pragma once
// One player of a match: the profile record, the turn index at which it plays, its cue ball, its
// cue, and its turn clock.
#include "engine/core/Node.h"

namespace vantelo {

class Ball3GameCue;
class Ball3GameManager;
class PlayerDataInfo;

class Ball3GamePlayer : public engine::Node {
 public:
  static Ball3GamePlayer* create(Ball3GameManager* manager, PlayerDataInfo* info);
  Ball3GamePlayer();
  ~Ball3GamePlayer() override;

  bool init(Ball3GameManager* manager, PlayerDataInfo* info);

  void showCue();
  void hideCue();
  void changeCue();

  // Turn clock.
  void initGameTime();
  void resetGameTime(float limit);
  // 1 while time is left, 0 when it has just run out.
  int checkGameTime(float dt);
  float getRemainTimePercent() const;
  bool isInTurn() const;

  Ball3GameCue* getCue() const { return m_pCue; }

  Ball3GameManager* m_pManager;
  PlayerDataInfo* m_pInfo;  // not owned
  Ball3GameCue* m_pCue;     // owned
  int m_nSlot;
  int m_nCueBall;
  bool m_bRoomOwner;
  bool m_bClockRunning;
  float m_fElapsed;
  float m_fLimit;

 private:
  using engine::Node::init;
};

}  // namespace vantelo
