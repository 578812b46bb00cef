// The computer's shot search: one shot replayed on a private copy of the table, alike on every
// thread and alike to the live engine; the workers of a decision; the search's choice alike on any
// number of threads; the levels' execution error; safety play; a search stopped by its cancel
// token; the strong levels scoring on simple positions of both games.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "table/ai/CancelToken.h"
#include "table/ai/ShotPlanner.h"
#include "table/ai/ShotSimulation.h"
#include "table/ai/WorkerPool.h"

namespace pooltest {
namespace {

namespace ai = vantelo::ai;

// The sanitizer passes run the search some fifteen times slower: there the heaviest tests take
// fewer of their cases (every case runs in the normal build).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
using vantelo::GAMEKIND_3BALL;
using vantelo::GAMEKIND_4BALL;

constexpr float kSpinScale = 14.6f / 66.0f;
constexpr float kBallDiameterPx = 29.2f;

ai::TableSnapshot makeTable(unsigned kind, int cueBall, int mode, const std::vector<b2Vec2>& balls) {
  ai::TableSnapshot t;
  t.gameKind = kind;
  t.gameMode = mode;
  t.cueBall = cueBall;
  for (int i = 0; i < 4; ++i) {
    t.x[i] = balls[static_cast<size_t>(i)].x;
    t.y[i] = balls[static_cast<size_t>(i)].y;
    t.inPlay[i] = true;
  }
  if (kind == GAMEKIND_3BALL) t.inPlay[3] = false;
  return t;
}

// Cue ball 0 below two object balls lying close together; the opponent's ball in a far corner.
ai::TableSnapshot simple4Ball() {
  return makeTable(GAMEKIND_4BALL, 0, 1, {b2Vec2(220, 250), b2Vec2(80, 650), b2Vec2(200, 450), b2Vec2(250, 470)});
}

// Three-cushion with ball 3 parked off the table as the game keeps it.
ai::TableSnapshot simple3Ball() {
  return makeTable(GAMEKIND_3BALL, 0, 1, {b2Vec2(120, 200), b2Vec2(300, 520), b2Vec2(160, 400), b2Vec2(206, 1528)});
}

ai::Shot shotAt(const ai::TableSnapshot& t, int ball, int power, float spinX = 0.0f, float spinY = 0.0f) {
  ai::Shot s;
  s.aimX = t.x[ball] - t.x[t.cueBall];
  s.aimY = t.y[ball] - t.y[t.cueBall];
  s.power = power;
  s.spinX = spinX;
  s.spinY = spinY;
  return s;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult sameShot(const ai::Shot& a, const ai::Shot& b) {
  if (sameBits(a.aimX, b.aimX) && sameBits(a.aimY, b.aimY) && a.power == b.power && sameBits(a.spinX, b.spinX) &&
      sameBits(a.spinY, b.spinY)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "aim (" << a.aimX << ", " << a.aimY << ") vs (" << b.aimX << ", " << b.aimY
                                       << "), power " << a.power << " vs " << b.power << ", spin (" << a.spinX << ", "
                                       << a.spinY << ") vs (" << b.spinX << ", " << b.spinY << ")";
}

::testing::AssertionResult sameOutcome(const ai::ShotOutcome& a, const ai::ShotOutcome& b) {
  if (a.turnResult != b.turnResult || a.scored != b.scored || a.steps != b.steps) {
    return ::testing::AssertionFailure() << "result " << a.turnResult << " vs " << b.turnResult << ", steps " << a.steps
                                         << " vs " << b.steps;
  }
  for (int i = 0; i < 4; ++i) {
    if (!sameBits(a.x[i], b.x[i]) || !sameBits(a.y[i], b.y[i]) || a.inPlay[i] != b.inPlay[i]) {
      return ::testing::AssertionFailure()
             << "ball " << i << " at (" << a.x[i] << ", " << a.y[i] << ") vs (" << b.x[i] << ", " << b.y[i] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// A live engine with no listener, its controller holding what the match controller would: the
// shooter's cue ball, the mode, and the overlap the cue's guide line keeps for the aim.
struct LiveTable {
  Table t;

  explicit LiveTable(const ai::TableSnapshot& s) : t(s.gameKind, false) {
    for (int i = 0; i < 4; ++i) t.engine.setBallPos(i, s.x[i], s.y[i]);
    for (int i = 0; i < 4; ++i) {
      if (!s.inPlay[i]) t.engine.ballRemove(i);
    }
  }

  // The controller's shot, played to rest; then the turn's end as the controller runs it (the
  // result taken, every ball set down where it stopped).
  ai::ShotOutcome shoot(const ai::TableSnapshot& s, const ai::Shot& shot) {
    t.controller.cueBall = s.cueBall;
    t.controller.mode = s.gameMode;
    t.controller.overlap = ai::aimOverlapOf(s, shot);
    b2Vec2 n(shot.aimX, shot.aimY);
    n.Normalize();
    const float p = static_cast<float>(shot.power);
    t.engine.applyForce(s.cueBall, p * n.x, p * n.y, shot.spinX * kSpinScale, shot.spinY * kSpinScale);
    ai::ShotOutcome out;
    while (t.engine.isRunning() && out.steps < 20000) {
      t.engine.tick(kStep);
      ++out.steps;
    }
    out.turnResult = t.engine.checkEndFoulResult_4Ball();
    out.scored = out.turnResult == vantelo::TURN_BANK_SCORE || out.turnResult == vantelo::TURN_CUSHION_SCORE ||
                 (s.gameKind == GAMEKIND_4BALL && out.turnResult == vantelo::TURN_SCORE);
    for (int i = 0; i < 4; ++i) {
      out.x[i] = t.posPx(i).x;
      out.y[i] = t.posPx(i).y;
      out.inPlay[i] = t.data(i)->inPlay;
    }
    t.engine.checkTurnResult();
    for (int i = 0; i < 4; ++i) t.engine.setBallPos(i, out.x[i], out.y[i]);
    return out;
  }
};

// ---- One simulated shot ------------------------------------------------------------------------

TEST(ShotSimulation, SameShotGivesTheSameOutcomeOnEveryThread) {
  const ai::TableSnapshot tables[] = {simple4Ball(), simple3Ball()};
  std::vector<std::pair<const ai::TableSnapshot*, ai::Shot>> shots;
  for (const ai::TableSnapshot& t : tables) {
    shots.emplace_back(&t, shotAt(t, 2, 60));
    shots.emplace_back(&t, shotAt(t, 1, 95, 40.0f, -20.0f));
    shots.emplace_back(&t, shotAt(t, 2, 100, -30.0f, 30.0f));
  }
  std::vector<ai::ShotOutcome> first;
  for (const auto& s : shots) first.push_back(ai::simulateShot(*s.first, s.second));

  // The same shots again, all at once on threads of their own.
  std::vector<ai::ShotOutcome> again(shots.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < shots.size(); ++i) {
    threads.emplace_back([&, i] { again[i] = ai::simulateShot(*shots[i].first, shots[i].second); });
  }
  for (std::thread& t : threads) t.join();

  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_GT(first[i].steps, 10) << "shot " << i;
    EXPECT_TRUE(sameOutcome(first[i], again[i])) << "shot " << i;
  }
}

// Three-cushion: a shot that strikes both balls with too few cushions between is as far from scoring
// as the cushions before the second ball leave it; those the cue ball meets afterwards change nothing.
TEST(ShotSimulation, InThreeCushionOnlyTheCushionsBeforeTheSecondBallCount) {
  const ai::TableSnapshot t = simple3Ball();
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::uniform_int_distribution<int> power(45, 100);
  int checked = 0, withLaterCushions = 0;
  for (int i = 0; i < 400 && withLaterCushions < 4; ++i) {
    ai::Shot shot;
    const float a = angle(rng);
    shot.aimX = std::cos(a);
    shot.aimY = std::sin(a);
    shot.power = power(rng);
    // The shot on the live engine, to rest; its record read before the turn's end clears it.
    LiveTable live(t);
    live.t.controller.cueBall = t.cueBall;
    live.t.controller.mode = t.gameMode;
    live.t.controller.overlap = ai::aimOverlapOf(t, shot);
    const float p = static_cast<float>(shot.power);
    live.t.engine.applyForce(t.cueBall, p * shot.aimX, p * shot.aimY, 0.0f, 0.0f);
    for (int steps = 0; live.t.engine.isRunning() && steps < 20000; ++steps) live.t.engine.tick(kStep);
    // The cue ball's record: cushions before its second ball, and after it.
    int first = -1, second = -1, before = 0, after = 0;
    for (int e : live.t.engine.getHitList()) {
      if (e == vantelo::HIT_CUSHION) {
        (second < 0 ? before : after) += 1;
      } else if (first < 0) {
        first = e;
      } else if (e != first && second < 0) {
        second = e;
      }
    }
    if (second < 0 || before >= 3) continue;  // not a shot of this kind
    const ai::SimulatedShot sim = ai::simulate(t, shot, ai::SimulationDepth::ToRest);
    ASSERT_FALSE(sim.outcome.scored) << "shot " << i;
    EXPECT_FLOAT_EQ(sim.shortfall, 1.5f + 0.25f * static_cast<float>(3 - before))
        << "shot " << i << ": " << before << " cushions before the second ball, " << after << " after";
    ++checked;
    withLaterCushions += after > 0;
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(withLaterCushions, 0) << "no shot met a cushion after its second ball";
}

TEST(ShotSimulation, MatchesTheLiveEngineShootingFromTheSameTable) {
  struct Case {
    ai::TableSnapshot table;
    ai::Shot shot;
  };
  const ai::TableSnapshot four = simple4Ball();
  const ai::TableSnapshot three = simple3Ball();
  ai::TableSnapshot fourCue1 = four;
  fourCue1.cueBall = 1;
  const Case cases[] = {
      {four, shotAt(four, 2, 40)},
      {four, shotAt(four, 3, 80, 0.0f, 45.0f)},          // follow through the first ball
      {four, shotAt(four, 2, 70, 0.0f, -45.0f)},         // draw
      {fourCue1, shotAt(fourCue1, 0, 90, 40.0f, 0.0f)},  // the other shooter, into a foul
      {three, shotAt(three, 1, 100, -40.0f, 0.0f)},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    LiveTable live(cases[i].table);
    const ai::ShotOutcome expected = live.shoot(cases[i].table, cases[i].shot);
    EXPECT_TRUE(sameOutcome(ai::simulateShot(cases[i].table, cases[i].shot), expected)) << "case " << i;
  }
}

// The live engine rebuilds its world at every shot, so what came before a shot leaves no trace in
// it: a snapshot taken between shots plays the next shot exactly as the live table does.
TEST(ShotSimulation, ASnapshotBetweenLiveShotsPlaysTheNextShotAsTheLiveTable) {
  for (const ai::TableSnapshot& start : {simple4Ball(), simple3Ball()}) {
    LiveTable live(start);
    ai::TableSnapshot now = start;
    const ai::Shot shots[] = {shotAt(start, 2, 85, 30.0f, 20.0f), shotAt(start, 1, 60, -25.0f, -25.0f),
                              shotAt(start, 3, 100), shotAt(start, 2, 45, 0.0f, 40.0f)};
    for (size_t k = 0; k < sizeof shots / sizeof shots[0]; ++k) {
      const ai::ShotOutcome predicted = ai::simulateShot(now, shots[k]);
      const ai::ShotOutcome played = live.shoot(now, shots[k]);
      EXPECT_TRUE(sameOutcome(predicted, played)) << "game " << start.gameKind << ", shot " << k;
      now = ai::snapshotOf(live.t.engine, now.cueBall ^ 1, now.gameMode);
    }
  }

  // Ball 0 rests against ball 2 while the other player shoots elsewhere; then ball 0 plays away
  // from it. A world kept from the first shot would still hold the touch and record nothing.
  const ai::TableSnapshot frozen =
      makeTable(GAMEKIND_4BALL, 1, 1, {b2Vec2(200, 300), b2Vec2(80, 100), b2Vec2(200, 329), b2Vec2(300, 500)});
  LiveTable live(frozen);
  ai::Shot up;
  up.aimX = 0.0f;
  up.aimY = 1.0f;
  up.power = 20;
  EXPECT_TRUE(sameOutcome(ai::simulateShot(frozen, up), live.shoot(frozen, up)));
  const ai::TableSnapshot next = ai::snapshotOf(live.t.engine, 0, 1);
  ai::Shot away = up;
  away.aimY = -1.0f;
  away.power = 5;  // too soft to come back off the cushion: the touch is all ball 0 records
  const ai::ShotOutcome played = live.shoot(next, away);
  EXPECT_EQ(played.turnResult, vantelo::TURN_NOSCORE);
  EXPECT_TRUE(sameOutcome(ai::simulateShot(next, away), played));
}

TEST(ShotSimulation, ClassifiesByTheRulesOfTheGameInPlay) {
  ai::TableSnapshot four = simple4Ball();
  // Ball 1 (the opponent's) right in the way of ball 0's shot at ball 2: a foul in 4-ball.
  four.x[1] = 210;
  four.y[1] = 350;
  const ai::ShotOutcome foul = ai::simulateShot(four, shotAt(four, 2, 50));
  EXPECT_EQ(foul.turnResult, vantelo::TURN_FOUL);
  EXPECT_FALSE(foul.scored);

  // The same table as a three-cushion game: ball 1 is one of the two balls to strike.
  ai::TableSnapshot three = four;
  three.gameKind = GAMEKIND_3BALL;
  three.inPlay[3] = false;
  three.x[3] = 206;
  three.y[3] = 1528;
  const ai::ShotOutcome legal = ai::simulateShot(three, shotAt(three, 2, 50));
  EXPECT_NE(legal.turnResult, vantelo::TURN_FOUL);
  EXPECT_FALSE(legal.inPlay[3]);
  EXPECT_EQ(legal.x[3], 206.0f);
  EXPECT_EQ(legal.y[3], 1528.0f);
}

TEST(ShotSimulation, FollowAndDrawActThroughTheAimOverlapOfTheGuideLine) {
  const ai::TableSnapshot t = simple4Ball();
  EXPECT_NEAR(ai::aimOverlapOf(t, shotAt(t, 2, 50)), kCentreOnOverlapPx, 0.01f);
  ai::Shot away = shotAt(t, 2, 50);
  away.aimX = -away.aimX;
  away.aimY = -away.aimY;
  EXPECT_EQ(ai::aimOverlapOf(t, away), 0.0f);

  // Straight at ball 2: follow carries the cue ball on past where it struck, draw brings it back.
  const ai::ShotOutcome follow = ai::simulateShot(t, shotAt(t, 2, 30, 0.0f, 50.0f));
  const ai::ShotOutcome draw = ai::simulateShot(t, shotAt(t, 2, 30, 0.0f, -50.0f));
  EXPECT_GT(follow.y[0], draw.y[0] + 50.0f);
}

TEST(ShotSimulation, BallZeroCollectsABonusTargetOnItsWay) {
  ai::TableSnapshot t = simple4Ball();
  t.gameMode = 0;
  t.bonus.push_back({210.0f, 350.0f, 22.5f, 3.0f});
  const ai::ShotOutcome through = ai::simulateShot(t, shotAt(t, 2, 40));
  EXPECT_TRUE(through.bonusHit);
  EXPECT_EQ(through.multiplier, 3.0f);

  ai::Shot aside = shotAt(t, 3, 40);
  aside.aimX = 1.0f;  // along the bottom of the table, far from the target
  aside.aimY = 0.0f;
  const ai::ShotOutcome missed = ai::simulateShot(t, aside);
  EXPECT_FALSE(missed.bonusHit);
  EXPECT_EQ(missed.multiplier, 1.0f);

  // Only ball 0 collects: the other player's cue ball rolls through untouched.
  ai::TableSnapshot other = t;
  std::swap(other.x[0], other.x[1]);
  std::swap(other.y[0], other.y[1]);
  other.cueBall = 1;
  EXPECT_FALSE(ai::simulateShot(other, shotAt(other, 2, 40)).bonusHit);
}

TEST(ShotSimulation, SnapshotReadsTheLiveTable) {
  Table live(GAMEKIND_3BALL, false);
  live.place(b2Vec2(100, 120), b2Vec2(250, 300), b2Vec2(180, 600), b2Vec2(206, 1528));
  live.engine.ballRemove(3);
  b2Body* open = live.engine.addPenaltyCircleBody(300, 500, 30.0f);
  b2Body* collected = live.engine.addPenaltyCircleBody(120, 400, 15.0f);
  ASSERT_TRUE(open && collected);
  live.controller.targets[open] = vantelo::BonusTargetInfo{0, 2, true};
  live.controller.targets[collected] = vantelo::BonusTargetInfo{2, 5, false};

  const ai::TableSnapshot s = ai::snapshotOf(live.engine, 1, 0);
  EXPECT_EQ(s.gameKind, GAMEKIND_3BALL);
  EXPECT_EQ(s.cueBall, 1);
  EXPECT_EQ(s.gameMode, 0);
  const float x[4] = {100, 180, 250, 206};
  const float y[4] = {120, 600, 300, 1528};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(s.x[i], x[i]) << i;
    EXPECT_FLOAT_EQ(s.y[i], y[i]) << i;
    EXPECT_EQ(s.inPlay[i], i != 3) << i;
  }
  ASSERT_EQ(s.bonus.size(), 1u);  // a collected target is no longer on offer
  EXPECT_FLOAT_EQ(s.bonus[0].x, 300.0f);
  EXPECT_FLOAT_EQ(s.bonus[0].y, 500.0f);
  EXPECT_FLOAT_EQ(s.bonus[0].radius, 30.0f);
  EXPECT_EQ(s.bonus[0].multiplier, 2.0f);
}

TEST(ShotControls, AShotIsBroughtWithinWhatTheControlsProduce) {
  struct Case {
    ai::Shot in;
    int power;
    float spinLength;  // expected distance of the spin point from the centre
  };
  const Case cases[] = {
      {{3.0f, 4.0f, 150, 0.0f, 0.0f}, 100, 0.0f},
      {{3.0f, 4.0f, 0, 0.0f, 0.0f}, 1, 0.0f},
      {{3.0f, 4.0f, 50, 60.0f, 80.0f}, 50, ai::kSpinLimit},   // past the limit: pulled in
      {{3.0f, 4.0f, 50, 6.0f, 8.0f}, 50, ai::kSpinDeadZone},  // inside the dead zone: out to it
      {{3.0f, 4.0f, 50, 3.0f, 0.0f}, 50, 0.0f},               // near the centre: back to it
      {{3.0f, 4.0f, 50, 0.0f, -30.0f}, 50, 30.0f},
  };
  for (const Case& c : cases) {
    const ai::Shot s = ai::withinControls(c.in);
    EXPECT_FLOAT_EQ(s.aimX, 0.6f);
    EXPECT_FLOAT_EQ(s.aimY, 0.8f);
    EXPECT_EQ(s.power, c.power);
    const float length = std::hypot(s.spinX, s.spinY);
    EXPECT_NEAR(length, c.spinLength, 0.01f) << c.in.spinX << ", " << c.in.spinY;
    EXPECT_LE(length, ai::kSpinLimit);
  }
  const ai::Shot zero = ai::withinControls({0.0f, 0.0f, 50, 0.0f, 0.0f});
  EXPECT_EQ(std::hypot(zero.aimX, zero.aimY), 1.0f);
}

// ---- The workers of a decision -------------------------------------------------------------------

TEST(WorkerPool, EveryIndexRunsOnceInEachRunOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 4, 7}) {
    ai::WorkerPool pool(threads);
    EXPECT_EQ(pool.size(), threads);
    // The same workers take many runs of different lengths, one after another.
    for (int count : {0, 1, 3, 64, 5, 200}) {
      std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
      for (auto& c : calls) c = 0;
      pool.run(count, [&](int i) { ++calls[static_cast<size_t>(i)]; });
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)].load(), 1)
            << threads << " threads, run of " << count << ", index " << i;
      }
    }
  }
}

