// The table's Box2D build: each setting the shot simulation depends on, shown by behaviour.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/box2d.h>

namespace {

// Steps small zero-gravity worlds at 60 Hz and measures what the solver did to a ball's velocity,
// spin or position. Each test gives its ball one starting push and compares the result with what
// the expected library setting yields, so other settings show up as wrong numbers.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kBallRadius = 0.054074075f;

struct World {
  b2World world{b2Vec2(0.0f, 0.0f)};
  World() { world.SetAllowSleeping(false); }
  void step() { world.Step(kStep, 120, 120); }

  b2Body* ball(b2Vec2 at, float linearDamping, float restitution = 0.0f) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.bullet = true;
    bd.position = at;
    bd.linearDamping = linearDamping;
    b2Body* body = world.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = kBallRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.friction = 0.0f;
    fd.restitution = restitution;
    // Box2D mixes two touching fixtures by the smaller threshold and the larger restitution, so
    // the wall's 0.98 wins over the ball's 0.
    fd.restitutionThreshold = 0.0f;
    body->CreateFixture(&fd);
    return body;
  }
};

TEST(Box2DTable, LinearSlopIsOneMillimetre) { EXPECT_FLOAT_EQ(b2_linearSlop, 0.001f); }

TEST(Box2DTable, DampingKeepsOneMinusHTimesDampingPerStep) {
  World w;
  b2Body* b = w.ball(b2Vec2(1.0f, 1.0f), 0.95f);
  b->SetLinearVelocity(b2Vec2(3.0f, -4.0f));
  const float before = b->GetLinearVelocity().Length();
  w.step();
  const float ratio = b->GetLinearVelocity().Length() / before;
  // 1 - 0.95 / 60 = 0.98416667. The form 1 / (1 + h * damping) would give about 0.98441, which the
  // tolerance of 1e-6 tells apart.
  EXPECT_NEAR(ratio, 0.98416667, 1e-6);
}

TEST(Box2DTable, DampingNeverReversesMotion) {
  // h * damping above 1 clamps to a full stop instead of flipping the velocity.
  World w;
  b2Body* b = w.ball(b2Vec2(1.0f, 1.0f), 90.0f);
  b->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  w.step();
  // Here h * damping is 90 / 60 = 1.5, and an unclamped factor of 1 - 1.5 would leave -1 m/s.
  EXPECT_EQ(b->GetLinearVelocity().x, 0.0f);
}

TEST(Box2DTable, FullSideSpinIsNotCappedByTheRotationLimit) {
  World w;
  b2Body* b = w.ball(b2Vec2(1.0f, 1.0f), 0.0f);
  b->ApplyTorque(0.12f, true);
  w.step();
  const float spin = b->GetAngularVelocity();
  // A disc's inertia is pi * r^4 / 2 at density 1, about 1.343e-5, so one step adds 0.12 / 60 /
  // 1.343e-5 = 148.9 rad/s.
  EXPECT_NEAR(spin, 148.9f, 0.1f);
  EXPECT_GT(spin, 94.3f);  // a stock build stops at 0.5 pi per step
}

TEST(Box2DTable, FastBallIsNotCappedByTheTranslationLimit) {
  // 300 m/s moves 5 m in one step: over the stock 2 m limit, under the table's 10 m.
  World w;
  b2Body* b = w.ball(b2Vec2(0.0f, 0.0f), 0.0f);
  b->SetLinearVelocity(b2Vec2(300.0f, 0.0f));
  w.step();
  EXPECT_NEAR(b->GetPosition().x, 5.0f, 1e-3f);
}

TEST(Box2DTable, RestitutionAppliesAtSlowApproach) {
  World w;
  b2BodyDef wallDef;
  b2Body* wall = w.world.CreateBody(&wallDef);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(1.0f, -1.0f), b2Vec2(1.0f, 1.0f));
  b2FixtureDef fd;
  fd.shape = &edge;
  fd.restitution = 0.98f;
  fd.restitutionThreshold = 0.0f;
  fd.friction = 0.0f;
  wall->CreateFixture(&fd);

  b2Body* b = w.ball(b2Vec2(0.8f, 0.0f), 0.0f);
  b->SetLinearVelocity(b2Vec2(0.37f, 0.0f));
  float impact = 0.0f;
  // The gap of 1 - 0.8 - 0.054 = 0.146 m takes about 24 steps of 0.37 / 60 m; impact keeps the
  // speed before the step that turned the ball.
  for (int i = 0; i < 120 && b->GetLinearVelocity().x > 0.0f; ++i) {
    impact = b->GetLinearVelocity().x;
    w.step();
  }
  ASSERT_LT(b->GetLinearVelocity().x, 0.0f) << "ball never reached the edge";
  EXPECT_NEAR(-b->GetLinearVelocity().x / impact, 0.98f, 1e-4f);
}

}  // namespace
