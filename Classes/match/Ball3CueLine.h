#pragma once
// Draws the guide line of its cue after the node's own drawing, every frame.
#include "engine/core/Node.h"

namespace vantelo {

class Ball3GameCue;

class Ball3CueLine : public engine::Node {
 public:
  static Ball3CueLine* create();
  void draw() override;

  // The cue that made this line; not owned.
  Ball3GameCue* getCue() const { return m_pCue; }
  void setCue(Ball3GameCue* cue) { m_pCue = cue; }

 private:
  Ball3GameCue* m_pCue = nullptr;
};

}  // namespace vantelo