TEST(WorkerPool, NoIndexStartsOnceTheTokenIsCancelled) {
  for (int threads : {1, 4}) {
    ai::WorkerPool pool(threads);
    ai::CancelToken token;
    std::atomic<int> started{0};
    pool.run(
        1000,
        [&](int) {
          if (++started == 10) token.cancel();
        },
        &token);
    // The calls already under way when the token flipped finish; no further one starts.
    EXPECT_GE(started.load(), 10);
    EXPECT_LE(started.load(), 10 + threads) << threads << " threads";

    ai::CancelToken before;
    before.cancel();
    int ran = 0;
    pool.run(
        50, [&](int) { ++ran; }, &before);
    EXPECT_EQ(ran, 0);
  }
}

// ---- The search --------------------------------------------------------------------------------

// Three-cushion: the cue ball near the bottom right corner, the balls to strike up the left side:
// with an error well above its own, scoring is unlikely at the strong level, which then weighs a
// safety.
constexpr float kHardError = 3.2f;
ai::TableSnapshot hard3Ball() {
  return makeTable(GAMEKIND_3BALL, 0, 1,
                   {b2Vec2(269.73291f, 98.6586456f), b2Vec2(121.737381f, 300.551605f), b2Vec2(89.8295441f, 465.444855f),
                    b2Vec2(206, 1528)});
}

