#pragma once
// Shared pieces of the ball suites: pictures written at test time, a resource root in a temporary
// directory and a scripted match controller.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Md2TestWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameBallController.h"
#include "support/CaromTest.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineController.h"

namespace balltest {

namespace fs = std::filesystem;

struct Rgba {
  uint8_t r, g, b, a;
};

// Writes a w x h PNG filled by f(x, y), y = 0 the top row.
inline void writePicture(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& f) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = f(x, y);
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  fs::create_directories(fs::path(path).parent_path());
  engine::Image img;
  ASSERT_TRUE(img.initWithRGBA(px.data(), w, h));
  ASSERT_TRUE(img.saveToPNG(path));
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  caromtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A match controller with scripted answers that records what the ball node asks of it.
class ScriptedController : public vantelo::Ball3GameEngineController, public vantelo::Ball3GameBallController {
 public:
  explicit ScriptedController(vantelo::Ball3GameEngine* engine) : m_pEngine(engine) {}

  int getTurnCueBall() const override { return cueBall; }
  float getTurnAimOverlap() const override { return 0; }
  vantelo::GameMode getGameMode() const override { return static_cast<vantelo::GameMode>(gameMode); }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}

  vantelo::Ball3GameEngine* getGameEngine() const override { return m_pEngine; }
  bool isGameTouchEnabled() const override { return touchEnabled; }
  bool isLocalTurn() const override { return localTurn; }
  bool isAimState() const override { return aiming; }
  bool isSpinControlShown() const override { return spinShown; }
  void toggleSpinControl() override {
    spinShown = !spinShown;
    ++toggles;
  }
  bool MouseDown(engine::Touch*, engine::Event*, const b2Vec2& p) override {
    downs.push_back(p);
    return true;
  }
  void MouseMove(engine::Touch*, engine::Event*, const b2Vec2& p) override { moves.push_back(p); }
  void aimCueAtBall(vantelo::Ball3GameBall* ball) override { aimedAt.push_back(ball->getIndex()); }

  int cueBall = 0;
  int gameMode = 0;
  bool touchEnabled = true;
  bool localTurn = true;
  bool aiming = true;
  bool spinShown = false;
  int toggles = 0;
  std::vector<b2Vec2> downs, moves;
  std::vector<int> aimedAt;

 private:
  vantelo::Ball3GameEngine* m_pEngine;
};

// A resource root with the ball model, the four ball textures, the shadow and the highlight, fresh engine
// singletons per test (the shared fixture).
class BallTest : public caromtest::CaromTest {
 protected:
  BallTest() : caromtest::CaromTest("ball") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    writeBytes(res("md/ball.md2"), uvSphere().bytes());
    for (int i = 0; i < 4; ++i) {
      char name[32];
      vantelo::Ball3GameBall::textureFileName(i, name, sizeof name);
      const Rgba c = kBallColours[i];
      writePicture(res(name), 128, 64, [c](int, int) { return c; });
    }
    writePicture(res("game/ball0.png"), 32, 32, [](int, int) { return Rgba{0, 0, 0, 255}; });
    // Clear, so that the drawing tests see the ball's own colour under it.
    writePicture(res("game/light.png"), 8, 8, [](int, int) { return Rgba{0, 0, 0, 0}; });
  }

  static constexpr Rgba kBallColours[4] = {
      {230, 230, 220, 255}, {230, 200, 40, 255}, {200, 40, 40, 255}, {120, 20, 30, 255}};
  const fs::path& m_base = m_dir;  // the name this area's suites use
};

inline engine::Touch* touchAt(float x, float y) {
  engine::Touch* t = new engine::Touch();
  t->autorelease();
  t->setTouchInfo(0, engine::Vec2(x, y));
  return t;
}

}  // namespace balltest
