#include "app/GdprScene.h"

namespace vantelo {

// When the layer can't be created the scene is still returned, but empty.
engine::Scene* GdprScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (GdprScene* layer = create()) s->addChild(layer);
  return s;
}

GdprScene* GdprScene::create() { return engine::createRef<GdprScene>(); }

bool GdprScene::init() {
  if (!QdLayer::init()) return false;
  setName("GdprScene");
  return true;
}

}  // namespace vantelo
