#pragma once
// The privacy-consent screen of a first launch in a listed European country: the consent popup
// over an empty page. Agreeing leads to the logo; refusing ends the application.
#include "app/GdprPopLayer.h"
#include "app/LaunchScene.h"
#include "engine/core/Scene.h"

namespace vantelo {

class GdprScene : public LaunchSceneLayer {
 public:
  static engine::Scene* scene();
  static GdprScene* create();

  bool init() override;

  void addGdrpPopup();
  void onClick_DetailView();
  void onClick_Agree_Start();
  void onClick_NoAgree_End();
  void keyBackClicked() override;
};

}  // namespace vantelo
