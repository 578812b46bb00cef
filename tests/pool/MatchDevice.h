#pragma once
// One device's application side for the match tests and benchmarks.
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/core/Node.h"
#include "match/Ball3GameAppLink.h"
#include "multiplayer/PlayerDataInfo.h"

namespace matchtest {

// One device's application side: its own host flag, profiles and save data; what it shows and
// sends is recorded, and the commands it hands to the host go to `transport` when one is set.
class Device : public vantelo::Ball3GameAppLink {
 public:
  Device() : my(new vantelo::PlayerDataInfo()), opp(new vantelo::PlayerDataInfo()) {}
  // A play scene made for this device goes before the device does: its teardown still reads the
  // device (an online game in play is counted lost as the scene goes).
  ~Device() override {
    for (engine::Node* scene : m_scenes) {
      scene->removeFromParentAndCleanup(true);
      scene->release();
    }
    my->release();
    opp->release();
  }
  void adopt(engine::Node* scene) {
    scene->retain();
    m_scenes.push_back(scene);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void playSound(const std::string& name) override { sounds.push_back(name); }
  void toast(const std::string& text) override { toasts.push_back(text); }
  std::string getString(const std::string& key) override { return key == "turn" ? " turn" : std::string(); }
  bool isMatchHost() override { return host; }
  void setMatchHost(bool h) override { host = h; }
  vantelo::PlayerDataInfo* getMyInfo() override { return my; }
  vantelo::PlayerDataInfo* getOppInfo() override { return opp; }
  vantelo::SaveData* getSaveData() override { return &save; }
  void saveSaveData() override { ++saves; }
  void setMyWinLose() override {}
  void sendMyWinLose() override { ++winLoseSent; }
  void sendHostCommand(const Json::Value& command) override {
    commands.push_back(command);
    if (transport) transport(command);
  }

  // The in-game messages sent so far, parsed back from the "sendmessage" commands.
  std::vector<Json::Value> messages() const {
    std::vector<Json::Value> out;
    for (const Json::Value& c : commands) {
      Json::Value m;
      if (c["command"].asString() == "sendmessage" && vantelo::parseJsonText(c["ret_msg"].asString(), m))
        out.push_back(m);
    }
    return out;
  }
  int countToast(const std::string& text) const {
    int n = 0;
    for (const std::string& t : toasts) n += t == text ? 1 : 0;
    return n;
  }

  bool host = false;
  vantelo::PlayerDataInfo* my;
  vantelo::PlayerDataInfo* opp;
  vantelo::SaveData save;
  int saves = 0;
  int winLoseSent = 0;
  std::vector<std::string> sounds;
  std::vector<std::string> toasts;
  std::vector<Json::Value> commands;
  std::function<void(const Json::Value&)> transport;

 private:
  std::vector<engine::Node*> m_scenes;
};

}  // namespace matchtest