::testing::AssertionResult samePlan(const ai::Plan& a, const ai::Plan& b) {
  ::testing::AssertionResult shot = sameShot(a.shot, b.shot);
  if (!shot) return shot;
  ::testing::AssertionResult intended = sameShot(a.intended, b.intended);
  if (!intended) return intended;
  if (a.value != b.value || a.candidates != b.candidates || a.robustness != b.robustness || a.safety != b.safety ||
      a.opponentChance != b.opponentChance) {
    return ::testing::AssertionFailure() << "value " << a.value << " vs " << b.value << ", candidates " << a.candidates
                                         << " vs " << b.candidates << ", chance " << a.robustness << " vs "
                                         << b.robustness << ", safety " << a.safety << " vs " << b.safety;
  }
  return ::testing::AssertionSuccess();
}

TEST(ShotPlanner, TheSameSeedChoosesTheSameShotOnAnyNumberOfThreads) {
  struct Case {
    ai::TableSnapshot table;
    ai::Strength strength;
    uint64_t seed;
    float errorScale;
  };
  const Case cases[] = {
      {simple4Ball(), ai::Strength::Strong, 7, 1.0f},     {simple3Ball(), ai::Strength::Medium, 11, 1.0f},
      {simple4Ball(), ai::Strength::Easy, 3, 1.0f},       {simple3Ball(), ai::Strength::Champion, 5, 1.0f},
      {hard3Ball(), ai::Strength::Strong, 1, kHardError},  // through the safety and the opponent's searches
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    // Sanitized: the strong 4-ball, the normal 3-ball and the safety case, on four threads.
    if (kSanitized && (i == 2 || i == 3)) continue;
    ai::PlanOptions options;
    options.strength = c.strength;
    options.seed = c.seed;
    options.threads = 1;
    options.errorScale = c.errorScale;
    const ai::Plan one = ai::planShot(c.table, options);
    EXPECT_GT(one.candidates, 50);
    EXPECT_FALSE(one.cancelled);
    for (int threads : {2, 4}) {
      if (kSanitized && threads == 2) continue;
      options.threads = threads;
      EXPECT_TRUE(samePlan(ai::planShot(c.table, options), one))
          << ai::strengthName(c.strength) << ", " << threads << " threads";
    }
    // A pool handed in by the caller, kept across decisions, gives the same plan again.
    ai::WorkerPool pool(3);
    options.pool = &pool;
    EXPECT_TRUE(samePlan(ai::planShot(c.table, options), one)) << ai::strengthName(c.strength) << ", given pool";
    if (!kSanitized) {
      EXPECT_TRUE(samePlan(ai::planShot(c.table, options), one)) << ai::strengthName(c.strength) << ", pool reused";
    }
  }
}

