#pragma once
// Headless world for the consent screens: the generated resource tree behind a temporary root
// (files written there shadow the tree's), a temporary writable directory, a recording host and a
// recording audio backend. Every run is a fresh process as far as the singletons go (the shared
// fixture's reset ends each one).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/VarList.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "launch/AppDelegate.h"
#include "platform/bridge/Bridge.h"
#include "support/CaromTest.h"
#include "support/RecordingAudio.h"
#include "support/RecordingHost.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace consenttest {

namespace fs = std::filesystem;

using caromtest::RecordingAudio;

class ConsentTest : public caromtest::CaromTest {
 protected:
  // A device frame larger than the design area with other proportions, so touches really go
  // through the show-all mapping: scale 1.5, 40-pixel bands above and below.
  static constexpr float kFrameW = 720;
  static constexpr float kFrameH = 1280;

  ConsentTest() : caromtest::CaromTest("consent") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    ASSERT_TRUE(fs::exists(fs::path(CAROM_RES_DIR) / "gdpr/board.webp")) << "resource tree not generated";
    m_quiet = std::make_unique<engine::LogCapture>();
    m_host.setLanguage("ko");
    m_host.setCountry("kr");
  }

  void TearDown() override {
    endRun();
    m_quiet.reset();
    caromtest::CaromTest::TearDown();
  }

  // A process start on a fresh install: resources, empty settings, host, audio, view; nothing
  // runs yet.
  void beginRun() {
    endRun();
    std::error_code ec;
    fs::remove_all(m_dataDir, ec);
    fs::create_directories(m_dataDir);
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot(m_resDir.string());
    fu->addSearchPath(CAROM_RES_DIR);
    fu->setWritablePath(m_dataDir.string());
    setHostBridge(&m_host);
    m_played.clear();
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&m_played));
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(kFrameW, kFrameH);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    vantelo::AppDelegate::registerSceneFactories();
    vantelo::AppManager::sharedAppManager();  // plays the widgets' sounds
    m_bRunning = true;
  }

  // Runs scene and lets it enter.
  void run(engine::Scene* scene) {
    engine::Director::getInstance()->runWithScene(scene);
    frames(1);
  }

  // The process ends: what the test held goes first, then every singleton. The test's log capture
  // spans its runs, so it stays installed.
  void endRun() {
    if (!m_bRunning) return;
    for (engine::Ref* r : m_held) r->release();
    m_held.clear();
    endProcess();
    m_bRunning = false;
  }

  // Keeps an object alive for the rest of the run, to look at it after its owner let go.
  template <class T>
  T* hold(T* object) {
    if (object) {
      object->retain();
      m_held.push_back(object);
    }
    return object;
  }

  static engine::Director* director() { return engine::Director::getInstance(); }
  static void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

  // The layer of the running scene (the one the scene was built around).
  static engine::Node* runningLayer() {
    engine::Scene* s = director()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
  }
  static std::string runningName() {
    engine::Node* layer = runningLayer();
    return layer ? layer->getName() : std::string();
  }

  // Design point -> screen pixel (origin top-left, y down) through the view's own viewport.
  static void toScreen(const engine::Vec2& p, float* sx, float* sy) {
    engine::GLView* v = director()->getOpenGLView();
    const engine::Rect& vp = v->getViewPortRect();
    *sx = vp.origin.x + p.x * v->getScaleX();
    *sy = v->getFrameSize().height - (vp.origin.y + p.y * v->getScaleY());
  }
  static void touch(int phase, const engine::Vec2& design) {
    float sx, sy;
    toScreen(design, &sx, &sy);
    const int ids[1] = {0};
    const float xs[1] = {sx};
    const float ys[1] = {sy};
    engine::GLView* v = director()->getOpenGLView();
    if (phase == 0)
      v->handleTouchesBegin(1, ids, xs, ys);
    else if (phase == 1)
      v->handleTouchesMove(1, ids, xs, ys);
    else
      v->handleTouchesEnd(1, ids, xs, ys);
  }
  static void tap(const engine::Vec2& design) {
    touch(0, design);
    touch(2, design);
    frames(1);
  }
  // The centre of a node in design points.
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
  }
  static void tap(const engine::Node* node) { tap(centreOf(node)); }
  static void backKey() {
    director()->getOpenGLView()->handleBackKey();
    frames(1);
  }

  static bool onStack(QdLayer* owner, QdLayer* layer) {
    for (_LayerData* d : *owner->getLayerList())
      if (d->layer == layer) return true;
    return false;
  }
  int playedCount(const std::string& file) const {
    int n = 0;
    for (const std::string& f : m_played) n += f == file;
    return n;
  }
  static bool storedBool(const char* key, bool fallback) {
    return engine::UserDefault::getInstance()->getBoolForKey(key, fallback);
  }

  const fs::path& m_base = m_dir;               // the name this area's suites use
  std::unique_ptr<engine::LogCapture> m_quiet;  // the screens log what they miss; keep the output clean
  RecordingHost m_host;
  std::vector<std::string> m_played;
  std::vector<engine::Ref*> m_held;
  bool m_bRunning = false;
};

}  // namespace consenttest
