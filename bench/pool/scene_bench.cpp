// Cost of one whole frame of the play scene, as the director runs it: the scene's update with the
// match controller and the turn-clock gauges, actions, the visit of every node, and the draw
// submission, without a GL context (transforms only) and with one offscreen context (Mesa), during
// the opening scatter and while a player aims. Heap allocations per frame are counted by a
// replaced operator new.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "QuietSceneLink.h"
#include "app/SaveData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/TextureCache.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "table/Ball3GameEngine.h"

namespace {

namespace fs = std::filesystem;
using vantelo::Ball3GameManager;

// A two-player play scene with the generated pictures in a running director, drawn offscreen
// when `gl` (and a device is there).
struct Frame {
  explicit Frame(bool gl) {
    if (gl) {
      surface = engine::OffscreenSurface::create(480, 800);
      if (!surface || !surface->makeCurrent()) surface.reset();
    }
    dir = fs::temp_directory_path() / ("carom_scene_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot(CAROM_RES_DIR);
    fu->addSearchPath("gfx/pool/small");
    fu->addSearchPath("gfx/pool/en");
    fu->setWritablePath(dir.string());
    log = std::make_unique<engine::LogCapture>();
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    engine::Scene* root = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(root);
    frame();
    vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
    def.mode = vantelo::GAMEMODE_TWO_PLAYERS;
    scene = vantelo::Ball3PlayScene::create(def, &device);
    root->addChild(scene);
    m = scene->getGameManager();
  }
  ~Frame() {
    if (scene) scene->removeFromParentAndCleanup(true);
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::getInstance()->reset();
    surface.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

  std::unique_ptr<engine::OffscreenSurface> surface;
  fs::path dir;
  std::unique_ptr<engine::LogCapture> log;
  scenetest::QuietSceneLink device;
  vantelo::Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
};

void finishCounters(benchmark::State& state, unsigned long long allocations, long frames, bool gl) {
  state.counters["allocs_per_frame"] = benchmark::Counter(frames ? double(allocations) / double(frames) : 0.0);
  state.counters["offscreen_gl"] = gl ? 1.0 : 0.0;
}

void BM_FrameDuringOpeningScatter(benchmark::State& state) {
  Frame f(state.range(0) != 0);
  if (state.range(0) != 0 && !f.surface) {
    state.SkipWithError("no EGL device for offscreen drawing");
    return;
  }
  Ball3GameManager* m = f.m;
  vantelo::Ball3PlayScene* scene = f.scene;
  auto relaunch = [m, scene] {
    // The announcement of the scatter before is dropped with it.
    scene->unschedule(&vantelo::Ball3PlayScene::changeGameSt);
    scene->hideEffectLayer(0.0f);
    m->getGameEngine()->setBall(0, 0);
    m->initGameBall();
    m->setState(vantelo::GAMEST_OPENING);
    scene->checkGameSt();
  };
  relaunch();
  for (int i = 0; i < 30; ++i) Frame::frame();
  unsigned long long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    if (m->getState() != vantelo::GAMEST_OPENING || !m->getGameEngine()->isRunning()) {
      state.PauseTiming();
      relaunch();
      for (int i = 0; i < 5; ++i) Frame::frame();
      state.ResumeTiming();
    }
    const unsigned long long before = benchsupport::threadAllocations();
    Frame::frame();
    // The frame where the scatter comes to rest starts the announcement; only running frames count.
    // Frames with a ball contact allocate in the contact sound's path lookup (application manager
    // and audio engine), the others nothing.
    if (m->getState() == vantelo::GAMEST_OPENING) {
      allocations += benchsupport::threadAllocations() - before;
      ++frames;
    }
  }
  finishCounters(state, allocations, frames, f.surface != nullptr);
}

void BM_FrameWhileAiming(benchmark::State& state) {
  Frame f(state.range(0) != 0);
  if (state.range(0) != 0 && !f.surface) {
    state.SkipWithError("no EGL device for offscreen drawing");
    return;
  }
  Ball3GameManager* m = f.m;
  for (int i = 0; i < 600 && m->getState() != vantelo::GAMEST_AIM; ++i) Frame::frame();
  if (m->getState() != vantelo::GAMEST_AIM) {
    state.SkipWithError("the game did not reach aiming");
    return;
  }
  vantelo::Ball3GamePlayer* player = m->getCurrentTurnPlayer();
  vantelo::Ball3GameCue* cue = player->getCue();
  for (int i = 0; i < 30; ++i) Frame::frame();
  unsigned long long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    if (player->getElapsed() > 30.0f) {
      state.PauseTiming();
      player->setElapsed(0.0f);  // keep the clock from running low (the time warning is an edge)
      state.ResumeTiming();
    }
    const unsigned long long before = benchsupport::threadAllocations();
    // A finger turning the cue a little each frame: the guide line follows.
    cue->addAng(0.05f);
    Frame::frame();
    allocations += benchsupport::threadAllocations() - before;
    ++frames;
  }
  finishCounters(state, allocations, frames, f.surface != nullptr);
}

}  // namespace

BENCHMARK(BM_FrameDuringOpeningScatter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWhileAiming)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
