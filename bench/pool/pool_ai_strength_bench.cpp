// The computer's strength in whole games against itself. For each level and game, two computers of
// that level play seeded games from the opening scatter to a number of points, each visit to the
// table an inning, until every noise seed has its share of innings. Reported per level: the share
// of shots that scored and the points per inning, each as the mean over the noise seeds with its
// spread (standard deviation and 95 % interval), beside the level's target in three-cushion.
//
// With --safety, the same level's safety play instead: the hard positions met in those games (the
// search's best chance below its safety threshold), each played with safety and without under the
// same seeds; after the computer's shot fails, the opponent of the same level shoots from the table
// left, and the share of those next shots that score is reported for both (with --replies R, each
// leave is answered R times and its rate is their mean), and per try the difference between the two.
//
//   pool_ai_strength_bench [--game 3|4] [--levels easy,medium,...] [--innings N] [--seeds K]
//                          [--points P] [--jobs J] [--error-scale X] [--safety] [--hard N] [--tries T]
//                          [--replies R] [--seed-base S]
//
// The noise seeds are S + k * 7919 (S 7001 unless given): the levels were tuned on the default
// seeds, so another base checks them on games they were not tuned on.
//
// Every search runs on one thread; J games (or positions) run at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/ai/ShotPlanner.h"

namespace {

using vantelo::Ball3GameEngine;
namespace ai = vantelo::ai;

const b2Vec2 kRack4Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
const b2Vec2 kRack3Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 528), b2Vec2(206, 200), b2Vec2(206, 1528)};
// Three-cushion averages of people, points per inning.
const float kTarget3Ball[ai::kStrengthCount] = {0.3f, 0.8f, 1.5f, 2.5f};
constexpr int kMaxInningsPerGame = 400;

uint64_t mix(uint64_t x) { return ai::mixSeed(x); }

// The rack, then the opening scatter as the play scene starts it: every ball of the game thrown
// with the match's two random speeds, the table stepped until it rests.
ai::TableSnapshot openingTable(unsigned kind, uint64_t seed) {
  Ball3GameEngine engine(kind, nullptr, nullptr);
  engine.setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  const b2Vec2* rack = kind == vantelo::GAMEKIND_3BALL ? kRack3Ball : kRack4Ball;
  for (int i = 0; i < 4; ++i) engine.setBallPos(i, rack[i].x, rack[i].y);
  if (kind == vantelo::GAMEKIND_3BALL) engine.ballRemove(3);
  const float a = static_cast<float>(mix(seed) % 70 + 30) / 10.0f + 0.7f;
  const float b = static_cast<float>(mix(seed + 1) % 50 + 50) / 10.0f + 0.5f;
  engine.applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
  const b2Vec2 v[4] = {b2Vec2(a, b), b2Vec2(b, a), b2Vec2(-a, b), b2Vec2(-b, a)};
  const int balls = kind == vantelo::GAMEKIND_4BALL ? 4 : 3;
  for (int i = 0; i < balls; ++i) engine.getBallBody(i)->SetLinearVelocity(v[i]);
  for (int n = 0; engine.isRunning() && n < 20000; ++n) engine.tick(vantelo::b2table::STEP_TIME);
  return ai::snapshotOf(engine, 0, 1);
}

void setDown(ai::TableSnapshot& t, const ai::ShotOutcome& out) {
  for (int i = 0; i < 4; ++i) {
    t.x[i] = out.x[i];
    t.y[i] = out.y[i];
    t.inPlay[i] = out.inPlay[i];
  }
}

struct GameResult {
  int points = 0;
  int innings = 0;
  int shots = 0;
  std::vector<ai::TableSnapshot> hard;  // positions where the search saw only a low chance
};

// One whole game of two computers of the same level, to `points` (or the innings cap).
GameResult playGame(unsigned kind, ai::Strength level, uint64_t seed, int points, float errorScale, bool keepHard) {
  GameResult r;
  ai::TableSnapshot t = openingTable(kind, seed);
  int score[2] = {0, 0};
  int player = 0;
  t.cueBall = 0;
  int decision = 0;
  while (r.innings < kMaxInningsPerGame) {
    ++r.innings;  // the visit of `player` starts
    for (;;) {
      ai::PlanOptions o;
      o.strength = level;
      o.seed = mix(seed ^ (static_cast<uint64_t>(++decision) << 20));
      o.threads = 1;
      o.errorScale = errorScale;
      const ai::Plan plan = ai::planShot(t, o);
      if (keepHard && plan.safety) r.hard.push_back(t);
      const ai::ShotOutcome out = ai::simulateShot(t, plan.shot);
      ++r.shots;
      setDown(t, out);
      if (!out.scored) break;
      ++score[player];
      ++r.points;
      if (score[player] >= points) return r;
    }
    player ^= 1;
    t.cueBall = player;
  }
  return r;
}

