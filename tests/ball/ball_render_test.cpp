// Balls drawn headless on Mesa through an offscreen surface, read back pixel by pixel.
#include <cmath>
#include <memory>

#include <GLES2/gl2.h>

#include "BallTestSupport.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/render/GLState.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "match/CCMD2Model.h"
#include "utils/utils.h"

using namespace balltest;
using vantelo::Ball3GameBall;
using vantelo::Ball3GameEngine;

namespace {

constexpr Rgba kFelt{30, 90, 40, 255};
constexpr Rgba kBase{40, 60, 200, 255};
constexpr Rgba kMark{240, 30, 30, 255};

bool near(const engine::Color4B& got, const Rgba& want, int tol = 6) {
  return std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol;
}

class BallRenderTest : public BallTest {
 protected:
  void SetUp() override {
    BallTest::SetUp();
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    m_pScene = engine::Scene::create();
    m_pScene->addChild(engine::LayerColor::create(engine::Color4B(kFelt.r, kFelt.g, kFelt.b, 255)), -10);
    engine::Director::getInstance()->runWithScene(m_pScene);
  }
  void TearDown() override {
    for (Ball3GameBall* ball : m_balls) ball->release();
    engine::Director::getInstance()->setOpenGLView(nullptr);
    m_surface.reset();
    BallTest::TearDown();
  }

  // A ball node placed at (x, y) pixels, its touch sprite in the scene; held as the match
  // controller holds its balls.
  Ball3GameBall* placeBall(int index, float x, float y) {
    m_engine.setBallPos(index, x, y);
    Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, index);
    EXPECT_NE(ball, nullptr);
    if (!ball) return nullptr;
    ball->retain();
    m_balls.push_back(ball);
    m_pScene->addChild(ball->getTouchSprite());
    ball->step(1.0f / 60);
    return ball;
  }
  static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60); }
  engine::Color4B at(int x, int y) const { return m_surface->pixelAt(x, y); }

  // Centre of the marking's pixels on row y between x0 and x1, NaN when there are none.
  double markCentre(int y, int x0, int x1) const {
    double sum = 0;
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      if (near(at(x, y), kMark, 40)) sum += x, ++n;
    return n ? sum / n : std::nan("");
  }

  std::unique_ptr<engine::OffscreenSurface> m_surface;
  std::vector<Ball3GameBall*> m_balls;
  engine::Scene* m_pScene = nullptr;
  Ball3GameEngine m_engine{vantelo::GAMEKIND_4BALL, nullptr};
  ScriptedController m_ctrl{&m_engine};
};

TEST_F(BallRenderTest, DrawsADiscOfTheBallsSizeInItsTexturesColour) {
  placeBall(2, 240, 400);
  frame();
  const Rgba red = kBallColours[2];
  EXPECT_TRUE(near(at(240, 400), red, 2));
  // Along eight directions the disc ends at the ball's radius of 14.6 px (29.25 px across).
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4;
    double r = 0;
    while (r < 40 && near(at(int(std::lround(240 + r * std::cos(a))), int(std::lround(400 + r * std::sin(a)))), red, 2))
      r += 0.5;
    EXPECT_NEAR(r, 14.6, 1.6) << "direction " << k;
  }
  int covered = 0;
  for (int y = 370; y < 430; ++y)
    for (int x = 210; x < 270; ++x) covered += near(at(x, y), red, 2);
  EXPECT_NEAR(covered, kPi * 14.6 * 14.6, 60);
  EXPECT_TRUE(near(at(240 + 20, 400), kFelt, 2));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(BallRenderTest, RollingTowardsPlusXMovesTheMarkingTowardsPlusX) {
  // A band along the meridian at 90 degrees of longitude: whatever the random tilt, the ball
  // node's first orientation shows it as an upright stripe through the ball's centre.
  writePicture(res("md/ball3_00.png"), 128, 64, [](int x, int) {
    const double lon = (x + 0.5) / 128 * 360;
    return std::fabs(lon - 90) < 25 ? kMark : kBase;
  });
  utils::srand(7);
  Ball3GameBall* ball = placeBall(0, 240, 400);
  frame();
  const double before = markCentre(400, 220, 260);
  ASSERT_FALSE(std::isnan(before));
  EXPECT_NEAR(before, 240, 1.5);

  // One tick at 1 m/s turns the ball by 30.5 degrees; the body itself is not stepped.
  b2Body* body = m_engine.getBallBody(0);
  body->SetLinearVelocity(b2Vec2(1, 0));
  ball->step(1.0f / 60);
  frame();
  EXPECT_FLOAT_EQ(ball->getTouchSprite()->getPositionX(), 240);
  const double after = markCentre(400, 220, 260);
  ASSERT_FALSE(std::isnan(after));
  EXPECT_NEAR(after - before, 14.6 * std::sin(30.5 * kPi / 180), 2.5);
  EXPECT_TRUE(near(at(240, 400), kBase, 40));

  // And back: rolling towards -x for the same tick restores the stripe's place.
  body->SetLinearVelocity(b2Vec2(-1, 0));
  ball->step(1.0f / 60);
  frame();
  EXPECT_NEAR(markCentre(400, 220, 260), before, 1.0);
}

TEST_F(BallRenderTest, MissingTextureDrawsNoTriangles) {
  std::filesystem::remove(res("md/ball3_01.png"));
  Ball3GameBall* missing = placeBall(1, 150, 400);
  Ball3GameBall* good = placeBall(2, 300, 400);
  EXPECT_EQ(missing->getModel()->GetModelData(), nullptr);
  frame();
  EXPECT_TRUE(near(at(150, 400), kFelt, 2));
  EXPECT_TRUE(near(at(300, 400), kBallColours[2], 2));

  // Draw calls of the two models alone, under the frame's matrices.
  for (auto [ball, calls] : {std::pair{missing, 0u}, std::pair{good, 1u}}) {
    engine::gl::resetDrawCalls();
    ball->getModel()->draw();
    EXPECT_EQ(engine::gl::drawCalls(), calls);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  }
}

TEST_F(BallRenderTest, SpritesAroundTheBallsIgnoreTheDepthTest) {
  writePicture(res("tex/green.png"), 8, 8, [](int, int) { return Rgba{20, 220, 20, 255}; });
  writePicture(res("tex/white.png"), 60, 60, [](int, int) { return Rgba{250, 250, 250, 255}; });
  // Under the first ball, larger than it.
  engine::Sprite* under = engine::Sprite::create("tex/white.png");
  under->setPosition(240, 400);
  m_pScene->addChild(under);
  placeBall(2, 240, 400);
  // Over the first ball's centre, then a second ball drawn after it elsewhere: the sprite's
  // quad is still pending when that ball's draw begins.
  engine::Sprite* over = engine::Sprite::create("tex/green.png");
  over->setPosition(240, 400);
  m_pScene->addChild(over);
  placeBall(3, 330, 400);
  frame();

  EXPECT_TRUE(near(at(240, 400), {20, 220, 20, 255}, 2));         // the sprite over the ball
  EXPECT_TRUE(near(at(240 + 9, 400), kBallColours[2], 2));        // the ball over the white sprite
  EXPECT_TRUE(near(at(240 + 25, 400), {250, 250, 250, 255}, 2));  // the white sprite outside the ball
  EXPECT_TRUE(near(at(330, 400), kBallColours[3], 2));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace
