/*
 * Plays shots in a Box2D world: applyForce lays the table out in a new world and strikes a ball,
 * then tick advances it in fixed steps until the balls in play rest and the listener hears the end
 * of the run. During a step Box2D calls the contact methods, which note hits, spin and collected
 * targets while the world is locked. postStepPass then does what needs an unlocked world or solved
 * velocities, and settlePass decides whether anything still moves. Each BallData outlives the body
 * that carries it, moving to the new body at each rebuild.
 */
#include "table/Ball3GameEngine.h"

#include <algorithm>
#include <cmath>

#include "table/B2DebugDraw.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngineAppLink.h"

namespace vantelo {

namespace {

// With the ball's mass of about 0.00919 kg, one unit of force gives 0.29 / 270 / 0.00919, about
// 0.117 m/s of starting speed.
constexpr float kImpulseFactor = 0.29f;
constexpr float kStopSpeed = 5.0f / b2table::PTM_RATIO;  // 0.018518519 m/s
constexpr float kSpinUnit = 14.6f;
constexpr float kSideSpinTorque = 0.12f;
constexpr float kCushionSpinKeep = 0.1f;
constexpr float kFollowFactor = 0.99f;
// Twice BALL_RADIUS_PX, so an overlap of 14.6 pixels gives half of the full follow effect.
constexpr float kAimOverlapScale = 29.2f;
constexpr float kStepSlack = 1e-4f;

// Ball centres of the 4-ball rack, pixels.
const b2Vec2 kRack4Ball[4] = {
    b2Vec2(239.0f, 200.0f),
    b2Vec2(206.0f, 611.0f),
    b2Vec2(206.0f, 200.0f),
    b2Vec2(206.0f, 528.0f),
};

// Stands in for the match controller when the engine runs on its own: one local player with
// cue ball 0 in single play, no aim target, no bonus.
class LoneController final : public Ball3GameEngineController {
 public:
  int getTurnCueBall() const override { return 0; }
  float getTurnAimOverlap() const override { return 0.0f; }
  GameMode getGameMode() const override { return GAMEMODE_SINGLE; }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}
};

// Holds no state, so one instance can serve every engine that has no controller.
LoneController g_loneController;

void stopBody(b2Body* body) {
  body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  body->SetAngularVelocity(0.0f);
}

}  // namespace

// The cast gives null both for a null listener and for one that is no controller; controller()
// covers either case.
Ball3GameEngine::Ball3GameEngine(unsigned gameKind, Ball3GameEngineListener* listener)
    : Ball3GameEngine(gameKind, listener, dynamic_cast<Ball3GameEngineController*>(listener)) {}

Ball3GameEngine::Ball3GameEngine(unsigned gameKind, Ball3GameEngineListener* listener,
                                 Ball3GameEngineController* controller)
    : m_listener(listener),
      m_controller(controller),
      m_world(nullptr),
      m_debugDraw(nullptr),
      m_stepRemainder(0.0f),
      m_tableBody(nullptr),
      m_tableFixture(nullptr),
      m_gameKind(gameKind),
      m_turnIndex(0),
      m_bRun(false),
      m_bMoving(false),
      m_bOpeningShot(false),
      m_pAppLink(Ball3GameEngineAppLink::silentLink()) {
  // Made before createWorld, which hands the pointer to the world. The world does not own it, so
  // the destructor deletes it after the world.
  m_debugDraw = new B2DebugDraw(b2table::PTM_RATIO);
  createWorld();
  // Room for the hits of a long shot, so that contacts in mid-shot do not allocate.
  m_hitList.reserve(256);
  for (int i = 0; i < 4; ++i) {
    BallData* data = new BallData();
    data->index = i;
    // The map key and the record's index are the same number. Box2D keeps the record only as an
    // integer in the user data and never frees it; the destructor does.
    m_ballMap[i] = B2Table::createBall(m_world, kRack4Ball[i].x, kRack4Ball[i].y, reinterpret_cast<uintptr_t>(data));
  }
}

