#pragma once
// The rules engine's link to the application manager: the collision sound through the manager, the
// single-play totals in its save data. The match controller hands it to the engine it owns.
#include "table/Ball3GameEngineAppLink.h"

namespace vantelo {

class Ball3EngineAppManagerLink final : public Ball3GameEngineAppLink {
 public:
  void playBallCollideSound() override;
  int getSingleScoreTotal(unsigned gameKind) override;
  void setSingleScoreTotal(unsigned gameKind, int total) override;
  int getSingleAddScoreCnt() override;
  void setSingleAddScoreCnt(int count) override;
  void saveSaveData() override;

  // The one link of the process; the manager is looked up at each call, so it outlives the manager.
  static Ball3EngineAppManagerLink* sharedLink();
};

}  // namespace vantelo
