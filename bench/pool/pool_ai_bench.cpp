// The computer's shot search on positions from real play: for each game, seeded games are played
// from the opening rack (the opening scatter, then a mix of weak planned shots and random shots)
// and every position a shooter faced is kept. Then, for each level, the share of positions where
// the plan's shot (its execution error included) scores when played out, and the wall time of a
// decision on each thread count (median and max; the plans must agree bit for bit); and the time a
// search takes to return once cancelled in the middle of a decision.
//
//   pool_ai_bench [--positions N] [--threads A,B,C] [--game 4|3] [--levels easy,medium,...]
//                 [--cancels N] [--worst K] [--only I]
//
// --worst K lists the K decisions of the first thread count with the most engine steps (the work,
// which the load does not change) and the K slowest (position, time, shots simulated, engine
// steps, safety); --only I decides position I alone (for a profiler).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/ai/CancelToken.h"
#include "table/ai/ShotPlanner.h"

namespace {

using vantelo::Ball3GameEngine;
namespace ai = vantelo::ai;

// Indexed by ball number. Balls 0 and 1 serve as the two players' cue balls, which is why `cueBall
// ^ 1` changes the shooter below; 2 and 3 are the other balls.
const b2Vec2 kRack4Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
// The last entry only fills the array: openingTable takes ball 3 out right after placing it.
const b2Vec2 kRack3Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 528), b2Vec2(206, 200), b2Vec2(206, 1528)};
// After this many shots a new rack is opened, so 200 positions come from 17 games: 16 full ones
// give 192 and the last gives 8.
constexpr int kShotsPerGame = 12;

