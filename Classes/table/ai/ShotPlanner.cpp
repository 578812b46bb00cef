// The shot search. Three rounds of simulated candidates:
//
//  1. a coarse grid: aims from the ghost-ball geometry of every ball the shot needs (a range of
//     hit fullness), the same towards their mirror images in the four cushions (cushion first),
//     and a uniform fan; times a few powers and spins;
//  2. local refinement around the best candidates so far (near misses included, so a shot that
//     almost scores is pulled in), in rounds of shrinking steps;
//  3. the finalists, each played again with small disturbances (does it still score?) and, at
//     the strongest level, looked at from the position it leaves (how many simple shots score
//     from there).
//
// Every random number comes from the seed and the candidate's place in its round, results are kept
// per candidate and ranked by value with ties to the lower index, so the choice is the same on
// any number of threads.
#include "table/ai/ShotPlanner.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "table/Ball3GameEngine.h"
#include "table/ai/ParallelFor.h"
#include "table/ai/ShotSimulation.h"

namespace vantelo {
namespace ai {

uint64_t mixSeed(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kBallDiameterPx = 29.2f;
// The lines a ball's centre reaches at the cushions, pixels.
constexpr float kRailLeft = 63.6f;
constexpr float kRailRight = 348.4f;
constexpr float kRailBottom = 60.6f;
constexpr float kRailTop = 666.4f;
// How much the position left for the next shot counts against scoring now (a scoring shot is
// worth 1).
constexpr float kPositionWeight = 0.3f;

// ---- Deterministic random numbers ---------------------------------------------------------------

uint64_t splitmix(uint64_t x) { return mixSeed(x); }

// One stream per (seed, round, candidate): nothing is drawn from a generator that threads share.
class Stream {
 public:
  Stream(uint64_t seed, uint64_t round, uint64_t index)
      : m_nState(splitmix(splitmix(splitmix(seed) ^ round) ^ index)) {}

  float uniform() {  // [0, 1)
    m_nState = splitmix(m_nState);
    return static_cast<float>(m_nState >> 40) * (1.0f / 16777216.0f);
  }
  float gaussian() {
    const float u = std::max(uniform(), 1.0e-7f);
    const float v = uniform();
    return std::sqrt(-2.0f * std::log(u)) * std::cos(2.0f * kPi * v);
  }
  int below(int n) { return std::min(n - 1, static_cast<int>(uniform() * static_cast<float>(n))); }

 private:
  uint64_t m_nState;
};

enum Round : uint64_t { kRoundRefine = 100, kRoundTrial = 200, kRoundExecution = 300 };

// ---- Strengths -----------------------------------------------------------------------------------

struct Noise {
  float aimDeg = 0.0f;  // standard deviation of the aim's turn, degrees
  float power = 0.0f;   // standard deviation of the power, share of the power
  float spin = 0.0f;    // standard deviation of each spin offset, control pixels
};

struct Refinement {
  int seeds;
  int perSeed;
  Noise step;
};

struct Budget {
  int ghostCuts = 0;  // hit fullness steps per needed ball
  int bankCuts = 0;   // steps around each cushion mirror image (0: none)
  int fan = 0;        // uniform directions
  std::vector<int> powers;
  std::vector<b2Vec2> spins;
  std::vector<Refinement> refinements;
  int finalists = 0;
  int trials = 0;  // disturbed copies per finalist
  Noise trialNoise;
  int lookAheadCuts = 0;  // simple next shots per needed ball and power (0: a cheap measure)
  std::vector<int> lookAheadPowers;
  float scoreFloor = 1.0f;  // value share of a scoring shot that does not depend on its robustness
  Noise execution;
};

Budget budgetFor(Strength strength, unsigned gameKind) {
  const bool three = gameKind == GAMEKIND_3BALL;
  Budget b;
  switch (strength) {
    case Strength::Easy:
      b.ghostCuts = 5;
      b.fan = three ? 24 : 16;
      b.powers = three ? std::vector<int>{50, 75, 95} : std::vector<int>{25, 45, 70};
      b.spins = {b2Vec2(0.0f, 0.0f)};
      b.refinements = {{3, 6, {0.8f, 0.08f, 8.0f}}};
      b.execution = {1.2f, 0.10f, 6.0f};
      break;
    case Strength::Medium:
      b.ghostCuts = 9;
      b.bankCuts = 3;
      b.fan = three ? 48 : 36;
      b.powers = three ? std::vector<int>{45, 65, 85, 100} : std::vector<int>{18, 30, 45, 65};
      b.spins = {b2Vec2(0.0f, 0.0f)};
      b.refinements = {{8, 10, {0.6f, 0.08f, 10.0f}}};
      b.finalists = 4;
      b.trials = 6;
      b.trialNoise = {0.35f, 0.04f, 3.0f};
      b.scoreFloor = 0.4f;
      b.execution = {0.35f, 0.04f, 3.0f};
      break;
    case Strength::Strong:
      b.ghostCuts = 11;
      b.bankCuts = 3;
      b.fan = three ? 48 : 36;
      b.powers = three ? std::vector<int>{45, 65, 85, 100} : std::vector<int>{14, 24, 36, 52, 75};
      b.spins = {b2Vec2(0.0f, 0.0f)};
      b.refinements = {{12, 12, {0.8f, 0.08f, 12.0f}}, {6, 12, {0.25f, 0.04f, 5.0f}}};
      b.finalists = 8;
      b.trials = 8;
      b.trialNoise = {0.15f, 0.02f, 2.0f};
      b.lookAheadCuts = 7;
      b.lookAheadPowers = three ? std::vector<int>{60, 90} : std::vector<int>{25, 45};
      b.scoreFloor = 0.6f;
      break;
  }
  return b;
}

// ---- Geometry ------------------------------------------------------------------------------------

b2Vec2 ballAt(const TableSnapshot& table, int i) { return b2Vec2(table.x[i], table.y[i]); }

// The balls the shooter's cue ball must strike.
std::vector<int> neededBalls(const TableSnapshot& table) {
  std::vector<int> balls;
  if (table.gameKind == GAMEKIND_4BALL) {
    balls = {2, 3};
  } else {
    balls = {table.cueBall ^ 1, 2};
  }
  balls.erase(std::remove_if(balls.begin(), balls.end(), [&](int i) { return !table.inPlay[i]; }), balls.end());
  return balls;
}

b2Vec2 turned(const b2Vec2& v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return b2Vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// Directions from the cue ball that meet a ball at `target` with fullness from -reach to +reach
// (1: the edges just touch).
void addCutAims(const b2Vec2& from, const b2Vec2& target, int cuts, float reach, std::vector<b2Vec2>& out) {
  b2Vec2 d = target - from;
  const float length = d.Normalize();
  if (length < 1.0f || cuts <= 0) return;
  for (int k = 0; k < cuts; ++k) {
    const float f = cuts == 1 ? 0.0f : -reach + 2.0f * reach * static_cast<float>(k) / static_cast<float>(cuts - 1);
    const float sine = std::max(-1.0f, std::min(1.0f, f * kBallDiameterPx / length));
    out.push_back(turned(d, std::asin(sine)));
  }
}

std::vector<b2Vec2> coarseAims(const TableSnapshot& table, const Budget& budget) {
  std::vector<b2Vec2> aims;
  const b2Vec2 c = ballAt(table, table.cueBall);
  for (int i : neededBalls(table)) {
    addCutAims(c, ballAt(table, i), budget.ghostCuts, 0.95f, aims);
  }
  if (budget.bankCuts > 0) {
    for (int i : neededBalls(table)) {
      const b2Vec2 t = ballAt(table, i);
      const b2Vec2 mirrors[4] = {b2Vec2(2.0f * kRailLeft - t.x, t.y), b2Vec2(2.0f * kRailRight - t.x, t.y),
                                 b2Vec2(t.x, 2.0f * kRailBottom - t.y), b2Vec2(t.x, 2.0f * kRailTop - t.y)};
      // Wider than a direct hit: the cushion gives back only half of the speed across it, so the
      // mirror image is only where to start looking.
      for (const b2Vec2& m : mirrors) addCutAims(c, m, budget.bankCuts, 2.5f, aims);
    }
  }
  for (int k = 0; k < budget.fan; ++k) {
    const float a = 2.0f * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(budget.fan);
    aims.emplace_back(std::cos(a), std::sin(a));
  }
  return aims;
}

Shot disturbed(const Shot& shot, const Noise& noise, Stream& rng) {
  if (noise.aimDeg == 0.0f && noise.power == 0.0f && noise.spin == 0.0f) return shot;
  Shot s = shot;
  const b2Vec2 aim = turned(b2Vec2(shot.aimX, shot.aimY), noise.aimDeg * kDegToRad * rng.gaussian());
  s.aimX = aim.x;
  s.aimY = aim.y;
  const float power = static_cast<float>(shot.power) * (1.0f + noise.power * rng.gaussian());
  s.power = static_cast<int>(std::lround(power));
  s.spinX += noise.spin * rng.gaussian();
  s.spinY += noise.spin * rng.gaussian();
  return withinControls(s);
}

bool sameShot(const Shot& a, const Shot& b) {
  return a.aimX == b.aimX && a.aimY == b.aimY && a.power == b.power && a.spinX == b.spinX && a.spinY == b.spinY;
}

// ---- Values ------------------------------------------------------------------------------------

// What a scoring shot is worth now: its bonus multiplier in single play.
float scoreWorth(const TableSnapshot& table, const ShotOutcome& outcome) {
  if (!outcome.scored) return 0.0f;
  return table.gameMode == GAMEMODE_SINGLE && outcome.bonusHit ? outcome.multiplier : 1.0f;
}

float distance(const ShotOutcome& o, int a, int b) { return std::hypot(o.x[a] - o.x[b], o.y[a] - o.y[b]); }

bool onRail(const ShotOutcome& o, int i) {
  constexpr float kTouch = 1.0f;
  return o.x[i] < kRailLeft + kTouch || o.x[i] > kRailRight - kTouch || o.y[i] < kRailBottom + kTouch ||
         o.y[i] > kRailTop - kTouch;
}

// A cheap guess of how easy the next shot is, 0..1. 4-ball: object balls close together, the cue
// ball at a comfortable distance from them. 3-ball: the two balls to strike not far apart. A ball
// frozen to the cue ball or to a cushion makes any shot harder.
float positionGuess(const TableSnapshot& table, const ShotOutcome& o) {
  const int c = table.cueBall;
  float m;
  if (table.gameKind == GAMEKIND_4BALL) {
    const float spread = distance(o, 2, 3) - kBallDiameterPx;
    const float reach = std::min(distance(o, c, 2), distance(o, c, 3));
    m = 0.65f * std::exp(-spread / 150.0f) + 0.35f * std::exp(-std::fabs(reach - 120.0f) / 200.0f);
  } else {
    m = std::exp(-(distance(o, c ^ 1, 2) - kBallDiameterPx) / 300.0f);
  }
  for (int i = 0; i < 4; ++i) {
    if (!o.inPlay[i]) continue;
    if (i != c && distance(o, c, i) < kBallDiameterPx + 0.5f) m *= 0.5f;
    if (onRail(o, i)) m *= 0.8f;
  }
  return m;
}

// The table the shooter faces after a scoring shot: the same player shoots again.
TableSnapshot nextTable(const TableSnapshot& table, const ShotOutcome& o) {
  TableSnapshot next = table;
  for (int i = 0; i < 4; ++i) {
    next.x[i] = o.x[i];
    next.y[i] = o.y[i];
    next.inPlay[i] = o.inPlay[i];
  }
  next.bonus.clear();
  return next;
}

std::vector<Shot> lookAheadShots(const TableSnapshot& next, const Budget& budget) {
  std::vector<b2Vec2> aims;
  const b2Vec2 c = ballAt(next, next.cueBall);
  for (int i : neededBalls(next)) addCutAims(c, ballAt(next, i), budget.lookAheadCuts, 0.8f, aims);
  std::vector<Shot> shots;
  for (const b2Vec2& aim : aims) {
    for (int power : budget.lookAheadPowers) {
      Shot s;
      s.aimX = aim.x;
      s.aimY = aim.y;
      s.power = power;
      shots.push_back(withinControls(s));
    }
  }
  return shots;
}

// ---- The search ----------------------------------------------------------------------------------

struct Candidate {
  Shot shot;
  SimulatedShot sim;
  float value = 0.0f;
};

float rankValue(const TableSnapshot& table, const SimulatedShot& sim) {
  if (!sim.outcome.scored) return -sim.shortfall;
  return scoreWorth(table, sim.outcome) + kPositionWeight * positionGuess(table, sim.outcome);
}

class Search {
 public:
  Search(const TableSnapshot& table, const PlanOptions& options)
      : m_table(table),
        m_options(options),
        m_budget(budgetFor(options.strength, table.gameKind)),
        m_nThreads(workerCount(options.threads)) {}

  Plan run() {
    coarse();
    for (size_t r = 0; r < m_budget.refinements.size(); ++r) refine(r);
    return choose();
  }

 private:
  // Simulates the shots, appends them to the candidates in order and returns where they start.
  size_t evaluate(const std::vector<Shot>& shots) {
    const size_t first = m_all.size();
    m_all.resize(first + shots.size());
    parallelFor(static_cast<int>(shots.size()), m_nThreads, [&](int i) {
      Candidate& c = m_all[first + static_cast<size_t>(i)];
      c.shot = shots[static_cast<size_t>(i)];
      c.sim = simulate(m_table, c.shot, SimulationDepth::UntilKnown);
      c.value = rankValue(m_table, c.sim);
    });
    m_nSimulated += static_cast<int>(shots.size());
    return first;
  }

  // Candidate indices by value, best first; equal values keep the lower index first.
  std::vector<size_t> ranking() const {
    std::vector<size_t> order(m_all.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_all[a].value > m_all[b].value; });
    return order;
  }

  // The first `count` candidates of the ranking with distinct shots.
  std::vector<size_t> best(size_t count, bool scoredOnly) const {
    std::vector<size_t> picked;
    for (size_t i : ranking()) {
      if (picked.size() >= count) break;
      if (scoredOnly && !m_all[i].sim.outcome.scored) break;
      const bool repeat =
          std::any_of(picked.begin(), picked.end(), [&](size_t j) { return sameShot(m_all[i].shot, m_all[j].shot); });
      if (!repeat) picked.push_back(i);
    }
    return picked;
  }

  void coarse() {
    std::vector<Shot> shots;
    for (const b2Vec2& aim : coarseAims(m_table, m_budget)) {
      for (int power : m_budget.powers) {
        for (const b2Vec2& spin : m_budget.spins) {
          Shot s;
          s.aimX = aim.x;
          s.aimY = aim.y;
          s.power = power;
          s.spinX = spin.x;
          s.spinY = spin.y;
          shots.push_back(withinControls(s));
        }
      }
    }
    evaluate(shots);
  }

  void refine(size_t round) {
    const Refinement& r = m_budget.refinements[round];
    const std::vector<size_t> seeds = best(static_cast<size_t>(r.seeds), false);
    std::vector<Shot> shots;
    for (size_t k = 0; k < seeds.size(); ++k) {
      const Shot& seed = m_all[seeds[k]].shot;
      for (int j = 0; j < r.perSeed; ++j) {
        Stream rng(m_options.seed, kRoundRefine + round, k * static_cast<size_t>(r.perSeed) + static_cast<size_t>(j));
        Shot s = disturbed(seed, r.step, rng);
        // Every other copy also tries a fresh spin: draw, follow and side change what the cue ball
        // does after its first contact.
        if (j % 2 == 1) {
          const float angle = 2.0f * kPi * rng.uniform();
          const float amount = kSpinDeadZone + (kSpinLimit - kSpinDeadZone) * rng.uniform();
          s.spinX = amount * std::cos(angle);
          s.spinY = amount * std::sin(angle);
          s = withinControls(s);
        }
        shots.push_back(s);
      }
    }
    evaluate(shots);
  }

  Plan choose() {
    Plan plan;
    const std::vector<size_t> finalists = best(static_cast<size_t>(std::max(m_budget.finalists, 1)), true);
    size_t chosen = 0;
    float chosenValue = 0.0f;
    float chosenRobustness = 0.0f;
    if (finalists.empty()) {
      // Nothing scores: the nearest miss.
      chosen = ranking().front();
      chosenValue = m_all[chosen].value;
    } else {
      std::vector<float> robust;
      std::vector<float> position;
      checkFinalists(finalists, robust, position);
      for (size_t k = 0; k < finalists.size(); ++k) {
        const Candidate& c = m_all[finalists[k]];
        const float worth = scoreWorth(m_table, c.sim.outcome);
        const float value =
            worth * (m_budget.scoreFloor + (1.0f - m_budget.scoreFloor) * robust[k]) + kPositionWeight * position[k];
        if (k == 0 || value > chosenValue) {
          chosen = finalists[k];
          chosenValue = value;
          chosenRobustness = robust[k];
        }
      }
    }
    const Candidate& c = m_all[chosen];
    plan.intended = c.shot;
    plan.value = chosenValue;
    plan.expectsScore = c.sim.outcome.scored;
    plan.robustness = chosenRobustness;
    Stream rng(m_options.seed, kRoundExecution, 0);
    plan.shot = disturbed(c.shot, m_budget.execution, rng);
    plan.candidates = m_nSimulated;
    return plan;
  }

  // Plays every finalist's checks in one batch: disturbed copies of the shot (the share that still
  // scores is its robustness; 1 or 0 from the shot itself when the strength checks none) and, at the
  // strongest level, simple shots from the position it leaves (the share that scores tells how
  // good the leave is; below that level a cheap guess stands in).
  void checkFinalists(const std::vector<size_t>& finalists, std::vector<float>& robust, std::vector<float>& position) {
    const size_t count = finalists.size();
    robust.assign(count, 1.0f);
    position.assign(count, 0.0f);
    struct Job {
      size_t finalist;
      const TableSnapshot* table;
      Shot shot;
      bool trial;
    };
    std::vector<TableSnapshot> tables;
    tables.reserve(count);
    std::vector<Job> jobs;
    std::vector<int> trials(count, 0);
    std::vector<int> nextShots(count, 0);
    for (size_t k = 0; k < count; ++k) {
      const Candidate& c = m_all[finalists[k]];
      for (int t = 0; t < m_budget.trials; ++t) {
        Stream rng(m_options.seed, kRoundTrial, k * static_cast<size_t>(m_budget.trials) + static_cast<size_t>(t));
        jobs.push_back({k, &m_table, disturbed(c.shot, m_budget.trialNoise, rng), true});
        ++trials[k];
      }
      if (m_budget.lookAheadCuts > 0) {
        tables.push_back(nextTable(m_table, c.sim.outcome));
        for (const Shot& s : lookAheadShots(tables.back(), m_budget)) {
          jobs.push_back({k, &tables.back(), s, false});
          ++nextShots[k];
        }
      }
    }
    std::vector<char> scored(jobs.size(), 0);
    parallelFor(static_cast<int>(jobs.size()), m_nThreads, [&](int j) {
      const Job& job = jobs[static_cast<size_t>(j)];
      scored[static_cast<size_t>(j)] = simulate(*job.table, job.shot, SimulationDepth::UntilKnown).outcome.scored;
    });
    m_nSimulated += static_cast<int>(jobs.size());

    std::vector<int> trialHits(count, 0);
    std::vector<int> nextHits(count, 0);
    for (size_t j = 0; j < jobs.size(); ++j) {
      (jobs[j].trial ? trialHits : nextHits)[jobs[j].finalist] += scored[j];
    }
    for (size_t k = 0; k < count; ++k) {
      const ShotOutcome& outcome = m_all[finalists[k]].sim.outcome;
      if (trials[k] > 0) robust[k] = static_cast<float>(trialHits[k]) / static_cast<float>(trials[k]);
      const float guess = positionGuess(m_table, outcome);
      if (nextShots[k] == 0) {
        position[k] = guess;
        continue;
      }
      const float share = static_cast<float>(nextHits[k]) / static_cast<float>(nextShots[k]);
      // Three-cushion positions rarely offer many simple scores; a few already make a good leave.
      position[k] = std::min(1.0f, 0.5f * guess + (m_table.gameKind == GAMEKIND_3BALL ? 3.0f : 1.0f) * share);
    }
  }

  const TableSnapshot& m_table;
  PlanOptions m_options;
  Budget m_budget;
  int m_nThreads;
  std::vector<Candidate> m_all;
  int m_nSimulated = 0;
};

}  // namespace

Plan planShot(const TableSnapshot& table, const PlanOptions& options) {
  if (table.cueBall < 0 || table.cueBall > 3 || !table.inPlay[table.cueBall]) return Plan();
  return Search(table, options).run();
}

}  // namespace ai
}  // namespace vantelo
