#include "scene/parts/Ball3ReplayControls.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

namespace vantelo {

namespace {

constexpr float kButtonWidth = 104.0f;
constexpr float kButtonHeight = 26.0f;
// On the bottom rail, below the cushion, clear of the buttons of the right-hand column.
constexpr float kRailY = 23.0f;
constexpr float kReplayX = 148.0f;
constexpr float kReplayHalfX = 264.0f;

// A dark pill with the text of a key, fitted to the button.
engine::Node* replayFace(const std::string& text, const engine::Color3B& colour) {
  engine::Sprite* face = engine::Sprite::create();
  face->setTextureRect(engine::Rect(0, 0, kButtonWidth, kButtonHeight));
  face->setColor(colour);
  face->setOpacity(220);
  engine::Label* caption = engine::Label::create(text, engine::kDefaultFontName, 14.0f);
  if (caption) {
    caption->setColor(engine::Color3B(255, 255, 255));
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(kButtonWidth * 0.5f, kButtonHeight * 0.5f);
    const float room = kButtonWidth - 10.0f;
    const float width = caption->getContentSize().width;
    if (width > room) caption->setScale(room / width);
    face->addChild(caption, 1);
  }
  return face;
}

CCTouchSprite* replayButton(const std::string& text, engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* b = new CCTouchSprite();
  if (!b->initWithNormalSprite(replayFace(text, engine::Color3B(22, 46, 36)),
                               replayFace(text, engine::Color3B(60, 110, 84)), nullptr, target, callback)) {
    delete b;
    return nullptr;
  }
  b->autorelease();
  b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  b->setVisible(false);
  return b;
}

}  // namespace

void Ball3ReplayControls::build(engine::Node* rail, const std::string& replayText, const std::string& halfText,
                                engine::Ref* target, SEL_ClickHandler onReplay, SEL_ClickHandler onHalf) {
  m_pReplayButton = replayButton(replayText, target, onReplay);
  m_pHalfButton = replayButton(halfText, target, onHalf);
  if (m_pReplayButton) {
    m_pReplayButton->setPosition(kReplayX, kRailY);
    rail->addChild(m_pReplayButton);
  }
  if (m_pHalfButton) {
    m_pHalfButton->setPosition(kReplayHalfX, kRailY);
    rail->addChild(m_pHalfButton);
  }
}

void Ball3ReplayControls::show(bool offered) {
  if (m_pReplayButton) m_pReplayButton->setVisible(offered);
  if (m_pHalfButton) m_pHalfButton->setVisible(offered);
}

}  // namespace vantelo
