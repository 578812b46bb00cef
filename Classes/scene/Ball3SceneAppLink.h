#pragma once
// The application side as the play scene uses it beyond what the controller needs: the stored
// settings it reads and writes, the event-queue hold and the in-play flag, the listener and
// main-layer registration, the millisecond clock, sounds with ids, and the country variable.
// A device in a test derives from this to stand for its own application.
#include <functional>
#include <string>

#include "match/Ball3GameAppLink.h"

class QdLayer;
class QdPlayGameListener;

namespace vantelo {

class Ball3SceneAppLink : public Ball3GameAppLink {
 public:
  // Stored settings.
  virtual bool getSoundOn();
  virtual void setSoundOn(bool on);
  virtual void setMusicOn(bool on);
  virtual int getReviewPlayCnt();
  virtual void setReviewPlayCnt(int n);
  virtual bool getReviewClicked();
  virtual void setReviewClicked(bool clicked);
  virtual void setAchivRegistered(int n, bool registered);

  // The multiplayer event queue waits while this is set.
  virtual void setMessageHold(bool hold);
  // The play scene is shown: in-game messages are for it.
  virtual bool isPlayShown();
  virtual void setPlayShown(bool shown);
  // An invitation waits to be handled (no interstitial then).
  virtual bool isInvitePending();
  virtual void addListener(QdPlayGameListener* listener);
  virtual void removeListener(QdPlayGameListener* listener);
  virtual void setMainLayer(QdLayer* layer);
  // `hook` runs once when the application's teardown begins, while its save data can still be
  // written (null drops the owner's hook).
  virtual void setTeardownHook(const void* owner, std::function<void()> hook);

  // The application's millisecond clock.
  virtual long long getClockMs();

  // A sound effect whose id can stop it again; 0 when nothing played.
  virtual unsigned playSoundId(const std::string& name);
  virtual void stopSound(unsigned id);

  // The country server variable ("" when unknown).
  virtual std::string getServerCountry();

  // Over the application manager when it exists; defaults otherwise.
  static Ball3SceneAppLink* sharedSceneLink();
};

}  // namespace vantelo
