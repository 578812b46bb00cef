#include "scene/parts/Ball3ShotControls.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace vantelo {

namespace {

constexpr float kPowerSpan = Ball3ShotControls::kDragMaxY - Ball3ShotControls::kDragMinY;  // 291

// A picture, or an empty sprite where the picture is missing.
engine::Sprite* picture(const char* file) {
  engine::Sprite* s = engine::Sprite::create(file);
  return s ? s : engine::Sprite::create();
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
  m_pPowerFill->setPosition(30, 324);
  m_pShotButton->addChild(m_pPowerFill, 1);
}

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
  const float dragY = kDragMinY + span * (1.0f - power / 100.0f);
  m_pShotButton->setPositionY(std::min(kShotRestY, std::max(kShotLowY, dragY + kShotFollow)));
}

void Ball3ShotControls::setSpinMark(float x, float y) {
  if (m_pSpinPoint) m_pSpinPoint->setPosition(kSpinCentreX + x, kSpinCentreY + y);
}

bool Ball3ShotControls::isSpinLayerVisible() const { return m_pSpinLayer && m_pSpinLayer->isVisible(); }

void Ball3ShotControls::setSpinLayerVisible(bool visible) {
  if (m_pSpinLayer) m_pSpinLayer->setVisible(visible);
}

}  // namespace vantelo
