#pragma once
// The replay controls of the play scene. On the bottom rail of the table, the two replay buttons
// for normal and for half speed: hidden until a replay is offered, and while one runs. While a
// replay runs, a banner on the top rail says so and a skip button on the bottom rail takes it to
// its end.
#include <string>

#include "ui/CCTouchSprite.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace vantelo {

class Ball3ReplayControls {
 public:
  struct Texts {
    std::string replay;  // the buttons' captions
    std::string half;
    std::string skip;
    std::string banner;  // what the banner says
  };
  struct Handlers {
    engine::Ref* target = nullptr;
    SEL_ClickHandler replay = nullptr;
    SEL_ClickHandler half = nullptr;
    SEL_ClickHandler skip = nullptr;
  };

  // The buttons and the banner in `layer`, hidden.
  void build(engine::Node* layer, const Texts& texts, const Handlers& handlers);
  // The replay buttons show while a replay is offered; the banner and the skip button while one runs.
  void show(bool offered, bool running);

  CCTouchSprite* getReplayButton() const { return m_pReplayButton; }
  CCTouchSprite* getHalfButton() const { return m_pHalfButton; }
  CCTouchSprite* getSkipButton() const { return m_pSkipButton; }
  engine::Node* getBanner() const { return m_pBanner; }
  engine::Label* getBannerLabel() const { return m_pBannerLabel; }
  // The caption of a button made here (null for another node).
  static engine::Label* captionOf(CCTouchSprite* button);

 private:
  CCTouchSprite* m_pReplayButton = nullptr;  // children of the layer
  CCTouchSprite* m_pHalfButton = nullptr;
  CCTouchSprite* m_pSkipButton = nullptr;
  engine::Node* m_pBanner = nullptr;
  engine::Label* m_pBannerLabel = nullptr;
};

}  // namespace vantelo
