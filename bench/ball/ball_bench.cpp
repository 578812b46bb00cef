// Cost of one ball per frame: Ball3GameBall::step (follow the body, roll the model) and the draw
// submission of its touch sprite with the model and highlight, offscreen on Mesa. The allocation
// counter counts operator new on the benchmark's own thread (the GL driver's threads are not ours).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include <GLES2/gl2.h>

#include "AllocationCounter.h"
#include "Md2TestWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLState.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenSurface.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameBallController.h"
#include "match/CCMD2Model.h"
#include "support/Helpers.h"
#include "support/Reset.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineController.h"

namespace {

namespace fs = std::filesystem;

struct BenchController : vantelo::Ball3GameEngineController, vantelo::Ball3GameBallController {
  explicit BenchController(vantelo::Ball3GameEngine* e) : engine(e) {}
  int getTurnCueBall() const override { return 0; }
  float getTurnAimOverlap() const override { return 0; }
  vantelo::GameMode getGameMode() const override { return vantelo::GAMEMODE_SINGLE; }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}
  vantelo::Ball3GameEngine* getGameEngine() const override { return engine; }
  vantelo::Ball3GameEngine* engine;
};

void writePicture(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  fs::create_directories(path.parent_path());
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
  engine::Image img;
  img.initWithRGBA(px.data(), w, h);
  img.saveToPNG(path.string());
}

// The resources of one ball in a temporary root; the sphere has the game model's 32 x 16 grid.
fs::path makeResources() {
  fs::path root = caromtest::makeTempDir("ball-bench");
  const std::vector<uint8_t> mesh = balltest::uvSphere(32, 16, 256, 128).bytes();
  caromtest::writeFile(root / "md/ball.md2", std::string(mesh.begin(), mesh.end()));
  writePicture(root / "md/ball3_00.png", 256, 128, 230, 230, 220, 255);
  writePicture(root / "game/ball0.png", 32, 32, 0, 0, 0, 255);
  writePicture(root / "game/light.png", 16, 16, 255, 255, 255, 128);
  return root;
}

struct Frame {
  fs::path root;
  std::unique_ptr<engine::OffscreenSurface> surface;
  vantelo::Ball3GameEngine engine{vantelo::GAMEKIND_4BALL, nullptr};
  BenchController ctrl{&engine};
  vantelo::Ball3GameBall* ball = nullptr;

  bool setUp(bool gl) {
    root = makeResources();
    engine::FileUtils::getInstance()->setResourceRoot(root.string());
    if (gl) {
      surface = engine::OffscreenSurface::create(480, 800);
      if (!surface) return false;
      engine::GLView* view = engine::GLView::create();
      view->setFrameSize(480, 800);
      view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
      engine::Director::getInstance()->setOpenGLView(view);
    }
    ball = vantelo::Ball3GameBall::create(&ctrl, 0);
    if (!ball || !ball->getModel()->GetModelData()) return false;
    ball->retain();
    engine::AutoreleasePool::getInstance().clear();
    // A rolling ball: the body keeps this velocity because the world is not stepped.
    engine.getBallBody(0)->SetLinearVelocity(b2Vec2(1.2f, 0.5f));
    engine.getBallBody(0)->SetAngularVelocity(4.0f);
    engine.getBallBody(0)->SetTransform(b2Vec2(240 / 270.0f, 400 / 270.0f), 0.2f);
    return true;
  }
  ~Frame() {
    if (ball) ball->release();
    engine::AutoreleasePool::getInstance().clear();
    if (surface) engine::Director::getInstance()->setOpenGLView(nullptr);
    surface.reset();
    caromtest::resetSingletons();  // the next benchmark starts as a new process would
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

enum class Work { Step, StepAndFill, StepAndDraw };

void runFrames(benchmark::State& state, Work work) {
  const bool gl = work == Work::StepAndDraw;
  Frame f;
  const unsigned long long setupStart = benchsupport::threadAllocations();
  if (!f.setUp(gl)) {
    state.SkipWithError(gl ? "no offscreen GL surface or no model" : "no model");
    return;
  }
  const unsigned long long setupAllocations = benchsupport::threadAllocations() - setupStart;
  CCTouchSprite* sprite = f.ball->getTouchSprite();
  auto once = [&] {
    f.ball->step(1.0f / 60);
    if (work == Work::StepAndFill) f.ball->getModel()->FillBuffers();
    if (gl) {
      sprite->visit();
      engine::gl::flush();
    }
  };
  // Warm up: shader compile, texture upload, the scheduler's first entries.
  for (int i = 0; i < 16; ++i) once();
  if (gl) glFinish();

  unsigned long long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    const unsigned long long before = benchsupport::threadAllocations();
    once();
    allocations += benchsupport::threadAllocations() - before;
    if (gl && ++frames % 64 == 0) {
      // Let the rasteriser catch up outside the timed region.
      state.PauseTiming();
      glFinish();
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
  // Shows the counter at work: building the ball allocates.
  state.counters["allocs_in_setup"] = double(setupAllocations);
  state.counters["triangles"] = double(f.ball->getModel()->GetModelData()->nTriangles);
}

// The node's own work per frame without a GL: following and rolling, then the refill of the
// model's vertex and texture-coordinate buffers that its draw makes.
void BM_BallStep(benchmark::State& state) { runFrames(state, Work::Step); }
void BM_BallStepAndFill(benchmark::State& state) { runFrames(state, Work::StepAndFill); }
// The whole frame with the GL calls, on whatever the offscreen surface runs (llvmpipe here: its
// vertex processing runs inside glDrawArrays on this thread).
void BM_BallStepAndDraw(benchmark::State& state) { runFrames(state, Work::StepAndDraw); }

BENCHMARK(BM_BallStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallStepAndFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallStepAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
