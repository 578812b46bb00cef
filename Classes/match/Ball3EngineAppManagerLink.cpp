/*
 * Passes the rules engine's calls on to the application manager or its save data. Both are looked
 * up again at each call, so no pointer is kept that could go stale. Without a manager, totals and
 * counts read as 0, and writes, saves and sounds do nothing.
 */
#include "match/Ball3EngineAppManagerLink.h"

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

void Ball3EngineAppManagerLink::playBallCollideSound() {
  if (AppManager* app = AppManager::sharedAppManager()) {
    app->playSoundEffect("BALL_COLLIDE_S");
  }
}

int Ball3EngineAppManagerLink::getSingleScoreTotal(unsigned gameKind) {
  SaveData* data = saveData();
  if (!data) {
    return 0;
  }
  // Every kind but 3 falls to the four-ball total, so 4 and 0 read the same score.
  return gameKind == 3 ? data->get3BallScore() : data->get4BallScore();
}

void Ball3EngineAppManagerLink::setSingleScoreTotal(unsigned gameKind, int total) {
  SaveData* data = saveData();
  if (!data) {
    return;
  }
  // Must split the kinds as the getter does, or a total would be read back from the other score.
  if (gameKind == 3) {
    data->set3BallScore(total);
  } else {
    data->set4BallScore(total);
  }
}

int Ball3EngineAppManagerLink::getSingleAddScoreCnt() {
  SaveData* data = saveData();
  return data ? data->getSingleAddScoreCnt() : 0;
}

void Ball3EngineAppManagerLink::setSingleAddScoreCnt(int count) {
  if (SaveData* data = saveData()) {
    data->setSingleAddScoreCnt(count);
  }
}

void Ball3EngineAppManagerLink::saveSaveData() {
  if (AppManager* app = AppManager::sharedAppManager()) {
    app->saveSaveData();
  }
}

Ball3EngineAppManagerLink* Ball3EngineAppManagerLink::sharedLink() {
  static Ball3EngineAppManagerLink link;
  return &link;
}

}  // namespace vantelo
