// The shot search. Rounds of simulated candidates:
//
//  1. a coarse grid: aims from the ghost-ball geometry of every ball the shot needs (a range of
//     hit fullness), the same towards their mirror images in the four cushions (cushion first),
//     and a uniform fan; times a few powers and spins;
//  2. local refinement around the best candidates so far (near misses included, so a shot that
//     almost scores is pulled in), in rounds of shrinking steps;
//  3. the finalists, each played again with the level's own execution error (the share that
//     still scores is the shot's chance) and, at the strong levels, looked at from the position
//     it leaves (how many simple shots score from there);
//  4. when even the best chance is low, a safety: a few shots that score as meant, of different
//     lines or paces (the finalists with a chance, then other scoring candidates), are played with
//     the level's error to rest, and a smaller search at the opponent's level is run on each table
//     a miss leaves; the shot whose misses leave the opponent the lowest chance is played.
//
// A decision's work has a budget in engine steps (never in time, so that it is the same on every
// machine, load and thread count): once the rounds before it have used most of it, the safety
// judges fewer leaves or none.
//
// The workers are kept for the whole decision, and a cancel token stops every round between
// candidates and inside the simulated shots.
//
// Every random number comes from the seed and the candidate's place in its round, results are kept
// per candidate and ranked by value with ties to the lower index, so the choice is the same on
// any number of threads.
#include "table/ai/ShotPlanner.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "table/Ball3GameEngine.h"
#include "table/ai/ShotSimulation.h"
#include "table/ai/WorkerPool.h"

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

enum Round : uint64_t { kRoundRefine = 100, kRoundTrial = 200, kRoundExecution = 300, kRoundSafety = 400 };

// ---- Levels ------------------------------------------------------------------------------------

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
  int trials = 0;         // copies of each finalist played with the level's execution error
  int lookAheadCuts = 0;  // simple next shots per needed ball and power (0: a cheap measure)
  std::vector<int> lookAheadPowers;
  // Safety: weighed when the best chance is below the threshold, among up to this many shots that
  // score as meant (0: the level never plays safe).
  float safetyBelow = 0.0f;
  int safetyShots = 0;
  int safetyLeaves = 1;  // misses of each shot whose leaves are judged
  // The decision's work in engine steps beyond which the safety judges no further leaves (0: no
  // limit). Counted in steps, never in time, so that a seed decides alike on any machine, under
  // any load and on any number of threads.
  long maxSteps = 0;
};

// A person's execution error on the easiest shot (a full ball, close, no cushion), per level.
Noise baseError(Strength strength) {
  switch (strength) {
    case Strength::Easy:
      return {0.55f, 0.046f, 3.1f};
    case Strength::Medium:
      return {0.235f, 0.026f, 1.8f};
    case Strength::Strong:
      return {0.13f, 0.017f, 1.1f};
    case Strength::Champion:
      return {0.075f, 0.010f, 0.62f};
  }
  return {};
}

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
      b.finalists = 3;
      b.trials = 6;
      break;
    case Strength::Medium:
      b.ghostCuts = 9;
      b.bankCuts = 3;
      b.fan = three ? 48 : 36;
      b.powers = three ? std::vector<int>{45, 65, 85, 100} : std::vector<int>{18, 30, 45, 65};
      b.spins = {b2Vec2(0.0f, 0.0f)};
      b.refinements = {{8, 10, {0.6f, 0.08f, 10.0f}}};
      b.finalists = 4;
      b.trials = 8;
      b.safetyBelow = 0.2f;
      b.safetyShots = 4;
      // Where a miss leaves the balls varies with the execution error: several leaves per shot,
      // or the shot judged best is only the one with the luckiest leave.
      b.safetyLeaves = 4;
      b.maxSteps = 500000;
      break;
    case Strength::Strong:
    case Strength::Champion:
      b.ghostCuts = 11;
      b.bankCuts = 3;
      b.fan = three ? 48 : 36;
      b.powers = three ? std::vector<int>{45, 65, 85, 100} : std::vector<int>{14, 24, 36, 52, 75};
      b.spins = {b2Vec2(0.0f, 0.0f)};
      b.refinements = {{12, 12, {0.8f, 0.08f, 12.0f}}, {6, 12, {0.25f, 0.04f, 5.0f}}};
      b.finalists = 6;
      b.trials = 10;
      b.lookAheadCuts = 5;
      b.lookAheadPowers = three ? std::vector<int>{60, 90} : std::vector<int>{25, 45};
      b.safetyBelow = 0.3f;
      b.safetyShots = 4;
      b.safetyLeaves = 2;
      if (strength == Strength::Champion) {
        // Fewer but better-checked candidates: the top level decides within a second on one core.
        b.fan = three ? 32 : 28;
        b.refinements = {{10, 10, {0.8f, 0.08f, 12.0f}}, {5, 10, {0.25f, 0.04f, 5.0f}}};
        b.finalists = 5;
        b.trials = 12;
        b.lookAheadCuts = 4;
        b.safetyBelow = 0.35f;
        b.safetyShots = 2;
        b.safetyLeaves = 1;
        // The search above takes up to about 200 000 steps; its leaves get what is left.
        b.maxSteps = 260000;
      }
      break;
  }
  return b;
}

