// One shot played out on a private copy of the table. Each simulation owns its engine, its world
// and its controller, and its application link is the silent one, which keeps nothing: the
// engine's fallbacks (the lone controller, the application manager's link) are never reached,
// because both are replaced before the first step.
#include "table/ai/ShotSimulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/Ball3GameEngineController.h"
#include "table/ai/ShotPlanner.h"

namespace vantelo {
namespace ai {

namespace {

constexpr float kPpm = b2table::PTM_RATIO;
constexpr float kSpinScale = 14.6f / 66.0f;  // spin control pixels to the engine's spin unit
constexpr float kBallDiameterPx = 2.0f * b2table::BALL_RADIUS_PX;
constexpr int kCushionsNeeded = 3;
// A shot comes to rest within about 7 s from full power; this only guards against a world that
// never settles.
constexpr int kMaxSteps = 60 * 120;
// Steps between two looks at the cancel token.
constexpr int kCancelCheckSteps = 16;
constexpr float kRadToDeg = 57.2957795f;

// The shooter as the rules engine sees it: the cue ball in turn, the mode, the aim overlap the cue
// holds for this aim, and the bonus targets of the copy. Scores, game over and achievements are
// the live controller's business; here they do nothing.
class PlannerController final : public Ball3GameEngineController {
 public:
  PlannerController(int cueBall, int mode) : m_nCueBall(cueBall), m_nMode(mode) {}

  int getTurnCueBall() const override { return m_nCueBall; }
  float getTurnAimOverlap() const override { return m_fOverlap; }
  GameMode getGameMode() const override { return static_cast<GameMode>(m_nMode); }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  // A target body carries the place of its record here (plus one); the engine may replace the
  // bodies when a shot starts, but a new body carries the old one's user data.
  BonusTargetInfo* getBonusTargetInfo(b2Body* target) override {
    const uintptr_t key = target ? target->GetUserData().pointer : 0;
    return key >= 1 && key <= m_targets.size() ? &m_targets[key - 1].info : nullptr;
  }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}

  void setOverlap(float overlap) { m_fOverlap = overlap; }
  void addTarget(b2Body* body, float multiplier) {
    Target t;
    t.info = BonusTargetInfo{0, static_cast<int>(multiplier), true};
    t.fMultiplier = multiplier;
    m_targets.push_back(t);
    body->GetUserData().pointer = m_targets.size();
  }
  // The largest multiplier among the targets ball 0 collected; 0 when it collected none. The
  // engine marks a target inactive when ball 0 collects it.
  float collectedMultiplier() const {
    float best = 0.0f;
    for (const Target& t : m_targets) {
      if (!t.info.active) best = std::max(best, t.fMultiplier);
    }
    return best;
  }

 private:
  struct Target {
    BonusTargetInfo info{0, 1, true};
    float fMultiplier = 1.0f;
  };
  int m_nCueBall;
  int m_nMode;
  float m_fOverlap = 0.0f;
  std::vector<Target> m_targets;
};

bool isScoring(unsigned gameKind, int result) {
  if (result == TURN_BANK_SCORE || result == TURN_CUSHION_SCORE) return true;
  return gameKind == GAMEKIND_4BALL && result == TURN_SCORE;
}

// The table copied into an engine: positions, balls out of play, bonus targets.
struct TableCopy {
  PlannerController controller;
  Ball3GameEngine engine;

  explicit TableCopy(const TableSnapshot& table)
      : controller(table.cueBall, table.gameMode), engine(table.gameKind, nullptr, &controller) {
    engine.setAppLink(Ball3GameEngineAppLink::silentLink());
    for (int i = 0; i < 4; ++i) engine.setBallPos(i, table.x[i], table.y[i]);
    for (int i = 0; i < 4; ++i) {
      if (!table.inPlay[i]) engine.ballRemove(i);
    }
    for (const BonusCircle& circle : table.bonus) {
      b2Body* body = engine.addPenaltyCircleBody(circle.x, circle.y, circle.radius);
      if (!body) {
        // The live target stays where it was put even when a ball has come to rest over it; only a
        // new target is refused at an occupied spot.
        body = engine.restorePenaltyCircleBody(circle.x, circle.y, circle.radius);
        if (!body) continue;
      }
      controller.addTarget(body, circle.multiplier);
    }
  }

