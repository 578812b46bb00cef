#include "match/Ball3CushionSound.h"

#include <cmath>

#include "table/Ball3GameEngine.h"

namespace vantelo {

const char* Ball3CushionSound::effectForSpeed(float speed) {
  if (!(speed >= kQuietBelow)) return nullptr;
  if (speed >= kHardFrom) return kHard;
  if (speed >= kMediumFrom) return kMedium;
  return kSoft;
}

const char* Ball3CushionSound::onContact(b2Contact* contact) {
  if (!contact) return nullptr;
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  // The cushion is the table's chain loop; a ball is the dynamic body on the other side.
  b2Fixture* ball = nullptr;
  if (a->GetType() == b2Shape::e_chain && !a->IsSensor()) ball = b;
  if (b->GetType() == b2Shape::e_chain && !b->IsSensor()) ball = a;
  if (!ball || ball->IsSensor() || ball->GetBody()->GetType() != b2_dynamicBody) return nullptr;
  const BallData* data = Ball3GameEngine::getBallData(ball->GetBody());
  if (!data) return nullptr;
  // The speed along the contact's normal, before the cushion turns the ball back.
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  const float speed = std::fabs(b2Dot(ball->GetBody()->GetLinearVelocity(), manifold.normal));
  return onCushionHit(data->index, speed);
}

const char* Ball3CushionSound::onCushionHit(int ball, float speed) {
  if (ball < 0 || ball > 3) return nullptr;
  const char* effect = effectForSpeed(speed);
  if (!effect) return nullptr;
  if (m_nStep - m_nLast[ball] < kStepsBetween) return nullptr;
  m_nLast[ball] = m_nStep;
  return effect;
}

}  // namespace vantelo