Ball3GameEngine::~Ball3GameEngine() {
  m_tableBody->DestroyFixture(m_tableFixture);
  m_world->DestroyBody(m_tableBody);
  m_tableFixture = nullptr;
  m_tableBody = nullptr;
  for (auto& entry : m_ballMap) {
    b2Body* body = entry.second;
    delete getBallData(body);
    body->GetUserData().pointer = 0;
    m_world->DestroyBody(body);
  }
  m_ballMap.clear();
  // The listener still hears of each target removed here, so one that is attached must outlive the
  // engine.
  removeAllPenaltyBody();
  m_hitPenaltyList.clear();
  m_hitList.clear();
  delete m_world;
  m_world = nullptr;
  delete m_debugDraw;
  m_debugDraw = nullptr;
}

// Overwrites the world, cushion body and cushion fixture without freeing what they pointed to. A
// caller replacing a world must hold the old pointer and delete it, as rebuildWorld does.
void Ball3GameEngine::createWorld() {
  m_world = new b2World(b2Vec2(0.0f, 0.0f));
  B2Table::configureWorld(m_world);
  m_world->SetContactListener(this);
  m_world->SetDebugDraw(m_debugDraw);
  m_tableBody = B2Table::createCushionLoop(m_world, &m_tableFixture);
}

// A Box2D step depends on more than where the bodies are: the contact list, the broad-phase tree
// with its proxy ids and the warm-start impulses all carry the world's past. So the table is laid
// out in a world built the way the constructor builds it (cushion loop, balls in index order at
// rest, bonus targets in list order), and whatever played on the old world leaves no trace.
void Ball3GameEngine::rebuildWorld(const TableLayout& layout) {
  // The old world stays alive until the end of this method, because the ball records and the
  // targets' user data are still read from its bodies.
  b2World* const oldWorld = m_world;
  const std::list<b2Body*> oldTargets = m_penaltyList;
  const std::list<b2Body*> oldHits = m_hitPenaltyList;
  createWorld();

  // The balls keep their records; only the flag of play survives, as it would in a new engine.
  for (auto& entry : m_ballMap) {
    const int i = entry.first;
    BallData* data = getBallData(entry.second);
    data->inPlay = layout.inPlay[i];
    data->spinPending = false;
    data->touched = false;
    data->savedSpin = 0.0f;
    data->clearSpin();
    entry.second = B2Table::createBallAt(m_world, layout.pos[i], reinterpret_cast<uintptr_t>(data), layout.angle[i]);
  }

  m_penaltyList.clear();
  m_hitPenaltyList.clear();
  std::map<b2Body*, b2Body*> moved;
  auto oldTarget = oldTargets.begin();
  for (const PenaltyTarget& target : layout.targets) {
    b2Body* body = B2Table::createSensorCircleAt(m_world, target.pos, target.radius);
    if (!body) {
      continue;
    }
    body->GetUserData().pointer = target.userData;
    m_penaltyList.push_back(body);
    // A layout read from this table keeps its targets in order: those bodies follow.
    if (oldTarget != oldTargets.end() && (*oldTarget)->GetUserData().pointer == target.userData) {
      moved[*oldTarget] = body;
      controller().penaltyBodyRebuilt(*oldTarget, body);
      ++oldTarget;
    }
  }
  // A collected target still waiting for its removal keeps waiting under its new body; one without
  // a counterpart is dropped.
  for (b2Body* hit : oldHits) {
    auto it = moved.find(hit);
    if (it != moved.end()) {
      m_hitPenaltyList.push_back(it->second);
    }
  }
  delete oldWorld;
  // No time left over from earlier frames reaches the new world, so a shot begins on a whole step.
  m_stepRemainder = 0.0f;
}

TableLayout Ball3GameEngine::getTableLayout() const {
  TableLayout layout;
  for (const auto& entry : m_ballMap) {
    layout.pos[entry.first] = entry.second->GetPosition();
    layout.inPlay[entry.first] = getBallData(entry.second)->inPlay;
    layout.angle[entry.first] = entry.second->GetAngle();
  }
  for (b2Body* body : m_penaltyList) {
    const b2Fixture* fixture = body->GetFixtureList();
    PenaltyTarget target;
    target.pos = body->GetPosition();
    target.radius = fixture ? fixture->GetShape()->m_radius : 0.0f;
    target.userData = body->GetUserData().pointer;
    layout.targets.push_back(target);
  }
  return layout;
}