  // What the cue's guide line computes for this aim: the overlap of the nearest ball (by centre
  // distance) that the aim line meets, whether or not a cushion comes first.
  float overlapFor(int cueBall, const Shot& shot) const {
    return std::fabs(engine.findAimContact(cueBall, b2Vec2(shot.aimX, shot.aimY)).overlapPx);
  }
};

// Follows the cue ball's record while the shot runs: what it has struck, the cushions before its
// second ball, and how near it came to the ball it still needed.
class ShotWatch {
 public:
  explicit ShotWatch(const TableSnapshot& table) : m_table(table) {
    const int c = table.cueBall;
    if (table.gameKind == GAMEKIND_4BALL) {
      m_nOpponent = c ^ 1;
      m_need[0] = 2;
      m_need[1] = 3;
    } else {
      m_need[0] = c ^ 1;
      m_need[1] = 2;
    }
  }

  // Reads the entries the engine added to the hit list since the last call, and the cue ball's
  // distance to what it still needs.
  void update(const Ball3GameEngine& engine) {
    b2Body* cueBody = engine.getBallBody(m_table.cueBall);
    // The way to the first ball counts the step that reaches it.
    const bool beforeFirst = m_nBall1 < 0;
    b2Vec2 pos(0.0f, 0.0f);
    float travel = 0.0f;
    if (cueBody && beforeFirst) {
      pos = kPpm * cueBody->GetPosition();
      if (m_bHavePos) travel = (pos - m_lastPos).Length();
    }
    const std::vector<int>& hits = engine.getHitList();
    for (; m_nRead < hits.size(); ++m_nRead) {
      const int e = hits[m_nRead];
      if (e == HIT_CUSHION) {
        if (m_nBall2 < 0) ++m_nCushions;
        if (m_nBall1 < 0) ++m_difficulty.cushions;
        continue;
      }
      if (e == m_nOpponent) m_bFoul = true;
      if (m_nBall1 < 0) {
        m_nBall1 = e;
        m_fMissDistance = kNoDistance;
        noteFirstContact(engine, e);
      } else if (e != m_nBall1 && m_nBall2 < 0) {
        m_nBall2 = e;
      }
    }
    if (cueBody && beforeFirst) {
      m_difficulty.distance += travel;
      m_lastPos = pos;
      m_lastVel = cueBody->GetLinearVelocity();
      m_bHavePos = true;
    }
    if (m_nBall2 >= 0 || m_bFoul) return;
    b2Body* cue = engine.getBallBody(m_table.cueBall);
    if (!cue) return;
    if (m_nBall1 < 0) {
      for (int n : m_need) track(engine, cue, n);
    } else if (m_table.gameKind == GAMEKIND_4BALL || m_nCushions >= kCushionsNeeded) {
      track(engine, cue, m_nBall1 == m_need[0] ? m_need[1] : m_need[0]);
    }
  }

  // The result can no longer become a scoring one: a foul in 4-ball, the second ball reached too
  // early in 3-ball.
  bool settledWithoutScore() const {
    if (m_bFoul) return true;
    return m_table.gameKind == GAMEKIND_3BALL && m_nBall2 >= 0 && m_nCushions < kCushionsNeeded;
  }

  const ShotDifficulty& difficulty() const { return m_difficulty; }

  float shortfall(bool scored) const {
    if (scored) return 0.0f;
    if (m_bFoul) return 4.0f;
    const float miss = std::min(m_fMissDistance, 1000.0f) / 1000.0f;
    if (m_nBall1 < 0) return 3.0f + miss;
    const float cushionsShort = static_cast<float>(std::max(0, kCushionsNeeded - m_nCushions)) * 0.25f;
    if (m_nBall2 >= 0) return 1.5f + cushionsShort;  // both balls, too few cushions between
    if (m_table.gameKind == GAMEKIND_3BALL && m_nCushions < kCushionsNeeded) return 2.0f + cushionsShort;
    return 1.0f + miss;
  }

