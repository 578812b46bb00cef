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

  // The aim: the direction from the cue ball, the point aimed at, the angle of the stick (degrees).
  const b2Vec2& getAimDir() const { return m_aimDir; }
  void setAimDir(float x, float y) { m_aimDir.Set(x, y); }
  const b2Vec2& getAimPoint() const { return m_aimPoint; }
  float getAimAngle() const { return m_fAimAngle; }
  // The spin offset (pixels of the spin ball) and the drag that moves it.
  const b2Vec2& getSpin() const { return m_spin; }
  void clearSpin() { m_spin.SetZero(); }
  const b2Vec2& getSpinDrag() const { return m_spinDrag; }
  void setSpinDrag(const b2Vec2& drag) { m_spinDrag = drag; }
  float getPower() const { return m_fPower; }
  int getCueKind() const { return m_nCueKind; }
  bool isDragging() const { return m_bDragging; }
  bool isCueVisible() const { return m_bCueVisible; }
  const b2Vec2& getDragPoint() const { return m_dragPoint; }
  void setDragPoint(float x, float y) { m_dragPoint.Set(x, y); }
  void setDragPointY(float y) { m_dragPoint.y = y; }
  // The guide line's prediction: the ball met first (the cue ball: none), the overlap of the
  // contact, and the departure angles of the object ball and the cue ball (degrees).
  int getTargetBallIndex() const { return m_nTargetBall; }
  float getTargetOverlap() const { return m_fTargetOverlap; }
  void setTargetPrediction(int ball, float overlap) {
    m_nTargetBall = ball;
    m_fTargetOverlap = overlap;
  }
  float getObjectLineAngle() const { return m_fObjectLineAngle; }
  float getCueBallLineAngle() const { return m_fCueBallLineAngle; }
  void setLineAngles(float objectLine, float cueBallLine) {
    m_fObjectLineAngle = objectLine;
    m_fCueBallLineAngle = cueBallLine;
  }
  // The pictures.
  CCTouchSprite* getCueSprite() const { return m_pCueSprite; }
  engine::Sprite* getCueShadow() const { return m_pCueShadow; }
  engine::Sprite* getGhostBall() const { return m_pGhostBall; }
  engine::Sprite* getObjectLine() const { return m_pObjectLine; }
  engine::Sprite* getCueBallLine() const { return m_pCueBallLine; }
  engine::Label* getPowerLabel() const { return m_pPowerLabel; }
  engine::Node* getParticle() const { return m_pParticle; }
  Ball3CueLine* getCueLine() const { return m_pCueLine; }
  Ball3GameManager* getManager() const { return m_pManager; }

 private:
  using engine::Node::init;
  void aimAtPixel(const b2Vec2& target);
  b2Vec2 cueBallCentrePx() const;
  // The power label upright beside the stick, on the table's frame.
  void placePowerLabel();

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
};

}  // namespace vantelo