void Ball3GameEngine::setTableLayout(const TableLayout& layout) { rebuildWorld(layout); }

void Ball3GameEngine::setAppLink(Ball3GameEngineAppLink* link) {
  m_pAppLink = link ? link : Ball3GameEngineAppLink::silentLink();
}

// Always yields a controller, so callers need no null check.
Ball3GameEngineController& Ball3GameEngine::controller() const {
  return m_controller ? *m_controller : g_loneController;
}

// Any index other than 1 means player 0, which keeps the array access in range.
PlayerTurnState& Ball3GameEngine::currentTurnState() { return m_turnState[m_turnIndex == 1 ? 1 : 0]; }

// ---- Balls and racks ---------------------------------------------------------------------------

b2Body* Ball3GameEngine::getBallBody(int index) const {
  auto it = m_ballMap.find(index);
  return it == m_ballMap.end() ? nullptr : it->second;
}

BallData* Ball3GameEngine::getBallData(b2Body* body) {
  return body ? reinterpret_cast<BallData*>(body->GetUserData().pointer) : nullptr;
}

// User data is a BallData only on the four ball bodies; a target carries something else there.
// Looking the body up in the map first keeps the cast from misreading it, and a null body simply
// gives null.
BallData* Ball3GameEngine::ballOf(b2Body* body) const {
  for (const auto& entry : m_ballMap) {
    if (entry.second == body) {
      return getBallData(body);
    }
  }
  return nullptr;
}

// Moves the ball without asking whether the spot is free, turns its angle to 0 and stops it. The
// flag of play and the stored spin stay as they are.
void Ball3GameEngine::setBallPos(int index, float x, float y) {
  b2Body* body = getBallBody(index);
  if (!body) {
    return;
  }
  body->SetTransform(b2Vec2(x / b2table::PTM_RATIO, y / b2table::PTM_RATIO), 0.0f);
  stopBody(body);
}

// Also takes every ball out of play, so a caller that wants to play on must set inPlay again, as
// setBall does.
void Ball3GameEngine::stopAllBalls() {
  for (const auto& entry : m_ballMap) {
    ballRemove(entry.first);
  }
}

// The body stays in the world where it lies; only its record says that it is out of play.
// settlePass stops such a ball if something sets it moving.
void Ball3GameEngine::ballRemove(int index) {
  b2Body* body = getBallBody(index);
  if (!body) {
    return;
  }
  BallData* data = getBallData(body);
  data->inPlay = false;
  data->spinPending = false;
  data->touched = false;
  data->clearSpin();
  stopBody(body);
}

// Lays out the opening rack, whatever the arguments. The flags of play come back on last, because
// stopAllBalls has just cleared them. Resetting the turn states also wipes pointsLeft, so
// setInitScore has to follow this call, not precede it.
void Ball3GameEngine::setBall(float, float) {
  stopAllBalls();
  m_hitList.clear();
  for (int i = 0; i < 4; ++i) {
    setBallPos(i, kRack4Ball[i].x, kRack4Ball[i].y);
  }
  for (const auto& entry : m_ballMap) {
    getBallData(entry.second)->inPlay = true;
  }
  m_bOpeningShot = true;
  m_turnState[0].reset();
  m_turnState[1].reset();
}

void Ball3GameEngine::setInitScore(int player0Points, int player1Points) {
  m_turnState[0].pointsLeft = player0Points;
  m_turnState[1].pointsLeft = player1Points;
}

// ---- Shot and motion ---------------------------------------------------------------------------