struct Summary {
  double mean = 0.0;
  double sd = 0.0;
  double half = 0.0;  // half width of the 95 % interval of the mean
};

// Student's t for 95 % two-sided, by degrees of freedom 1..30 (beyond: 1.96).
double tQuantile(int df) {
  static const double t[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                             2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                             2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
  if (df < 1) return 0.0;
  return df <= 30 ? t[df - 1] : 1.96;
}

Summary summarise(const std::vector<double>& v) {
  Summary s;
  if (v.empty()) return s;
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(v.size());
  if (v.size() > 1) {
    double ss = 0.0;
    for (double x : v) ss += (x - s.mean) * (x - s.mean);
    s.sd = std::sqrt(ss / static_cast<double>(v.size() - 1));
    s.half = tQuantile(static_cast<int>(v.size()) - 1) * s.sd / std::sqrt(static_cast<double>(v.size()));
  }
  return s;
}

// Runs fn(i) for i in [0, count) on `jobs` threads.
template <typename Fn>
void forEach(int count, int jobs, const Fn& fn) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int j = 0; j < std::max(1, jobs); ++j) {
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) fn(i);
    });
  }
  for (std::thread& t : threads) t.join();
}

struct SeedRun {
  int points = 0;
  int innings = 0;
  int shots = 0;
  int games = 0;
  std::vector<ai::TableSnapshot> hard;
};