TEST(ExecutionError, GrowsWithTheShotsDifficultyAndShrinksWithTheLevel) {
  struct Case {
    const char* what;
    ai::ShotDifficulty harder;
  };
  const ai::ShotDifficulty easy{0.0f, 150.0f, 0};
  const Case cases[] = {
      {"a thin cut", {70.0f, 150.0f, 0}},
      {"a long way", {0.0f, 700.0f, 0}},
      {"cushions first", {0.0f, 150.0f, 2}},
  };
  for (int l = 0; l < ai::kStrengthCount; ++l) {
    const ai::Strength level = static_cast<ai::Strength>(l);
    const ai::ExecutionError base = ai::executionErrorFor(level, GAMEKIND_3BALL, easy);
    EXPECT_GT(base.aimDeg, 0.0f);
    EXPECT_GT(base.power, 0.0f);
    for (const Case& c : cases) {
      const ai::ExecutionError e = ai::executionErrorFor(level, GAMEKIND_3BALL, c.harder);
      EXPECT_GT(e.aimDeg, base.aimDeg) << ai::strengthName(level) << ", " << c.what;
      EXPECT_GE(e.power, base.power) << ai::strengthName(level) << ", " << c.what;
      EXPECT_GE(e.spin, base.spin) << ai::strengthName(level) << ", " << c.what;
    }
    if (l > 0) {
      const ai::ExecutionError weaker = ai::executionErrorFor(static_cast<ai::Strength>(l - 1), GAMEKIND_3BALL, easy);
      EXPECT_LT(base.aimDeg, weaker.aimDeg) << ai::strengthName(level);
      EXPECT_LT(base.power, weaker.power) << ai::strengthName(level);
    }
    const ai::ExecutionError none = ai::executionErrorFor(level, GAMEKIND_3BALL, cases[0].harder, 0.0f);
    EXPECT_EQ(none.aimDeg, 0.0f);
    EXPECT_EQ(none.power, 0.0f);
    EXPECT_EQ(none.spin, 0.0f);
  }
}

