// The application side of the rules engine for the shot series: no sound, no save data. The series
// builds the engine without the application layers above it (and for machines where they do not
// exist), so this file stands in for the engine's link to the application manager.
#include "pool/Ball3GameEngineAppLink.h"

namespace vantelo {

void Ball3GameEngineAppLink::playBallCollideSound() {}
int Ball3GameEngineAppLink::getSingleScoreTotal(unsigned) { return 0; }
void Ball3GameEngineAppLink::setSingleScoreTotal(unsigned, int) {}
int Ball3GameEngineAppLink::getSingleAddScoreCnt() { return 0; }
void Ball3GameEngineAppLink::setSingleAddScoreCnt(int) {}
void Ball3GameEngineAppLink::saveSaveData() {}

Ball3GameEngineAppLink* Ball3GameEngineAppLink::sharedLink() {
  static Ball3GameEngineAppLink link;
  return &link;
}

}  // namespace vantelo