// The same level's search judging a table it is handed: a coarser grid, no look-ahead, no safety
// of its own, one round of refinement and a few finalists, so that a safety can weigh several
// leaves.
Budget replyBudget(Strength strength, unsigned gameKind) {
  Budget b = budgetFor(strength, gameKind);
  b.ghostCuts = std::min(b.ghostCuts, 5);
  b.bankCuts = std::min(b.bankCuts, 2);
  b.fan = std::min(b.fan, 16);
  while (b.powers.size() > 2) b.powers.erase(b.powers.begin());
  if (b.refinements.size() > 1) b.refinements.resize(1);
  for (Refinement& r : b.refinements) {
    r.seeds = std::min(r.seeds, 4);
    r.perSeed = std::min(r.perSeed, 6);
  }
  b.finalists = std::min(b.finalists, 3);
  b.trials = std::min(b.trials, 8);
  b.lookAheadCuts = 0;
  b.safetyShots = 0;
  b.maxSteps = 0;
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

Noise errorOf(Strength strength, unsigned gameKind, const ShotDifficulty& d, float scale) {
  const ExecutionError e = executionErrorFor(strength, gameKind, d, scale);
  return {e.aimDeg, e.power, e.spin};
}

class Search {
 public:
  Search(const TableSnapshot& table, const PlanOptions& options, const Budget& budget, WorkerPool& pool)
      : m_table(table), m_options(options), m_budget(budget), m_pool(pool) {}

  Plan run() {
    coarse();
    for (size_t r = 0; r < m_budget.refinements.size() && !stopped(); ++r) refine(r);
    if (stopped()) return cancelledPlan();
    Plan plan = choose();
    if (stopped()) return cancelledPlan();
    return plan;
  }

 private:
  struct Finalist {
    size_t index = 0;
    float chance = 0.0f;
    float position = 0.0f;
    float value = 0.0f;
  };

  bool stopped() const { return cancelled(m_options.cancel); }

  Plan cancelledPlan() const {
    Plan plan;
    plan.cancelled = true;
    plan.candidates = m_nSimulated;
    plan.steps = m_nSteps;
    return plan;
  }

  // Simulates the shots, appends them to the candidates in order and returns where they start.
  size_t evaluate(const std::vector<Shot>& shots) {
    const size_t first = m_all.size();
    m_all.resize(first + shots.size());
    m_pool.run(
        static_cast<int>(shots.size()),
        [&](int i) {
          Candidate& c = m_all[first + static_cast<size_t>(i)];
          c.shot = shots[static_cast<size_t>(i)];
          c.sim = simulate(m_table, c.shot, SimulationDepth::UntilKnown, m_options.cancel);
          c.value = rankValue(m_table, c.sim);
        },
        m_options.cancel);
    m_nSimulated += static_cast<int>(shots.size());
    for (size_t i = first; i < m_all.size(); ++i) m_nSteps += m_all[i].sim.outcome.steps;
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

  Noise ownError(const Candidate& c) const {
    return errorOf(m_options.strength, m_table.gameKind, c.sim.difficulty, m_options.errorScale);
  }

  Plan choose() {
    Plan plan;
    const std::vector<size_t> indices = best(static_cast<size_t>(std::max(m_budget.finalists, 1)), true);
    size_t chosen = 0;
    float chosenValue = 0.0f;
    float chosenChance = 0.0f;
    if (indices.empty()) {
      // Nothing scores: the nearest miss.
      chosen = ranking().front();
      chosenValue = m_all[chosen].value;
    } else {
      std::vector<Finalist> finalists = checkFinalists(indices);
      if (stopped()) return plan;
      size_t pick = 0;
      for (size_t k = 1; k < finalists.size(); ++k) {
        if (finalists[k].value > finalists[pick].value) pick = k;
      }
      chosen = finalists[pick].index;
      chosenValue = finalists[pick].value;
      chosenChance = finalists[pick].chance;
      if (m_options.safety && m_budget.safetyShots > 0 && chosenChance < m_budget.safetyBelow) {
        const int safe = chooseSafety(finalists, plan);
        if (stopped()) return plan;
        if (safe >= 0) {
          chosen = static_cast<size_t>(safe);
          chosenValue = m_all[chosen].value;
          chosenChance = m_fSafetyOwnChance;
        }
      }
    }
    const Candidate& c = m_all[chosen];
    plan.intended = c.shot;
    plan.value = chosenValue;
    plan.expectsScore = c.sim.outcome.scored;
    plan.robustness = chosenChance;
    plan.difficulty = c.sim.difficulty;
    Stream rng(m_options.seed, kRoundExecution, 0);
    plan.shot = disturbed(c.shot, ownError(c), rng);
    plan.candidates = m_nSimulated;
    plan.steps = m_nSteps;
    return plan;
  }

  // Plays every finalist's checks in one batch: copies of the shot with the level's own execution
  // error (the share that still scores is its chance) and, at the levels that look ahead, simple
  // shots from the position it leaves (the share that scores tells how good the leave is; below
  // that a cheap guess stands in).
  std::vector<Finalist> checkFinalists(const std::vector<size_t>& indices) {
    const size_t count = indices.size();
    std::vector<Finalist> finalists(count);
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
      const Candidate& c = m_all[indices[k]];
      finalists[k].index = indices[k];
      const Noise error = ownError(c);
      for (int t = 0; t < m_budget.trials; ++t) {
        Stream rng(m_options.seed, kRoundTrial, k * static_cast<size_t>(m_budget.trials) + static_cast<size_t>(t));
        jobs.push_back({k, &m_table, disturbed(c.shot, error, rng), true});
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
    std::vector<int> steps(jobs.size(), 0);
    m_pool.run(
        static_cast<int>(jobs.size()),
        [&](int j) {
          const Job& job = jobs[static_cast<size_t>(j)];
          const ShotOutcome out = simulate(*job.table, job.shot, SimulationDepth::UntilKnown, m_options.cancel).outcome;
          scored[static_cast<size_t>(j)] = out.scored;
          steps[static_cast<size_t>(j)] = out.steps;
        },
        m_options.cancel);
    m_nSimulated += static_cast<int>(jobs.size());
    for (int n : steps) m_nSteps += n;

    std::vector<int> trialHits(count, 0);
    std::vector<int> nextHits(count, 0);
    for (size_t j = 0; j < jobs.size(); ++j) {
      (jobs[j].trial ? trialHits : nextHits)[jobs[j].finalist] += scored[j];
    }
    for (size_t k = 0; k < count; ++k) {
      Finalist& f = finalists[k];
      const ShotOutcome& outcome = m_all[f.index].sim.outcome;
      f.chance = trials[k] > 0 ? static_cast<float>(trialHits[k]) / static_cast<float>(trials[k]) : 1.0f;
      const float guess = positionGuess(m_table, outcome);
      if (nextShots[k] == 0) {
        f.position = guess;
      } else {
        const float share = static_cast<float>(nextHits[k]) / static_cast<float>(nextShots[k]);
        // Three-cushion positions rarely offer many simple scores; a few already make a good leave.
        f.position = std::min(1.0f, 0.5f * guess + (m_table.gameKind == GAMEKIND_3BALL ? 3.0f : 1.0f) * share);
      }
      f.value = f.chance * (scoreWorth(m_table, outcome) + kPositionWeight * f.position);
    }
    return finalists;
  }

  // Shots for a safety: the finalists with a chance, likeliest first, then other scoring
  // candidates (each scores as meant, so it has a chance) that differ from those already taken in
  // power or in direction, since the pace and the line decide where the balls come to rest.
  std::vector<size_t> safetyShots(const std::vector<Finalist>& finalists) const {
    std::vector<size_t> likeliest;
    for (size_t k = 0; k < finalists.size(); ++k) {
      if (finalists[k].chance > 0.0f) likeliest.push_back(finalists[k].index);
    }
    std::stable_sort(likeliest.begin(), likeliest.end(),
                     [&](size_t a, size_t b) { return chanceOf(finalists, a) > chanceOf(finalists, b); });
    const size_t wanted = static_cast<size_t>(m_budget.safetyShots);
    std::vector<size_t> order;
    const auto differs = [&](size_t i) {
      const Shot& s = m_all[i].shot;
      for (size_t j : order) {
        const Shot& t = m_all[j].shot;
        const float turn = std::fabs(std::atan2(s.aimX * t.aimY - s.aimY * t.aimX, s.aimX * t.aimX + s.aimY * t.aimY));
        if (turn < 3.0f * kDegToRad && std::abs(s.power - t.power) < 20) return false;
      }
      return true;
    };
    // The finalists are often copies of one line a little apart, which leave the balls alike: of
    // those only the ones that differ in line or pace are taken.
    for (size_t i : likeliest) {
      if (order.size() >= wanted) break;
      if (differs(i)) order.push_back(i);
    }
    for (size_t i : ranking()) {
      if (order.size() >= wanted) break;
      if (!m_all[i].sim.outcome.scored) break;
      if (differs(i)) order.push_back(i);
    }
    return order;
  }

  static float chanceOf(const std::vector<Finalist>& finalists, size_t index) {
    for (const Finalist& f : finalists) {
      if (f.index == index) return f.chance;
    }
    return 0.0f;
  }

  // Among the shots for a safety, the one whose misses leave the opponent the lowest best chance
  // (on average over the leaves), by the search at the opponent's level on each table a miss of
  // the shot, played with the level's own error, leaves; equal leaves go to the better own
  // chance, then to the shot ranked first. -1 when fewer than two shots are on offer.
  int chooseSafety(const std::vector<Finalist>& finalists, Plan& plan) {
    const std::vector<size_t> shots = safetyShots(finalists);
    if (shots.size() < 2) return -1;
    const size_t perShot = static_cast<size_t>(std::max(m_budget.safetyLeaves, 1));

    // Copies of each shot with the level's error, played to rest; the ones that miss are leaves.
    std::vector<Shot> copies(shots.size() * perShot);
    for (size_t i = 0; i < shots.size(); ++i) {
      const Candidate& c = m_all[shots[i]];
      const Noise error = ownError(c);
      for (size_t k = 0; k < perShot; ++k) {
        Stream rng(m_options.seed, kRoundSafety, i * perShot + k);
        copies[i * perShot + k] = disturbed(c.shot, error, rng);
      }
    }
    std::vector<ShotOutcome> rest(copies.size());
    m_pool.run(
        static_cast<int>(copies.size()),
        [&](int j) {
          rest[static_cast<size_t>(j)] =
              simulate(m_table, copies[static_cast<size_t>(j)], SimulationDepth::ToRest, m_options.cancel).outcome;
        },
        m_options.cancel);
    m_nSimulated += static_cast<int>(copies.size());
    for (const ShotOutcome& o : rest) m_nSteps += o.steps;

    const Strength opponent = m_options.opponent >= 0 ? strengthFromIndex(m_options.opponent) : m_options.strength;
    std::vector<float> theirs(shots.size(), 0.0f);
    std::vector<int> judged(shots.size(), 0);
    std::vector<int> madeIt(shots.size(), 0);
    std::vector<int> unjudged(shots.size(), 0);
    for (size_t j = 0; j < copies.size(); ++j) {
      if (rest[j].scored) ++madeIt[j / perShot];
    }
    // The leaves are judged the first miss of every shot, then the second, and so on, so that a
    // decision whose budget runs out has judged its shots alike. A judge's cost is taken as the
    // mean of those before it (before the first, what one usually takes).
    constexpr long kJudgeStepsGuess = 40000;
    long judgeSteps = 0;
    int judges = 0;
    for (size_t pass = 0; pass < perShot && !stopped(); ++pass) {
      for (size_t i = 0; i < shots.size() && !stopped(); ++i) {
        const size_t j = i * perShot + pass;
        if (rest[j].scored) continue;
        const long expected = judges > 0 ? judgeSteps / judges : kJudgeStepsGuess;
        if (m_budget.maxSteps > 0 && m_nSteps + expected > m_budget.maxSteps) {
          ++unjudged[i];
          continue;
        }
        const long before = m_nSteps;
        const float chance = judgeLeave(j, rest[j], opponent);
        judgeSteps += m_nSteps - before;
        ++judges;
        theirs[i] += chance;
        ++judged[i];
      }
    }
    if (stopped()) return -1;
    int pick = -1;
    float pickChance = 2.0f;
    float pickOwn = 0.0f;
    int eligible = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
      // A shot with misses the budget left unjudged is not weighed unless one of them was judged;
      // a shot none of whose copies missed leaves nothing to judge: the opponent gets no table.
      if (judged[i] == 0 && unjudged[i] > 0) continue;
      ++eligible;
      const float chance = judged[i] > 0 ? theirs[i] / static_cast<float>(judged[i]) : 0.0f;
      const float own = std::max(chanceOf(finalists, shots[i]), static_cast<float>(madeIt[i]) / perShot);
      if (pick < 0 || chance < pickChance || (chance == pickChance && own > pickOwn)) {
        pick = static_cast<int>(i);
        pickChance = chance;
        pickOwn = own;
      }
    }
    if (eligible < 2) return -1;
    plan.opponentChance = pickChance;
    plan.safety = true;
    m_fSafetyOwnChance = pickOwn;
    return static_cast<int>(shots[static_cast<size_t>(pick)]);
  }

  // The opponent's best chance on the table the miss `rest` (the j-th copy of the safety's shots)
  // leaves, as the search at the opponent's level sees it.
  float judgeLeave(size_t j, const ShotOutcome& rest, Strength opponent) {
    PlanOptions reply = m_options;
    reply.strength = opponent;
    reply.seed = mixSeed(m_options.seed ^ (0x5AFE0000ull + j));
    reply.safety = false;
    const TableSnapshot next = tableAfterMiss(m_table, rest);
    if (next.cueBall < 0 || !next.inPlay[next.cueBall]) return 0.0f;
    Search search(next, reply, replyBudget(opponent, next.gameKind), m_pool);
    const Plan answer = search.run();
    m_nSimulated += answer.candidates;
    m_nSteps += answer.steps;
    return answer.expectsScore ? answer.robustness : 0.0f;
  }

  const TableSnapshot& m_table;
  PlanOptions m_options;
  Budget m_budget;
  WorkerPool& m_pool;
  std::vector<Candidate> m_all;
  int m_nSimulated = 0;
  long m_nSteps = 0;
  float m_fSafetyOwnChance = 0.0f;  // the own chance of the safety chosen, as far as it was measured
};

}  // namespace

const char* strengthName(Strength strength) {
  switch (strength) {
    case Strength::Easy:
      return "easy";
    case Strength::Medium:
      return "medium";
    case Strength::Strong:
      return "strong";
    case Strength::Champion:
      return "champion";
  }
  return "easy";
}

Strength strengthFromIndex(int index) {
  return index >= 0 && index < kStrengthCount ? static_cast<Strength>(index) : Strength::Easy;
}

ExecutionError executionErrorFor(Strength strength, unsigned gameKind, const ShotDifficulty& d, float scale) {
  (void)gameKind;
  const Noise base = baseError(strength);
  // A table's length is about 606 pixels between the cushions.
  const float cut = std::min(std::max(d.cutDeg, 0.0f), 90.0f) / 90.0f;
  const float far = std::min(std::max(d.distance, 0.0f), 2000.0f) / 606.0f;
  const float cushions = static_cast<float>(std::min(std::max(d.cushions, 0), 4));
  const float aimGrowth = 1.0f + 1.2f * cut * cut + 0.6f * far + 0.4f * cushions;
  const float k = std::max(scale, 0.0f);
  ExecutionError e;
  e.aimDeg = base.aimDeg * aimGrowth * k;
  e.power = base.power * (1.0f + 0.5f * far) * k;
  e.spin = base.spin * (1.0f + 0.5f * cut + 0.2f * cushions) * k;
  return e;
}

TableSnapshot tableAfterMiss(const TableSnapshot& table, const ShotOutcome& outcome) {
  TableSnapshot next = nextTable(table, outcome);
  next.cueBall = table.cueBall ^ 1;
  return next;
}

Plan planShot(const TableSnapshot& table, const PlanOptions& options) {
  if (table.cueBall < 0 || table.cueBall > 3 || !table.inPlay[table.cueBall]) return Plan();
  if (cancelled(options.cancel)) {
    Plan plan;
    plan.cancelled = true;
    return plan;
  }
  const Budget budget = budgetFor(options.strength, table.gameKind);
  if (options.pool) return Search(table, options, budget, *options.pool).run();
  WorkerPool pool(workerCount(options.threads));
  return Search(table, options, budget, pool).run();
}

}  // namespace ai
}  // namespace vantelo
