// The ball node: what it builds, how it follows and rolls with its body, and its touch rules.
#include <cmath>

#include "BallTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "match/CCMD2Model.h"
#include "utils/utils.h"

using namespace balltest;
using vantelo::Ball3GameBall;
using vantelo::Ball3GameEngine;

namespace {

// The tests share a four-ball engine and a ScriptedController, which stands between ball and
// engine and records the calls a ball makes. The engine is declared first because the controller
// takes its address: members are built in declaration order and destroyed in reverse, so the
// controller never outlives what it points to. The geometry and rolling tests set a body's state
// by hand and call step on the ball, without advancing the physics; the touch tests read the
// controller's records.
class BallNodeTest : public BallTest {
 protected:
  Ball3GameEngine m_engine{vantelo::GAMEKIND_4BALL, nullptr};
  ScriptedController m_ctrl{&m_engine};
};

// Two digits is a minimum width, not a limit on the index: 2 is padded to 02, while 10 and 12 come
// out as they are.
TEST(BallTextureName, AtLeastTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "md/ball3_00.png"},  {2, "md/ball3_02.png"},
                                               {3, "md/ball3_03.png"},  {9, "md/ball3_09.png"},
                                               {10, "md/ball3_10.png"}, {12, "md/ball3_12.png"}};
  for (const auto& c : cases) {
    char name[32];
    Ball3GameBall::textureFileName(c.first, name, sizeof name);
    EXPECT_STREQ(name, c.second);
  }
}

TEST_F(BallNodeTest, EachBallWearsItsOwnTexture) {
  for (int i = 0; i < 4; ++i) {
    Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, i);
    ASSERT_NE(ball, nullptr);
    const MD2ModelData* md = ball->getModel()->GetModelData();
    ASSERT_NE(md, nullptr) << "ball " << i;
    char name[32];
    Ball3GameBall::textureFileName(i, name, sizeof name);
    // Compares pointers, so the model has to use the very texture the cache holds under the ball's
    // file name, not an equal copy of it.
    EXPECT_EQ(md->pTexture, engine::TextureCache::getInstance()->textureForKey(name));
    // The picture written for that ball, not another one.
    const uint8_t* px = md->pTexture->getPixels().data();
    // The red and green bytes of the first pixel tell the balls' pictures apart by content, which
    // the cache key alone could not show.
    EXPECT_EQ(px[0], kBallColours[i].r) << "ball " << i;
    EXPECT_EQ(px[1], kBallColours[i].g) << "ball " << i;
  }
}

TEST_F(BallNodeTest, BuildsTouchSpriteShadowAndModelAtTheBody) {
  Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 2);
  ASSERT_NE(ball, nullptr);
  // The node must share the record attached to the body, not hold one of its own. Both sides are
  // pointers to the same data.
  EXPECT_EQ(ball->getBallData(), Ball3GameEngine::getBallData(m_engine.getBallBody(2)));
  EXPECT_EQ(ball->getBallData()->index, 2);

  CCTouchSprite* touch = ball->getTouchSprite();
  EXPECT_FLOAT_EQ(touch->getPositionX(), 206);
  EXPECT_FLOAT_EQ(touch->getPositionY(), 200);
  // 29.2 is twice the ball radius of 14.6 pixels, so the touch area is the square around the ball.
  EXPECT_FLOAT_EQ(touch->getContentSize().width, 29.2f);
  EXPECT_FLOAT_EQ(touch->getContentSize().height, 29.2f);
  // Fully transparent: the sprite is there to take touches and to carry the model and the
  // highlight, not to be seen itself.
  EXPECT_EQ(touch->getOpacity(), 0);
  EXPECT_EQ(touch->m_pTarget, ball);

  engine::Sprite* shadow = ball->getShadowSprite();
  EXPECT_EQ(shadow->getOpacity(), 64);
  // 29.2 / 32 * 0.85 comes to about 0.776.
  EXPECT_FLOAT_EQ(shadow->getScale(), 29.2f / 32 * 0.85f);
  // A new shadow sits straight at the body's x. Its offset of 4 pixels appears only with the first
  // step, as StepFollowsTheBody shows.
  EXPECT_FLOAT_EQ(shadow->getPositionX(), 206);

  CCMD2Model* model = ball->getModel();
  EXPECT_EQ(model->getParent(), touch);
  // A child's position counts from its parent's corner, so half of 29.2 puts the model in the
  // middle of the touch sprite.
  EXPECT_FLOAT_EQ(model->getPositionX(), 14.6f);
  EXPECT_FLOAT_EQ(model->getPositionY(), 14.6f);
  // The highlight is the touch sprite's other child, drawn after the model.
  ASSERT_EQ(touch->getChildrenCount(), 2u);
  EXPECT_EQ(touch->getChildren()[0], model);
  engine::Node* light = touch->getChildren()[1];
  EXPECT_EQ(light->getOpacity(), 196);
  EXPECT_FLOAT_EQ(light->getScale(), 1.5f);
  // With the centre at 14.6, (7, 20) lies to the upper left of it, as y grows upwards here.
  EXPECT_FLOAT_EQ(light->getPositionX(), 7);
  EXPECT_FLOAT_EQ(light->getPositionY(), 20);

  // No body behind the index: no node.
  EXPECT_EQ(Ball3GameBall::create(&m_ctrl, 7), nullptr);
}

