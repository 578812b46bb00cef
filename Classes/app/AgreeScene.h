/*
 * Declares a launch-type layer that can also build the scene around itself.
 */
#pragma once
#include "app/LaunchScene.h"
#include "engine/Scene.h"

namespace vantelo {

class AgreeScene : public LaunchSceneLayer {
 public:
  static engine::Scene* scene();
  static AgreeScene* create();
  bool init() override;
};

}  // namespace vantelo