void Ball3GameEngine::applyForce(int ballIndex, float fx, float fy, float sideSpin, float followSpin) {
  m_world->ClearForces();
  b2Body* body = getBallBody(ballIndex);
  if (!body) {
    return;
  }
  // Refused before anything changes: no rebuild, no shot record and no event to the listener.
  if (!getBallData(body)->inPlay) {
    return;
  }
  // The shot starts from the table as pixel positions give it: each centre goes through pixels
  // as setBallPos takes them, so a copy of the table made in pixels starts the very same shot.
  TableLayout layout = getTableLayout();
  for (int i = 0; i < 4; ++i) {
    const float xPx = layout.pos[i].x * b2table::PTM_RATIO;
    const float yPx = layout.pos[i].y * b2table::PTM_RATIO;
    layout.pos[i].Set(xPx / b2table::PTM_RATIO, yPx / b2table::PTM_RATIO);
    layout.angle[i] = 0.0f;
  }
  rebuildWorld(layout);
  // The rebuild destroyed the body found above, so it is looked up again by index.
  body = getBallBody(ballIndex);
  BallData* data = getBallData(body);

  m_lastShot.valid = true;
  m_lastShot.table = layout;
  m_lastShot.ball = ballIndex;
  m_lastShot.fx = fx;
  m_lastShot.fy = fy;
  m_lastShot.sideSpin = sideSpin;
  m_lastShot.followSpin = followSpin;
  m_lastShot.cueBall = controller().getTurnCueBall();
  m_lastShot.aimOverlap = controller().getTurnAimOverlap();

  // 0 stands for no ball hit yet. The hit list is not cleared here.
  currentTurnState().firstHitBall = 0;
  stopBody(body);

  const b2Vec2 impulse(fx * kImpulseFactor / b2table::PTM_RATIO, fy * kImpulseFactor / b2table::PTM_RATIO);
  // The ball node turns its model by this angle.
  const float degrees = std::fabs(180.0f - std::atan2(-fy, fx) * (180.0f / b2_pi));
  // A shot along +x gives 180 degrees and one along +y gives 270. The new angle does not bend the
  // shot, since the impulse is in world coordinates.
  body->SetTransform(body->GetPosition(), degrees * (b2_pi / 180.0f));

  stopBody(body);
  // Applied at the centre of mass, so it gives speed but no rotation; rotation comes from the
  // torque below.
  body->ApplyLinearImpulse(impulse, body->GetWorldCenter(), true);
  if (sideSpin != 0.0f) {
    const float s = std::fabs(sideSpin) / kSpinUnit;
    // pow needs a base that is not negative, so the size is computed first and the sign put back
    // after. A side spin of -7.3 gives 0.5^1.5 * 0.12, a torque of about -0.042. It acts during
    // the first step only, as the world clears its forces after each step.
    const float torque = std::pow(s, 1.5f) * kSideSpinTorque;
    body->ApplyTorque(sideSpin > 0.0f ? torque : -torque, true);
  }

  // Stored only now because rebuildWorld clears the spin of every ball. BeginContact and the
  // follow correction read it later.
  data->followSpin = followSpin;
  data->sideSpin = sideSpin;
  data->followDir.SetZero();
  data->spinPending = false;
  data->touched = false;

  m_bRun = true;
  if (m_listener) {
    m_listener->Turn_Run_start();
  }
}

// Turns frame time into whole steps and carries the rest. A frame of 0.04 s is 2.4 steps: two run
// and about 0.0067 s stays, so a further 0.01 s makes the third.
void Ball3GameEngine::tick(float dt) {
  m_stepRemainder += dt;
  // A ten-thousandth of a step of slack: frame times that add up to whole steps in decimal
  // (0.04 s, then 0.01 s) fall a few float ulps short of them and would wait a frame.
  int steps = static_cast<int>(std::floor(m_stepRemainder * m_stepSettings.hz + kStepSlack));
  if (steps > 0) {
    // All whole steps are paid off before the cap, so time beyond it is dropped instead of piling
    // up. A frame of 2 s counts 120 steps, runs 60 and leaves almost nothing.
    m_stepRemainder -= static_cast<float>(steps) * b2table::STEP_TIME;
    steps = std::min(steps, b2table::MAX_STEPS_PER_TICK);
  }

  // Set on every tick because a rebuilt world starts with the values of configureWorld.
  m_world->SetWarmStarting(m_stepSettings.warmStarting);
  m_world->SetContinuousPhysics(m_stepSettings.continuousPhysics);
  m_world->SetSubStepping(m_stepSettings.subStepping);

  for (int i = 0; i < steps; ++i) {
    m_world->Step(b2table::STEP_TIME, m_stepSettings.velocityIterations, m_stepSettings.positionIterations);
    postStepPass();
    settlePass();
    if (m_listener) {
      m_listener->Step(b2table::STEP_TIME);
    }
  }
  if (m_listener) {
    // Comes once per tick even when no step ran, and passes the step time, not the frame time.
    m_listener->StepEnd(b2table::STEP_TIME);
  }
}

