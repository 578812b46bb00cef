// A table mid-aim drawn offscreen on Mesa: cue, guide line, ghost ball and both departure lines.
// The picture stays in artifacts/ for a look; the checks catch a guide that draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "MatchTestSupport.h"
#include "engine/render/OffscreenSurface.h"

namespace matchtest {
namespace {

class MatchRender : public MatchTest {
 protected:
  void SetUp() override {
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    MatchTest::SetUp();
    engine::FileUtils::getInstance()->setResourceRoot(CAROM_RES_DIR);
    ASSERT_TRUE(fs::exists(fs::path(CAROM_RES_DIR) / "game/cue.png")) << "resource tree not generated";
    ASSERT_TRUE(m_surface->makeCurrent());
  }
  void TearDown() override {
    if (!m_surface) return;
    MatchTest::TearDown();  // textures go while the context is still there
    m_surface.reset();
  }
  // Mean brightness of a 3 x 3 patch around (x, y), design coordinates (y up).
  int brightness(int x, int y) const {
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const engine::Color4B c = m_surface->pixelAt(x + dx, y + dy);
        sum += c.r + c.g + c.b;
      }
    return sum / 27;
  }
  std::unique_ptr<engine::OffscreenSurface> m_surface;
};

TEST_F(MatchRender, TableMidAim) {
  Device d;
  Ball3PlayScene* scene = play(0, vantelo::GAMEKIND_4BALL, d);
  ASSERT_NE(scene, nullptr);
  Ball3GameManager* m = scene->getGameManager();
  ASSERT_TRUE(reachAim(m));
  b2Vec2 pos[4] = {b2Vec2(150, 180), b2Vec2(320, 620), b2Vec2(230, 420), b2Vec2(110, 560)};
  place(m, pos);
  vantelo::Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  cue->setAng(222, 420);  // a half-full hit on ball 2
  cue->setPower(30);
  frames(2);
  ASSERT_EQ(cue->getTargetBallIndex(), 2);
  ASSERT_TRUE(cue->getObjectLine()->isVisible());
  ASSERT_TRUE(cue->getCueBallLine()->isVisible());

  engine::Image shot;
  ASSERT_TRUE(m_surface->readPixels(shot));
  const fs::path dir = CAROM_ARTIFACT_DIR;
  fs::create_directories(dir);
  EXPECT_TRUE(shot.saveToPNG((dir / "match_table_mid_aim.png").string()));

  // The guide line is lighter than the cloth beside it, halfway between the cue ball and the
  // ghost ball.
  const b2Vec2 from(150, 180);
  const b2Vec2 mid = 0.5f * (from + cue->getAimPoint());
  b2Vec2 side(-(cue->getAimPoint() - from).y, (cue->getAimPoint() - from).x);
  side.Normalize();
  const b2Vec2 beside = mid + 12.0f * side;
  EXPECT_GT(brightness(int(mid.x), int(mid.y)), brightness(int(beside.x), int(beside.y)) + 20);
  // Something is drawn at the ghost ball's place, away from every ball.
  EXPECT_NE(brightness(int(cue->getAimPoint().x), int(cue->getAimPoint().y)), brightness(int(beside.x), int(beside.y)));
}

}  // namespace
}  // namespace matchtest
