// The runner in a real window on a virtual X server, driven by keys and the wheel: a whole single
// 3-ball game entered from the title and played with the keyboard, the terms boxes scrolled by the wheel, and the
// language a desktop reports for Chinese in China. Pictures stay in artifacts/desktop/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "support/CaromTest.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Pixels that differ (any channel by more than 24) in the box [x0, x1) x [y0, y1).
int differingPixels(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = a.pixel(x, y);
      const uint8_t* q = b.pixel(x, y);
      if (std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24) ++n;
    }
  return n;
}

class DesktopKeysTest : public caromtest::CaromTest {
 protected:
  DesktopKeysTest() : caromtest::CaromTest("keys") {}
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
    caromtest::CaromTest::SetUp();
  }

  // Runs the runner with `args` (and `env` before it) over `script`; the log comes back.
  std::string run(const std::string& args, const std::string& script, int* status, const std::string& env = "") {
    const fs::path file = m_dir / ("script" + std::to_string(++m_nRuns) + ".txt");
    caromtest::writeFile(file, script);
    const fs::path log = m_dir / ("log" + std::to_string(m_nRuns) + ".txt");
    const std::string cmd =
        env +
        " xvfb-run -a -s '-screen 0 1300x2000x24' '" FERROLIN_EXE "' --resources '" CAROM_RES_DIR "' --writable '" +
        m_dataDir.string() + "' " + args + " --events '" + file.string() + "' >'" + log.string() + "' 2>&1";
    *status = std::system(cmd.c_str());
    return caromtest::readFile(log);
  }
  std::string shot(const std::string& name) const { return (m_dir / name).string(); }
  engine::Image picture(const std::string& name) const {
    engine::Image image;
    EXPECT_TRUE(image.initWithFile(shot(name))) << name;
    return image;
  }
  void keep(const fs::path& from, const std::string& name) const {
    std::error_code ec;
    fs::create_directories(CAROM_ARTIFACT_DIR, ec);
    fs::copy_file(from, fs::path(CAROM_ARTIFACT_DIR) / name, fs::copy_options::overwrite_existing, ec);
  }
  int m_nRuns = 0;
};

TEST_F(DesktopKeysTest, ASingleThreeBallGameIsPlayedToItsEndWithTheKeyboard) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "whole window games are left to the normal build and the soak";
#endif
  caromtest::writeFile(m_dataDir / "UserDefault.json", "{ \"plcnt\" : 9 }\n");
  // Keys only, from the title on: Tab brings the focus to single play and Return presses it; in
  // the choice box Shift+Tab goes round to its close button and Tab back to the 3-ball game, which
  // Space presses. Then the aim turned both ways, fine aim, spin, the pause and its back key, one
  // real shot, then short pulls that reach no ball until the chances are gone. 360 x 600: the
  // design area at three quarters.
  std::string script = "300 shot " + shot("title.png") + "\n302 key tab\n304 shot " + shot("focus.png") +
                       "\n310 key return\n340 press shift\n341 key tab\n342 release shift\n343 shot " +
                       shot("focus_close.png") + "\n345 key tab\n346 shot " + shot("focus_3ball.png") +
                       "\n350 key space\n";
  script += "520 shot " + shot("aim0.png") + "\n520 press right\n560 release right\n565 shot " + shot("aim1.png") +
            "\n570 key f\n575 press shift\n576 press left\n600 release left\n601 release shift\n605 key f\n"
            "610 wheel 160 300 -4\n620 key s\n625 press up\n640 release up\n"
            "650 key p\n690 key escape\n"
            "700 press space\n730 shot " +
            shot("pull.png") + "\n760 release space\n";
  for (int i = 0; i < 12; ++i) {
    const int f = 1200 + 150 * i;
    script += std::to_string(f) + " press space\n" + std::to_string(f + 8) + " release space\n";
  }
  script += "3300 close\n";
  const fs::path screens = m_dir / "screens";
  fs::create_directories(screens);
  int status = -1;
  const std::string output =
      run("--language en --country US --frame 360x600 --unpaced --screens '" + screens.string() + "'", script, &status);
  ASSERT_EQ(status, 0) << output;

  // The focus tinted single play (its button around (180, 280) of the window), then in the box the
  // close button (top right) and the 3-ball choice (left half) in turn.
  const engine::Image title = picture("title.png"), focus = picture("focus.png"),
                      focusClose = picture("focus_close.png"), focus3 = picture("focus_3ball.png");
  ASSERT_EQ(title.getWidth(), 360);
  EXPECT_GT(differingPixels(title, focus, 100, 255, 260, 305), 500) << "no visible focus on single play";
  EXPECT_GT(differingPixels(focusClose, focus3, 20, 200, 180, 500), 300) << "no visible focus on the 3-ball choice";
  EXPECT_TRUE(fs::exists(screens / "title-choice.png")) << output;

  // The right arrow turned the cue; the held Space pulled the slider down its gauge.
  const engine::Image aim0 = picture("aim0.png"), aim1 = picture("aim1.png"), pull = picture("pull.png");
  ASSERT_EQ(aim0.getWidth(), 360);
  EXPECT_GT(differingPixels(aim0, aim1, 20, 60, 300, 580), 500) << "the cue did not turn";
  EXPECT_GT(differingPixels(aim0, pull, 312, 200, 352, 460), 200) << "the slider did not move";
  // P paused the game (its overlay stood) and the game went on to its end.
  EXPECT_TRUE(fs::exists(screens / "single3-pause.png")) << output;
  ASSERT_TRUE(fs::exists(screens / "single3-game-over.png")) << output;
  keep(m_dir / "focus.png", "keys_title_focus.png");
  keep(m_dir / "focus_3ball.png", "keys_choice_focus.png");
  keep(m_dir / "aim1.png", "keys_aim.png");
  keep(m_dir / "pull.png", "keys_pull.png");
  keep(screens / "single3-game-over.png", "keys_game_over.png");
}

