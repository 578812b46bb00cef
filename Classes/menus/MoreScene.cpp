#include "menus/MoreScene.h"

#include "platform/bridge/Bridge.h"

namespace vantelo {

engine::Scene* MoreScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (MoreScene* layer = create()) s->addChild(layer);
  return s;
}

MoreScene* MoreScene::create() { return engine::createRef<MoreScene>(); }

bool MoreScene::init() {
  if (!initPage(MoreManager::getInstance()->getMoreList())) return false;
  setName("MoreScene");
  sendTrackerScreenInfo("MORESCENE");
  return true;
}

void MoreScene::startGame() { goTitle(); }

// The page is a detour: back leads on as the start button does.
void MoreScene::keyBackClicked() {
  if (!isTouchEnabled() || !m_bActive) return;
  goTitle();
}

}  // namespace vantelo