void Ball3GameEngine::postStepPass() {
  // Targets collected inside the step are destroyed only now, with the world unlocked.
  const std::list<b2Body*> collected = m_hitPenaltyList;
  // The loop runs over a copy, since removePenaltyBody edits this list too and calls the listener.
  m_hitPenaltyList.clear();
  for (b2Body* target : collected) {
    removePenaltyBody(target, true);
  }

  // The correction waits for the end of the step because the solver works out the collision after
  // BeginContact and would change a velocity set there.
  for (const auto& entry : m_ballMap) {
    BallData* data = getBallData(entry.second);
    if (data->spinPending) {
      applyFollowCorrection(entry.second, data);
    }
  }
}

// Bends the cue ball's path after the hit towards its old direction, or away from it for draw.
// Take follow 14.6, overlap 14.6, followDir (2, 0) and velocity (0, 1): k is 0.5, a is 0.495 and
// add is (0.99, 0). The direction becomes (0.704, 0.711), the speed (1 + 0.99) / 2 = 0.995, and
// the ball leaves at about (0.700, 0.707). With k at 0 the velocity stays as it is.
void Ball3GameEngine::applyFollowCorrection(b2Body* body, BallData* data) {
  data->spinPending = false;
  const b2Vec2 v = body->GetLinearVelocity();
  const float k = b2Clamp(controller().getTurnAimOverlap() / kAimOverlapScale, 0.0f, 1.0f);
  if (k > 0.0f) {
    const float a = std::fabs(data->followSpin) / kSpinUnit * kFollowFactor * k;
    const b2Vec2 add = a * data->followDir;
    b2Vec2 dir = v + add;
    dir.Normalize();  // leaves a vector shorter than b2_epsilon as it is
    const float speed = (v.Length() + add.Length()) * 0.5f;
    body->SetLinearVelocity(speed * dir);
  }
  // The stored spin is spent: only another applyForce sets it again, so a shot is corrected once
  // at most.
  data->clearSpin();
}

void Ball3GameEngine::settlePass() {
  m_bMoving = false;
  for (const auto& entry : m_ballMap) {
    b2Body* body = entry.second;
    BallData* data = getBallData(body);
    // Damping only shrinks the speed by a share each step and never reaches zero, so this limit is
    // what ends a shot. From 1 m/s a free ball needs about 254 steps, some 4.2 s, to fall to it.
    if (body->GetLinearVelocity().Length() <= kStopSpeed) {
      data->clearSpin();
      stopBody(body);
    } else if (data->inPlay) {
      // Balls after the first moving one wait for a later step.
      m_bMoving = true;
      break;
    } else {
      data->clearSpin();
      stopBody(body);
    }
  }
  if (m_bRun && !m_bMoving) {
    // Cleared before the call, so the end is reported once and a shot started from inside
    // Turn_Run_end keeps its own running flag.
    m_bRun = false;
    if (m_listener) {
      m_listener->Turn_Run_end();
    }
  }
}

// ---- Contacts ----------------------------------------------------------------------------------

b2Body* Ball3GameEngine::cushionBallOf(b2Contact* contact) const {
  // Looks at both sides, so the order in which Box2D names the fixtures does not matter. Null
  // means that the cushion has no part in the contact.
  if (contact->GetFixtureA() == m_tableFixture) {
    return contact->GetFixtureB()->GetBody();
  }
  if (contact->GetFixtureB() == m_tableFixture) {
    return contact->GetFixtureA()->GetBody();
  }
  return nullptr;
}

// Box2D calls this before it solves the contact, the last moment at which the spin is still free
// of cushion friction.
void Ball3GameEngine::PreSolve(b2Contact* contact, const b2Manifold*) {
  b2Body* body = cushionBallOf(contact);
  if (BallData* data = ballOf(body)) {
    data->savedSpin = body->GetAngularVelocity();
  }
}

