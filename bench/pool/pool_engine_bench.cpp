// Microseconds per world step during a full-power break with all four balls moving, and whole
// shots per second until rest: the rules engine next to a bare Box2D world that holds the same
// bodies with the same settings and iterations, but none of the engine's callbacks or passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"

namespace {

using vantelo::Ball3GameEngine;
namespace table = vantelo::b2table;

// The break: ball 0 from the 4-ball rack at full power towards ball 3, the opening target.
const b2Vec2 kRack[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
// Steps of the break during which all four balls roll.
constexpr int kWindowStart = 40;
// Exclusive: the timed steps are 40 to 279, so one break serves 240 iterations.
constexpr int kWindowEnd = 280;

b2Vec2 breakForce() {
  b2Vec2 d = kRack[3] - kRack[0];
  d.Normalize();
  return 100.0f * d;
}

// Answers the engine with constants and ignores its score reports, so no outside game logic enters
// the timing. The cue ball has to stay 0, the ball newBreak strikes.
struct LocalPlayer : vantelo::Ball3GameEngineController {
  int getTurnCueBall() const override { return 0; }
  float getTurnAimOverlap() const override { return 28.324f; }
  vantelo::GameMode getGameMode() const override { return vantelo::GAMEMODE_SINGLE; }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}
};

LocalPlayer g_player;

// The engine gets the force but not kRack, so both sides play the same shot only while its own
// rack matches kRack. applyForce comes last because it starts the shot on the table set up before
// it.
std::unique_ptr<Ball3GameEngine> newBreak() {
  auto engine = std::make_unique<Ball3GameEngine>(vantelo::GAMEKIND_4BALL, nullptr, &g_player);
  engine->setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  engine->setBall(0, 0);
  engine->setInitScore(5, 5);
  const b2Vec2 f = breakForce();
  engine->applyForce(0, f.x, f.y, 0, 0);
  return engine;
}

// The same bodies and shot without the engine.
struct BareBreak {
  b2World world{b2Vec2(0, 0)};
  // The world owns these bodies and frees them with itself, so the pointers need no cleanup.
  b2Body* balls[4] = {};

  BareBreak() {
    vantelo::B2Table::configureWorld(&world);
    vantelo::B2Table::createCushionLoop(&world, nullptr);
    for (int i = 0; i < 4; ++i) {
      balls[i] = vantelo::B2Table::createBall(&world, kRack[i].x, kRack[i].y, 0);
    }
    const b2Vec2 f = breakForce();
    // With a force of length 100 the impulse is 29 / PTM_RATIO. It acts at the centre of mass and
    // so adds no spin.
    balls[0]->ApplyLinearImpulse((0.29f / table::PTM_RATIO) * f, balls[0]->GetWorldCenter(), true);
  }
  void step() { world.Step(table::STEP_TIME, table::VELOCITY_ITERATIONS, table::POSITION_ITERATIONS); }
};

// Runs inside the timed part of both step benchmarks, so its cost lands on both sides of the
// ratio.
int movingBalls(b2Body* const* balls) {
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    n += balls[i]->GetLinearVelocity().Length() > 5.0f / table::PTM_RATIO ? 1 : 0;
  }
  return n;
}

void BM_EngineBreakStep(benchmark::State& state) {
  std::unique_ptr<Ball3GameEngine> engine;
  // Starting at the end makes the first iteration build a break before the null engine is used.
  int stepIndex = kWindowEnd;
  int64_t allFour = 0;
  for (auto _ : state) {
    if (stepIndex == kWindowEnd) {
      state.PauseTiming();
      // The assignment also destroys the previous engine, so teardown, setup and the 40 lead-in
      // steps all fall while the clock is stopped.
      engine = newBreak();
      for (stepIndex = 0; stepIndex < kWindowStart; ++stepIndex) {
        engine->tick(table::STEP_TIME);
      }
      state.ResumeTiming();
    }
    engine->tick(table::STEP_TIME);
    ++stepIndex;
    b2Body* const balls[4] = {engine->getBallBody(0), engine->getBallBody(1), engine->getBallBody(2),
                              engine->getBallBody(3)};
    allFour += movingBalls(balls) == 4 ? 1 : 0;
  }
  // The share of timed steps with all four balls rolling; below 1.0 the window reaches outside
  // that phase.
  state.counters["all4_moving"] = static_cast<double>(allFour) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineBreakStep)->Unit(benchmark::kMicrosecond);

