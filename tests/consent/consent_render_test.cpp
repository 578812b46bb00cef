// Both consent screens drawn once offscreen. The pictures stay in artifacts/ for a look; the
// checks below catch a screen that draws nothing, or draws its parts in the wrong place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ConsentTestEnv.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenSurface.h"
#include "launch/AgreeScene.h"
#include "launch/GdprScene.h"

namespace {

using consenttest::ConsentTest;

class ConsentRenderTest : public ConsentTest {
 protected:
  void SetUp() override {
    ConsentTest::SetUp();
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
  }
  void TearDown() override {
    endRun();  // textures go while the context is still there
    m_surface.reset();
    ConsentTest::TearDown();
  }

  void beginDrawnRun() {
    beginRun();
    engine::GLView* view = director()->getOpenGLView();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    ASSERT_TRUE(m_surface->makeCurrent());
  }

  void save(const char* name) {
    engine::Image shot;
    ASSERT_TRUE(m_surface->readPixels(shot));
    const std::filesystem::path dir = CAROM_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.saveToPNG((dir / name).string()));
  }

  // Pixels in [x0, x1) x [y0, y1) (GL rows, from the bottom) darker than `level` on every channel.
  int darkPixels(int x0, int y0, int x1, int y1, int level) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const engine::Color4B c = m_surface->pixelAt(x, y);
        n += c.r < level && c.g < level && c.b < level;
      }
    return n;
  }
  static bool near(const engine::Color4B& got, int r, int g, int b, int tol = 6) {
    return std::abs(got.r - r) <= tol && std::abs(got.g - g) <= tol && std::abs(got.b - b) <= tol;
  }

  std::unique_ptr<engine::OffscreenSurface> m_surface;
};

TEST_F(ConsentRenderTest, AgreementScreen) {
  beginDrawnRun();
  run(vantelo::AgreeScene::scene());
  auto* scene = dynamic_cast<vantelo::AgreeScene*>(runningLayer());
  ASSERT_NE(scene, nullptr);
  tap(scene->getPrivacyCheckBtn());  // one box ticked, to see the mark
  frames(1);
  save("consent_agree.png");

  // The boxes' frames are drawn where the boxes are, the background between them is not.
  const engine::Color4B frameTop = m_surface->pixelAt(240, 500 + 5);
  const engine::Color4B frameBottom = m_surface->pixelAt(240, 100 + 5);
  EXPECT_GT(frameTop.r, 60);
  EXPECT_GT(frameBottom.r, 60);
  EXPECT_TRUE(near(m_surface->pixelAt(5, 480), 0, 0, 0));
  // Text in the upper part of both views, and the check box label in its strip.
  EXPECT_GT(darkPixels(21, 700, 459, 779, 80), 200);
  EXPECT_GT(darkPixels(21, 300, 459, 379, 80), 200);
  // Text stays inside the view: nothing dark in the box's margin above it.
  EXPECT_EQ(darkPixels(30, 780, 450, 795, 80), 0);
}

TEST_F(ConsentRenderTest, ConsentScreen) {
  beginDrawnRun();
  run(vantelo::GdprScene::scene());
  ASSERT_EQ(runningName(), "GdprScene");
  frames(1);
  save("consent_gdpr.png");

  // Outside the panel: the white page under black at 196 of 255.
  EXPECT_TRUE(near(m_surface->pixelAt(5, 5), 59, 59, 59));
  EXPECT_TRUE(near(m_surface->pixelAt(5, 795), 59, 59, 59));
  // The panel is drawn over it, brighter than the dimmed page.
  const engine::Color4B panel = m_surface->pixelAt(240, 400);
  EXPECT_GT(panel.r + panel.g + panel.b, 3 * 59 + 60);
}

}  // namespace
