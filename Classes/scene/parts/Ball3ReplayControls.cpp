#include "scene/parts/Ball3ReplayControls.h"

#include <algorithm>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "ui/LabelFit.h"

namespace vantelo {

namespace {

constexpr float kCaptionSize = 14.0f;
constexpr float kButtonWidth = 104.0f;
constexpr float kButtonHeight = 26.0f;
// The tallest a button grows for a caption on two lines: the rail below the cushion.
constexpr float kButtonMaxHeight = 34.0f;
constexpr float kSkipWidth = 150.0f;
// On the bottom rail, below the cushion, clear of the buttons of the right-hand column.
constexpr float kRailY = 23.0f;
constexpr float kReplayX = 148.0f;
constexpr float kReplayHalfX = 264.0f;
constexpr float kSkipX = 206.0f;
// The banner on the top rail, above the cushion and below the panels over the table.
constexpr float kBannerX = 206.0f;
constexpr float kBannerY = 701.0f;
constexpr float kBannerWidth = 330.0f;
constexpr float kBannerHeight = 30.0f;
constexpr int kCaptionTag = 7301;

// A caption fitted to a width, on two lines where one would shrink it past legible.
engine::Label* caption(const std::string& text, float width, float height, const engine::Color3B& colour) {
  engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, kCaptionSize);
  if (!l) return nullptr;
  l->setColor(colour);
  l->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  labelfit::Box box;
  box.width = width;
  box.height = height;
  labelfit::fitLabel(l, box);
  return l;
}

// The height of a button for its caption: taller for a caption on two lines.
float faceHeight(const std::string& text, float width) {
  engine::Label* words = caption(text, width - 10.0f, kButtonMaxHeight - 2.0f, engine::Color3B(255, 255, 255));
  const float high = words ? words->getContentSize().height * words->getScale() : 0.0f;
  return std::min(kButtonMaxHeight, std::max(kButtonHeight, high + 4.0f));
}

// A dark pill with the text of a key.
engine::Node* replayFace(const std::string& text, float width, float height, const engine::Color3B& colour) {
  engine::Label* words = caption(text, width - 10.0f, kButtonMaxHeight - 2.0f, engine::Color3B(255, 255, 255));
  engine::Sprite* face = engine::Sprite::create();
  face->setTextureRect(engine::Rect(0, 0, width, height));
  face->setColor(colour);
  face->setOpacity(220);
  if (words) {
    words->setPosition(width * 0.5f, height * 0.5f);
    words->setTag(kCaptionTag);
    face->addChild(words, 1);
  }
  return face;
}

CCTouchSprite* replayButton(const std::string& text, float width, float height, engine::Ref* target,
                            SEL_ClickHandler callback) {
  CCTouchSprite* b = new CCTouchSprite();
  if (!b->initWithNormalSprite(replayFace(text, width, height, engine::Color3B(22, 46, 36)),
                               replayFace(text, width, height, engine::Color3B(60, 110, 84)), nullptr, target,
                               callback)) {
    delete b;
    return nullptr;
  }
  b->autorelease();
  b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  b->setVisible(false);
  return b;
}

}  // namespace

void Ball3ReplayControls::build(engine::Node* layer, const Texts& texts, const Handlers& h) {
  // The two side by side as tall as the taller caption needs.
  const float pair = std::max(faceHeight(texts.replay, kButtonWidth), faceHeight(texts.half, kButtonWidth));
  m_pReplayButton = replayButton(texts.replay, kButtonWidth, pair, h.target, h.replay);
  m_pHalfButton = replayButton(texts.half, kButtonWidth, pair, h.target, h.half);
  const std::string skip = texts.skip + " \u00bb";
  m_pSkipButton = replayButton(skip, kSkipWidth, faceHeight(skip, kSkipWidth), h.target, h.skip);
  const struct {
    CCTouchSprite* button;
    float x;
  } places[3] = {{m_pReplayButton, kReplayX}, {m_pHalfButton, kReplayHalfX}, {m_pSkipButton, kSkipX}};
  for (const auto& p : places) {
    if (!p.button) continue;
    p.button->setPosition(p.x, kRailY);
    layer->addChild(p.button);
  }

  engine::Sprite* banner = engine::Sprite::create();
  banner->setTextureRect(engine::Rect(0, 0, kBannerWidth, kBannerHeight));
  banner->setColor(engine::Color3B(12, 20, 16));
  banner->setOpacity(200);
  banner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  banner->setPosition(kBannerX, kBannerY);
  banner->setVisible(false);
  m_pBannerLabel = caption(texts.banner, kBannerWidth - 16.0f, kBannerHeight - 2.0f, engine::Color3B(255, 226, 120));
  if (m_pBannerLabel) {
    m_pBannerLabel->setPosition(kBannerWidth * 0.5f, kBannerHeight * 0.5f);
    banner->addChild(m_pBannerLabel, 1);
  }
  layer->addChild(banner);
  m_pBanner = banner;
}

void Ball3ReplayControls::show(bool offered, bool running) {
  if (m_pReplayButton) m_pReplayButton->setVisible(offered);
  if (m_pHalfButton) m_pHalfButton->setVisible(offered);
  if (m_pSkipButton) m_pSkipButton->setVisible(running);
  if (m_pBanner) m_pBanner->setVisible(running);
}

engine::Label* Ball3ReplayControls::captionOf(CCTouchSprite* button) {
  engine::Node* face = button ? button->getNormalImage() : nullptr;
  return face ? dynamic_cast<engine::Label*>(face->getChildByTag(kCaptionTag)) : nullptr;
}

}  // namespace vantelo