void BM_BareWorldBreakStep(benchmark::State& state) {
  std::unique_ptr<BareBreak> bare;
  int stepIndex = kWindowEnd;
  int64_t allFour = 0;
  for (auto _ : state) {
    if (stepIndex == kWindowEnd) {
      state.PauseTiming();
      bare = std::make_unique<BareBreak>();
      for (stepIndex = 0; stepIndex < kWindowStart; ++stepIndex) {
        bare->step();
      }
      state.ResumeTiming();
    }
    bare->step();
    ++stepIndex;
    allFour += movingBalls(bare->balls) == 4 ? 1 : 0;
  }
  state.counters["all4_moving"] = static_cast<double>(allFour) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareWorldBreakStep)->Unit(benchmark::kMicrosecond);

int engineShotSteps() {
  auto engine = newBreak();
  int steps = 0;
  while (engine->isRunning()) {
    engine->tick(table::STEP_TIME);
    ++steps;
  }
  return steps;
}

// Building the engine and setting up the shot are timed along with the steps; the bare counterpart
// likewise builds its world inside the loop.
void BM_EngineFullShot(benchmark::State& state) {
  int64_t steps = 0;
  for (auto _ : state) {
    auto engine = newBreak();
    while (engine->isRunning()) {
      engine->tick(table::STEP_TIME);
      ++steps;
    }
    benchmark::DoNotOptimize(engine->getBallBody(0)->GetPosition());
  }
  const double perShot = static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.counters["steps_per_shot"] = perShot;
  // The library multiplies the value by the iterations and divides by the time, so 1.0 becomes
  // shots per second and, below, simulated seconds per shot become simulated seconds per second.
  state.counters["shots_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["x_realtime"] =
      benchmark::Counter(perShot * table::STEP_TIME, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineFullShot)->Unit(benchmark::kMillisecond);

// A bare world cannot tell when a shot is over, so it runs a fixed number of steps. The count is
// static because the library may call this function several times to settle the iterations, and it
// is taken before the timed loop.
void BM_BareWorldFullShot(benchmark::State& state) {
  // As many steps as the engine needs to bring the same break to rest.
  static const int steps = engineShotSteps();
  for (auto _ : state) {
    BareBreak bare;
    for (int i = 0; i < steps; ++i) {
      bare.step();
    }
    benchmark::DoNotOptimize(bare.balls[0]->GetPosition());
  }
  state.counters["steps_per_shot"] = steps;
  state.counters["shots_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["x_realtime"] =
      benchmark::Counter(steps * table::STEP_TIME, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareWorldFullShot)->Unit(benchmark::kMillisecond);

// Prints the engine's cost against the bare world after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates and failed runs are left out. With repetitions, each run overwrites the one
      // before, so the last one counts.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    printRatio("per step during the break", "BM_EngineBreakStep", "BM_BareWorldBreakStep");
    printRatio("per full shot", "BM_EngineFullShot", "BM_BareWorldFullShot");
  }

 private:
  void printRatio(const char* what, const std::string& engine, const std::string& bare) {
    auto e = m_times.find(engine);
    auto b = m_times.find(bare);
    // A benchmark that was filtered out or failed has no entry, and its ratio is not printed.
    // Times of 30 and 20 print 1.500x; the units cancel because both benchmarks of a pair are
    // registered with the same one.
    if (e != m_times.end() && b != m_times.end() && b->second > 0.0) {
      std::printf("engine / bare world %s: %.3fx\n", what, e->second / b->second);
    }
  }
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