 private:
  static constexpr float kNoDistance = 1.0e6f;

  void track(const Ball3GameEngine& engine, b2Body* cue, int index) {
    b2Body* body = engine.getBallBody(index);
    if (!body) return;
    const float d = kPpm * b2Distance(cue->GetPosition(), body->GetPosition()) - kBallDiameterPx;
    m_fMissDistance = std::min(m_fMissDistance, std::max(d, 0.0f));
  }

  // The cut of the first contact: the angle between the cue ball's way in, as it was the step
  // before, and the line from it to the ball struck.
  void noteFirstContact(const Ball3GameEngine& engine, int ball) {
    b2Body* body = engine.getBallBody(ball);
    if (!body || !m_bHavePos || m_lastVel.LengthSquared() == 0.0f) return;
    b2Vec2 line = kPpm * body->GetPosition() - m_lastPos;
    b2Vec2 way = m_lastVel;
    if (line.Normalize() == 0.0f || way.Normalize() == 0.0f) return;
    const float c = std::max(-1.0f, std::min(1.0f, b2Dot(line, way)));
    m_difficulty.cutDeg = std::min(90.0f, std::acos(c) * kRadToDeg);
  }

  const TableSnapshot& m_table;
  ShotDifficulty m_difficulty;
  b2Vec2 m_lastPos = b2Vec2(0.0f, 0.0f);
  b2Vec2 m_lastVel = b2Vec2(0.0f, 0.0f);
  bool m_bHavePos = false;
  int m_nOpponent = -1;
  int m_need[2] = {2, 3};
  size_t m_nRead = 0;
  int m_nBall1 = -1;
  int m_nBall2 = -1;
  int m_nCushions = 0;
  bool m_bFoul = false;
  float m_fMissDistance = kNoDistance;
};

void readOutcome(TableCopy& copy, const TableSnapshot& table, ShotOutcome& out) {
  for (int i = 0; i < 4; ++i) {
    b2Body* body = copy.engine.getBallBody(i);
    if (!body) continue;
    out.x[i] = kPpm * body->GetPosition().x;
    out.y[i] = kPpm * body->GetPosition().y;
    out.inPlay[i] = Ball3GameEngine::getBallData(body)->inPlay;
  }
  // The engine's own classification of the record, without the score bookkeeping that follows it
  // in a live turn (chances, points left, the saved totals).
  out.turnResult = copy.engine.checkEndFoulResult_4Ball();
  out.scored = isScoring(table.gameKind, out.turnResult);
  const float multiplier = copy.controller.collectedMultiplier();
  out.bonusHit = multiplier > 0.0f;
  out.multiplier = out.bonusHit ? multiplier : 1.0f;
}

}  // namespace

SimulatedShot simulate(const TableSnapshot& table, const Shot& shot, SimulationDepth depth, const CancelToken* cancel) {
  SimulatedShot result;
  if (table.cueBall < 0 || table.cueBall > 3) {
    // No ball to shoot: nothing moves, nothing is struck.
    for (int i = 0; i < 4; ++i) {
      result.outcome.x[i] = table.x[i];
      result.outcome.y[i] = table.y[i];
      result.outcome.inPlay[i] = table.inPlay[i];
    }
    result.outcome.turnResult = TURN_FOUL;
    result.shortfall = 4.0f;
    result.finished = true;
    return result;
  }
  TableCopy copy(table);
  Ball3GameEngine& engine = copy.engine;
  copy.controller.setOverlap(copy.overlapFor(table.cueBall, shot));

  // Exactly what the controller's shot does with the cue's aim, power and spin.
  b2Vec2 n(shot.aimX, shot.aimY);
  n.Normalize();
  const float p = static_cast<float>(shot.power);
  engine.applyForce(table.cueBall, p * n.x, p * n.y, shot.spinX * kSpinScale, shot.spinY * kSpinScale);

  ShotWatch watch(table);
  watch.update(engine);  // where the cue ball starts
  b2Body* cue = engine.getBallBody(table.cueBall);
  int steps = 0;
  bool stopped = false;
  while (engine.isRunning() && steps < kMaxSteps) {
    if (steps % kCancelCheckSteps == 0 && cancelled(cancel)) {
      result.cancelled = true;
      stopped = true;
      break;
    }
    engine.tick(b2table::STEP_TIME);
    ++steps;
    watch.update(engine);
    if (depth == SimulationDepth::ToRest) continue;
    if (watch.settledWithoutScore()) {
      stopped = true;
      break;
    }
    // Once the cue ball rests without having scored, only another ball rolling into it could still
    // add to its record; the search takes that as a miss.
    if (cue && cue->GetLinearVelocity().LengthSquared() == 0.0f) {
      ShotOutcome partial;
      readOutcome(copy, table, partial);
      if (!partial.scored) {
        stopped = true;
        break;
      }
    }
  }
  result.finished = !stopped && !engine.isRunning();
  result.outcome.steps = steps;
  readOutcome(copy, table, result.outcome);
  result.shortfall = watch.shortfall(result.outcome.scored);
  result.difficulty = watch.difficulty();
  return result;
}

ShotOutcome simulateShot(const TableSnapshot& table, const Shot& shot) {
  return simulate(table, shot, SimulationDepth::ToRest).outcome;
}

float aimOverlapOf(const TableSnapshot& table, const Shot& shot) {
  const TableCopy copy(table);
  return copy.overlapFor(table.cueBall, shot);
}

TableSnapshot snapshotOf(const Ball3GameEngine& engine, int cueBall, int gameMode) {
  TableSnapshot table;
  table.gameKind = engine.getGameKind();
  table.gameMode = gameMode;
  table.cueBall = cueBall;
  for (int i = 0; i < 4; ++i) {
    b2Body* body = engine.getBallBody(i);
    if (!body) continue;
    table.x[i] = kPpm * body->GetPosition().x;
    table.y[i] = kPpm * body->GetPosition().y;
    table.inPlay[i] = Ball3GameEngine::getBallData(body)->inPlay;
  }
  for (b2Body* body : engine.getPenaltyList()) {
    const b2Fixture* fixture = body->GetFixtureList();
    if (!fixture || fixture->GetShape()->GetType() != b2Shape::e_circle) continue;
    float multiplier = 1.0f;
    if (engine.getController()) {
      const BonusTargetInfo* info = engine.getController()->getBonusTargetInfo(body);
      if (info && !info->active) continue;
      if (info) multiplier = static_cast<float>(info->multiplier);
    }
    BonusCircle circle;
    circle.x = kPpm * body->GetPosition().x;
    circle.y = kPpm * body->GetPosition().y;
    circle.radius = kPpm * fixture->GetShape()->m_radius;
    circle.multiplier = multiplier;
    table.bonus.push_back(circle);
  }
  return table;
}

Shot withinControls(const Shot& shot) {
  Shot s = shot;
  b2Vec2 aim(s.aimX, s.aimY);
  if (!std::isfinite(aim.x) || !std::isfinite(aim.y) || aim.Length() == 0.0f) aim.Set(1.0f, 0.0f);
  aim.Normalize();
  s.aimX = aim.x;
  s.aimY = aim.y;
  s.power = std::min(100, std::max(1, s.power));
  if (!std::isfinite(s.spinX) || !std::isfinite(s.spinY)) s.spinX = s.spinY = 0.0f;
  const float length = std::sqrt(s.spinX * s.spinX + s.spinY * s.spinY);
  if (length > kSpinLimit) {
    const float k = kSpinLimit * 0.9999f / length;  // the control drops a point past the limit
    s.spinX *= k;
    s.spinY *= k;
  } else if (length > 0.0f && length < kSpinDeadZone) {
    if (length < 0.5f * kSpinDeadZone) {
      s.spinX = s.spinY = 0.0f;
    } else {
      const float k = kSpinDeadZone / length;
      s.spinX *= k;
      s.spinY *= k;
    }
  }
  return s;
}

}  // namespace ai
}  // namespace vantelo
