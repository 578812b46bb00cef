/*
 * Forwards the match controller's calls to the application manager, looked up at each call, while
 * toasts and host commands go to global functions without asking for it. With no manager, reads
 * give false, null or an empty string, and the other manager calls do nothing.
 */
#include "match/Ball3GameAppLink.h"

#include "app/AppManager.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

void Ball3GameAppLink::playSound(const std::string& name) {
  if (AppManager* app = AppManager::sharedAppManager()) app->playSoundEffect(name);
}

// The leading :: picks the global function; without it the method would call itself without end.
void Ball3GameAppLink::toast(const std::string& text) { ::toast(text); }

std::string Ball3GameAppLink::getString(const std::string& key) {
  AppManager* app = AppManager::sharedAppManager();
  return app ? app->getstringData(key) : std::string();
}

bool Ball3GameAppLink::isMatchHost() {
  AppManager* app = AppManager::sharedAppManager();
  return app && app->isMatchHost();
}

void Ball3GameAppLink::setMatchHost(bool host) {
  AppManager* app = AppManager::sharedAppManager();
  if (app) app->setMatchHost(host);
}

PlayerDataInfo* Ball3GameAppLink::getMyInfo() {
  AppManager* app = AppManager::sharedAppManager();
  // Null here means no manager, so a caller has to check before using the record.
  return app ? app->getMyInfo() : nullptr;
}

PlayerDataInfo* Ball3GameAppLink::getOppInfo() {
  AppManager* app = AppManager::sharedAppManager();
  return app ? app->getOppInfo() : nullptr;
}

SaveData* Ball3GameAppLink::getSaveData() {
  AppManager* app = AppManager::sharedAppManager();
  return app ? app->getSaveData() : nullptr;
}

void Ball3GameAppLink::saveSaveData() {
  if (AppManager* app = AppManager::sharedAppManager()) app->saveSaveData();
}

void Ball3GameAppLink::setMyWinLose() {
  if (AppManager* app = AppManager::sharedAppManager()) app->setMyWinLose();
}

void Ball3GameAppLink::sendMyWinLose() {
  if (AppManager* app = AppManager::sharedAppManager()) app->sendMyWinLose();
}

void Ball3GameAppLink::sendHostCommand(const Json::Value& command) { (void)qdPlayGameMessage(command); }

Ball3GameAppLink* Ball3GameAppLink::sharedLink() {
  // Built at the first call and shared by all callers, who must not delete it.
  static Ball3GameAppLink link;
  return &link;
}

}  // namespace vantelo
