#pragma once
#include "app/LaunchScene.h"
#include "engine/Scene.h"

namespace vantelo {

class GdprScene : public LaunchSceneLayer {
 public:
  static engine::Scene* scene();
  static GdprScene* create();
  bool init() override;
};

}  // namespace vantelo
