/*
 * Stands in for the application with fixed answers: what the scene reports is dropped, and the
 * setters change nothing that a getter returns. The only live state is the two player infos and
 * the save data, which the scene reads and changes through the pointers handed out here.
 */
#pragma once
// A device's application side that records nothing and sends nowhere: the play scene runs on it
// alone (benchmarks, the message fuzzer).
#include <string>
#include <utility>

#include "app/SaveData.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3SceneAppLink.h"

namespace scenetest {

class QuietSceneLink : public vantelo::Ball3SceneAppLink {
 public:
  // The arguments hold for the object's whole life, since setMatchHost() is ignored: a link built
  // with host false keeps answering false.
  explicit QuietSceneLink(std::string country = "kr", bool host = true)
      : my(new vantelo::PlayerDataInfo()),
        opp(new vantelo::PlayerDataInfo()),
        m_strCountry(std::move(country)),
        m_bHost(host) {}
  // Gives up the one reference each info was created with. A scene made with this link has to go
  // first, because its teardown still reads the link.
  ~QuietSceneLink() override {
    my->release();
    opp->release();
  }
  void playSound(const std::string&) override {}
  void toast(const std::string&) override {}
  std::string getString(const std::string&) override { return std::string(); }
  bool isMatchHost() override { return m_bHost; }
  void setMatchHost(bool) override {}
  vantelo::PlayerDataInfo* getMyInfo() override { return my; }
  vantelo::PlayerDataInfo* getOppInfo() override { return opp; }
  vantelo::SaveData* getSaveData() override { return &save; }
  // Changes to the save data live in this object alone and end with it.
  void saveSaveData() override {}
  void setMyWinLose() override {}
  void sendMyWinLose() override {}
  void sendHostCommand(const Json::Value&) override {}
  bool getSoundOn() override { return false; }
  void setSoundOn(bool) override {}
  void setMusicOn(bool) override {}
  int getReviewPlayCnt() override { return 0; }
  void setReviewPlayCnt(int) override {}
  bool getReviewClicked() override { return true; }
  void setReviewClicked(bool) override {}
  void setAchivRegistered(int, bool) override {}
  void setMessageHold(bool) override {}
  bool isPlayShown() override { return true; }
  void setPlayShown(bool) override {}
  bool isInvitePending() override { return false; }
  void addListener(QdPlayGameListener*) override {}
  void removeListener(QdPlayGameListener*) override {}
  void setMainLayer(QdLayer*) override {}
  // The clock stands still, so a time span measured with it comes out as 0.
  long long getClockMs() override { return 0; }
  unsigned playSoundId(const std::string&) override { return 0; }
  void stopSound(unsigned) override {}
  std::string getServerCountry() override { return m_strCountry; }

  vantelo::PlayerDataInfo* my;
  vantelo::PlayerDataInfo* opp;
  vantelo::SaveData save;
  std::string m_strCountry;
  bool m_bHost;
};

}  // namespace scenetest
