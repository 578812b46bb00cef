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
  Ball3GameManager* getManager() const { return m_pManager; }
  PlayerDataInfo* getInfo() const { return m_pInfo; }
  // The turn index at which this player plays, and the ball it strikes.
  int getSlot() const { return m_nSlot; }
  void setSlot(int slot) { m_nSlot = slot; }
  int getCueBall() const { return m_nCueBall; }
  void setCueBall(int ball) { m_nCueBall = ball; }
  bool isRoomOwner() const { return m_bRoomOwner; }
  void setRoomOwner(bool owner) { m_bRoomOwner = owner; }
  // The turn clock: running, seconds gone and seconds allowed.
  bool isClockRunning() const { return m_bClockRunning; }
  float getElapsed() const { return m_fElapsed; }
  void setElapsed(float seconds) { m_fElapsed = seconds; }
  float getLimit() const { return m_fLimit; }
  void setLimit(float seconds) { m_fLimit = seconds; }

 private:
  using engine::Node::init;

  Ball3GameManager* m_pManager;
  PlayerDataInfo* m_pInfo;  // not owned
  Ball3GameCue* m_pCue;     // owned
  int m_nSlot;
  int m_nCueBall;
  bool m_bRoomOwner;
  bool m_bClockRunning;
  float m_fElapsed;
  float m_fLimit;
};

}  // namespace vantelo
