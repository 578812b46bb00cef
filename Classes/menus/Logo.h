#pragma once
// The first screen of a normal launch.
#include "app/LaunchScene.h"
#include "engine/core/Scene.h"

namespace vantelo {

class Logo : public LaunchSceneLayer {
 public:
  static engine::Scene* scene();
  static Logo* create();
  Logo();
  ~Logo() override;
  bool init() override;
  void timer(float dt);

 private:
  int m_nTick = 0;  // seconds shown
};

}  // namespace vantelo
