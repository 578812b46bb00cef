#pragma once
// The more-games page of later launches and of the title's more-games buttons: the more-games
// manager's list; its start button leads to the title.
#include "menus/MoreGame.h"

namespace vantelo {

class MoreScene : public MorePageLayer {
 public:
  static engine::Scene* scene();
  static MoreScene* create();

  bool init() override;
  void startGame() override;
  void keyBackClicked() override;
};

}  // namespace vantelo
