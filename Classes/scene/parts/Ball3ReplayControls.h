#pragma once
// The two replay buttons of the play scene on the bottom rail of the table, for normal and for
// half speed: hidden until a replay is offered, and while one runs.
#include <string>

#include "ui/CCTouchSprite.h"

namespace engine {
class Node;
}  // namespace engine

namespace vantelo {

class Ball3ReplayControls {
 public:
  // The buttons with their captions in `rail`, hidden; their clicks go to `target`.
  void build(engine::Node* rail, const std::string& replayText, const std::string& halfText, engine::Ref* target,
             SEL_ClickHandler onReplay, SEL_ClickHandler onHalf);
  // Both buttons show while a replay is offered.
  void show(bool offered);

  CCTouchSprite* getReplayButton() const { return m_pReplayButton; }
  CCTouchSprite* getHalfButton() const { return m_pHalfButton; }

 private:
  CCTouchSprite* m_pReplayButton = nullptr;  // children of the rail
  CCTouchSprite* m_pHalfButton = nullptr;
};

}  // namespace vantelo
