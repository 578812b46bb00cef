// The desktop host's drawings over a running scene, rendered offscreen by Mesa.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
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

TEST_F(DesktopOverlayRenderTest, TheHelpPageAndTheWaitingPanelCoverTheScene) {
  // The help page: felt green over everything, with its lines of text; F1 again closes it.
  m_host->toggleHelpPage();
  const engine::Color4B help = frameAt(kWidth / 2, 5);
  EXPECT_GT(help.g, help.r);
  EXPECT_FALSE(white(m_surface->pixelAt(kWidth - 5, kHeight - 5)));
  int light = 0;  // text: light pixels across the rules' rows
  for (int y = 600; y < 760; y += 2) light += darkInRow(y) < kWidth / 2 - 10;
  EXPECT_GT(light, 10);
  std::filesystem::create_directories(CAROM_ARTIFACT_DIR);
  EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/help_en.png"));
  m_host->toggleHelpPage();
  EXPECT_TRUE(white(frameAt(kWidth / 2, 5)));

  // The waiting panel dims the scene (the title stays in sight behind) and counts the time.
  m_host->showInvitationWaiting("Mira");
  const engine::Color4B dimmed = frameAt(kWidth / 2, 5);
  EXPECT_FALSE(white(dimmed));
  EXPECT_GT(dimmed.r, 40) << "dimmed, not covered";
  const engine::Color4B cancel = m_surface->pixelAt(kWidth / 2 - 100, 300);
  EXPECT_GT(cancel.r, cancel.g) << "the red cancel button";
  for (int i = 0; i < 70; ++i) frameAt(0, 0);
  EXPECT_EQ(m_host->overlay()->waitingLines()[2], "Waiting 0:01");
  std::filesystem::create_directories(CAROM_ARTIFACT_DIR);
  EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/waiting.png"));
  EXPECT_TRUE(m_host->clickAt(kWidth / 2.0f, 300));
  EXPECT_TRUE(white(frameAt(kWidth / 2, 5)));
}

// The help page in each of the game's sixteen languages, its texts from that language's string
// table (the one the game reads), with the generator's pictures of the two games.
TEST_F(DesktopOverlayRenderTest, TheHelpPageIsInEveryLanguageOfTheGame) {
  engine::FileUtils::getInstance()->setResourceRoot(CAROM_RES_DIR);
  ASSERT_NE(engine::Sprite::create("help/rule_3ball.png"), nullptr);
  ASSERT_NE(engine::Sprite::create("help/rule_4ball.png"), nullptr);
  const char* languages[] = {"en", "ko", "ja", "zh_CN", "zh_TW", "es", "ru", "pt",
                             "de", "fr", "it", "th",    "in",    "vi", "hi", "tr"};
  // A contact sheet: the sixteen pages at a quarter of their size, four to a row.
  constexpr int kCell = 4;
  std::vector<uint8_t> sheet(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  std::vector<std::string> titles, rules;
  int cell = 0;
  for (const char* language : languages) {
    SCOPED_TRACE(language);
    m_host->detachOverlay();
    DesktopHostOptions o;
    o.language = language;
    o.country = "US";
    m_host = std::make_unique<DesktopHost>(o);
    m_host->attachOverlay();
    m_host->toggleHelpPage();
    ASSERT_TRUE(m_host->isHelpPageOpen());
    const std::vector<std::string> lines = m_host->overlay()->helpPageLines();
    // Title, the three rules, the controls' heading, seven lines of controls, the way out.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], m_host->text("help_title", ""));
    EXPECT_EQ(lines[1], m_host->text("help_rule3", ""));
    EXPECT_EQ(lines[6], m_host->text("help_aim", ""));
    for (const std::string& line : lines) EXPECT_FALSE(line.empty());
    titles.push_back(lines[0]);
    rules.push_back(lines[1]);
    frameAt(0, 0);
    engine::Image page;
    ASSERT_TRUE(m_surface->readPixels(page));
    const std::string name(language);
    if (name == "en" || name == "de" || name == "th" || name == "ko") {
      std::filesystem::create_directories(CAROM_ARTIFACT_DIR);
      EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/help_" + name + ".png"));
      // The settings page and the waiting panel in the same language.
      m_host->toggleHelpPage();
      m_host->toggleSettingsPage();
      const std::vector<std::string> settings = m_host->overlay()->settingsPageLines();
      ASSERT_EQ(settings.size(), 6u);  // title, four rows, the way out
      EXPECT_EQ(settings[0], m_host->text("settings_title", ""));
      EXPECT_EQ(settings[1].rfind(m_host->text("settings_volume", ""), 0), 0u) << settings[1];
      frameAt(0, 0);
      EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/settings_" + name + ".png"));
      m_host->toggleSettingsPage();
      m_host->showInvitationWaiting("Mira");
      frameAt(0, 0);
      EXPECT_TRUE(m_surface->saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/waiting_" + name + ".png"));
      m_host->cancelWaiting();
    }
    const int cw = kWidth / kCell, ch = kHeight / kCell;
    const int x0 = (cell % kCell) * cw, y0 = (cell / kCell) * ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const uint8_t* p = page.pixel(x * kCell, y * kCell);
        std::copy(p, p + 4, &sheet[(static_cast<size_t>(y0 + y) * kWidth + x0 + x) * 4]);
      }
    ++cell;
  }
  // Each language its own words, English only in English; simplified and traditional apart.
  for (size_t i = 1; i < titles.size(); ++i) EXPECT_NE(rules[i], rules[0]) << languages[i];
  EXPECT_NE(rules[3], rules[4]);
  engine::Image contact;
  ASSERT_TRUE(contact.initWithRGBA(sheet.data(), kWidth, kHeight));
  std::filesystem::create_directories(CAROM_ARTIFACT_DIR);
  EXPECT_TRUE(contact.saveToPNG(std::string(CAROM_ARTIFACT_DIR) + "/help_all_languages.png"));
}

}  // namespace
