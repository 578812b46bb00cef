#pragma once
// The application side as the match controller uses it: sounds, toasts, strings, the match-host
// flag, the two profile records, the save data and the host command path. Every call the
// controller makes into the application goes through here, so that two controllers in one process
// can stand for two devices.
#include <json/json.h>

#include <string>

namespace vantelo {

class PlayerDataInfo;
class SaveData;

class Ball3GameAppLink {
 public:
  virtual ~Ball3GameAppLink() = default;

  virtual void playSound(const std::string& name);
  virtual void toast(const std::string& text);
  // Localised text of a key, "" when missing.
  virtual std::string getString(const std::string& key);

  // The device that drives the opening of every game of an online match.
  virtual bool isMatchHost();
  virtual void setMatchHost(bool host);

  // The local player's own profile record and the opponent's, as the application keeps them.
  virtual PlayerDataInfo* getMyInfo();
  virtual PlayerDataInfo* getOppInfo();

  // Null once the application manager is gone.
  virtual SaveData* getSaveData();
  virtual void saveSaveData();
  // Hands the statistics to the host's store.
  virtual void setMyWinLose();
  // Sends the statistics to the opponent.
  virtual void sendMyWinLose();

  // A command for the host's multiplayer service; the reply is not used.
  virtual void sendHostCommand(const Json::Value& command);

  // The link to the application manager singleton and the bridge.
  static Ball3GameAppLink* sharedLink();
};

}  // namespace vantelo
