// The play scene drawn offscreen on Mesa at 480 x 800: the HUD of each mode mid-game, the spin
// control, the pause overlay, the game-over screen and both result screens. The pictures stay in
// artifacts/ for a look; the checks catch a screen that draws nothing of what it should.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "SceneTestSupport.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/OffscreenSurface.h"
#include "ui/CCTiledSprite.h"
#include "ui/LabelFit.h"

namespace scenetest {
namespace {

namespace fs = std::filesystem;

class SceneRender : public SceneTest {
 protected:
  void SetUp() override {
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    ASSERT_TRUE(m_surface->makeCurrent());
    SceneTest::SetUp();
  }
  void TearDown() override {
    if (!m_surface) return;
    SceneTest::TearDown();  // textures go while the context is still there
    m_surface.reset();
  }
  // Draws a frame and keeps it as artifacts/<name>.png.
  void keep(const std::string& name) {
    frames(1);
    engine::Image shot;
    ASSERT_TRUE(m_surface->readPixels(shot));
    EXPECT_EQ(shot.getWidth(), 480);
    EXPECT_EQ(shot.getHeight(), 800);
    const fs::path dir = CAROM_ARTIFACT_DIR;
    fs::create_directories(dir);
    EXPECT_TRUE(shot.saveToPNG((dir / ("scene_" + name + ".png")).string()));
  }
  // Mean brightness of a square of side 2r + 1 around (x, y), design coordinates (y up).
  int brightness(int x, int y, int r = 3) const {
    long sum = 0, n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const engine::Color4B c = m_surface->pixelAt(x + dx, y + dy);
        sum += c.r + c.g + c.b;
        n += 3;
      }
    return static_cast<int>(sum / n);
  }
  // The number of distinct colours in a square: a drawn panel or text has several.
  int detail(int x, int y, int r) const {
    std::vector<uint32_t> seen;
    for (int dy = -r; dy <= r; dy += 2)
      for (int dx = -r; dx <= r; dx += 2) {
        const engine::Color4B c = m_surface->pixelAt(x + dx, y + dy);
        const uint32_t v = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
      }
    return static_cast<int>(seen.size());
  }
  std::unique_ptr<engine::OffscreenSurface> m_surface;
};

TEST_F(SceneRender, HudOfEachModeMidGame) {
  struct Case {
    int mode;
    const char* name;
  };
  for (const Case& c : {Case{0, "single_hud"}, Case{1, "two_player_hud"}, Case{2, "online_hud"}}) {
    SCOPED_TRACE(c.name);
    if (scene) scene->removeFromParentAndCleanup(true);
    device.host = false;
    device.playShown = true;
    device.my->setWin4(12);
    device.opp->setName("Rival");
    device.opp->setCountry("DE");
    play(c.mode);
    if (c.mode == vantelo::GAMEMODE_ONLINE)
      ASSERT_TRUE(onlineToAim());
    else
      ASSERT_TRUE(reachAim());
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = 1250; });
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 3; });
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 3; });
    m->getCurrentTurnPlayer()->setElapsed(20.0f);
    scene->checkDieballInfo();
    keep(c.name);
    // The top panels are drawn over the rail, and the right-hand buttons beside the table.
    EXPECT_GT(detail(c.mode == vantelo::GAMEMODE_SINGLE ? 224 : 120, 760, 20), 4);
    EXPECT_GT(detail(444, 692, 12), 2) << "pause button";
    EXPECT_GT(detail(444, 300, 12), 2) << "power gauge";
  }
}

TEST_F(SceneRender, SpinControlOpenAndPauseOverlay) {
  play(0);
  ASSERT_TRUE(reachAim());
  frames(1);
  const int cloth = brightness(206, 600, 20);
  scene->showSpinControl(true);
  keep("spin_control");
  EXPECT_NE(brightness(206, 600, 20), cloth) << "the spin ball over the table";

  scene->showSpinControl(false);
  frames(1);
  const int before = brightness(100, 700, 10);
  scene->setPaues(true);
  keep("pause_overlay");
  EXPECT_LT(brightness(100, 700, 10), before) << "the overlay dims the table";
  EXPECT_GT(detail(240, 430, 20), 3) << "the menu bar";
}

TEST_F(SceneRender, GameOverAndResultScreens) {
  play(0);
  ASSERT_TRUE(reachAim());
  device.reviewClicked = true;
  m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = 830; });
  m->setNewBest(true);
  m->setIWon(false);
  m->setState(vantelo::GAMEST_GAME_OVER);
  scene->checkGameSt();
  keep("game_over");
  EXPECT_GT(detail(240, 200, 60), 5) << "the continue box";

  scene->removeFromParentAndCleanup(true);
  play(1);
  ASSERT_TRUE(reachAim());
  scene->showEffectLayer(3, 1);
  keep("result_two_player");
  EXPECT_GT(detail(240, 515, 30), 3) << "2P";
  EXPECT_GT(detail(400, 555, 15), 2) << "share";

  scene->removeFromParentAndCleanup(true);
  device.host = false;
  device.playShown = true;
  play(2);
  ASSERT_TRUE(onlineToAim());
  m->setMyGiveup();
  keep("result_online");
  EXPECT_GT(detail(240, 430, 30), 3) << "LOSE";
}

// ---- What this game adds to the screen, in English, German, Thai and Korean ------------------

struct Language {
  const char* code;   // the texts' language
  const char* table;  // its string table, raw/string_<table>.xml
};