TEST_F(DesktopKeysTest, TheWheelScrollsTheTermsBoxUnderThePointer) {
  // A Korean device that has not agreed yet starts on the terms page: two boxes of text.
  // The wheel over the upper box scrolls it (and only it); turned back, the box is at its top again.
  const std::string script = "60 shot " + shot("top.png") + "\n70 wheel 240 150 -3\n80 shot " + shot("down.png") +
                             "\n90 wheel 240 150 3\n100 shot " + shot("back.png") + "\n110 close\n";
  int status = -1;
  const std::string output = run("--language ko --country KR --frame 480x800", script, &status);
  ASSERT_EQ(status, 0) << output;
  ASSERT_NE(output.find("first scene: AgreeScene"), std::string::npos) << output;
  const engine::Image top = picture("top.png"), down = picture("down.png"), back = picture("back.png");
  ASSERT_EQ(top.getHeight(), 800);
  // The upper box's text (y 20 to 280 from the top) moved; the lower box stayed.
  EXPECT_GT(differingPixels(top, down, 21, 20, 459, 280), 500);
  EXPECT_EQ(differingPixels(top, down, 21, 420, 459, 680), 0);
  EXPECT_EQ(differingPixels(top, back, 0, 0, 480, 800), 0);
  keep(m_dir / "down.png", "keys_terms_scrolled.png");
}

