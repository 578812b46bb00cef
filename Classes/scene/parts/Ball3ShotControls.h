#pragma once
// The shot controls of the play scene: the power gauge with its shot slider (an invisible touch area
// that follows the drag, with the fill of the pull), the spin ball with its mark on the spin
// overlay, and the aim and spin buttons with their highlights. Keeps the geometry of both; the scene decides what a
// touch means for the match.
#include "ui/CCTouchSprite.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace vantelo {

class Ball3ShotControls {
 public:
  // Power slider, in the power gauge's coordinates.
  static constexpr float kShotRestX = 30.0f;
  static constexpr float kShotRestY = 350.0f;
  static constexpr float kShotLowY = 59.0f;
  static constexpr float kDragMinY = 33.0f;
  static constexpr float kDragMaxY = 324.0f;
  static constexpr float kShotFollow = 26.0f;
  // Centre of the spin ball, in its own coordinates: where the spin mark sits without spin.
  static constexpr float kSpinCentreX = 66.0f;
  static constexpr float kSpinCentreY = 85.0f;

  // The spin ball in `spinLayer` (the overlay, shown and hidden as a whole).
  void buildSpinBall(engine::Node* spinLayer);
  // The aim and spin buttons with their highlights, in `controls`; their clicks go to `target`.
  void buildButtons(engine::Node* controls, engine::Ref* target, SEL_ClickHandler onAngle, SEL_ClickHandler onSpin);
  // The buttons' highlights run while shown (announcing a turn) and stand still while hidden.
  void showGlows(bool shown);
  // The aim button shows which aim is on: plain for the coarse aim, ringed and gold for the fine.
  void showFineAim(bool fine);
  bool isFineAimShown() const { return m_bFineAimShown; }
  // The power gauge with the slider in `controls`; the slider's clicks go to `target`.
  void buildPowerGauge(engine::Node* controls, engine::Ref* target, SEL_ClickHandler onShot);

  // The power of a drag point's height on the slider, before the controller's clamp.
  static int powerForDragY(float dragY);
  // The slider back at rest; at a height; following a drag point's height; showing a pull of
  // `power` (0..100, at rest when 0 or less).
  void resetSlider();
  void setSliderY(float y);
  void followDrag(float dragY);
  void showPull(float power);

  // The spin mark at an offset from the spin ball's centre, and the overlay shown or hidden.
  void setSpinMark(float x, float y);
  bool isSpinLayerVisible() const;
  void setSpinLayerVisible(bool visible);

  CCTouchSprite* getAngleButton() const { return m_pAngleButton; }
  CCTouchSprite* getSpinButton() const { return m_pSpinButton; }
  engine::Sprite* getSpinGlow() const { return m_pSpinGlow; }
  engine::Sprite* getPowerGauge() const { return m_pPowerGauge; }
  CCTouchSprite* getShotButton() const { return m_pShotButton; }
  engine::Sprite* getSpinPoint() const { return m_pSpinPoint; }
  engine::Node* getSpinLayer() const { return m_pSpinLayer; }

 private:
  engine::Node* m_pSpinLayer = nullptr;  // the scene's overlay layer; not owned
  engine::Sprite* m_pSpinBall = nullptr;
  engine::Sprite* m_pSpinPoint = nullptr;
  engine::Sprite* m_pPowerGauge = nullptr;
  CCTouchSprite* m_pShotButton = nullptr;
  engine::Sprite* m_pPowerFill = nullptr;
  CCTouchSprite* m_pAngleButton = nullptr;
  CCTouchSprite* m_pSpinButton = nullptr;
  engine::Sprite* m_pAngleGlow = nullptr;
  engine::Sprite* m_pSpinGlow = nullptr;
  engine::Sprite* m_pFineAimRing = nullptr;  // child of the aim button
  bool m_bFineAimShown = false;
};

}  // namespace vantelo
