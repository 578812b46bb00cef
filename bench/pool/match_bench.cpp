// Cost of the match controller: the guide-line prediction per aim change, and the whole frame
// update during the opening scatter (the engine at triple speed, the four ball nodes following
// their bodies), with the heap allocations each makes counted by a replaced operator new.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "MatchDevice.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "scene/Ball3PlayScene.h"
#include "table/Ball3GameEngine.h"
#include "table/VecUtils.h"

namespace {

namespace fs = std::filesystem;
using vantelo::Ball3GameManager;

// One play scene of the given mode in a running director, without resources.
struct Match {
  explicit Match(int mode) {
    dir = fs::temp_directory_path() / ("carom_match_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "res");
    fs::create_directories(dir / "data");
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot((dir / "res").string());
    fu->setWritablePath((dir / "data").string());
    log = std::make_unique<engine::LogCapture>();
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    engine::Scene* root = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(root);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
    def.mode = static_cast<vantelo::GameMode>(mode);
    scene = vantelo::Ball3PlayScene::create(def, &device);
    scene->getGameManager()->getGameEngine()->setAppLink(&engineApp);
    root->addChild(scene);
    m = scene->getGameManager();
  }
  ~Match() {
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    engine::FileUtils::getInstance()->reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path dir;
  std::unique_ptr<engine::LogCapture> log;
  matchtest::Device device;
  pooltest::FakeAppLink engineApp;
  vantelo::Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
};

void BM_SetCueTargetBall(benchmark::State& state) {
  Match f(0);
  vantelo::Ball3GameCue* cue = f.m->getCurrentTurnPlayer()->getCue();
  cue->setAng(206, 600);
  b2Vec2 point;
  f.m->setCueTargetBall(point);
  const unsigned long long before = benchsupport::threadAllocations();
  for (auto _ : state) {
    // One aim change: the direction turns a little, the prediction follows.
    b2Vec2 dir = cue->getAimDir();
    utils::rotate_coord(dir, b2Vec2(0, 0), 0.002);
    cue->setAimDir(dir.x, dir.y);
    f.m->setCueTargetBall(point);
    benchmark::DoNotOptimize(point);
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(double(benchsupport::threadAllocations() - before) / double(state.iterations()));
}

void BM_UpdateDuringOpeningScatter(benchmark::State& state) {
  Match f(1);
  Ball3GameManager* m = f.m;
  vantelo::Ball3PlayScene* scene = f.scene;
  auto relaunch = [m, scene] {
    m->getGameEngine()->setBall(0, 0);
    m->initGameBall();
    m->setState(vantelo::GAMEST_OPENING);
    scene->checkGameSt();
  };
  // A few frames first, so that every container has reached its steady size.
  for (int i = 0; i < 30; ++i) m->update(1.0f / 60.0f);
  // Steady frames are those the scatter runs through; the frame where it comes to rest hands over
  // to the start announcement (a scene timer) and is counted apart.
  unsigned long long steadyAllocations = 0, endAllocations = 0;
  long steadyFrames = 0, endFrames = 0;
  for (auto _ : state) {
    if (m->getState() != vantelo::GAMEST_OPENING || !m->getGameEngine()->isRunning()) {
      state.PauseTiming();
      relaunch();
      for (int i = 0; i < 5; ++i) m->update(1.0f / 60.0f);
      state.ResumeTiming();
    }
    const unsigned long long before = benchsupport::threadAllocations();
    m->update(1.0f / 60.0f);
    if (m->getState() == vantelo::GAMEST_OPENING) {
      steadyAllocations += benchsupport::threadAllocations() - before;
      ++steadyFrames;
    } else {
      endAllocations += benchsupport::threadAllocations() - before;
      ++endFrames;
    }
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(steadyAllocations) / double(steadyFrames));
  state.counters["allocs_at_rest_frame"] = benchmark::Counter(endFrames ? double(endAllocations) / endFrames : 0.0);
  state.counters["scatters"] = double(endFrames);
}

}  // namespace

BENCHMARK(BM_SetCueTargetBall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateDuringOpeningScatter)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