// Advances the caller's state and returns a mixed copy of it; the unsigned overflow is intended.
// The same seed gives the same sequence, so adding, removing or reordering a draw anywhere changes
// every position made after it.
uint64_t splitmix(uint64_t& s) {
  uint64_t x = (s += 0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24: the result runs from 0
// up to but not including 1.
float uniform(uint64_t& s) { return static_cast<float>(splitmix(s) >> 40) * (1.0f / 16777216.0f); }

// The rack, then the opening scatter as the play scene starts it: every ball of the game thrown
// with the match's two random speeds, the table stepped until it rests.
ai::TableSnapshot openingTable(unsigned kind, uint64_t& rng) {
  Ball3GameEngine engine(kind, nullptr, nullptr);
  engine.setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  const b2Vec2* rack = kind == vantelo::GAMEKIND_3BALL ? kRack3Ball : kRack4Ball;
  for (int i = 0; i < 4; ++i) engine.setBallPos(i, rack[i].x, rack[i].y);
  if (kind == vantelo::GAMEKIND_3BALL) engine.ballRemove(3);
  const float a = static_cast<float>(splitmix(rng) % 70 + 30) / 10.0f + 0.7f;
  const float b = static_cast<float>(splitmix(rng) % 50 + 50) / 10.0f + 0.5f;
  engine.applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
  const b2Vec2 v[4] = {b2Vec2(a, b), b2Vec2(b, a), b2Vec2(-a, b), b2Vec2(-b, a)};
  const int balls = kind == vantelo::GAMEKIND_4BALL ? 4 : 3;
  for (int i = 0; i < balls; ++i) engine.getBallBody(i)->SetLinearVelocity(v[i]);
  for (int n = 0; engine.isRunning() && n < 20000; ++n) engine.tick(vantelo::b2table::STEP_TIME);
  return ai::snapshotOf(engine, 0, 1);
}

// A shot a casual player might try: at one of the balls to strike, some cut, some power, some spin.
ai::Shot randomShot(const ai::TableSnapshot& t, uint64_t& rng) {
  // In 4-ball the target is ball 2 or 3; in 3-ball it is ball 2 or the opponent's cue ball.
  const int target = t.gameKind == vantelo::GAMEKIND_4BALL ? 2 + static_cast<int>(splitmix(rng) % 2)
                                                           : (splitmix(rng) % 2 ? 2 : t.cueBall ^ 1);
  b2Vec2 d(t.x[target] - t.x[t.cueBall], t.y[target] - t.y[t.cueBall]);
  // Normalize returns the distance and leaves `d` a unit vector. With at least 30 here, the ratio
  // below stays within 0.9 * 29.2 / 30 = 0.876, inside asin's range.
  const float length = std::max(d.Normalize(), 30.0f);
  // Picks how far from the target's centre the aim line passes, up to 0.9 * 29.2 to either side,
  // and turns it into an angle. A draw of 0.75 gives 0.45 * 29.2 = 13.14; at distance 200 that is
  // 0.066 radians, about 3.8 degrees.
  const float cut = std::asin(std::min(1.0f, (uniform(rng) * 1.8f - 0.9f) * 29.2f / length));
  ai::Shot s;
  // Turns the unit direction by the cut angle, so its length stays 1.
  s.aimX = std::cos(cut) * d.x - std::sin(cut) * d.y;
  s.aimY = std::sin(cut) * d.x + std::cos(cut) * d.y;
  // A whole number from 20 to 94, as the draw never reaches 1.
  s.power = 20 + static_cast<int>(uniform(rng) * 75.0f);
  if (splitmix(rng) % 2) {
    s.spinX = uniform(rng) * 80.0f - 40.0f;
    s.spinY = uniform(rng) * 80.0f - 40.0f;
  }
  return ai::withinControls(s);
}

// Positions a shooter faced in seeded two-player games.
std::vector<ai::TableSnapshot> playedPositions(unsigned kind, int count, uint64_t seed) {
  std::vector<ai::TableSnapshot> positions;
  uint64_t rng = seed;
  while (static_cast<int>(positions.size()) < count) {
    ai::TableSnapshot t = openingTable(kind, rng);
    for (int shot = 0; shot < kShotsPerGame && static_cast<int>(positions.size()) < count; ++shot) {
      positions.push_back(t);
      ai::Shot s;
      if (splitmix(rng) % 2) {
        ai::PlanOptions o;
        o.strength = ai::Strength::Easy;
        o.seed = splitmix(rng);
        o.threads = 1;
        s = ai::planShot(t, o).shot;
      } else {
        s = randomShot(t, rng);
      }
      const ai::ShotOutcome out = ai::simulateShot(t, s);
      for (int i = 0; i < 4; ++i) {
        t.x[i] = out.x[i];
        t.y[i] = out.y[i];
        t.inPlay[i] = out.inPlay[i];
      }
      if (!out.scored) t.cueBall ^= 1;
    }
  }
  return positions;
}

// Reads Linux's load figures, printed at both ends of the run because other work on the machine
// distorts the times. Where the file cannot be read the text is empty.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Timing {
  double median = 0.0;
  double max = 0.0;
  double total = 0.0;
};

// Takes a copy because it sorts. An even count averages the middle two, so 1, 2, 4, 10 has median
// 3; an empty list gives zeros.
Timing summarise(std::vector<double> t) {
  Timing r;
  if (t.empty()) return r;
  std::sort(t.begin(), t.end());
  r.median = t.size() % 2 ? t[t.size() / 2] : 0.5 * (t[t.size() / 2 - 1] + t[t.size() / 2]);
  r.max = t.back();
  for (double x : t) r.total += x;
  return r;
}

// Compares bits, not values, so even 0.0 and -0.0 count as different. It goes field by field to
// keep any padding in the struct out of the result.
bool sameShot(const ai::Shot& a, const ai::Shot& b) {
  return std::memcmp(&a.aimX, &b.aimX, sizeof a.aimX) == 0 && std::memcmp(&a.aimY, &b.aimY, sizeof a.aimY) == 0 &&
         a.power == b.power && std::memcmp(&a.spinX, &b.spinX, sizeof a.spinX) == 0 &&
         std::memcmp(&a.spinY, &b.spinY, sizeof a.spinY) == 0;
}

std::vector<int> numbers(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p;) {
    out.push_back(std::atoi(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return out;
}

// The decision the timings measure, apart so that a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*measuredDecision*').
__attribute__((noinline)) ai::Plan measuredDecision(const ai::TableSnapshot& table, const ai::PlanOptions& options) {
  return ai::planShot(table, options);
}

// Cancels searches part-way through and times how long each takes to return after the cancel.
void cancelLatency(const std::vector<ai::TableSnapshot>& positions, int count, int threads) {
  std::vector<double> latency;
  int finishedFirst = 0;
  int notMarked = 0;
  for (int i = 0; i < count && !positions.empty(); ++i) {
    const ai::TableSnapshot& t = positions[static_cast<size_t>(i) % positions.size()];
    ai::CancelToken token;
    ai::PlanOptions o;
    o.strength = ai::Strength::Champion;
    o.seed = 500 + static_cast<uint64_t>(i);
    o.threads = threads;
    o.cancel = &token;
    std::chrono::steady_clock::time_point returned;
    auto search = std::async(std::launch::async, [&] {
      const ai::Plan plan = ai::planShot(t, o);
      returned = std::chrono::steady_clock::now();
      return plan;
    });
    // Somewhere in the first 150 ms of the decision: coarse grid, refinement or the finalists.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 37) % 140));
    const auto asked = std::chrono::steady_clock::now();
    token.cancel();
    const ai::Plan plan = search.get();
    if (returned < asked) {
      ++finishedFirst;
      continue;
    }
    if (!plan.cancelled) ++notMarked;
    latency.push_back(seconds(returned - asked));
  }
  const Timing t = summarise(latency);
  std::printf(
      "  cancel on %2d threads: returned %.2f ms after the cancel (median), max %.2f ms, over %zu searches "
      "cancelled mid-decision (%d ended before the cancel%s)\n",
      threads, 1000.0 * t.median, 1000.0 * t.max, latency.size(), finishedFirst,
      notMarked ? ", SOME NOT MARKED CANCELLED" : "");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int positionsPerGame = 40;
  int cancels = 40;
  int worst = 0;
  int only = -1;
  std::vector<int> threadCounts = {1, 2, 4, 15};
  std::vector<unsigned> kinds = {vantelo::GAMEKIND_3BALL, vantelo::GAMEKIND_4BALL};
  std::vector<ai::Strength> strengths = {ai::Strength::Easy, ai::Strength::Medium, ai::Strength::Strong,
                                         ai::Strength::Champion};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--positions") {
      positionsPerGame = std::atoi(value);
      ++i;
    } else if (arg == "--cancels") {
      cancels = std::atoi(value);
      ++i;
    } else if (arg == "--worst") {
      worst = std::atoi(value);
      ++i;
    } else if (arg == "--only") {
      only = std::atoi(value);
      ++i;
    } else if (arg == "--threads") {
      threadCounts = numbers(value);
      ++i;
    } else if (arg == "--game") {
      kinds = {std::string(value) == "3" ? vantelo::GAMEKIND_3BALL : vantelo::GAMEKIND_4BALL};
      ++i;
    } else if (arg == "--levels") {
      strengths.clear();
      const std::string list = std::string(",") + value + ",";
      for (int l = 0; l < ai::kStrengthCount; ++l) {
        const std::string name = std::string(",") + ai::strengthName(static_cast<ai::Strength>(l)) + ",";
        if (list.find(name) != std::string::npos) strengths.push_back(static_cast<ai::Strength>(l));
      }
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--positions N] [--threads A,B,C] [--game 4|3] [--levels easy,medium,strong,champion] "
                   "[--cancels N] [--worst K] [--only I]\n",
                   argv[0]);
      return 2;
    }
  }
  if (threadCounts.empty()) threadCounts = {1};
  if (only >= 0) cancels = 0;

  std::printf("load average at start: %s\n", loadAverage().c_str());
  std::printf("hardware threads: %u\n\n", std::thread::hardware_concurrency());
  for (unsigned kind : kinds) {
    const char* game = kind == vantelo::GAMEKIND_4BALL ? "4-ball" : "3-ball";
    const auto made = std::chrono::steady_clock::now();
    const std::vector<ai::TableSnapshot> positions = playedPositions(kind, positionsPerGame, 20260 + kind);
    std::printf("%s: %zu positions from play (%.1f s to make)\n", game, positions.size(),
                seconds(std::chrono::steady_clock::now() - made));

    for (ai::Strength strength : strengths) {
      std::vector<ai::Plan> reference;
      for (size_t k = 0; k < threadCounts.size(); ++k) {
        std::vector<double> times;
        int mismatches = 0;
        int scored = 0;
        int safeties = 0;
        long candidates = 0;
        std::vector<std::pair<double, size_t>> slowest;
        for (size_t i = 0; i < positions.size(); ++i) {
          if (only >= 0 && static_cast<size_t>(only) != i) continue;
          ai::PlanOptions o;
          o.strength = strength;
          o.seed = 1000 + i;
          o.threads = threadCounts[k];
          const auto start = std::chrono::steady_clock::now();
          const ai::Plan plan = measuredDecision(positions[i], o);
          times.push_back(seconds(std::chrono::steady_clock::now() - start));
          if (k == 0) slowest.emplace_back(times.back(), i);
          if (only >= 0) {
            reference.resize(positions.size());
            if (k == 0) reference[i] = plan;
            continue;
          }
          if (k == 0) {
            reference.push_back(plan);
            scored += ai::simulateShot(positions[i], plan.shot).scored ? 1 : 0;
            safeties += plan.safety ? 1 : 0;
            candidates += plan.candidates;
          } else if (!sameShot(plan.shot, reference[i].shot)) {
            ++mismatches;
          }
        }
        const Timing t = summarise(times);
        std::printf("  %-8s on %2d threads: decision median %.3f s, max %.3f s", ai::strengthName(strength),
                    threadCounts[k], t.median, t.max);
        if (k == 0) {
          std::printf("; scores %5.1f %% (%d/%zu), %d safeties, %ld shots simulated per decision\n",
                      100.0 * scored / positions.size(), scored, positions.size(), safeties,
                      candidates / static_cast<long>(positions.size()));
        } else {
          std::printf("%s\n", mismatches ? " -- PLANS DIFFER" : ", plans identical to the first run");
        }
        if (k == 0 && worst > 0) {
          const auto list = [&](const char* what) {
            std::printf("    %s:\n", what);
            for (size_t w = 0; w < slowest.size() && w < static_cast<size_t>(worst); ++w) {
              const ai::Plan& p = reference[slowest[w].second];
              std::printf("      position %3zu: %.3f s, %d shots simulated, %ld engine steps%s\n", slowest[w].second,
                          slowest[w].first, p.candidates, p.steps, p.safety ? ", safety weighed" : "");
            }
          };
          std::sort(slowest.begin(), slowest.end(),
                    [&](const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) {
                      return reference[a.second].steps > reference[b.second].steps;
                    });
          long allSteps = 0;
          for (const ai::Plan& p : reference) allSteps += p.steps;
          std::printf("    engine steps per decision: mean %ld, max %ld\n",
                      allSteps / static_cast<long>(std::max<size_t>(reference.size(), 1)),
                      slowest.empty() ? 0L : reference[slowest[0].second].steps);
          list("most work");
          std::sort(
              slowest.begin(), slowest.end(),
              [](const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) { return a.first > b.first; });
          list("slowest");
        }
        std::fflush(stdout);
      }
    }
    if (cancels > 0) {
      cancelLatency(positions, cancels, 1);
      cancelLatency(positions, cancels, threadCounts.back());
    }
    std::printf("\n");
  }
  std::printf("load average at end: %s\n", loadAverage().c_str());
  return 0;
}
