// The play scene drawn offscreen on Mesa at 480 x 800: the HUD of each mode mid-game, the spin
// control, the pause overlay, the game-over screen and both result screens. The pictures stay in
// artifacts/ for a look; the checks catch a screen that draws nothing of what it should.
#include <filesystem>
#include <memory>

#include "SceneTestSupport.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenSurface.h"
#include "ui/CCTiledSprite.h"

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

}  // namespace
}  // namespace scenetest
