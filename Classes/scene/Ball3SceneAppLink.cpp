/*
 * Forwards the play scene's requests about settings, messages, listeners, sounds and time to the
 * application manager. The manager is looked up on every call and no pointer to it is kept, so an
 * answer depends on whether it exists at that moment. Without it the setters do nothing and the
 * getters give false or 0, except isPlayShown, which gives true. The country comes from VarList
 * instead and needs no manager.
 */
#include "scene/Ball3SceneAppLink.h"

#include "app/AppManager.h"
#include "app/VarList.h"

namespace vantelo {

namespace {

// The scene never makes the manager: without one (a scene on its own) the defaults stand.
AppManager* app() { return AppManager::existingAppManager(); }

}  // namespace

bool Ball3SceneAppLink::getSoundOn() { return app() && app()->getSoundOn(); }

void Ball3SceneAppLink::setSoundOn(bool on) {
  if (app()) app()->setSoundOn(on);
}

void Ball3SceneAppLink::setMusicOn(bool on) {
  if (app()) app()->setMusicOn(on);
}

int Ball3SceneAppLink::getReviewPlayCnt() { return app() ? app()->getReviewPlayCnt() : 0; }

void Ball3SceneAppLink::setReviewPlayCnt(int n) {
  if (app()) app()->setReviewPlayCnt(n);
}

bool Ball3SceneAppLink::getReviewClicked() { return app() && app()->getReviewClicked(); }

void Ball3SceneAppLink::setReviewClicked(bool clicked) {
  if (app()) app()->setReviewClicked(clicked);
}

void Ball3SceneAppLink::setAchivRegistered(int n, bool registered) {
  if (app()) app()->setAchivRegistered(n, registered);
}

void Ball3SceneAppLink::setMessageHold(bool hold) {
  if (app()) app()->setMessageHold(hold);
}

// Without an application there is no other screen the messages could be meant for.
bool Ball3SceneAppLink::isPlayShown() { return !app() || app()->isPlayShown(); }

void Ball3SceneAppLink::setPlayShown(bool shown) {
  if (app()) app()->setPlayShown(shown);
}

// Either kind of invitation is enough, the received one or the one from the login.
bool Ball3SceneAppLink::isInvitePending() { return app() && (app()->isInviteReceived() || app()->isLoginInvited()); }

void Ball3SceneAppLink::addListener(QdPlayGameListener* listener) {
  if (app()) app()->addQdPlayGameListener(listener);
}

void Ball3SceneAppLink::removeListener(QdPlayGameListener* listener) {
  if (app()) app()->removeQdPlayGameListener(listener);
}

// Without a manager the hook is destroyed on return and never runs.
void Ball3SceneAppLink::setTeardownHook(const void* owner, std::function<void()> hook) {
  if (app()) app()->setTeardownHook(owner, std::move(hook));
}

void Ball3SceneAppLink::setMainLayer(QdLayer* layer) {
  if (app()) app()->setMainLayer(layer);
}

// Without a manager each reading is 0, so no time passes between two of them.
long long Ball3SceneAppLink::getClockMs() { return app() ? app()->getSvrTimeMs() : 0; }

unsigned Ball3SceneAppLink::playSoundId(const std::string& name) { return app() ? app()->playSoundEffect(name) : 0; }

void Ball3SceneAppLink::stopSound(unsigned id) {
  if (app()) app()->stopSoundEffect(id);
}

std::string Ball3SceneAppLink::getServerCountry() { return VarList::getInstance()->getSVR_VAR_Country(); }

// A function-local static, made on the first call and shared by every caller, who must not delete
// it.
Ball3SceneAppLink* Ball3SceneAppLink::sharedSceneLink() {
  static Ball3SceneAppLink link;
  return &link;
}

}  // namespace vantelo