TEST(ShotPlanner, EveryLevelPlaysItsShotWithAnErrorThatComesFromTheSeed) {
  const ai::TableSnapshot t = simple4Ball();
  // The mean turn of the played shot away from the intended one, over a few seeds, per level.
  std::vector<double> meanTurn;
  for (int l = 0; l < ai::kStrengthCount; ++l) {
    // Sanitized: the levels the comparisons below need (the easiest two and the top one).
    if (kSanitized && l == 2) {
      meanTurn.push_back(0.0);
      continue;
    }
    ai::PlanOptions options;
    options.strength = static_cast<ai::Strength>(l);
    options.threads = 2;
    double turn = 0.0;
    std::vector<ai::Plan> plans;
    for (uint64_t seed : {1, 2, 3, 4}) {
      options.seed = seed;
      plans.push_back(ai::planShot(t, options));
      const ai::Plan& p = plans.back();
      EXPECT_FALSE(sameShot(p.shot, p.intended)) << ai::strengthName(options.strength) << ", seed " << seed;
      turn += std::fabs(std::atan2(p.shot.aimX * p.intended.aimY - p.shot.aimY * p.intended.aimX,
                                   p.shot.aimX * p.intended.aimX + p.shot.aimY * p.intended.aimY));
      // The same seed plays the same shot again (the thread-count test covers it in sanitized runs).
      if (!kSanitized) {
        EXPECT_TRUE(sameShot(ai::planShot(t, options).shot, p.shot));
      }
    }
    EXPECT_FALSE(sameShot(plans[0].shot, plans[1].shot));
    meanTurn.push_back(turn / 4.0);

    // Without error the intended shot is played as it is.
    options.errorScale = 0.0f;
    const ai::Plan exact = ai::planShot(t, options);
    EXPECT_TRUE(sameShot(exact.shot, exact.intended)) << ai::strengthName(options.strength);
  }
  EXPECT_GT(meanTurn[0], meanTurn[3]);
  EXPECT_GT(meanTurn[1], meanTurn[3]);
}

