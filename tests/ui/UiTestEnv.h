#pragma once
// Headless world for the UI kit: a 480 x 800 design area under show-all, a temporary resource root
// with tiny pictures written on demand, a recording audio backend, and fresh singletons per test
// (the shared fixture).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "support/CaromTest.h"
#include "support/RecordingAudio.h"

namespace uitest {

namespace fs = std::filesystem;

// Remembers every effect file asked to play.
using caromtest::RecordingAudio;

// A w x h RGBA picture of one colour: stored (uncompressed) deflate blocks keep the writer tiny.
inline std::string makePng(int w, int h, uint8_t r = 200, uint8_t g = 60, uint8_t b = 60) {
  auto crc32 = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) {
      c ^= ch;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < w; ++x) raw += std::string{char(r), char(g), char(b), char(255)};
  }
  std::string z = "\x78\x01";
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    z += std::string{char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
    z += raw.substr(pos, n);
    pos += n;
    if (last) break;
  }
  uint32_t a = 1, bsum = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    bsum = (bsum + a) % 65521;
  }
  z += be32((bsum << 16) | a);
  const std::string ihdr = be32(w) + be32(h) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

class UiTest : public caromtest::CaromTest {
 protected:
  UiTest() : caromtest::CaromTest("ui") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    installSounds();
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&m_played));
    setFrame(480, 800);
    vantelo::AppManager::sharedAppManager();  // plays the widgets' sounds
  }

  // A device frame in pixels showing the 480 x 800 design area.
  static void setFrame(float w, float h) {
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(w, h);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
  }
  static engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

  // Runs a scene holding node and lets it enter.
  static engine::Scene* runWith(engine::Node* node) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(node);
    engine::Director::getInstance()->runWithScene(scene);
    frames();
    return scene;
  }

  void picture(const std::string& name, int w, int h) { writeRes(name, makePng(w, h)); }

  // Touches in design points (the show-all view maps them 1:1 on a 480 x 800 frame).
  static void touchAt(int phase, float x, float y, int id = 0) {
    engine::GLView* v = view();
    const engine::Rect vp = v->getViewPortRect();
    const float sx = vp.origin.x + x * v->getScaleX();
    const float sy = v->getFrameSize().height - (vp.origin.y + y * v->getScaleY());
    screenTouch(phase, sx, sy, id);
  }
  // Touches in screen pixels, origin top-left.
  static void screenTouch(int phase, float sx, float sy, int id = 0) {
    const int ids[1] = {id};
    const float xs[1] = {sx};
    const float ys[1] = {sy};
    if (phase == 0)
      view()->handleTouchesBegin(1, ids, xs, ys);
    else if (phase == 1)
      view()->handleTouchesMove(1, ids, xs, ys);
    else if (phase == 2)
      view()->handleTouchesEnd(1, ids, xs, ys);
    else
      view()->handleTouchesCancel(1, ids, xs, ys);
  }
  static void tap(float x, float y) {
    touchAt(0, x, y);
    touchAt(2, x, y);
  }

  int playedCount(const std::string& file) const {
    int n = 0;
    for (const std::string& f : m_played) n += f == file;
    return n;
  }

  const fs::path& m_base = m_dir;  // the name this area's suites use
  std::vector<std::string> m_played;

 private:
  void installSounds() {
    std::string body;
    for (const char* name : {"BTN_CLICK", "POP_WARN"}) {
      body += std::string("<key>") + name + "</key><string>" + name + ".wav</string>\n";
      writeRes(std::string("mfx/") + name + ".wav", "RIFF");
    }
    writeRes("raw/SoundEffects.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" +
                                           body + "</dict></plist>\n");
  }
};

}  // namespace uitest
