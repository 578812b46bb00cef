/*
 * Registers a launch screen as the main layer once its enter transition ends, and withdraws it
 * when its exit begins.
 */
#include "app/LaunchScene.h"

#include "app/AppManager.h"

namespace vantelo {

void LaunchSceneLayer::onEnterTransitionDidFinish() {
  QdLayer::onEnterTransitionDidFinish();
  if (AppManager* app = AppManager::sharedAppManager()) app->setMainLayer(this);
}

void LaunchSceneLayer::onExitTransitionDidStart() {
  QdLayer::onExitTransitionDidStart();
  AppManager* app = AppManager::sharedAppManager();
  // Cleared only if the slot still holds this layer, so another layer's registration is kept.
  if (app && app->getMainLayer() == this) app->setMainLayer(nullptr);
}

}  // namespace vantelo
