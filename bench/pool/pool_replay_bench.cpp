// What a shot's fresh world costs: applyForce on a table of four balls (one out of play) and a
// bonus target, which builds a new world and lays the table out in it, next to laying the same
// table out alone, and to one step of the break that follows.
#include <benchmark/benchmark.h>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"

namespace {

using vantelo::Ball3GameEngine;
namespace table = vantelo::b2table;

void setUpTable(Ball3GameEngine& engine) {
  engine.setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  engine.setBall(0, 0);
  engine.setBallPos(1, 206, 528);
  engine.setBallPos(3, 206, 1528);
  engine.ballRemove(3);
  benchmark::DoNotOptimize(engine.addPenaltyCircleBody(120, 420, 22.5f));
}

void BM_ShotStartInAFreshWorld(benchmark::State& state) {
  Ball3GameEngine engine(vantelo::GAMEKIND_3BALL, nullptr, nullptr);
  setUpTable(engine);
  for (auto _ : state) {
    engine.applyForce(0, -20.0f, 98.0f, 3.0f, -5.0f);
    benchmark::DoNotOptimize(engine.getBallBody(0));
  }
}
BENCHMARK(BM_ShotStartInAFreshWorld)->Unit(benchmark::kMicrosecond);

void BM_TableLayoutInAFreshWorld(benchmark::State& state) {
  Ball3GameEngine engine(vantelo::GAMEKIND_3BALL, nullptr, nullptr);
  setUpTable(engine);
  const vantelo::TableLayout layout = engine.getTableLayout();
  for (auto _ : state) {
    engine.setTableLayout(layout);
    benchmark::DoNotOptimize(engine.getBallBody(0));
  }
}
BENCHMARK(BM_TableLayoutInAFreshWorld)->Unit(benchmark::kMicrosecond);

void BM_FirstStepOfTheShot(benchmark::State& state) {
  Ball3GameEngine engine(vantelo::GAMEKIND_3BALL, nullptr, nullptr);
  setUpTable(engine);
  for (auto _ : state) {
    state.PauseTiming();
    engine.applyForce(0, -20.0f, 98.0f, 3.0f, -5.0f);
    state.ResumeTiming();
    engine.tick(table::STEP_TIME);
  }
}
BENCHMARK(BM_FirstStepOfTheShot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
