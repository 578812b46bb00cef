// The desktop host's drawings over a running scene, rendered offscreen by Mesa.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Sprite.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/HostOverlay.h"
#include "support/CaromTest.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;

class DesktopOverlayRenderTest : public caromtest::CaromTest {
 protected:
  DesktopOverlayRenderTest() : caromtest::CaromTest("overlay") {}
  void SetUp() override {
    caromtest::CaromTest::SetUp();
    m_surface = engine::OffscreenSurface::create(kWidth, kHeight);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(kWidth, kHeight);
    view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ShowAll);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    // A white page stands for the game's scene.
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* page = engine::Sprite::create();
    page->setTextureRect(engine::Rect(0, 0, kWidth, kHeight));
    page->setColor(engine::Color3B(255, 255, 255));
    page->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(page);
    director->runWithScene(scene);
    DesktopHostOptions o;
    o.language = "en";
    o.country = "US";
    m_host = std::make_unique<DesktopHost>(o);
    m_host->attachOverlay();
  }
  void TearDown() override {
    if (m_host) m_host->detachOverlay();
    m_host.reset();
    if (m_surface) engine::Director::getInstance()->setOpenGLView(nullptr);
    m_surface.reset();
    caromtest::CaromTest::TearDown();
  }
  // One frame drawn; the pixel at (x, y) of the design area, y up.
  engine::Color4B frameAt(int x, int y) {
    m_host->tick(caromtest::kFrameTime);
    frames();
    return m_surface->pixelAt(x, y);
  }
  // How many pixels of a band across the picture are darker than the page.
  int darkInRow(int y) {
    int n = 0;
    for (int x = 0; x < kWidth; x += 2) n += m_surface->pixelAt(x, y).r < 128;
    return n;
  }
  static bool white(const engine::Color4B& c) { return c.r > 245 && c.g > 245 && c.b > 245; }

  std::unique_ptr<engine::OffscreenSurface> m_surface;
  std::unique_ptr<DesktopHost> m_host;
};

TEST_F(DesktopOverlayRenderTest, AToastIsDrawnLowOverTheSceneForItsTime) {
  EXPECT_TRUE(white(frameAt(kWidth / 2, 120)));
  m_host->makeToast("Achievement unlocked");
  frameAt(0, 0);
  // A dark box with light text in it, centred low in the picture; the rest of the page untouched.
  const int dark = darkInRow(112);
  EXPECT_GT(dark, 40);
  EXPECT_LT(dark, 150);  // a box that fits its text, far narrower than the picture
  EXPECT_TRUE(white(m_surface->pixelAt(kWidth / 2, 400)));
  EXPECT_TRUE(white(m_surface->pixelAt(5, 112)));
  int light = 0;  // the text: light pixels on the rows the box crosses
  for (int y = 100; y < 140; ++y) {
    if (darkInRow(y) < 40) continue;
    for (int x = 140; x < 340; ++x) light += m_surface->pixelAt(x, y).r > 200;
  }
  EXPECT_GT(light, 20);
  std::filesystem::create_directories(CAROM_ARTIFACT_DIR);
  EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/toast.png"));
  // Gone after its two seconds.
  for (int i = 0; i < 125; ++i) frameAt(0, 0);
  EXPECT_EQ(darkInRow(112), 0);
}

TEST_F(DesktopOverlayRenderTest, TheServicePageCoversTheScene) {
  m_host->toggleServicePage();
  const engine::Color4B c = frameAt(kWidth / 2, 300);
  EXPECT_LT(c.r, 60);
  EXPECT_GT(c.g, c.r);  // the page's dark felt green
  EXPECT_FALSE(white(m_surface->pixelAt(5, 5)));
  EXPECT_FALSE(white(m_surface->pixelAt(kWidth - 5, kHeight - 5)));
  m_host->toggleServicePage();
  EXPECT_TRUE(white(frameAt(kWidth / 2, 300)));
}

}  // namespace
