#pragma once
// Box2D glue for the carom table: the world's constants and the bodies every table holds.
#include <cstdint>

#include <box2d/box2d.h>

namespace vantelo {

// Units and step settings shared by the rules engine, its tests and the benchmark.
namespace b2table {

constexpr float PTM_RATIO = 270.0f;  // pixels per metre
constexpr float STEP_HZ = 60.0f;
constexpr float STEP_TIME = 1.0f / 60.0f;
constexpr int VELOCITY_ITERATIONS = 120;
constexpr int POSITION_ITERATIONS = 120;
constexpr int MAX_STEPS_PER_TICK = 60;

constexpr float BALL_RADIUS_PX = 14.6f;
constexpr float BALL_RADIUS = BALL_RADIUS_PX / PTM_RATIO;  // 0.054074075 m

// The inside of the cushion loop, pixels.
constexpr float TABLE_LEFT_PX = 49.0f;
constexpr float TABLE_RIGHT_PX = 363.0f;
constexpr float TABLE_BOTTOM_PX = 46.0f;
constexpr float TABLE_TOP_PX = 681.0f;

}  // namespace b2table

// Creates the table's bodies with the fixture settings the game's feel depends on. Every fixture
// gets a restitution threshold of 0, so bounces keep their restitution at any approach speed.
class B2Table {
 public:
  // Applies the table's world settings: no gravity change, no sleeping, forces cleared after
  // each step, warm starting and continuous collision on, sub-stepping off.
  static void configureWorld(b2World* world);

  // The static cushion loop. Box2D chains collide on the right of each edge only, so the loop
  // runs clockwise in table space: every edge faces the balls and the bottom cushion is child 0.
  static b2Body* createCushionLoop(b2World* world, b2Fixture** outFixture);

  // A ball: dynamic bullet body with a circle of BALL_RADIUS, positioned in pixels.
  static b2Body* createBall(b2World* world, float xPx, float yPx, uintptr_t userData);
  // The same at a centre given in metres, taken as it is.
  static b2Body* createBallAt(b2World* world, const b2Vec2& centre, uintptr_t userData, float angle = 0.0f);

  // A static sensor circle (a bonus target), positioned and sized in pixels. Null when the
  // world refuses the body or its fixture (as it does while it is stepping).
  static b2Body* createSensorCircle(b2World* world, float xPx, float yPx, float radiusPx);
  // The same with centre and radius in metres, taken as they are.
  static b2Body* createSensorCircleAt(b2World* world, const b2Vec2& centre, float radius);
};

}  // namespace vantelo