TEST(ShotPlanner, PlaysSafeWhenScoringIsUnlikelyAndOnlyThen) {
  ai::PlanOptions options;
  options.strength = ai::Strength::Strong;
  options.threads = 4;
  options.errorScale = kHardError;
  // Whether a safety is weighed depends on the chances the seed's copies find; over a few seeds
  // some are.
  int safeties = 0;
  for (uint64_t seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    options.seed = seed;
    options.safety = true;
    const ai::Plan safe = ai::planShot(hard3Ball(), options);
    options.safety = false;
    const ai::Plan open = ai::planShot(hard3Ball(), options);
    EXPECT_FALSE(open.safety);
    EXPECT_EQ(open.opponentChance, -1.0f);
    if (!safe.safety) {
      EXPECT_TRUE(samePlan(safe, open));  // nothing weighed: the same decision
      continue;
    }
    ++safeties;
    EXPECT_LT(open.robustness, 0.3f);  // the likeliest shot was unlikely
    EXPECT_TRUE(safe.expectsScore);    // a shot that still has its chance: it scores as meant
    EXPECT_TRUE(ai::simulateShot(hard3Ball(), safe.intended).scored);
    EXPECT_GE(safe.opponentChance, 0.0f);
    EXPECT_LE(safe.opponentChance, 1.0f);
    EXPECT_GT(safe.candidates, open.candidates);  // the opponent's searches
  }
  EXPECT_GE(safeties, 1);

  // A shot likely to score is simply played; the beginner never plays safe.
  options.safety = true;
  options.seed = 1;
  options.errorScale = 1.0f;
  const ai::Plan simple = ai::planShot(simple4Ball(), options);
  EXPECT_FALSE(simple.safety);
  EXPECT_EQ(simple.opponentChance, -1.0f);
  options.strength = ai::Strength::Easy;
  options.errorScale = kHardError;
  for (uint64_t seed : {1, 2, 3}) {
    options.seed = seed;
    EXPECT_FALSE(ai::planShot(hard3Ball(), options).safety) << "seed " << seed;
  }
}

