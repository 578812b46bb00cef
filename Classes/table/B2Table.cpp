/*
 * Fills a Box2D world with the parts of a carom table: one static cushion chain, dynamic balls and
 * static sensor circles. The pixel forms divide by PTM_RATIO and pass on to the metre forms, so
 * each kind of body has its fixture values in one place. The world owns the bodies made here;
 * callers hold plain pointers that end with it.
 */
#include "table/B2Table.h"

namespace vantelo {

namespace {

// Cushion corners in pixels, in the order that makes every chain edge face inwards.
const b2Vec2 kCushionCornersPx[4] = {
    b2Vec2(b2table::TABLE_RIGHT_PX, b2table::TABLE_BOTTOM_PX),
    b2Vec2(b2table::TABLE_LEFT_PX, b2table::TABLE_BOTTOM_PX),
    b2Vec2(b2table::TABLE_LEFT_PX, b2table::TABLE_TOP_PX),
    b2Vec2(b2table::TABLE_RIGHT_PX, b2table::TABLE_TOP_PX),
};

// No pair is filtered out: each mask covers category 1, so balls meet cushions, targets and one
// another.
void defaultFilter(b2FixtureDef& def) {
  def.filter.categoryBits = 0x0001;
  def.filter.maskBits = 0xFFFF;
  def.filter.groupIndex = 0;
}

}  // namespace

void B2Table::configureWorld(b2World* world) {
  world->SetGravity(b2Vec2(0.0f, 0.0f));
  world->SetAutoClearForces(true);
  world->SetAllowSleeping(false);
  world->SetWarmStarting(true);
  world->SetContinuousPhysics(true);
  world->SetSubStepping(false);
}

b2Body* B2Table::createCushionLoop(b2World* world, b2Fixture** outFixture) {
  b2BodyDef bodyDef;
  bodyDef.type = b2_staticBody;
  bodyDef.position.Set(0.0f, 0.0f);
  b2Body* body = world->CreateBody(&bodyDef);

  b2Vec2 vertices[4];
  for (int i = 0; i < 4; ++i) {
    // The first corner, (363, 46) pixels, becomes about (1.344, 0.170) m.
    vertices[i].Set(kCushionCornersPx[i].x / b2table::PTM_RATIO, kCushionCornersPx[i].y / b2table::PTM_RATIO);
  }
  b2ChainShape loop;
  loop.CreateLoop(vertices, 4);

  b2FixtureDef fixtureDef;
  fixtureDef.shape = &loop;
  fixtureDef.friction = 0.45f;
  // Box2D mixes a pair by the larger restitution and the geometric mean of the frictions. A ball
  // therefore leaves the cushion with the ball's 0.98, and friction sqrt(0.08 * 0.45), about 0.19.
  fixtureDef.restitution = 0.5f;
  fixtureDef.restitutionThreshold = 0.0f;
  fixtureDef.density = 1.0f;
  fixtureDef.isSensor = false;
  defaultFilter(fixtureDef);
  // CreateFixture clones the shape, so the local chain may end with this method.
  b2Fixture* fixture = body->CreateFixture(&fixtureDef);
  if (outFixture) {
    *outFixture = fixture;
  }
  return body;
}

b2Body* B2Table::createBall(b2World* world, float xPx, float yPx, uintptr_t userData) {
  return createBallAt(world, b2Vec2(xPx / b2table::PTM_RATIO, yPx / b2table::PTM_RATIO), userData);
}

b2Body* B2Table::createBallAt(b2World* world, const b2Vec2& centre, uintptr_t userData, float angle) {
  b2BodyDef bodyDef;
  bodyDef.type = b2_dynamicBody;
  bodyDef.position = centre;
  bodyDef.angle = angle;
  bodyDef.linearDamping = 0.95f;
  bodyDef.angularDamping = 0.0001f;
  // A bullet is swept against other moving bodies too, so fast balls do not pass through each
  // other between steps.
  bodyDef.bullet = true;
  bodyDef.allowSleep = false;
  bodyDef.userData.pointer = userData;
  b2Body* body = world->CreateBody(&bodyDef);

  b2CircleShape circle;
  circle.m_p.Set(0.0f, 0.0f);
  circle.m_radius = b2table::BALL_RADIUS;

  b2FixtureDef fixtureDef;
  fixtureDef.shape = &circle;
  fixtureDef.friction = 0.08f;
  fixtureDef.restitution = 0.98f;
  fixtureDef.restitutionThreshold = 0.0f;
  // Sets the mass: pi * 0.054074^2 * 1, about 0.00919 kg. Shot impulses are divided by it, so a
  // new density or radius changes every shot's speed.
  fixtureDef.density = 1.0f;
  fixtureDef.isSensor = false;
  defaultFilter(fixtureDef);
  body->CreateFixture(&fixtureDef);
  return body;
}

b2Body* B2Table::createSensorCircle(b2World* world, float xPx, float yPx, float radiusPx) {
  return createSensorCircleAt(world, b2Vec2(xPx / b2table::PTM_RATIO, yPx / b2table::PTM_RATIO),
                              radiusPx / b2table::PTM_RATIO);
}

b2Body* B2Table::createSensorCircleAt(b2World* world, const b2Vec2& centre, float radius) {
  b2BodyDef bodyDef;
  bodyDef.type = b2_staticBody;
  bodyDef.position = centre;
  b2Body* body = world->CreateBody(&bodyDef);
  if (!body) {
    return nullptr;
  }

  b2CircleShape circle;
  circle.m_p.Set(0.0f, 0.0f);
  circle.m_radius = radius;

  b2FixtureDef fixtureDef;
  fixtureDef.shape = &circle;
  fixtureDef.friction = 0.2f;
  fixtureDef.restitution = 0.0f;
  fixtureDef.restitutionThreshold = 0.0f;
  fixtureDef.density = 0.0f;
  // A sensor reports contacts but pushes nothing, so a ball rolls through it.
  fixtureDef.isSensor = true;
  defaultFilter(fixtureDef);
  if (!body->CreateFixture(&fixtureDef)) {
    // A body without a fixture could never be touched, so it is not left behind in the world.
    world->DestroyBody(body);
    return nullptr;
  }
  return body;
}

}  // namespace vantelo
