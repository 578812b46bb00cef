#pragma once
// What the rules engine asks of the application: the collision sound and the single-play totals of
// the save data. Every call the engine makes outside the table goes through here. The engine starts
// with the silent link; the match gives it the one backed by the application.

namespace vantelo {

class Ball3GameEngineAppLink {
 public:
  virtual ~Ball3GameEngineAppLink() = default;

  virtual void playBallCollideSound() = 0;
  // Running single-play total of a game kind (3 or 4 balls).
  virtual int getSingleScoreTotal(unsigned gameKind) = 0;
  virtual void setSingleScoreTotal(unsigned gameKind, int total) = 0;
  virtual int getSingleAddScoreCnt() = 0;
  virtual void setSingleAddScoreCnt(int count) = 0;
  virtual void saveSaveData() = 0;

  // A link that plays nothing and keeps nothing, for engines that only simulate (the computer's
  // search, benchmarks, a server); safe to share between threads.
  static Ball3GameEngineAppLink* silentLink();
};

}  // namespace vantelo
