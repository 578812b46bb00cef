#pragma once
// The cue stick behind the cue ball of its player, its shadow, the power label, and the guide line
// with its ghost ball and the two departure lines. Keeps the aim direction, the spin offset and the
// power shown.
#include <box2d/box2d.h>

#include "engine/core/Node.h"
#include "ui/CCTouchSprite.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace vantelo {

class Ball3CueLine;
class Ball3GameBall;
class Ball3GameManager;

class Ball3GameCue : public engine::Node {
 public:
  // Pixels: the ball's diameter on screen, the stick's pull-back at power 100.
  static constexpr float kBallSize = 29.2f;
  static constexpr float kPullBack = 50.0f;

  static Ball3GameCue* create(Ball3GameManager* manager, int cueKind);
  Ball3GameCue();
  ~Ball3GameCue() override;

  bool init(Ball3GameManager* manager, int cueKind);

  void setPos();
  void setRotate(float r);
  void setAng(float x, float y);
  void setAng(Ball3GameBall* ball);
  void setAngAtBall(int ballIndex);
  void setAngReverse(float x, float y);
  void addAng(float delta);
  void setSpin(float x, float y);
  void setPower(float p);
  void setVisible(bool visible) override;
  bool changeCue(int kind);
  void drawCueLine();

  bool OnClick_Cue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  bool m_bDragging;
  b2Vec2 m_aimPoint;
  float m_fCueBallLineAngle;
  float m_fObjectLineAngle;
  int m_nCueKind;
  int m_nTargetBall;
  float m_fTargetOverlap;
  b2Vec2 m_dragPoint;
  b2Vec2 m_aimDir;
  float m_fAimAngle;
  bool m_bCueVisible;
  CCTouchSprite* m_pCueSprite;
  engine::Sprite* m_pCueShadow;
  engine::Sprite* m_pGhostBall;
  engine::Sprite* m_pObjectLine;
  engine::Sprite* m_pCueBallLine;
  float m_fPower;
  b2Vec2 m_spin;
  b2Vec2 m_spinDrag;
  engine::Node* m_pParticle;
  Ball3GameManager* m_pManager;
  Ball3CueLine* m_pCueLine;
  engine::Label* m_pPowerLabel;

 private:
  using engine::Node::init;
  void aimAtPixel(const b2Vec2& target);
  b2Vec2 cueBallCentrePx() const;
};

}  // namespace vantelo