void Ball3GameEngine::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
  // The cushion takes only a tenth of the spin change the solver's friction would give.
  b2Body* body = cushionBallOf(contact);
  if (BallData* data = ballOf(body)) {
    // With a spin of 10 before the cushion and 4 after the solver, the ball keeps 10 - 0.1 * 6 =
    // 9.4.
    const float spin = data->savedSpin - kCushionSpinKeep * (data->savedSpin - body->GetAngularVelocity());
    body->SetAngularVelocity(spin);
    // In a corner the ball touches two cushions in one step. The second call then finds 9.4 as
    // both saved and current spin and changes nothing; with the old 10 it would work out 9.94.
    data->savedSpin = spin;
  }
}

// Runs inside the step with the world locked, so it must neither create nor destroy bodies. The
// contact is sorted into a ball pair or a single ball meeting a cushion or target. Only the cue
// ball in turn writes to the hit list: ball 2, a cushion, then ball 3 reads 2, 4, 3.
void Ball3GameEngine::BeginContact(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  b2Body* bodyA = fixtureA->GetBody();
  b2Body* bodyB = fixtureB->GetBody();
  const int cueBall = controller().getTurnCueBall();

  BallData* single = nullptr;
  BallData* ballA = nullptr;
  BallData* ballB = nullptr;
  if (fixtureA == m_tableFixture) {
    single = ballOf(bodyB);
    if (single && single->index == cueBall) {
      m_hitList.push_back(HIT_CUSHION);
    }
  } else if (fixtureB == m_tableFixture) {
    single = ballOf(bodyA);
    if (single && single->index == cueBall) {
      m_hitList.push_back(HIT_CUSHION);
    }
  } else {
    ballA = ballOf(bodyA);
    ballB = ballOf(bodyB);
    if (!ballA || !ballB) {
      single = ballA ? ballA : ballB;
      ballA = nullptr;
      ballB = nullptr;
    }
  }

  if (single) {
    single->touched = true;
    // A cushion or a target before any ball cancels follow and draw.
    if (single->index == cueBall && single->followSpin != 0.0f) {
      single->clearSpin();
    }
  } else if (ballA && ballB) {
    ballA->touched = true;
    ballB->touched = true;

    if (ballA->index == cueBall) {
      m_hitList.push_back(ballB->index);
    } else if (ballB->index == cueBall) {
      m_hitList.push_back(ballA->index);
    }

    if (ballA->index == cueBall && ballA->followSpin != 0.0f) {
      // The collision is not solved yet, so this is still the speed of approach. Dividing the spin
      // by its size leaves its sign: draw at (3, 0) stores (-3, 0). The test for zero above also
      // guards this division.
      ballA->followDir = (ballA->followSpin / std::fabs(ballA->followSpin)) * bodyA->GetLinearVelocity();
    } else if (ballB->index == cueBall && ballB->followSpin != 0.0f) {
      ballB->followDir = (ballB->followSpin / std::fabs(ballB->followSpin)) * bodyB->GetLinearVelocity();
    }

    PlayerTurnState& state = currentTurnState();
    if (ballA->index == cueBall && state.firstHitBall == 0) {
      state.firstHitBall = ballB->index;
    }
    if (state.firstHitBall == 0) {
      state.firstHitBall = ballA->index;
    }

    m_pAppLink->playBallCollideSound();
  }

  // The target may be either body of the contact, so both orders are tried; the wrong one returns
  // at once.
  collectPenaltyBody(bodyA, bodyB);
  collectPenaltyBody(bodyB, bodyA);

  if (m_listener) {
    m_listener->BeginContact(contact);
  }
  contactBeginScan();
}

void Ball3GameEngine::EndContact(b2Contact* contact) {
  if (m_listener) {
    m_listener->EndContact(contact);
  }
}

// Turns the touched marks of this contact into a pending correction for the cue ball and drops
// them for the others. It also halts balls that are all but still; the solver runs afterwards, so
// a ball halted here still receives its push.
void Ball3GameEngine::contactBeginScan() {
  const int cueBall = controller().getTurnCueBall();
  for (const auto& entry : m_ballMap) {
    b2Body* body = entry.second;
    BallData* data = getBallData(body);
    if (!data->inPlay) {
      continue;
    }
    if (data->touched) {
      data->touched = false;
      if (data->index == cueBall && !data->spinPending && (data->sideSpin != 0.0f || data->followSpin != 0.0f)) {
        data->spinPending = true;
      }
    }
    if (body->GetLinearVelocity().Length() <= kStopSpeed) {
      stopBody(body);
    }
  }
}

