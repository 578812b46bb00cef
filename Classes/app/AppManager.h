#pragma once

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "multiplayer/QdPlayGameListener.h"
#include "utils/utils.h"

class QdLayer;
class UMutex;

namespace engine {
class HttpClient;
struct HttpResponse;
}  // namespace engine

namespace vantelo {

class PlayerDataInfo;
class SaveData;

// Completion of a request to the game-data server: a member function of the target.
typedef void (engine::Ref::*SvrResponseHandler)(engine::HttpClient*, engine::HttpResponse*);

// The application-wide singleton: settings, sounds, string table, save data, clock, the two
// player profiles, the main layer, scene coordination flags, the multiplayer event queue.
class AppManager : public engine::Ref, public QdPlayGameListener {
 public:
  static AppManager* sharedAppManager();
  // The manager if the launch made it and the teardown has not purged it; never makes one (the
  // host's own threads use this: the manager is built on the engine thread, at launch).
  static AppManager* existingAppManager();
  static bool wasPurged();
  // Runs the teardown hooks, then releases the manager.
  static void purgeSharedAppManager();
  // Purges and lets the next sharedAppManager() create a manager again, as in a new process
  // (tests run many launches in one process).
  static void resetSharedAppManagerForNewRun();

  AppManager();
  ~AppManager() override;
  bool init();

  // Main layer: the scene that receives onPause()/onResume().
  void setMainLayer(QdLayer* layer);
  QdLayer* getMainLayer() const;

  // Sound effects from the catalogue "raw/SoundEffects.plist", files under "mfx/".
  bool soundLoad();
  bool soundUnLoad();
  unsigned int playSoundEffect(const std::string& name);  // effect id, 0 if nothing played
  void stopSoundEffect(unsigned int id);
  void playBackgroundTrack(const std::string& file);
  void stopBackgroundTrack();
  void soundResume();

  // Localised string table chosen by the device language.
  bool stringLoad();
  bool stringUnLoad();
  const std::string& getstringData(const std::string& key) const;  // "" when missing
  static std::string stringFileForLanguage(const std::string& language);

  // Millisecond clock (Korean time).
  void setSvrTimeMs(long long seconds);
  void tick(float dt);
  void refreshTime();
  utils::_timeData getTime();
  long long getSvrTimeMs() const { return m_svrTimeMs; }

  // Pictures downloaded for promotions, deleted at exit. Only plain file names inside the
  // writable directory are accepted.
  void addDownImgFiles(const std::string& name);
  void checkDownImgFiles();
  static bool isPlainFileName(const std::string& name);
  // Where the picture downloader keeps `name` ("" for a name that is not plain).
  static std::string downImgPath(const std::string& name);

  // Stored settings; every setter flushes at once.
  bool getMusicOn() const;
  void setMusicOn(bool on);
  bool getSoundOn() const;
  void setSoundOn(bool on);
  bool getAgree() const;
  void setAgree(bool agree);
  bool getCloudRest() const;
  void setCloudRest(bool reset);
  int getReviewPlayCnt() const;
  void setReviewPlayCnt(int n);
  bool getReviewClicked() const;
  void setReviewClicked(bool clicked);
  bool getYoutubeShowOn() const;
  void setYoutubeShowOn(bool on);
  bool getAchivRegistered(int n) const;
  void setAchivRegistered(int n, bool registered);
  int getPlayCnt() const;
  void setPlayCnt(int n);

  void vibrate(long long ms);
  // Polls for the host's go-ahead (continueAndroidAgree) and then runs the agreement scene.
  void scheduleAndroidAgreeCheck(float interval);
  void checkAndroidAgree(float dt);

  // Save data ("qdgames.sav") and the statistics handed to the host and the opponent. A save hands
  // the bytes to the shared engine::SaveWriter and returns (at once, unless the application is in
  // the background); the manager's teardown waits for what is queued.
  void loadSaveData();
  void saveSaveData();
  // Called once when the application's teardown purges the manager, before anything goes (the
  // play scene counts a running online game as lost there). One hook per owner; a null hook
  // drops the owner's.
  void setTeardownHook(const void* owner, std::function<void()> hook);
  void setMyWinLose();
  void sendMyWinLose();
  // Merges the host's cloud copy (JSON text of the twelve statistics) into the record.
  void mergeCloudSaveData(const std::string& value);
  SaveData* getSaveData() const { return m_pSaveData; }

