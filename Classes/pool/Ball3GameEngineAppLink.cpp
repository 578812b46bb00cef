/*
 * Passes the engine's sound and single-play score calls on to the application manager and its save
 * data. The manager is looked up at each call, never kept; without it reads give 0 and the other
 * calls do nothing. Setters change the SaveData object, and saveSaveData is a separate call that
 * has to follow them.
 */
#include "pool/Ball3GameEngineAppLink.h"

#include "app/AppManager.h"
#include "app/SaveData.h"

namespace vantelo {

namespace {

// The manager is gone after the launch teardown; nothing is played or saved then.
SaveData* saveData() {
  AppManager* app = AppManager::sharedAppManager();
  return app ? app->getSaveData() : nullptr;
}

}  // namespace

void Ball3GameEngineAppLink::playBallCollideSound() {
  if (AppManager* app = AppManager::sharedAppManager()) {
    app->playSoundEffect("BALL_COLLIDE_S");
  }
}

int Ball3GameEngineAppLink::getSingleScoreTotal(unsigned gameKind) {
  SaveData* data = saveData();
  if (!data) {
    return 0;
  }
  // Any kind other than 3 uses the 4-ball total, here and in the setter.
  return gameKind == 3 ? data->get3BallScore() : data->get4BallScore();
}

void Ball3GameEngineAppLink::setSingleScoreTotal(unsigned gameKind, int total) {
  SaveData* data = saveData();
  if (!data) {
    return;
  }
  if (gameKind == 3) {
    data->set3BallScore(total);
  } else {
    data->set4BallScore(total);
  }
}

int Ball3GameEngineAppLink::getSingleAddScoreCnt() {
  SaveData* data = saveData();
  return data ? data->getSingleAddScoreCnt() : 0;
}

void Ball3GameEngineAppLink::setSingleAddScoreCnt(int count) {
  if (SaveData* data = saveData()) {
    data->setSingleAddScoreCnt(count);
  }
}

void Ball3GameEngineAppLink::saveSaveData() {
  if (AppManager* app = AppManager::sharedAppManager()) {
    app->saveSaveData();
  }
}

Ball3GameEngineAppLink* Ball3GameEngineAppLink::sharedLink() {
  // Built at the first call and shared by all callers, who must not delete it.
  static Ball3GameEngineAppLink link;
  return &link;
}

namespace {

// Overrides each call so that an engine given this link through setAppLink plays no sound and
// leaves the saved scores alone.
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