TEST_F(BallNodeTest, StartsWithATiltOfFortyFiveToOneHundredThirtyFourDegrees) {
  // With the half turn about z after the tilt, the model's z axis ends at (0, sin t, cos t).
  for (unsigned seed : {1u, 2u, 3u, 99u}) {
    utils::srand(seed);
    // The remainder is 0 to 89, so the tilt is 45 to 134 degrees. Seeding again with the same
    // value makes create draw the same number; the test holds only while the tilt comes from the
    // first number drawn after seeding.
    const unsigned r = utils::rand() % 90 + 45;
    utils::srand(seed);
    Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 0);
    const Matrix4& o = ball->getModel()->GetOrientation();
    const double t = r * kPi / 180;
    // Elements 2, 6 and 10 are the image of the z axis. The tilt about x takes z to (0, -sin t,
    // cos t), and the half turn about z then flips the sign of y. Beyond 90 degrees the cosine is
    // negative: at 134 it is about -0.695.
    EXPECT_NEAR(o[6], std::sin(t), 1e-5) << "seed " << seed;
    EXPECT_NEAR(o[10], std::cos(t), 1e-5) << "seed " << seed;
    // The tilt leaves the x axis alone and the half turn reverses it, hence -1 for every seed.
    EXPECT_NEAR(o[0], -1, 1e-5);
  }
}

TEST_F(BallNodeTest, StepFollowsTheBody) {
  Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 1);
  // Moving the body does not move the node; the sprites catch up in the next step.
  m_engine.setBallPos(1, 100, 300);
  ball->step(1.0f / 60);
  EXPECT_NEAR(ball->getTouchSprite()->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(ball->getTouchSprite()->getPositionY(), 300, 1e-3);
  // The shadow falls 4 pixels to the right of the ball and 4 below it.
  EXPECT_NEAR(ball->getShadowSprite()->getPositionX(), 104, 1e-3);
  EXPECT_NEAR(ball->getShadowSprite()->getPositionY(), 296, 1e-3);
}

// The first velocity gives the roll axis a known value, and the second shows which components the
// next step replaces. With n the direction of travel, the axis is (n.y, -n.x, z), and a component
// whose source is exactly 0 keeps its old value. For example (0.6, 0.8) gives (0.8, -0.6); going
// on along (2, 0) then sets y to -1 and leaves x at 0.8.
struct RollCase {
  const char* name;
  b2Vec2 before;  // velocity of a first step, m/s
  b2Vec2 after;   // velocity of the step checked
  float angle;    // body angle
  float spin;     // body angular velocity
  float axisX, axisY, axisZ;
};

TEST_F(BallNodeTest, RollAxisRules) {
  // The z component expected for a spin of 5, about -0.545. The body angle of 0.3 only switches it
  // on and does not enter the value.
  const float turned = 5.0f * -10.0f / 91.734436f;
  const RollCase cases[] = {
      // Exactly along x: n.y is 0, so the x component stays what the first step made it.
      {"along x keeps x", {0.6f, 0.8f}, {2, 0}, 0, 0, 0.8f, -1, 0},
      {"along -x keeps x", {-0.6f, -0.8f}, {-1.5f, 0}, 0, 0, -0.8f, 1, 0},
      {"along y keeps y", {0.6f, 0.8f}, {0, -3}, 0, 0, -1, -0.6f, 0},
      // A body that never turned rolls about a horizontal axis only, whatever its spin.
      {"angle exactly 0, no z", {0, 0}, {0.6f, 0.8f}, 0, 5, 0.8f, -0.6f, 0},
      {"turned body, z from the spin", {0, 0}, {0.6f, 0.8f}, 0.3f, 5, 0.8f, -0.6f, turned},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ball for each case starts without the roll axis left by the case before.
    Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 0);
    b2Body* body = m_engine.getBallBody(0);
    // The body belongs to the fixture's engine and carries over between cases, so its angle and
    // spin are cleared before the first step.
    body->SetTransform(body->GetPosition(), 0);
    body->SetAngularVelocity(0);
    body->SetLinearVelocity(c.before);
    ball->step(1.0f / 60);
    body->SetTransform(body->GetPosition(), c.angle);
    body->SetAngularVelocity(c.spin);
    body->SetLinearVelocity(c.after);
    // Copied after the first step, so that only the second step's turn has to be added by hand.
    Matrix4 expected = ball->getModel()->GetOrientation();
    ball->step(1.0f / 60);
    EXPECT_FLOAT_EQ(ball->getRollAxisX(), c.axisX);
    EXPECT_FLOAT_EQ(ball->getRollAxisY(), c.axisY);
    EXPECT_FLOAT_EQ(ball->getRollAxisZ(), c.axisZ);
    // One step turns the ball 30.5 degrees for each m/s, with a negative sign: at (2, 0) that is
    // -61 degrees, about -1.065 radians. The step's duration does not enter.
    const float angle = -c.after.Length() * 30.5f * float(kPi) / 180;
    EXPECT_FLOAT_EQ(ball->getRollAngle(), angle);
    // The axis goes in as it is, not brought to unit length; (0.8, -1, 0) is about 1.28 long.
    expected.rotate(angle, c.axisX, c.axisY, c.axisZ);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ball->getModel()->GetOrientation()[i], expected[i], 1e-6f);
  }
}