// The share of `copies` disturbed copies of the shot, drawn here with the level's execution error for
// the shot's difficulty, that score.
float chanceUnderError(const ai::TableSnapshot& t, const ai::Shot& shot, ai::Strength level,
                       const ai::ShotDifficulty& difficulty, int copies, unsigned seed) {
  const ai::ExecutionError e = ai::executionErrorFor(level, t.gameKind, difficulty);
  std::mt19937 rng(seed);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  int scored = 0;
  for (int k = 0; k < copies; ++k) {
    ai::Shot s = shot;
    const float turn = e.aimDeg * 3.14159265f / 180.0f * gauss(rng);
    s.aimX = std::cos(turn) * shot.aimX - std::sin(turn) * shot.aimY;
    s.aimY = std::sin(turn) * shot.aimX + std::cos(turn) * shot.aimY;
    s.power = static_cast<int>(std::lround(static_cast<float>(shot.power) * (1.0f + e.power * gauss(rng))));
    s.spinX += e.spin * gauss(rng);
    s.spinY += e.spin * gauss(rng);
    scored += ai::simulateShot(t, ai::withinControls(s)).scored ? 1 : 0;
  }
  return static_cast<float>(scored) / static_cast<float>(copies);
}

// Three-cushion tables from play where the scoring shots that look best as meant fail under the
// level's error most of the time, while a finalist further down the ranking keeps scoring: the
// search plays the one that keeps scoring, as copies of its shot disturbed here show.
TEST(ShotPlanner, KeepsTheFinalistThatStillScoresWhenItsShotIsDisturbed) {
  struct Case {
    const char* what;
    ai::TableSnapshot table;
    uint64_t seed;
  };
  ai::TableSnapshot three = makeTable(GAMEKIND_3BALL, 1, 1,
                                      {b2Vec2(277.721344f, 486.797913f), b2Vec2(250.022675f, 558.184387f),
                                       b2Vec2(278.263336f, 254.947876f), b2Vec2(206, 1528)});
  ai::TableSnapshot other = makeTable(GAMEKIND_3BALL, 0, 1,
                                      {b2Vec2(308.700195f, 181.145508f), b2Vec2(217.612152f, 400.93396f),
                                       b2Vec2(304.961853f, 291.490662f), b2Vec2(206, 1528)});
  const Case cases[] = {{"cue ball 1", three, 1015}, {"cue ball 0", other, 1016}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ai::PlanOptions options;
    options.strength = ai::Strength::Strong;
    options.seed = c.seed;
    options.threads = 4;
    options.safety = false;
    const ai::Plan plan = ai::planShot(c.table, options);
    ASSERT_TRUE(plan.expectsScore);
    EXPECT_GE(plan.robustness, 0.5f);
    // The shots ranked above it score about once in ten such copies.
    EXPECT_GE(chanceUnderError(c.table, plan.intended, options.strength, plan.difficulty, 60, 77), 0.4f);
  }
}

