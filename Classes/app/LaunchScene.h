#pragma once
// Shared behaviour of the first screens a launch can show: they take the main-layer slot while
// they are on screen, so the host's pause and resume reach them.
#include "ui/QdLayer.h"

namespace vantelo {

class LaunchSceneLayer : public QdLayer {
 public:
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
};

}  // namespace vantelo