// Rolling comes from linear speed alone: a body spinning at 3 without moving neither turns the
// model nor changes the axis left by the last roll.
TEST_F(BallNodeTest, ABallAtRestKeepsItsFace) {
  Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 0);
  b2Body* body = m_engine.getBallBody(0);
  body->SetLinearVelocity(b2Vec2(0.6f, 0.8f));
  ball->step(1.0f / 60);
  const Matrix4 before = ball->getModel()->GetOrientation();
  body->SetLinearVelocity(b2Vec2(0, 0));
  body->SetAngularVelocity(3);
  ball->step(1.0f / 60);
  // Compared exactly, since even a tiny drift at each step would build up on a resting ball.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ball->getModel()->GetOrientation()[i], before[i]);
  EXPECT_FLOAT_EQ(ball->getRollAxisX(), 0.8f);
}

// One touch sequence on a ball and what it must lead to.
struct TouchCase {
  const char* name;
  int ball;
  // Runs before the ball is created and brings the controller or the engine into the state the
  // case needs.
  std::function<void(ScriptedController&, Ball3GameEngine&)> setup;
  std::vector<std::pair<tagCLICK_EVENT_ID, bool>> phases;  // phase, inside
  // One result for each phase, in the same order; the loop indexes both lists together, so their
  // lengths must match.
  std::vector<bool> results;
  size_t downs, moves, toggles;
  // Balls the controller was asked to turn the cue towards, in order. One touch of three phases
  // asks once.
  std::vector<int> aimedAt;
  // The drag state after the last phase. It stays true in the cases that begin on the cue ball and
  // stop without an ended phase.
  bool dragging;
};

