#include "match/Ball3GameBall.h"

#include <cmath>
#include <cstdio>

#include "engine/render/Sprite.h"
#include "match/Ball3GameBallController.h"
#include "match/CCMD2Model.h"
#include "table/Ball3GameEngine.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

constexpr float kPixelsPerMetre = 270.0f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kEpsilon = 1.1920929e-7f;
// The ball's circumference in pixels, 29.2 * pi.
constexpr float kCircumference = 91.734436f;
// Degrees the model turns per tick for every metre per second of speed.
constexpr float kRollDegreesPerSpeed = 30.5f;

}  // namespace

Ball3GameBall* Ball3GameBall::create(Ball3GameBallController* controller, int index) {
  Ball3GameBall* ball = new Ball3GameBall(controller);
  if (ball->init(index)) {
    ball->autorelease();
    return ball;
  }
  delete ball;
  return nullptr;
}

Ball3GameBall::Ball3GameBall(Ball3GameBallController* controller)
    : m_pGameManager(controller),
      m_nIndex(0),
      m_pTouchSprite(nullptr),
      m_pShadowSprite(nullptr),
      m_pModel(nullptr),
      m_fRollAxisX(0),
      m_fRollAxisY(0),
      m_fRollAxisZ(0),
      m_fRollAngle(0),
      m_bDragging(false),
      m_szTextureFile() {}

Ball3GameBall::~Ball3GameBall() {
  unschedule(&Ball3GameBall::update);
  if (m_pTouchSprite) {
    // The sprite may outlive this node in its layer; it must not call back into it.
    m_pTouchSprite->setCallBack(nullptr, nullptr);
    m_pTouchSprite->release();
  }
  if (m_pShadowSprite) m_pShadowSprite->release();
}

void Ball3GameBall::textureFileName(int index, char* out, size_t size) {
  if (index <= 9)
    std::snprintf(out, size, "md/ball3_0%d.png", index);
  else
    std::snprintf(out, size, "md/ball3_%d.png", index);
}

bool Ball3GameBall::init(int index) {
  if (!Node::init()) return false;
  m_nIndex = index;
  m_bDragging = false;
  m_fRollAxisX = m_fRollAxisY = m_fRollAxisZ = 0;
  m_fRollAngle = 0;

  const b2Body* body = getBody();
  if (!body) return false;

  textureFileName(index, m_szTextureFile, sizeof m_szTextureFile);

  const b2Vec2& pos = body->GetPosition();
  m_pTouchSprite = CCTouchSprite::create(nullptr, nullptr, nullptr, this, click_selector(Ball3GameBall::OnClick_Ball));
  if (!m_pTouchSprite) return false;
  m_pTouchSprite->retain();
  m_pTouchSprite->setTextureRect(engine::Rect(0, 0, kBallSize, kBallSize));
  m_pTouchSprite->setRotation(0);
  m_pTouchSprite->setOpacity(0);
  m_pTouchSprite->setPosition(pos.x * kPixelsPerMetre, pos.y * kPixelsPerMetre);

  // A missing picture leaves an empty sprite, so the layers can still hold it.
  m_pShadowSprite = engine::Sprite::create("game/ball0.png");
  if (!m_pShadowSprite) m_pShadowSprite = engine::Sprite::create();
  m_pShadowSprite->retain();
  m_pShadowSprite->setOpacity(64);
  const float shadowWidth = m_pShadowSprite->getContentSize().width;
  if (shadowWidth > 0) m_pShadowSprite->setScale(kBallSize / shadowWidth * 0.85f);
  m_pShadowSprite->setPosition(m_pTouchSprite->getPosition());

  m_pModel = CCMD2Model::create();
  if (!m_pModel) return false;
  m_pModel->Load("md/ball.md2", m_szTextureFile);
  const engine::Size& size = m_pTouchSprite->getContentSize();
  m_pModel->setPosition(size.width * 0.5f, size.height * 0.5f);
  // A random tilt of 45..134 degrees about x, so that the balls do not all show the same face.
  const float tilt = float(utils::rand() % 90 + 45) * kPi / 180.0f;
  m_pModel->SetRotate(1, 0, 0, tilt);
  m_pModel->SetRotate(0, 0, 1, kPi);
  m_pTouchSprite->addChild(m_pModel, 0);

  if (engine::Sprite* light = engine::Sprite::create("game/light.png")) {
    light->setOpacity(196);
    light->setScale(1.5f);
    light->setPosition(7, 20);
    m_pTouchSprite->addChild(light, 1);
  }

  schedule(&Ball3GameBall::update, 1.0f / 60.0f);
  return true;
}