TEST_F(DesktopKeysTest, ChineseInChinaShowsTheSimplifiedTable) {
  // The title's two-player choice box has text from the string table (vs computer, the strengths). --language zh
  // --country CN reads the table a locale of zh_CN.UTF-8 reads (simplified), not the one of Taiwan (traditional).
  caromtest::writeFile(m_dataDir / "UserDefault.json", "{ \"plcnt\" : 9 }\n");
  auto choice = [&](const std::string& args, const std::string& env, const std::string& name) {
    int status = -1;
    const std::string output =
        run("--frame 480x800 " + args, "300 click 240 460\n360 shot " + shot(name) + "\n365 close\n", &status, env);
    EXPECT_EQ(status, 0) << output;
    return picture(name);
  };
  const engine::Image flags = choice("--language zh --country CN", "LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "cn.png");
  const engine::Image locale = choice("", "LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", "locale.png");
  const engine::Image taiwan = choice("--language zh --country TW", "LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "tw.png");
  ASSERT_EQ(flags.getWidth(), 480);
  ASSERT_EQ(locale.getWidth(), 480);
  ASSERT_EQ(taiwan.getWidth(), 480);
  // The computer's row of the box, from y 390 to 480 from the top.
  EXPECT_EQ(differingPixels(flags, locale, 40, 390, 440, 480), 0);
  EXPECT_GT(differingPixels(flags, taiwan, 40, 390, 440, 480), 50);
  keep(m_dir / "cn.png", "keys_zh_cn_choice.png");
}

TEST_F(DesktopKeysTest, TheTitlesOptionsOpenTheHelpAndTheSettingsWhoseLanguageCountsFromTheNextStart) {
  caromtest::writeFile(m_dataDir / "UserDefault.json", "{ \"plcnt\" : 9 }\n");
  // The options box (the gear), its help button, the help's back key; the options again and the
  // settings button; there the keys: volume down, the language two steps on (English, Korean).
  const std::string script = "300 click 437 97\n330 shot " + shot("options.png") + "\n340 click 240 355\n360 shot " +
                             shot("help.png") + "\n370 key escape\n400 click 437 97\n420 click 240 415\n440 shot " +
                             shot("settings.png") +
                             "\n450 key left\n455 key down\n460 key right\n465 key right\n480 shot " +
                             shot("settings2.png") + "\n490 key f3\n500 close\n";
  int status = -1;
  std::string output = run("--language en --country US --frame 480x800", script, &status);
  ASSERT_EQ(status, 0) << output;
  const engine::Image options = picture("options.png"), help = picture("help.png"), settings = picture("settings.png"),
                      changed = picture("settings2.png");
  // The help and the settings pages each cover the title; the values changed on the second.
  EXPECT_GT(differingPixels(options, help, 0, 0, 480, 800), 100000);
  EXPECT_GT(differingPixels(help, settings, 0, 0, 480, 800), 5000);
  EXPECT_GT(differingPixels(settings, changed, 40, 140, 440, 400), 100);
  const std::string kept = caromtest::readFile(m_dataDir / "UserDefault.json");
  EXPECT_NE(kept.find("\"desktop_effects_volume\" : 90"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"desktop_language\" : \"ko\""), std::string::npos) << kept;
  keep(m_dir / "options.png", "keys_title_options.png");
  keep(m_dir / "settings2.png", "keys_settings.png");

  // The next start without --language is Korean: the terms page a Korean device first shows.
  output = run("--country KR --frame 480x800 --frames 30", "", &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("language: ko (from the settings)"), std::string::npos) << output;
  EXPECT_NE(output.find("first scene: AgreeScene"), std::string::npos) << output;
}

TEST_F(DesktopKeysTest, TheTitlesOptionsOfferTheHostsPagesInTheGamesLanguage) {
  // A device past its first launches that has agreed to what its country asks: the title comes
  // straight after the logo. The options box's two new buttons carry the table's words.
  struct Case {
    const char* language;
    const char* country;
  } cases[] = {{"en", "US"}, {"de", "DE"}, {"th", "TH"}, {"ko", "KR"}};
  std::vector<engine::Image> boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    caromtest::writeFile(m_dataDir / "UserDefault.json",
                         std::string("{ \"plcnt\" : 9, \"agree\" : true, \"GDPR_AGREE\" : true, "
                                     "\"GDPR_CHECK_ON\" : false, \"GDPR_COUNTRY\" : \"") +
                             c.country + "\" }\n");
    const std::string name = std::string("options_") + c.language + ".png";
    int status = -1;
    const std::string output =
        run(std::string("--language ") + c.language + " --country " + c.country + " --frame 480x800",
            "300 click 437 97\n330 shot " + shot(name) + "\n335 close\n", &status);
    ASSERT_EQ(status, 0) << output;
    boxes.push_back(picture(name));
    ASSERT_EQ(boxes.back().getHeight(), 800);
    keep(m_dir / name, "title_options_" + std::string(c.language) + ".png");
  }
  // The help and settings buttons (y 335 to 435 from the top) read differently in each language.
  for (size_t i = 1; i < boxes.size(); ++i)
    EXPECT_GT(differingPixels(boxes[0], boxes[i], 60, 335, 420, 435), 100) << cases[i].language;
}

}  // namespace
