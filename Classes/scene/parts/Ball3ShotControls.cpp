/*
 * Builds the power gauge, the spin ball and two highlighted buttons, and converts between drag
 * heights, power and slider positions. The build methods come first; the later setters do nothing
 * while their widget is missing. For a drag, powerForDragY gives the number and followDrag moves
 * the slider, while showPull goes the other way, from a power to a slider height. All three share
 * the range from kDragMinY to kDragMaxY in the gauge's coordinates, where lower means stronger.
 */
#include "scene/parts/Ball3ShotControls.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "scene/parts/ScenePieces.h"

namespace vantelo {

using scenepieces::picture;

namespace {

constexpr float kPowerSpan = Ball3ShotControls::kDragMaxY - Ball3ShotControls::kDragMinY;  // 291

// The looping highlight of a button: five frames, 0.15 s each, back to the first frame each pass.
// It runs only while shown (see showGlow); the glow keeps its animation as its user object.
engine::Sprite* buttonGlow(engine::Node* owner) {
  engine::Sprite* glow = engine::Sprite::create();
  engine::Animation* animation = engine::Animation::create();
  for (const char* f : {"game/button_effect000.png", "game/button_effect001.png", "game/button_effect002.png",
                        "game/button_effect003.png", "game/button_effect004.png"}) {
    (void)animation->addSpriteFrameWithFileName(f);
  }
  if (!animation->getFrames().empty()) glow->setDisplayFrame(animation->getFrames().front());
  animation->setDelayPerUnit(0.15f);
  animation->setRestoreOriginalFrame(true);
  // When no frame loads, the glow gets neither a picture nor a user object; showGlow then finds no
  // animation to run and only makes the empty sprite visible.
  if (!animation->getFrames().empty()) glow->setUserObject(animation);
  glow->setOpacity(128);
  glow->setVisible(false);
  const engine::Size& size = owner->getContentSize();
  glow->setPosition(size.width * 0.5f, size.height * 0.5f);
  owner->addChild(glow, 1);
  return glow;
}

void showGlow(engine::Sprite* glow) {
  if (!glow) return;
  // Stopped first, so that a second call does not run two loops on one glow.
  glow->stopAllActions();
  if (auto* animation = dynamic_cast<engine::Animation*>(glow->getUserObject())) {
    glow->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
  }
  glow->setVisible(true);
}

// A hidden glow stands still: an animation nobody sees would cost a frame object every pass.
void hideGlow(engine::Sprite* glow) {
  if (!glow) return;
  glow->stopAllActions();
  glow->setVisible(false);
}

}  // namespace

void Ball3ShotControls::buildSpinBall(engine::Node* spinLayer) {
  m_pSpinLayer = spinLayer;
  m_pSpinBall = picture("game/spin_ball.png");
  m_pSpinBall->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pSpinBall->setPosition(206, 600);
  m_pSpinBall->setOpacity(128);
  m_pSpinLayer->addChild(m_pSpinBall);
  m_pSpinPoint = picture("game/spin_point.png");
  m_pSpinPoint->setPosition(kSpinCentreX, kSpinCentreY);
  m_pSpinPoint->setOpacity(128);
  m_pSpinBall->addChild(m_pSpinPoint);
}

void Ball3ShotControls::buildButtons(engine::Node* controls, engine::Ref* target, SEL_ClickHandler onAngle,
                                     SEL_ClickHandler onSpin) {
  m_pAngleButton = scenepieces::button("game/ui_detail.png", target, onAngle);
  m_pAngleButton->setPosition(444, 114);
  controls->addChild(m_pAngleButton);
  m_pAngleGlow = buttonGlow(m_pAngleButton);
  // Fine aim on: a bright ring round the button and its picture in gold.
  m_pFineAimRing = picture("game/button_effect002.png");
  m_pFineAimRing->setColor(engine::Color3B(255, 236, 96));
  m_pFineAimRing->setScale(1.08f);
  const engine::Size& angleSize = m_pAngleButton->getContentSize();
  m_pFineAimRing->setPosition(angleSize.width * 0.5f, angleSize.height * 0.5f);
  m_pFineAimRing->setVisible(false);
  m_pAngleButton->addChild(m_pFineAimRing, 2);
  m_pSpinButton = scenepieces::button("game/ui_spin.png", target, onSpin);
  m_pSpinButton->setPosition(444, 33);
  controls->addChild(m_pSpinButton);
  m_pSpinGlow = buttonGlow(m_pSpinButton);
}

void Ball3ShotControls::showFineAim(bool fine) {
  // Nothing is recorded before buildButtons has made the button, so the same request still takes
  // effect when repeated afterwards.
  if (fine == m_bFineAimShown || !m_pAngleButton) return;
  m_bFineAimShown = fine;
  if (m_pFineAimRing) m_pFineAimRing->setVisible(fine);
  const engine::Color3B tint = fine ? engine::Color3B(255, 214, 90) : engine::Color3B(255, 255, 255);
  // Both images are tinted so that the button stays gold while pressed. White gives the picture
  // its own colours back, and the cast skips an image that is absent or not a sprite.
  for (engine::Node* image : {m_pAngleButton->getNormalImage(), m_pAngleButton->getSelectedImage()}) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(image)) sprite->setColor(tint);
  }
}

