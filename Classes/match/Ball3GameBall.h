#pragma once
// The on-screen ball: follows its physics body, rolls its 3-D model with the ball's motion, casts a
// shadow, carries a highlight, and turns touches on the ball into aiming and ball-in-hand input.
#include <box2d/box2d.h>

#include "engine/core/Node.h"
#include "ui/CCTouchSprite.h"

class CCMD2Model;

namespace engine {
class Sprite;
}

namespace vantelo {

struct BallData;
class Ball3GameBallController;

class Ball3GameBall : public engine::Node {
 public:
  // Pixel size of a ball on the table (twice the body's radius of 14.6 px).
  static constexpr float kBallSize = 29.2f;

  static Ball3GameBall* create(Ball3GameBallController* controller, int index);

  explicit Ball3GameBall(Ball3GameBallController* controller);
  ~Ball3GameBall() override;

  bool init(int index);
  void update(float dt) override;
  // Follows the body and rolls the model; called once per engine tick.
  void step(float dt);

  bool OnClick_Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void OnClick_BallEnd();

  BallData* getBallData() const;
  int getIndex() const { return m_nIndex; }
  // The ball's body in the engine's current world; every shot starts in a new world, so the
  // node never keeps it.
  b2Body* getBody() const;
  CCTouchSprite* getTouchSprite() const { return m_pTouchSprite; }
  engine::Sprite* getShadowSprite() const { return m_pShadowSprite; }
  CCMD2Model* getModel() const { return m_pModel; }
  const char* getTextureFileName() const { return m_szTextureFile; }
  bool isDragging() const { return m_bDragging; }
  float getRollAxisX() const { return m_fRollAxisX; }
  float getRollAxisY() const { return m_fRollAxisY; }
  float getRollAxisZ() const { return m_fRollAxisZ; }
  float getRollAngle() const { return m_fRollAngle; }

  // The texture of ball index: "md/ball3_00.png" for ball 0; at least two digits.
  static void textureFileName(int index, char* out, size_t size);

 private:
  using engine::Node::init;

  Ball3GameBallController* m_pGameManager;  // not owned
  int m_nIndex;
  CCTouchSprite* m_pTouchSprite;    // retained
  engine::Sprite* m_pShadowSprite;  // retained
  CCMD2Model* m_pModel;             // a child of the touch sprite
  float m_fRollAxisX, m_fRollAxisY, m_fRollAxisZ;
  float m_fRollAngle;
  bool m_bDragging;
  char m_szTextureFile[32];
};

}  // namespace vantelo
