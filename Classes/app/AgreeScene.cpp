/*
 * Wraps the agreement layer in a fresh scene; if the layer cannot be made, the caller still gets
 * an empty scene.
 */
#include "app/AgreeScene.h"

namespace vantelo {

engine::Scene* AgreeScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (AgreeScene* layer = create()) s->addChild(layer);
  return s;
}

AgreeScene* AgreeScene::create() { return engine::createRef<AgreeScene>(); }

bool AgreeScene::init() {
  if (!QdLayer::init()) return false;
  setName("AgreeScene");
  return true;
}

}  // namespace vantelo
