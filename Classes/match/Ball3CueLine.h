#pragma once
// Draws the guide line of its cue after the node's own drawing, every frame.
#include "engine/core/Node.h"

namespace vantelo {

class Ball3GameCue;

class Ball3CueLine : public engine::Node {
 public:
  static Ball3CueLine* create();
  void draw() override;

  Ball3GameCue* m_pCue = nullptr;  // the cue that made this line; not owned
};

}  // namespace vantelo