TEST(ShotPlanner, ACancelledSearchStopsAndSaysSo) {
  const ai::TableSnapshot t = simple3Ball();
  ai::PlanOptions options;
  options.strength = ai::Strength::Champion;
  options.seed = 2;
  options.threads = 1;
  const ai::Plan full = ai::planShot(t, options);
  ASSERT_FALSE(full.cancelled);

  // Cancelled before it starts: nothing is simulated.
  ai::CancelToken before;
  before.cancel();
  options.cancel = &before;
  const ai::Plan none = ai::planShot(t, options);
  EXPECT_TRUE(none.cancelled);
  EXPECT_EQ(none.candidates, 0);

  // Cancelled from another thread while it runs, on one thread and on several.
  for (int threads : {1, 4}) {
    ai::CancelToken token;
    options.cancel = &token;
    options.threads = threads;
    std::future<ai::Plan> search = std::async(std::launch::async, [&] { return ai::planShot(t, options); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    token.cancel();
    const ai::Plan stopped = search.get();
    EXPECT_TRUE(stopped.cancelled) << threads << " threads";
    EXPECT_LT(stopped.candidates, full.candidates) << threads << " threads";
  }

  // A simulated shot looks at the token too: a cancelled one stops before its first step.
  const ai::SimulatedShot sim = ai::simulate(t, shotAt(t, 1, 100), ai::SimulationDepth::ToRest, &before);
  EXPECT_TRUE(sim.cancelled);
  EXPECT_EQ(sim.outcome.steps, 0);
  EXPECT_FALSE(ai::simulate(t, shotAt(t, 1, 100), ai::SimulationDepth::ToRest, nullptr).cancelled);
}

TEST(ShotSimulation, MeasuresWhatMakesTheShotHard) {
  const ai::TableSnapshot t = simple4Ball();
  // Full at ball 2, 200 pixels away: no cut, about that far, no cushion.
  const ai::SimulatedShot full = ai::simulate(t, shotAt(t, 2, 40), ai::SimulationDepth::ToRest);
  EXPECT_LT(full.difficulty.cutDeg, 3.0f);
  EXPECT_NEAR(full.difficulty.distance, 200.0f - kBallDiameterPx, 8.0f);
  EXPECT_EQ(full.difficulty.cushions, 0);

  // Half a ball to the side: a cut of about 30 degrees.
  ai::Shot half = shotAt(t, 2, 40);
  const float turn = std::asin(0.5f * kBallDiameterPx / std::hypot(half.aimX, half.aimY));
  const float ax = half.aimX;
  const float ay = half.aimY;
  half.aimX = std::cos(turn) * ax - std::sin(turn) * ay;
  half.aimY = std::sin(turn) * ax + std::cos(turn) * ay;
  const ai::SimulatedShot cut = ai::simulate(t, half, ai::SimulationDepth::ToRest);
  EXPECT_NEAR(cut.difficulty.cutDeg, 30.0f, 6.0f);

  // Straight down into the bottom cushion first, then up the table.
  ai::Shot bank;
  bank.aimX = 0.0f;
  bank.aimY = -1.0f;
  bank.power = 70;
  const ai::SimulatedShot banked = ai::simulate(t, bank, ai::SimulationDepth::ToRest);
  EXPECT_GE(banked.difficulty.cushions, 1);
}

TEST(ShotPlanner, TheStrongLevelsScoreOnSimplePositionsOfBothGames) {
  ai::TableSnapshot single4 = simple4Ball();
  single4.gameMode = 0;
  ai::TableSnapshot other3 = simple3Ball();
  other3.cueBall = 1;
  for (ai::Strength level : {ai::Strength::Strong, ai::Strength::Champion}) {
    for (const ai::TableSnapshot& t : {simple4Ball(), simple3Ball(), single4, other3}) {
      ai::PlanOptions options;
      options.strength = level;
      options.seed = 5;
      const ai::Plan plan = ai::planShot(t, options);
      EXPECT_TRUE(plan.expectsScore) << ai::strengthName(level) << ", game " << t.gameKind << ", cue " << t.cueBall;
      EXPECT_GE(plan.robustness, 0.3f) << ai::strengthName(level) << ", game " << t.gameKind << ", cue " << t.cueBall;
      // The shot as meant scores; as played, with the level's error, it scores by its chance.
      EXPECT_TRUE(ai::simulateShot(t, plan.intended).scored)
          << ai::strengthName(level) << ", game " << t.gameKind << ", cue " << t.cueBall;
    }
  }
}

TEST(ShotPlanner, ABonusTargetOnAScoringLineIsWorthItsMultiplier) {
  ai::TableSnapshot t = simple4Ball();
  t.gameMode = 0;
  // Off the direct line, beside the object balls: reached on some scoring shots only.
  t.bonus.push_back({300.0f, 430.0f, 30.0f, 5.0f});
  ai::PlanOptions options;
  options.seed = 9;
  options.errorScale = 0.0f;  // the shot as the search meant it
  const ai::Plan plan = ai::planShot(t, options);
  const ai::ShotOutcome out = ai::simulateShot(t, plan.shot);
  EXPECT_TRUE(out.scored);
  EXPECT_TRUE(out.bonusHit);
  EXPECT_GT(plan.value, 2.0f);
}

}  // namespace
}  // namespace pooltest