  // Game-data server.
  void connectDoor();
  void connectDoorEnd(engine::HttpClient* client, engine::HttpResponse* response);
  void conSvr(const std::string& url, const char* data, int length, engine::Ref* target, SvrResponseHandler callback);
  void conSvrData(const std::string& url, const char* data, int length, engine::Ref* target,
                  SvrResponseHandler callback, void* userData);
  std::string makeJsonData(const Json::Value& json);
  std::string decriptJsonData(const std::string& text);
  void receiveGift(int giftIdx);
  void GiftEnd(engine::HttpClient* client, engine::HttpResponse* response);

  // Multiplayer listeners and events.
  void addQdPlayGameListener(QdPlayGameListener* listener);
  void removeQdPlayGameListener(QdPlayGameListener* listener);
  std::vector<QdPlayGameListener*>* getQdPlayGameListener() const { return m_pListeners; }
  void setQdPlayGameListener(std::vector<QdPlayGameListener*>* listeners);
  void gameMessageTimer(float dt);
  void QdPlayGameMessageEnd(std::string text);

  void onLoginSuccess() override;
  void onLoginFail() override;
  void onLogoutSuccess() override;
  void onLogoutFail() override;
  void onLoginInvited() override;
  void onInvited() override;
  void onError(std::string msg) override;
  void onMessage(std::string msg) override;
  void onSetData(std::string msg) override;

  // Queue of texts from the host's multiplayer service, oldest first. Appending is safe from
  // any thread; the manager need not exist yet.
  static void appendQdPlayGameMessage(const std::string& text);
  static size_t getQdPlayGameMessageCount();
  static std::vector<std::string> copyQdPlayGameMessages();
  static bool peekOldestQdPlayGameMessage(std::string& out);
  static void removeQdPlayGameMessages(const std::string& text);  // every entry equal to text
  static void clearQdPlayGameMessages();

  // Profiles of the current match: the local player's and the opponent's (owned, made by init()).
  PlayerDataInfo* getMyInfo() const { return m_pMyInfo; }
  PlayerDataInfo* getOppInfo() const { return m_pOppInfo; }

  // Coordination flags of the scenes.
  // The play scene is paused: the event pump holds incoming events meanwhile.
  bool isMessageHold() const { return m_bMessageHold; }
  void setMessageHold(bool hold) { m_bMessageHold = hold; }
  // The application was opened from a game invitation.
  bool isLoginInvited() const { return m_bLoginInvited; }
  void setLoginInvited(bool invited) { m_bLoginInvited = invited; }
  // An invitation arrived while the application was running.
  bool isInviteReceived() const { return m_bInviteReceived; }
  bool isTitleShown() const { return m_bTitleShown; }
  void setTitleShown(bool shown) { m_bTitleShown = shown; }
  bool isPlayShown() const { return m_bPlayShown; }
  void setPlayShown(bool shown) { m_bPlayShown = shown; }
  // Signed in to the host's game service.
  bool isSignedIn() const { return m_bSignedIn; }
  void setSignedIn(bool signedIn) { m_bSignedIn = signedIn; }
  // This device opens the online game.
  bool isMatchHost() const { return m_pMatchHost && *m_pMatchHost != 0; }
  void setMatchHost(bool host) {
    if (m_pMatchHost) *m_pMatchHost = host ? 1 : 0;
  }

 private:
  void runTeardownHooks();

  utils::_timeData m_tmNow;
  long long m_svrTimeMs;
  PlayerDataInfo* m_pMyInfo;
  PlayerDataInfo* m_pOppInfo;
  std::map<std::string, std::string>* m_pStringDict;
  std::map<std::string, std::string>* m_pSoundDict;  // effect name -> its file under the sound folder
  std::map<std::string, bool>* m_pSoundLoaded;
  QdLayer* m_pMainLayer;
  std::vector<QdPlayGameListener*>* m_pListeners;
  bool m_bMessageHold;
  bool m_bLoginInvited;
  bool m_bInviteReceived;
  bool m_bTitleShown;
  bool m_bPlayShown;
  bool m_bSignedIn;
  unsigned char* m_pMatchHost;
  SaveData* m_pSaveData;
  UMutex* m_pMutex;  // the queue's lock (process-wide, shared by every manager)
  bool m_bScheduled;
  bool m_bSaveBlocked;     // the damaged save file could not be kept aside: never write over it
  bool m_bSaveDamageTold;  // the player heard about the damaged save file
  std::vector<std::pair<const void*, std::function<void()>>> m_teardownHooks;
};

}  // namespace vantelo
