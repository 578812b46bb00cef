#pragma once
// The application manager as the rules engine uses it: the collision sound and the single-play
// totals of the save data. Every call the engine makes into the application goes through here.

namespace vantelo {

class Ball3GameEngineAppLink {
 public:
  virtual ~Ball3GameEngineAppLink() = default;

  virtual void playBallCollideSound();
  // Running single-play total of a game kind (3 or 4 balls).
  virtual int getSingleScoreTotal(unsigned gameKind);
  virtual void setSingleScoreTotal(unsigned gameKind, int total);
  virtual int getSingleAddScoreCnt();
  virtual void setSingleAddScoreCnt(int count);
  virtual void saveSaveData();

  // The link to the application manager singleton.
  static Ball3GameEngineAppLink* sharedLink();
  // A link that plays nothing and keeps nothing, for engines that only simulate (the computer's
  // search, benchmarks); safe to share between threads.
  static Ball3GameEngineAppLink* silentLink();
};

}  // namespace vantelo