class SceneRenderLanguage : public SceneRender, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    SceneRender::SetUp();
    if (!m_surface) return;
    engine::Label::setTextLanguage(GetParam().code);
    texts = std::make_unique<TableDevice>(GetParam().table);
    ASSERT_FALSE(texts->texts.empty());
  }
  void TearDown() override {
    if (scene && scene->getParent()) scene->removeFromParentAndCleanup(true);
    scene = nullptr;
    frames(1);  // the scenes go before their device
    engine::Label::setTextLanguage("en");
    SceneRender::TearDown();
    texts.reset();
  }
  Ball3PlayScene* playWithTexts(const Ball3PlaySceneDef& def) {
    if (scene && scene->getParent()) scene->removeFromParentAndCleanup(true);
    scene = Ball3PlayScene::create(def, texts.get());
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    m_root->addChild(scene);
    m = scene->getGameManager();
    return scene;
  }
  // Play runs on without drawing (the software rasterizer takes a while per frame) until `pred`.
  bool runUndrawn(const std::function<bool()>& pred, int maxFrames = 3600) {
    for (int i = 0; i < maxFrames && !pred(); ++i) scene->update(kFrame);
    return pred();
  }
  // Straight to aiming, past the start announcement.
  bool toAim() {
    frames(1);
    scene->changeGameSt(0.0f);
    frames(1);
    return m->getState() == vantelo::GAMEST_AIM;
  }
  void keepIn(const std::string& name) { keep(std::string(GetParam().code) + "_" + name); }
  engine::Image picture() {
    frames(1);
    engine::Image image;
    EXPECT_TRUE(m_surface->readPixels(image));
    return image;
  }
  // Pixels of a design rectangle (y up) that differ between two pictures.
  static int changed(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = a.pixel(x, 799 - y);
        const uint8_t* q = b.pixel(x, 799 - y);
        n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
      }
    return n;
  }
  std::unique_ptr<TableDevice> texts;
};

TEST_P(SceneRenderLanguage, ThePowerLabelAndTheFineAimButton) {
  ASSERT_NE(playWithTexts(vantelo::defaultPlaySceneDef()), nullptr);
  ASSERT_TRUE(toAim());
  // The cue ball just below the top cushion, aimed down the table: the stick points up at the panels.
  const b2Vec2 pos[4] = {b2Vec2(150, 655), b2Vec2(335, 80), b2Vec2(232, 300), b2Vec2(125, 475)};
  for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  m->getCurrentTurnPlayer()->getCue()->setAng(232, 300);
  m->getCurrentTurnPlayer()->getCue()->setPower(69);
  const engine::Image coarse = picture();
  tap(scene->getAngleButton());
  ASSERT_FALSE(m->isCoarseAim());
  m->getCurrentTurnPlayer()->getCue()->setPower(69);
  keepIn("power_label_fine_aim");
  const engine::Image fine = picture();
  // The aim button looks different on and off.
  EXPECT_GT(changed(coarse, fine, 414, 84, 474, 144), 300) << "the fine-aim button looks the same";
  // The power label drawn on the table's frame, below the panels.
  const engine::Vec2 at = m->getCurrentTurnPlayer()->getCue()->getPowerLabel()->convertToWorldSpace(engine::Vec2(0, 0));
  EXPECT_LT(at.y, 720.0f);
}

TEST_P(SceneRenderLanguage, TheReplayOfferedRunningAndSkipped) {
  ASSERT_NE(playWithTexts(vantelo::defaultPlaySceneDef()), nullptr);
  ASSERT_TRUE(toAim());
  const b2Vec2 pos[4] = {b2Vec2(206, 150), b2Vec2(335, 80), b2Vec2(232, 420), b2Vec2(125, 560)};
  for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  m->getCurrentTurnPlayer()->getCue()->setAng(206, 450);
  m->setPower(45);
  ASSERT_TRUE(runUndrawn([this] { return m->getState() == vantelo::GAMEST_AIM; }));
  frames(1);
  ASSERT_TRUE(scene->getReplayButton()->isVisible());
  keepIn("replay_offered");
  const engine::Image offered = picture();
  tap(scene->getReplayHalfButton());
  ASSERT_TRUE(m->isReplaying());
  frames(8);
  keepIn("replay_running");
  const engine::Image running = picture();
  EXPECT_GT(changed(offered, running, 60, 690, 350, 712), 400) << "the banner on the top rail";
  EXPECT_GT(detail(206, 701, 12), 2) << "the banner's words";
  tap(scene->getReplaySkipButton());
  EXPECT_FALSE(m->isReplaying());
  EXPECT_TRUE(m->getReplayReport().exact);
  frames(1);
  EXPECT_FALSE(scene->getReplayBanner()->isVisible());
}

TEST_P(SceneRenderLanguage, TheResultAgainstTheComputer) {
  Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
  def.mode = vantelo::GAMEMODE_TWO_PLAYERS;
  def.opponent = vantelo::OPPONENT_COMPUTER;
  def.seed = 3;
  ASSERT_NE(playWithTexts(def), nullptr);
  frames(2);
  const engine::Image table = picture();
  for (int value : {0, 1}) {
    scene->showEffectLayer(3, value);
    keepIn(value == 0 ? "result_you_win" : "result_computer_wins");
    EXPECT_EQ(scene->getResultWords()->getString(), texts->getString(value == 0 ? "youwin" : "computerwins"));
    EXPECT_GE(labelfit::shownSize(scene->getResultWords()), labelfit::kMinLegibleSize);
    EXPECT_GT(detail(240, 472, 40), 4) << "the words";
    EXPECT_GT(changed(table, picture(), 40, 440, 440, 500), 500);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneRenderLanguage,
                         ::testing::Values(Language{"en", "e"}, Language{"de", "de"}, Language{"th", "th"},
                                           Language{"ko", "k"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

}  // namespace
}  // namespace scenetest