void Ball3GameBall::update(float dt) { (void)dt; }

void Ball3GameBall::step(float dt) {
  (void)dt;
  const b2Body* body = getBody();
  if (!body) return;
  const b2Vec2& pos = body->GetPosition();
  const engine::Vec2 screen(pos.x * kPixelsPerMetre, pos.y * kPixelsPerMetre);
  m_pTouchSprite->setPosition(screen);
  m_pShadowSprite->setPosition(screen.x + 4, screen.y - 4);

  const b2Vec2 v = body->GetLinearVelocity();
  b2Vec2 n = v;
  n.Normalize();                   // left as it is when shorter than the epsilon
  if (n.Length() == 0.0f) return;  // at rest the ball keeps its face

  // A component too small to have a direction keeps the axis it gave before.
  if (std::fabs(n.y) >= kEpsilon) m_fRollAxisX = n.y;
  if (std::fabs(n.x) >= kEpsilon) m_fRollAxisY = -n.x;
  // Spin about the vertical only once the body has turned at all.
  m_fRollAxisZ = body->GetAngle() != 0.0f ? (body->GetAngularVelocity() * -10.0f) / kCircumference : 0.0f;
  m_fRollAngle = -v.Length() * kRollDegreesPerSpeed * kPi / 180.0f;
  m_pModel->SetRotate(m_fRollAxisX, m_fRollAxisY, m_fRollAxisZ, m_fRollAngle);
}

b2Body* Ball3GameBall::getBody() const {
  Ball3GameEngine* engine = m_pGameManager ? m_pGameManager->getGameEngine() : nullptr;
  return engine ? engine->getBallBody(m_nIndex) : nullptr;
}

BallData* Ball3GameBall::getBallData() const {
  b2Body* body = getBody();
  return body ? Ball3GameEngine::getBallData(body) : nullptr;
}

bool Ball3GameBall::OnClick_Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                 bool inside) {
  (void)sender, (void)tag;
  Ball3GameBallController* ctrl = m_pGameManager;
  if (!ctrl || !touch) return false;
  if (!ctrl->isGameTouchEnabled()) return false;
  if (!ctrl->isLocalTurn()) return false;

  const engine::Vec2 local = convertTouchToNodeSpace(touch);
  const b2Vec2 p(local.x, local.y);
  const bool cueBall = m_nIndex == ctrl->getTurnCueBall();

  if (!cueBall && !inside) {
    // Aiming on the table that happens to start over another ball.
    ctrl->MouseDown(touch, nullptr, p);
    return false;
  }
  if (cueBall && !inside && (phase == CLICK_EVENT_BEGAN || !m_bDragging)) return false;
  if (!ctrl->isAimState()) return false;

  BallData* data = getBallData();
  const bool inPlay = data && data->inPlay;
  switch (phase) {
    case CLICK_EVENT_BEGAN:
      if (!cueBall) return inPlay;
      m_bDragging = true;
      if (!ctrl->isSpinControlShown()) OnClick_BallEnd();
      ctrl->MouseDown(touch, nullptr, p);
      return true;
    case CLICK_EVENT_MOVED:
      if (!cueBall) return inPlay;
      ctrl->MouseMove(touch, nullptr, p);
      return true;
    case CLICK_EVENT_ENDED:
      if (cueBall) {
        m_bDragging = false;
        OnClick_BallEnd();
        return true;
      }
      if (!inPlay) return false;
      ctrl->aimCueAtBall(this);
      return true;
  }
  return false;
}

void Ball3GameBall::OnClick_BallEnd() {
  if (m_pGameManager) m_pGameManager->toggleSpinControl();
}

}  // namespace vantelo