void Ball3ShotControls::showGlows(bool shown) {
  for (engine::Sprite* glow : {m_pAngleGlow, m_pSpinGlow}) {
    if (shown)
      showGlow(glow);
    else
      hideGlow(glow);
  }
}

void Ball3ShotControls::buildPowerGauge(engine::Node* controls, engine::Ref* target, SEL_ClickHandler onShot) {
  m_pPowerGauge = picture("game/ui_power000.png");
  m_pPowerGauge->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
  m_pPowerGauge->setPosition(444, 180);
  controls->addChild(m_pPowerGauge);
  // The shot slider is an invisible touch area the size of the gauge's track.
  engine::Sprite* area = engine::Sprite::create();
  area->setTextureRect(engine::Rect(0, 0, 60, 350));
  area->setOpacity(0);
  m_pShotButton = new CCTouchSprite();
  m_pShotButton->initWithNormalSprite(area, nullptr, nullptr, target, onShot);
  m_pShotButton->autorelease();
  m_pShotButton->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  m_pShotButton->setPosition(kShotRestX, kShotRestY);
  m_pPowerGauge->addChild(m_pShotButton);
  m_pPowerFill = picture("game/ui_power001.png");
  m_pPowerFill->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  // The fill hangs from its top edge at 324 in the 350-high slider, 26 below the slider's top.
  // That gap equals kShotFollow, so within the drag range the fill's top stays level with the drag
  // point.
  m_pPowerFill->setPosition(30, 324);
  m_pShotButton->addChild(m_pPowerFill, 1);
}

// Lower drag points mean more power: 324 gives 0, 33 gives 100, and 178 gives 146 * 100 / 291 = 50
// after truncation. Points outside the range are not clamped: 0 gives 111 and 350 gives -8.
int Ball3ShotControls::powerForDragY(float dragY) {
  const int pulled = static_cast<int>(kPowerSpan - (dragY - kDragMinY));
  return pulled * 100 / static_cast<int>(kPowerSpan);
}

void Ball3ShotControls::resetSlider() {
  if (m_pShotButton) m_pShotButton->setPosition(kShotRestX, kShotRestY);
}

void Ball3ShotControls::setSliderY(float y) {
  if (m_pShotButton) m_pShotButton->setPositionY(y);
}

void Ball3ShotControls::followDrag(float dragY) {
  // The limits join without a jump: 33 + 26 is kShotLowY and 324 + 26 is kShotRestY. Between them,
  // a drag point at 178 puts the slider at 204.
  float y = dragY + kShotFollow;
  if (dragY <= kDragMinY) y = kShotLowY;
  if (dragY >= kDragMaxY) y = kShotRestY;
  setSliderY(y);
}

void Ball3ShotControls::showPull(float power) {
  if (!m_pShotButton) return;
  if (power <= 0.0f) {
    resetSlider();
    return;
  }
  const float span = kDragMaxY - kDragMinY;
  // Inverts powerForDragY apart from its truncation: power 50 gives dragY 178.5 and a slider
  // height of 204.5, and power 100 gives 33 and 59. The clamp below holds a power above 100 at
  // kShotLowY.
  const float dragY = kDragMinY + span * (1.0f - power / 100.0f);
  m_pShotButton->setPositionY(std::min(kShotRestY, std::max(kShotLowY, dragY + kShotFollow)));
}

// The mark is a child of the spin ball, so the offset is in the ball's coordinates. It is applied
// without a limit, and (0, 0) puts the mark back at the centre.
void Ball3ShotControls::setSpinMark(float x, float y) {
  if (m_pSpinPoint) m_pSpinPoint->setPosition(kSpinCentreX + x, kSpinCentreY + y);
}

bool Ball3ShotControls::isSpinLayerVisible() const { return m_pSpinLayer && m_pSpinLayer->isVisible(); }

void Ball3ShotControls::setSpinLayerVisible(bool visible) {
  if (m_pSpinLayer) m_pSpinLayer->setVisible(visible);
}

}  // namespace vantelo