TEST_F(BallNodeTest, TouchRules) {
  const auto none = [](ScriptedController&, Ball3GameEngine&) {};
  const auto B = CLICK_EVENT_BEGAN, M = CLICK_EVENT_MOVED, E = CLICK_EVENT_ENDED;
  const TouchCase cases[] = {
      {"scene takes no game touches",
       0,
       [](ScriptedController& c, Ball3GameEngine&) { c.touchEnabled = false; },
       {{B, true}, {E, true}},
       {false, false},
       0,
       0,
       0,
       {},
       false},
      {"online, opponent's turn",
       0,
       [](ScriptedController& c, Ball3GameEngine&) {
         // In this mode a touch also depends on whose turn it is. The next case sets only the
         // mode, and there the touch goes through.
         c.gameMode = 2;
         c.localTurn = false;
       },
       {{B, true}},
       {false},
       0,
       0,
       0,
       {},
       false},
      {"online, own turn",
       0,
       [](ScriptedController& c, Ball3GameEngine&) { c.gameMode = 2; },
       {{B, true}},
       {true},
       1,
       0,
       1,
       {},
       true},
      {"drag on the cue ball opens then toggles the spin control",
       0,
       none,
       {{B, true}, {M, true}, {M, false}, {E, false}},
       {true, true, true, true},
       1,
       2,
       2,
       {},
       false},
      {"spin control already open stays open on the touch",
       0,
       [](ScriptedController& c, Ball3GameEngine&) { c.spinShown = true; },
       {{B, true}},
       {true},
       1,
       0,
       0,
       {},
       true},
      {"cue ball, began outside", 0, none, {{B, false}}, {false}, 0, 0, 0, {}, false},
      {"cue ball, moved outside without a drag", 0, none, {{M, false}, {E, false}}, {false, false}, 0, 0, 0, {}, false},
      {"cue ball while not aiming",
       0,
       [](ScriptedController& c, Ball3GameEngine&) { c.aiming = false; },
       {{B, true}, {M, true}, {E, true}},
       {false, false, false},
       0,
       0,
       0,
       {},
       false},
      {"object ball, touch outside aims on the table",
       2,
       none,
       {{B, false}, {M, false}},
       {false, false},
       2,
       0,
       0,
       {},
       false},
      {"object ball in play turns the cue towards it",
       2,
       none,
       {{B, true}, {M, true}, {E, true}},
       {true, true, true},
       0,
       0,
       0,
       {2},
       false},
      {"object ball out of play does nothing",
       3,
       [](ScriptedController&, Ball3GameEngine& e) { e.ballRemove(3); },
       {{B, true}, {M, true}, {E, true}},
       {false, false, false},
       0,
       0,
       0,
       {},
       false},
      {"the other player's cue ball is an object ball",
       1,
       none,
       {{B, true}, {E, true}},
       {true, true},
       0,
       0,
       0,
       {1},
       false},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own engine and controller, since a case may remove a ball or change
    // flags, and the call counts have to start at zero.
    Ball3GameEngine engine(vantelo::GAMEKIND_4BALL, nullptr);
    ScriptedController ctrl(&engine);
    c.setup(ctrl, engine);
    Ball3GameBall* ball = Ball3GameBall::create(&ctrl, c.ball);
    // A ball taken out of play still gets a node; its touches are refused later, in the handler.
    ASSERT_NE(ball, nullptr);
    // The local variable named engine does not hide the namespace here, because a name in front of
    // :: is looked up among namespaces and types only.
    engine::Touch* touch = touchAt(123, 456);
    // The handler is called directly with the inside flag given by hand, so the touch's position
    // takes no part in deciding which ball was hit. In the drag case the last two phases are
    // outside the ball and still return true, because the drag has begun.
    for (size_t i = 0; i < c.phases.size(); ++i)
      EXPECT_EQ(ball->OnClick_Ball(ball->getTouchSprite(), touch, c.phases[i].first, 0, c.phases[i].second),
                c.results[i])
          << "phase " << i;
    EXPECT_EQ(ctrl.downs.size(), c.downs);
    EXPECT_EQ(ctrl.moves.size(), c.moves);
    EXPECT_EQ(ctrl.toggles, int(c.toggles));
    EXPECT_EQ(ctrl.aimedAt, c.aimedAt);
    EXPECT_EQ(ball->isDragging(), c.dragging);
    // The controller gets the touch in the scene's coordinates.
    for (const b2Vec2& p : ctrl.downs) {
      EXPECT_FLOAT_EQ(p.x, 123);
      EXPECT_FLOAT_EQ(p.y, 456);
    }
  }
}

// Covers what TouchRules passes over: the way from a screen touch through the view and the touch
// sprite to the handler.
TEST_F(BallNodeTest, AFingerOnTheScreenReachesTheBallThroughItsTouchSprite) {
  engine::GLView* view = engine::GLView::create();
  view->setFrameSize(480, 800);
  // Frame and design size are equal, so one screen pixel is one scene unit and only the direction
  // of y differs.
  view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
  engine::Director::getInstance()->setOpenGLView(view);
  Ball3GameBall* ball = Ball3GameBall::create(&m_ctrl, 0);
  // Only the touch sprite joins the scene, so the test keeps its own reference to the ball until
  // the release at the end.
  ball->retain();
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(ball->getTouchSprite());
  engine::Director::getInstance()->runWithScene(scene);
  engine::Director::getInstance()->mainLoop(1.0f / 60);

  // Ball 0 rests at (239, 200); screen rows run from the top.
  const int ids[1] = {0};
  // Row 598 from the top is y = 202 in the scene. The finger lands 2 pixels off the ball's centre
  // in both directions, well within the touch area, so the checks below can tell the finger's
  // position from the ball's.
  const float xs[1] = {241}, ys[1] = {800 - 202};
  view->handleTouchesBegin(1, ids, xs, ys);
  ASSERT_EQ(m_ctrl.downs.size(), 1u);
  EXPECT_NEAR(m_ctrl.downs[0].x, 241, 1e-3);
  EXPECT_NEAR(m_ctrl.downs[0].y, 202, 1e-3);
  EXPECT_TRUE(m_ctrl.spinShown);
  view->handleTouchesEnd(1, ids, xs, ys);
  // The same finger id ends the touch, and the spin control opened by the touch is toggled shut
  // again.
  EXPECT_FALSE(m_ctrl.spinShown);
  EXPECT_FALSE(ball->isDragging());
  ball->release();
}

}  // namespace