// The games of one noise seed, played until it has `innings` innings.
SeedRun playSeed(unsigned kind, ai::Strength level, uint64_t seed, int innings, int points, float errorScale,
                 bool keepHard) {
  SeedRun run;
  for (int g = 0; run.innings < innings; ++g) {
    const GameResult r =
        playGame(kind, level, mix(seed * 1000003ull + static_cast<uint64_t>(g)), points, errorScale, keepHard);
    run.points += r.points;
    run.innings += r.innings;
    run.shots += r.shots;
    ++run.games;
    run.hard.insert(run.hard.end(), r.hard.begin(), r.hard.end());
  }
  return run;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p <= s.size()) {
    const size_t q = s.find(',', p);
    out.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return out;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  unsigned kind = vantelo::GAMEKIND_3BALL;
  std::vector<ai::Strength> levels = {ai::Strength::Easy, ai::Strength::Medium, ai::Strength::Strong,
                                      ai::Strength::Champion};
  int innings = 200;
  int seeds = 5;
  int points = 0;
  int jobs = 4;
  float errorScale = 1.0f;
  bool safety = false;
  int hardCount = 60;
  int tries = 6;    // seeds per hard position
  int replies = 1;  // the opponent's answers played from each leave (their mean is the leave's rate)
  uint64_t seedBase = 7001;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--game") {
      kind = value == "4" ? vantelo::GAMEKIND_4BALL : vantelo::GAMEKIND_3BALL;
      ++i;
    } else if (arg == "--levels") {
      levels.clear();
      for (const std::string& name : split(value)) {
        for (int l = 0; l < ai::kStrengthCount; ++l) {
          if (name == ai::strengthName(static_cast<ai::Strength>(l))) levels.push_back(static_cast<ai::Strength>(l));
        }
      }
      ++i;
    } else if (arg == "--innings") {
      innings = std::atoi(value.c_str());
      ++i;
    } else if (arg == "--seeds") {
      seeds = std::max(1, std::atoi(value.c_str()));
      ++i;
    } else if (arg == "--points") {
      points = std::atoi(value.c_str());
      ++i;
    } else if (arg == "--jobs") {
      jobs = std::max(1, std::atoi(value.c_str()));
      ++i;
    } else if (arg == "--error-scale") {
      errorScale = static_cast<float>(std::atof(value.c_str()));
      ++i;
    } else if (arg == "--hard") {
      hardCount = std::atoi(value.c_str());
      ++i;
    } else if (arg == "--tries") {
      tries = std::max(1, std::atoi(value.c_str()));
      ++i;
    } else if (arg == "--replies") {
      replies = std::max(1, std::atoi(value.c_str()));
      ++i;
    } else if (arg == "--seed-base") {
      seedBase = std::strtoull(value.c_str(), nullptr, 10);
      ++i;
    } else if (arg == "--safety") {
      safety = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--game 3|4] [--levels easy,medium,strong,champion] [--innings N] [--seeds K] "
          "[--points P] [--jobs J] [--error-scale X] [--safety] [--hard N] [--tries T] [--replies R] [--seed-base S]\n",
          argv[0]);
      return 2;
    }
  }
  const bool three = kind == vantelo::GAMEKIND_3BALL;
  if (points <= 0) points = three ? 15 : 30;
  const char* game = three ? "three-cushion" : "4-ball";
  std::printf("%s, games to %d points, %d noise seeds from %llu, at least %d innings per level, %d games at once%s\n",
              game, points, seeds, static_cast<unsigned long long>(seedBase), innings, jobs,
              errorScale != 1.0f ? " (execution error scaled)" : "");
  if (errorScale != 1.0f) std::printf("error scale %.3f\n", errorScale);
  std::printf("%-9s %8s %6s %7s %7s  %-28s %-22s %s\n", "level", "innings", "games", "shots", "rate", "points/inning",
              "interval (95 %)", three ? "target" : "");

  for (ai::Strength level : levels) {
    const auto start = std::chrono::steady_clock::now();
    const int perSeed = (innings + seeds - 1) / seeds;
    std::vector<SeedRun> runs(static_cast<size_t>(seeds));
    forEach(seeds, jobs, [&](int k) {
      runs[static_cast<size_t>(k)] =
          playSeed(kind, level, seedBase + static_cast<uint64_t>(k) * 7919, perSeed, points, errorScale, safety);
    });
    std::vector<double> ppi;
    std::vector<double> rate;
    int allInnings = 0;
    int allGames = 0;
    int allShots = 0;
    std::vector<ai::TableSnapshot> hard;
    for (const SeedRun& r : runs) {
      ppi.push_back(static_cast<double>(r.points) / r.innings);
      rate.push_back(static_cast<double>(r.points) / r.shots);
      allInnings += r.innings;
      allGames += r.games;
      allShots += r.shots;
      hard.insert(hard.end(), r.hard.begin(), r.hard.end());
    }
    const Summary p = summarise(ppi);
    const Summary q = summarise(rate);
    char ppiText[64];
    char interval[64];
    char target[64] = "";
    std::snprintf(ppiText, sizeof ppiText, "%.3f (sd %.3f over seeds)", p.mean, p.sd);
    std::snprintf(interval, sizeof interval, "[%.3f, %.3f]", p.mean - p.half, p.mean + p.half);
    if (three) {
      const float t = kTarget3Ball[static_cast<int>(level)];
      std::snprintf(target, sizeof target, "%.2f (%+.0f %%)", t, 100.0 * (p.mean - t) / t);
    }
    std::printf("%-9s %8d %6d %7d %6.1f%%  %-28s %-22s %s   (rate sd %.1f%%, %.0f s)\n", ai::strengthName(level),
                allInnings, allGames, allShots, 100.0 * q.mean, ppiText, interval, target, 100.0 * q.sd,
                seconds(std::chrono::steady_clock::now() - start));
    std::fflush(stdout);

    if (!safety) continue;
    if (hard.size() > static_cast<size_t>(hardCount)) hard.resize(static_cast<size_t>(hardCount));
    // Each hard position with safety and without, under the same seeds; then the opponent's next
    // shot whenever the computer's shot failed.
    const int kTries = tries;
    struct Tally {
      int failed = 0;
      double opponentScored = 0.0;  // summed over failed shots: the share of the replies that scored
      int scored = 0;
      int safeties = 0;  // tries where the search did play safe
      double opponentChance = 0.0;
    };
    // tally[mode]: every try; where[mode]: only the tries where the search with safety did play
    // safe. The search before its safety is the same with the same seed, so these are the tries
    // where the two modes differ at all.
    Tally tally[2], where[2];
    // The tries where safety was played and both shots failed: the opponent's rate after the shot
    // with safety less the rate after the shot without, per try (the same position and seed).
    std::vector<double> paired;
    std::mutex lock;
    forEach(static_cast<int>(hard.size()) * kTries, jobs, [&](int job) {
      const ai::TableSnapshot& t = hard[static_cast<size_t>(job / kTries)];
      const uint64_t seed = mix(99991ull * static_cast<uint64_t>(job) + 17);
      Tally locals[2];
      // With safety first: a search that did not play safe decided as the one without would (the
      // same seed, the same rounds), so that try is played once for both.
      for (int mode = 1; mode >= 0; --mode) {
        if (mode == 0 && locals[1].safeties == 0) {
          locals[0] = locals[1];
          break;
        }
        ai::PlanOptions o;
        o.strength = level;
        o.seed = seed;
        o.threads = 1;
        o.errorScale = errorScale;
        o.safety = mode == 1;
        const ai::Plan plan = ai::planShot(t, o);
        const ai::ShotOutcome out = ai::simulateShot(t, plan.shot);
        Tally local;
        local.safeties = plan.safety ? 1 : 0;
        if (out.scored) {
          local.scored = 1;
        } else {
          const ai::TableSnapshot next = ai::tableAfterMiss(t, out);
          local.failed = 1;
          // The same reply seeds after either shot, so the two leaves are judged alike.
          for (int k = 0; k < replies; ++k) {
            ai::PlanOptions reply = o;
            reply.seed = mix((seed ^ 0xABCDEFull) + 7919ull * static_cast<uint64_t>(k));
            reply.safety = true;
            const ai::Plan answer = ai::planShot(next, reply);
            local.opponentScored += ai::simulateShot(next, answer.shot).scored ? 1.0 / replies : 0.0;
            local.opponentChance += answer.expectsScore ? answer.robustness / replies : 0.0;
          }
        }
        locals[mode] = local;
      }
      std::lock_guard<std::mutex> guard(lock);
      if (locals[1].safeties && locals[0].failed && locals[1].failed)
        paired.push_back(locals[1].opponentScored - locals[0].opponentScored);
      for (int mode = 0; mode < 2; ++mode) {
        for (Tally* into : {&tally[mode], locals[1].safeties ? &where[mode] : nullptr}) {
          if (!into) continue;
          into->failed += locals[mode].failed;
          into->opponentScored += locals[mode].opponentScored;
          into->scored += locals[mode].scored;
          into->safeties += locals[mode].safeties;
          into->opponentChance += locals[mode].opponentChance;
        }
      }
    });
    const int played = static_cast<int>(hard.size()) * kTries;
    for (int mode = 0; mode < 2; ++mode) {
      const Tally& t = tally[mode];
      const Tally& w = where[mode];
      const double rw = w.failed ? w.opponentScored / w.failed : 0.0;
      const double hw = w.failed ? 1.96 * std::sqrt(rw * (1.0 - rw) / w.failed) : 0.0;
      const double r = t.failed ? t.opponentScored / t.failed : 0.0;
      const double half = t.failed ? 1.96 * std::sqrt(r * (1.0 - r) / t.failed) : 0.0;
      std::printf(
          "  safety %-3s: %zu hard positions x %d seeds; %d safeties played; computer scored %d/%d; after its %d "
          "failed shots the opponent scored %.1f (%.1f %% +- %.1f), its own estimate of its chance %.1f %%\n",
          mode ? "on" : "off", hard.size(), kTries, t.safeties, t.scored, played, t.failed, t.opponentScored, 100.0 * r,
          100.0 * half, t.failed ? 100.0 * t.opponentChance / t.failed : 0.0);
      std::printf(
          "    of them the %d tries where the search with safety played safe: computer scored %d; after its %d failed "
          "shots the opponent scored %.1f (%.1f %% +- %.1f), its own estimate %.1f %%\n",
          tally[1].safeties, w.scored, w.failed, w.opponentScored, 100.0 * rw, 100.0 * hw,
          w.failed ? 100.0 * w.opponentChance / w.failed : 0.0);
    }
    if (!paired.empty()) {
      double mean = 0.0, var = 0.0;
      for (double d : paired) mean += d;
      mean /= static_cast<double>(paired.size());
      for (double d : paired) var += (d - mean) * (d - mean);
      var = paired.size() > 1 ? var / static_cast<double>(paired.size() - 1) : 0.0;
      const double half = 1.96 * std::sqrt(var / static_cast<double>(paired.size()));
      std::printf(
          "  paired, over the %zu tries where safety was played and both shots failed (%d replies a leave): the "
          "opponent's rate with safety less without %+.1f points (95 %% interval %+.1f to %+.1f)\n",
          paired.size(), replies, 100.0 * mean, 100.0 * (mean - half), 100.0 * (mean + half));
    }
    std::fflush(stdout);
  }
  return 0;
}
