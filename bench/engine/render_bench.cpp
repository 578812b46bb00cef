// CPU cost of one frame (scheduler, actions, visit, quad submission) of 200 sprites and 20 labels,
// drawn offscreen, and the heap allocations a steady frame makes (counted by the operator new below);
// and the same frame with one label given new text, which it lays out and draws again.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include <GLES2/gl2.h>

#include "AllocationCounter.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/render/GLState.h"
#include "engine/render/Label.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/Helpers.h"
#include "support/Reset.h"

using namespace engine;

namespace {

// 200 sprites cut from one 64x64 atlas (some turned, scaled or tinted) and 20 labels.
Scene* buildScene() {
  std::vector<uint8_t> px(64 * 64 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    const size_t p = i / 4;
    px[i] = static_cast<uint8_t>(p * 7);
    px[i + 1] = static_cast<uint8_t>(p * 13);
    px[i + 2] = static_cast<uint8_t>(p * 3);
    px[i + 3] = 255;
  }
  Texture2D* atlas = new Texture2D();
  atlas->initWithRGBA(px.data(), 64, 64, false);
  atlas->autorelease();

  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(30, 90, 40, 255)));
  Layer* layer = Layer::create();
  scene->addChild(layer);
  for (int i = 0; i < 200; ++i) {
    Sprite* s = Sprite::createWithTexture(
        atlas, Rect(static_cast<float>((i % 4) * 16), static_cast<float>((i / 4 % 4) * 16), 16, 16));
    s->setPosition(static_cast<float>(20 + (i % 20) * 22), static_cast<float>(100 + (i / 20) * 40));
    if (i % 3 == 0) s->setRotation(static_cast<float>(i * 7));
    if (i % 5 == 0) s->setColor(Color3B(255, 128, 0));
    if (i % 7 == 0) s->setScale(1.5f);
    layer->addChild(s);
  }
  for (int i = 0; i < 20; ++i) {
    Label* l = Label::create("Score " + std::to_string(i * 1234), "", 16);
    l->setPosition(static_cast<float>(120 + (i % 2) * 240), static_cast<float>(520 + (i / 2) * 26));
    layer->addChild(l);
  }
  return scene;
}

// The scene drawn offscreen, frame after frame; `beforeFrame` runs ahead of each one.
template <class F>
void runOffscreenFrames(benchmark::State& state, F beforeFrame) {
  auto surface = OffscreenSurface::create(480, 800);
  if (!surface) {
    state.SkipWithError("no EGL device");
    return;
  }
  Director* d = Director::getInstance();
  GLView* view = GLView::create();
  view->setFrameSize(480, 800);
  view->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
  d->setOpenGLView(view);
  Scene* scene = buildScene();
  d->runWithScene(scene);
  // Warm up: textures uploaded, programs built, buffers at their size.
  caromtest::runFrames(10);
  glFinish();

  const long before = static_cast<long>(benchsupport::allAllocations());
  gl::resetDrawCalls();
  for (auto _ : state) {
    beforeFrame(scene);
    d->mainLoop(1.0f / 60.0f);
    glFlush();
  }
  const long allocations = static_cast<long>(benchsupport::allAllocations()) - before;
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["draw_calls_per_frame"] = gl::drawCalls() / frames;
  glFinish();
  d->setOpenGLView(nullptr);
  surface.reset();
  caromtest::resetSingletons();  // the next benchmark starts as a new process would
}

// Steady state: every label's texture made once and kept.
void BM_Frame200Sprites20Labels(benchmark::State& state) {
  runOffscreenFrames(state, [](Scene*) {});
}
BENCHMARK(BM_Frame200Sprites20Labels)->Unit(benchmark::kMicrosecond);

// One of the labels shows new text every frame, as a score or a timer does: the frame pays for
// laying it out again, its coverage and its texture's upload. `setString_us`: the part spent in
// the label's own re-render (layout and coverage), timed alone, the frame's drawing being noisier
// than it.
void BM_Frame200Sprites20LabelsOneChanging(benchmark::State& state) {
  Label* changing = nullptr;
  int n = 0;
  std::chrono::steady_clock::duration rendering{};
  runOffscreenFrames(state, [&](Scene* scene) {
    if (!changing)
      for (Node* layer : scene->getChildren())
        for (Node* child : layer->getChildren())
          if (!changing) changing = dynamic_cast<Label*>(child);
    const std::string text = "Score " + std::to_string(1000 + n++ % 9000);
    const auto start = std::chrono::steady_clock::now();
    changing->setString(text);
    rendering += std::chrono::steady_clock::now() - start;
  });
  if (n > 0) state.counters["setString_us"] = std::chrono::duration<double, std::micro>(rendering).count() / n;
}
BENCHMARK(BM_Frame200Sprites20LabelsOneChanging)->Unit(benchmark::kMicrosecond);

// The same frame with no context: what logic tests and a hidden window pay.
void BM_FrameWithoutContext(benchmark::State& state) {
  Director* d = Director::getInstance();
  GLView* view = GLView::create();
  view->setFrameSize(480, 800);
  d->setOpenGLView(view);
  d->runWithScene(buildScene());
  caromtest::runFrames(10);
  const long before = static_cast<long>(benchsupport::allAllocations());
  for (auto _ : state) d->mainLoop(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = static_cast<double>(static_cast<long>(benchsupport::allAllocations()) - before) /
                                       static_cast<double>(state.iterations());
  d->setOpenGLView(nullptr);
  caromtest::resetSingletons();  // the next benchmark starts as a new process would
}
BENCHMARK(BM_FrameWithoutContext)->Unit(benchmark::kMicrosecond);

// As above with what a game scene adds: a per-frame update and one running action per label.
void BM_FrameWithUpdateAndActions(benchmark::State& state) {
  Director* d = Director::getInstance();
  GLView* view = GLView::create();
  view->setFrameSize(480, 800);
  d->setOpenGLView(view);
  Scene* scene = buildScene();
  Node* ticker = Node::create();
  scene->addChild(ticker);
  ticker->scheduleUpdate();
  for (Node* layer : scene->getChildren())
    for (Node* child : layer->getChildren())
      if (dynamic_cast<Label*>(child)) child->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
  d->runWithScene(scene);
  caromtest::runFrames(10);
  const long before = static_cast<long>(benchsupport::allAllocations());
  for (auto _ : state) d->mainLoop(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = static_cast<double>(static_cast<long>(benchsupport::allAllocations()) - before) /
                                       static_cast<double>(state.iterations());
  d->setOpenGLView(nullptr);
  caromtest::resetSingletons();  // the next benchmark starts as a new process would
}
BENCHMARK(BM_FrameWithUpdateAndActions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
