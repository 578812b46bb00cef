/*
 * Supplies a link whose reads give 0 and whose writes are dropped; one static object, built on the
 * first call, serves every caller of silentLink().
 */
#include "table/Ball3GameEngineAppLink.h"

namespace vantelo {

namespace {

class SilentLink final : public Ball3GameEngineAppLink {
 public:
  void playBallCollideSound() override {}
  int getSingleScoreTotal(unsigned) override { return 0; }
  void setSingleScoreTotal(unsigned, int) override {}
  int getSingleAddScoreCnt() override { return 0; }
  void setSingleAddScoreCnt(int) override {}
  void saveSaveData() override {}
};

}  // namespace

Ball3GameEngineAppLink* Ball3GameEngineAppLink::silentLink() {
  static SilentLink link;
  return &link;
}

}  // namespace vantelo