// ---- Bonus targets -----------------------------------------------------------------------------

void Ball3GameEngine::collectPenaltyBody(b2Body* target, b2Body* ball) {
  // Tested first, so the controller is asked only about bodies that are targets.
  if (!isContainsPenaltyBody(target)) {
    return;
  }
  BallData* data = ballOf(ball);
  if (!data) {
    return;
  }
  BonusTargetInfo* info = controller().getBonusTargetInfo(target);
  // Only ball 0 collects, whichever cue ball is in turn.
  if (!info || data->index != 0 || !info->active) {
    return;
  }
  if (m_listener) {
    m_listener->onBlockBodyCollide(target);
  }
  // The body cannot be destroyed during the step, so it waits in this list for postStepPass. The
  // search keeps it from being entered twice.
  if (std::find(m_hitPenaltyList.begin(), m_hitPenaltyList.end(), target) == m_hitPenaltyList.end()) {
    m_hitPenaltyList.push_back(target);
  }
  // Ends the target's life at the first touch, so another contact before its removal raises no
  // second event.
  info->active = false;
}

Ball3GameEngine::RulesRecord Ball3GameEngine::getRulesRecord() const {
  RulesRecord record;
  record.hitList = m_hitList;
  record.turnState[0] = m_turnState[0];
  record.turnState[1] = m_turnState[1];
  record.turnIndex = m_turnIndex;
  record.openingShot = m_bOpeningShot;
  record.stepRemainder = m_stepRemainder;
  return record;
}

void Ball3GameEngine::setRulesRecord(const RulesRecord& record) {
  m_hitList = record.hitList;
  m_turnState[0] = record.turnState[0];
  m_turnState[1] = record.turnState[1];
  m_turnIndex = record.turnIndex;
  m_bOpeningShot = record.openingShot;
  // setTableLayout sets the remainder to 0, so a caller restoring both must lay out the table
  // first and the record second.
  m_stepRemainder = record.stepRemainder;
  // The run ends silently: the listener gets no Turn_Run_end for it.
  m_bRun = false;
  m_bMoving = false;
}

// The new body has no user data yet; whoever asked for it attaches that, and getTableLayout reads
// it from there.
b2Body* Ball3GameEngine::restorePenaltyCircleBody(float x, float y, float r) {
  b2Body* body = B2Table::createSensorCircle(m_world, x, y, r);
  if (body) m_penaltyList.push_back(body);
  return body;
}

b2Body* Ball3GameEngine::addPenaltyCircleBody(float x, float y, float r) {
  if (givenPosCollide(nullptr, x, y, r, r)) {
    return nullptr;
  }
  return restorePenaltyCircleBody(x, y, r);
}

bool Ball3GameEngine::isContainsPenaltyBody(b2Body* body) const {
  return body && std::find(m_penaltyList.begin(), m_penaltyList.end(), body) != m_penaltyList.end();
}

void Ball3GameEngine::removePenaltyBody(b2Body* body, bool collected) {
  // Only bodies the engine made as targets are destroyed here: a ball, the cushion or a target
  // already removed must never reach DestroyBody.
  if (!isContainsPenaltyBody(body)) {
    return;
  }
  // Taken off both lists before the listener is told, so a nested call with the same body stops at
  // the check above. The body itself is destroyed last, which lets the listener still read its
  // user data. The world must be unlocked here.
  m_penaltyList.remove(body);
  m_hitPenaltyList.remove(body);
  if (m_listener) {
    m_listener->OnDestroyPenaltyBody(body, collected);
  }
  m_world->DestroyBody(body);
}

void Ball3GameEngine::removeAllPenaltyBody() {
  // A copy, because each removal takes an entry out of the list being walked.
  const std::list<b2Body*> targets = m_penaltyList;
  for (b2Body* body : targets) {
    removePenaltyBody(body, false);
  }
  m_penaltyList.clear();
}

}  // namespace vantelo
