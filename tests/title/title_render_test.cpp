// The way in drawn offscreen in English, Korean and Japanese: the logo, the title with each of its
// boxes open, the more-games page, the update question and a notice. The pictures stay in
// artifacts/ for a look; the checks catch a screen that draws nothing or a box that does not show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "TitleTestEnv.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/OffscreenSurface.h"
#include "menus/Logo.h"
#include "menus/MoreGame.h"

namespace {

using titletest::TitleTest;
using vantelo::TitleScene;

class TitleRenderTest : public TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
  }
  void TearDown() override {
    endRun();  // textures go while the context is still there
    engine::Label::setTextLanguage("en");
    m_surface.reset();
    TitleTest::TearDown();
  }

  void beginDrawnRun(const std::string& language) {
    m_language = language;
    beginRun(5, 480, 800);
    engine::Label::setTextLanguage(language);
    ASSERT_TRUE(m_surface->makeCurrent());
  }

  engine::Image shot(const std::string& name) {
    frames(1);
    engine::Image image;
    EXPECT_TRUE(m_surface->readPixels(image));
    const std::filesystem::path dir = CAROM_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.saveToPNG((dir / ("title_" + m_language + "_" + name + ".png")).string()));
    return image;
  }

  // Pixels of the design rectangle [x0, x1) x [y0, y1) (y up) that differ between two pictures.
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
  // Dark pixels (text) in a design rectangle.
  static int dark(const engine::Image& a, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = a.pixel(x, 799 - y);
        n += p[0] < 80 && p[1] < 80 && p[2] < 80;
      }
    return n;
  }

  static engine::Image blankWhite() {
    std::vector<uint8_t> px(480 * 800 * 4, 255);
    engine::Image image;
    EXPECT_TRUE(image.initWithRGBA(px.data(), 480, 800));
    return image;
  }

  std::unique_ptr<engine::OffscreenSurface> m_surface;
  engine::Image m_white;
};

TEST_F(TitleRenderTest, TheWayInInEveryLanguage) {
  for (const char* language : {"en", "ko", "ja"}) {
    SCOPED_TRACE(language);
    beginDrawnRun(language);

    run(engine::Scene::create());
    m_white = blankWhite();
    director()->replaceScene(vantelo::Logo::scene());
    frames(1);
    const engine::Image logo = shot("logo");
    const uint8_t* corner = logo.pixel(5, 5);
    EXPECT_GT(corner[0] + corner[1] + corner[2], 3 * 240);       // the white page
    EXPECT_GT(changed(logo, m_white, 60, 250, 420, 550), 2000);  // the logo on it

    director()->replaceScene(TitleScene::scene());
    frames(2);
    TitleScene* t = title();
    ASSERT_NE(t, nullptr);
    const engine::Image plain = shot("title");

    t->show34Choice();
    const engine::Image choice = shot("choice");
    EXPECT_GT(changed(plain, choice, 60, 120, 420, 280), 20000);
    t->hide34Choice();

    t->showOption();
    const engine::Image options = shot("options");
    EXPECT_GT(changed(plain, options, 60, 200, 420, 600), 50000);
    EXPECT_GT(dark(options, 21 + 40, 21 + 175, 21 + 40 + 120, 21 + 175 + 18), 20);  // the version label
    t->hideOption();

    t->showGplus();
    seconds(0.3f);
    const engine::Image side = shot("side_menu");
    EXPECT_GT(changed(plain, side, 140, 70, 470, 670), 50000);
    t->hideGplusEnd();

    t->showQuitPopup();
    const engine::Image quit = shot("quit");
    EXPECT_GT(dark(quit, 40, 200, 440, 330), 100);  // the question's text
    topPopup(t)->OnClick_Hide_End();

    t->showGoogleLoginPopup();
    const engine::Image signIn = shot("sign_in_question");
    EXPECT_GT(dark(signIn, 40, 200, 440, 330), 100);
    topPopup(t)->OnClick_Hide_End();

    director()->replaceScene(vantelo::MoreGame::scene());
    frames(2);
    const engine::Image more = shot("moregame");
    EXPECT_GT(dark(more, 40, 200, 440, 560), 300);  // the games' names

    // A new run for the entry checks: the update question, then a notice.
    beginDrawnRun(language);
    vantelo::VarList::getInstance()->setSVR_VAR_Version(31);
    run(TitleScene::scene());
    const engine::Image update = shot("update_question");
    EXPECT_GT(dark(update, 40, 300, 440, 520), 100);

    beginDrawnRun(language);
    vantelo::VarList* vars = vantelo::VarList::getInstance();
    vars->setSVR_VAR_Notify_TxtValue(app()->getstringData("optionupdatecheck"));
    vars->checkNotify();
    run(TitleScene::scene());
    const engine::Image notice = shot("notice");
    EXPECT_GT(dark(notice, 40, 300, 440, 520), 100);
  }
}

}  // namespace
