// The computer's shot search: one shot replayed on a private copy of the table, alike on every
// thread and alike to the live engine; the search's choice alike on any number of threads; the
// strongest search scoring on simple positions of both games.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "table/ai/ShotPlanner.h"

namespace pooltest {
namespace {

namespace ai = vantelo::ai;
using vantelo::GAMEKIND_3BALL;
using vantelo::GAMEKIND_4BALL;

constexpr float kSpinScale = 14.6f / 66.0f;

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
    while (t.engine.m_bRun && out.steps < 20000) {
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

// ---- The search --------------------------------------------------------------------------------

TEST(ShotPlanner, TheSameSeedChoosesTheSameShotOnAnyNumberOfThreads) {
  struct Case {
    ai::TableSnapshot table;
    ai::Strength strength;
    uint64_t seed;
  };
  const Case cases[] = {
      {simple4Ball(), ai::Strength::Strong, 7},
      {simple3Ball(), ai::Strength::Medium, 11},
      {simple4Ball(), ai::Strength::Easy, 3},
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (const Case& c : cases) {
    ai::PlanOptions options;
    options.strength = c.strength;
    options.seed = c.seed;
    options.threads = 1;
    const ai::Plan one = ai::planShot(c.table, options);
    EXPECT_GT(one.candidates, 50);
    // 0 asks for every core: checked on the cheapest search only.
    const std::vector<int> counts =
        c.strength == ai::Strength::Easy ? std::vector<int>{2, cores, 0} : std::vector<int>{2, cores};
    for (int threads : counts) {
      options.threads = threads;
      const ai::Plan many = ai::planShot(c.table, options);
      EXPECT_TRUE(sameShot(many.shot, one.shot))
          << "strength " << static_cast<int>(c.strength) << ", " << threads << " threads";
      EXPECT_TRUE(sameShot(many.intended, one.intended));
      EXPECT_EQ(many.value, one.value);
      EXPECT_EQ(many.candidates, one.candidates);
    }
  }
}

TEST(ShotPlanner, ExecutionNoiseComesFromTheSeedAndShrinksWithStrength) {
  const ai::TableSnapshot t = simple4Ball();
  ai::PlanOptions options;
  options.strength = ai::Strength::Easy;
  std::vector<ai::Plan> easy;
  for (uint64_t seed : {1, 2, 3}) {
    options.seed = seed;
    easy.push_back(ai::planShot(t, options));
    EXPECT_FALSE(sameShot(easy.back().shot, easy.back().intended)) << "seed " << seed;
  }
  EXPECT_FALSE(sameShot(easy[0].shot, easy[1].shot));
  EXPECT_FALSE(sameShot(easy[1].shot, easy[2].shot));

  options.strength = ai::Strength::Strong;
  options.seed = 1;
  const ai::Plan strong = ai::planShot(t, options);
  EXPECT_TRUE(sameShot(strong.shot, strong.intended));
  EXPECT_GT(strong.candidates, easy[0].candidates * 4);
}

TEST(ShotPlanner, TheStrongestPlanScoresOnSimplePositionsOfBothGames) {
  ai::TableSnapshot single4 = simple4Ball();
  single4.gameMode = 0;
  ai::TableSnapshot other3 = simple3Ball();
  other3.cueBall = 1;
  for (const ai::TableSnapshot& t : {simple4Ball(), simple3Ball(), single4, other3}) {
    ai::PlanOptions options;
    options.seed = 5;
    const ai::Plan plan = ai::planShot(t, options);
    EXPECT_TRUE(plan.expectsScore) << "game " << t.gameKind << ", cue ball " << t.cueBall;
    EXPECT_TRUE(ai::simulateShot(t, plan.shot).scored) << "game " << t.gameKind << ", cue ball " << t.cueBall;
  }
}

TEST(ShotPlanner, ABonusTargetOnAScoringLineIsWorthItsMultiplier) {
  ai::TableSnapshot t = simple4Ball();
  t.gameMode = 0;
  // Off the direct line, beside the object balls: reached on some scoring shots only.
  t.bonus.push_back({300.0f, 430.0f, 30.0f, 5.0f});
  ai::PlanOptions options;
  options.seed = 9;
  const ai::Plan plan = ai::planShot(t, options);
  const ai::ShotOutcome out = ai::simulateShot(t, plan.shot);
  EXPECT_TRUE(out.scored);
  EXPECT_TRUE(out.bonusHit);
  EXPECT_GT(plan.value, 2.0f);
}

}  // namespace
}  // namespace pooltest
