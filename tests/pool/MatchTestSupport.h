#pragma once
// A headless match in virtual time: the play scene inside a running director, the engine stepped
// through the frame update, each controller with its own application side standing for one device.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "MatchDevice.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3PlayScene.h"
#include "table/Ball3GameEngine.h"

namespace matchtest {

namespace fs = std::filesystem;
using vantelo::Ball3GameManager;
using vantelo::Ball3PlayScene;
using vantelo::Ball3PlaySceneDef;
using vantelo::GameSt;

constexpr float kFrame = 1.0f / 60.0f;

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/carom_match_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_base = tmpl;
    fs::create_directories(m_base / "res");
    fs::create_directories(m_base / "data");
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot((m_base / "res").string());
    fu->setWritablePath((m_base / "data").string());
    m_log = std::make_unique<engine::LogCapture>();
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    m_root = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(m_root);
    frames(1);
    vantelo::Ball3PlayScene::setTitleSceneMaker(nullptr);
  }

  void TearDown() override {
    m_scenes.clear();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::getInstance()->reset();
    m_log.reset();
    std::error_code ec;
    fs::remove_all(m_base, ec);
  }

  // A play scene of the given mode and kind on its own device, entered into the running scene.
  Ball3PlayScene* play(int mode, int kind, Device& device) {
    Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
    def.mode = static_cast<vantelo::GameMode>(mode);
    def.kind = static_cast<vantelo::GameKind>(kind);
    Ball3PlayScene* scene = Ball3PlayScene::create(def, &device);
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    scene->getGameManager()->getGameEngine()->setAppLink(&m_engineApp);
    m_root->addChild(scene);
    m_scenes.push_back(scene);
    device.adopt(scene);
    return scene;
  }

  static void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
  }

  // Runs frames until pred holds; false when maxSeconds of virtual time pass first.
  static bool runUntil(const std::function<bool()>& pred, float maxSeconds = 120.0f) {
    const int limit = static_cast<int>(maxSeconds * 60.0f);
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      frames(1);
    }
    return pred();
  }

  static bool reachAim(Ball3GameManager* m) {
    return runUntil([m] { return m->getState() == vantelo::GAMEST_AIM; });
  }

  // Places the balls (pixels) on the controller's table.
  static void place(Ball3GameManager* m, const b2Vec2 (&pos)[4]) {
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  }

  // Aims the current cue at a point (pixels) and shoots with the given power.
  static void shootAt(Ball3GameManager* m, b2Vec2 target, int power) {
    m->getCurrentTurnPlayer()->getCue()->setAng(target.x, target.y);
    m->setPower(power);
  }

  // A shot that scores in the 4-ball game: the cue ball glances off ball 2 into ball 3.
  static void scoringShot(Ball3GameManager* m) {
    const int cue = m->getTurnCueBall();
    b2Vec2 pos[4];
    pos[cue] = b2Vec2(206, 150);
    pos[cue ^ 1] = b2Vec2(335, 80);
    pos[2] = b2Vec2(232, 300);
    pos[3] = b2Vec2(125, 475);
    place(m, pos);
    shootAt(m, b2Vec2(206, 450), 20);
  }

  // A shot that touches no ball: a foul.
  static void foulShot(Ball3GameManager* m) {
    const int cue = m->getTurnCueBall();
    b2Vec2 pos[4];
    pos[cue] = b2Vec2(206, 150);
    pos[cue ^ 1] = b2Vec2(80, 650);
    pos[2] = b2Vec2(330, 600);
    pos[3] = b2Vec2(100, 500);
    place(m, pos);
    shootAt(m, b2Vec2(100, 150), 15);
  }

  // Waits until the shot and its turn end are over.
  static bool settle(Ball3GameManager* m) {
    return runUntil([m] { return m->getState() != vantelo::GAMEST_SHOT && m->getState() != vantelo::GAMEST_WAIT_ACK; });
  }

  engine::Scene* m_root = nullptr;
  std::vector<Ball3PlayScene*> m_scenes;
  pooltest::FakeAppLink m_engineApp;
  fs::path m_base;
  std::unique_ptr<engine::LogCapture> m_log;
};

}  // namespace matchtest
