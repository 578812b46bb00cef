// Starts the game in a window on a virtual X server, drives it through the window's event queue,
// takes its pictures and looks at them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "support/CaromTest.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The virtual screen: taller than 1920 so that every window the tests ask for fits.
constexpr int kScreenWidth = 1300;
constexpr int kScreenHeight = 2000;

struct RunResult {
  int status = -1;
  std::string output;  // what the runner printed (standard output and error)
  int frames = -1;     // as its --stats line reports them
  double seconds = 0;
};

bool isWhite(const uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }
bool isBlack(const uint8_t* p) { return p[0] + p[1] + p[2] < 30; }

// The runner writes its settings, pictures and log in the shared fixture's directory.
class DesktopWindowTest : public caromtest::CaromTest {
 protected:
  DesktopWindowTest() : caromtest::CaromTest("window") {}
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
    caromtest::CaromTest::SetUp();
  }

  // Runs the runner with `args` and the input steps of `script` (none when empty).
  RunResult run(const std::string& args, const std::string& script = "") {
    std::string cmd = "xvfb-run -a -s '-screen 0 " + std::to_string(kScreenWidth) + "x" +
                      std::to_string(kScreenHeight) +
                      "x24' '" FERROLIN_EXE "' --resources '" CAROM_RES_DIR "' --writable '" + m_dataDir.string() +
                      "' --stats " + args;
    if (!script.empty()) {
      const fs::path file = m_dir / ("script" + std::to_string(++m_nRuns) + ".txt");
      caromtest::writeFile(file, script);
      cmd += " --events '" + file.string() + "'";
    }
    const fs::path log = m_dir / "log.txt";
    cmd += " >'" + log.string() + "' 2>&1";
    RunResult r;
    r.status = std::system(cmd.c_str());
    r.output = caromtest::readFile(log);
    const size_t at = r.output.find("frames: ");
    if (at != std::string::npos) std::sscanf(r.output.c_str() + at, "frames: %d in %lf", &r.frames, &r.seconds);
    return r;
  }
  std::string shot(const std::string& name) const { return (m_dir / name).string(); }
  engine::Image picture(const std::string& name) const {
    engine::Image image;
    EXPECT_TRUE(image.initWithFile(shot(name))) << name;
    return image;
  }
  // Keeps a picture that shows something beside the build's other artefacts.
  void keep(const std::string& name) const {
    std::error_code ec;
    fs::create_directories(CAROM_ARTIFACT_DIR, ec);
    fs::copy_file(shot(name), fs::path(CAROM_ARTIFACT_DIR) / name, fs::copy_options::overwrite_existing, ec);
  }
  // The 480 x 800 design area scaled whole into the picture, centred, black bands beside it.
  void expectLetterboxed(const engine::Image& image, int width, int height, const std::string& what) {
    ASSERT_EQ(image.getWidth(), width) << what;
    ASSERT_EQ(image.getHeight(), height) << what;
    const double scale = std::min(width / 480.0, height / 800.0);
    const int w = static_cast<int>(480 * scale + 0.5), h = static_cast<int>(800 * scale + 0.5);
    const int x0 = (width - w) / 2, y0 = (height - h) / 2;
    // The logo page is white; just inside each edge of the design area is page.
    EXPECT_TRUE(isWhite(image.pixel(x0 + 3, y0 + 3))) << what;
    EXPECT_TRUE(isWhite(image.pixel(x0 + w - 4, y0 + h - 4))) << what;
    if (x0 > 4) {
      EXPECT_TRUE(isBlack(image.pixel(x0 - 4, height / 2))) << what << ": left band";
      EXPECT_TRUE(isBlack(image.pixel(x0 + w + 3, height / 2))) << what << ": right band";
    }
    if (y0 > 4) {
      EXPECT_TRUE(isBlack(image.pixel(width / 2, y0 - 4))) << what << ": top band";
      EXPECT_TRUE(isBlack(image.pixel(width / 2, y0 + h + 3))) << what << ": bottom band";
    }
  }

  int m_nRuns = 0;
};

TEST_F(DesktopWindowTest, TheLogoPageShowsInTheWindow) {
  const RunResult r =
      run("--language en --country US --frame 480x800 --frames 20 --screenshot '" + shot("logo.png") + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const engine::Image image = picture("logo.png");
  ASSERT_EQ(image.getWidth(), 480);
  ASSERT_EQ(image.getHeight(), 800);
  // A white page with the maker's logo in the middle.
  EXPECT_TRUE(isWhite(image.pixel(10, 10)));
  EXPECT_TRUE(isWhite(image.pixel(470, 790)));
  int coloured = 0;
  for (int y = 300; y < 500; y += 4)
    for (int x = 100; x < 380; x += 4) coloured += !isWhite(image.pixel(x, y));
  EXPECT_GT(coloured, 100);
}

TEST_F(DesktopWindowTest, AWiderScreenKeepsTheDesignAreaBetweenBorders) {
  // 1200 x 1920: the 480 x 800 design area is scaled 2.4 times into 1152 x 1920, 24 px bands each side.
  const RunResult r =
      run("--language en --country US --frame 1200x1920 --frames 20 --screenshot '" + shot("wide.png") + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  expectLetterboxed(picture("wide.png"), 1200, 1920, "1200 x 1920");
  keep("wide.png");
}

TEST_F(DesktopWindowTest, ResizingTheWindowKeepsTheDesignAreaLetterboxed) {
  const RunResult r = run("--language en --country US --frame 480x800",
                          "5 resize 900 700\n"
                          "15 shot " +
                              shot("landscape.png") +
                              "\n"
                              "16 resize 600 1400\n"
                              "26 shot " +
                              shot("tall.png") +
                              "\n"
                              "27 resize 333 555\n"
                              "37 shot " +
                              shot("small.png") +
                              "\n"
                              "38 close\n");
  ASSERT_EQ(r.status, 0) << r.output;
  expectLetterboxed(picture("landscape.png"), 900, 700, "900 x 700");
  expectLetterboxed(picture("tall.png"), 600, 1400, "600 x 1400");
  expectLetterboxed(picture("small.png"), 333, 555, "333 x 555");
  keep("landscape.png");
  keep("tall.png");
}

TEST_F(DesktopWindowTest, TheMouseIsTheFingerThroughTheLetterbox) {
  // The consent page of a device in the EU. At 960 x 1000 the design area is scaled 1.25 times and
  // starts 180 px from the left: its "Learn more" link (394, 444) and its agree button (240, 540),
  // counted from the top, sit at (672, 555) and (480, 675) of the window.
  const RunResult r = run("--language en --country DE --frame 960x1000",
                          "20 click 672 555\n"
                          "30 click 480 675\n"
                          "50 shot " +
                              shot("agreed.png") +
                              "\n"
                              "51 close\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("first scene: GdprScene"), std::string::npos) << r.output;
  // The link went to the host, which only printed it (no --open-links).
  EXPECT_NE(r.output.find("link (web page): http"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("start with --open-links"), std::string::npos) << r.output;
  // Agreeing is kept, and the game moved on to the white logo page.
  EXPECT_NE(caromtest::readFile(data("UserDefault.json")).find("\"GDPR_AGREE\" : true"), std::string::npos);
  expectLetterboxed(picture("agreed.png"), 960, 1000, "after agreeing");
}

TEST_F(DesktopWindowTest, F11TogglesFullScreen) {
  const RunResult r = run("--language en --country US --frame 480x800",
                          "3 key f11\n"
                          "12 shot " +
                              shot("fullscreen.png") +
                              "\n"
                              "13 key f11\n"
                              "22 shot " +
                              shot("windowed.png") +
                              "\n"
                              "23 close\n");
  ASSERT_EQ(r.status, 0) << r.output;
  expectLetterboxed(picture("fullscreen.png"), kScreenWidth, kScreenHeight, "full screen");
  expectLetterboxed(picture("windowed.png"), 480, 800, "back in the window");
  keep("fullscreen.png");
}

TEST_F(DesktopWindowTest, EscapeAndBackspaceAreTheBackKey) {
  // The terms page (a Korean device that has not agreed yet) ends the game on the back key.
  for (const char* key : {"escape", "backspace"}) {
    const RunResult r = run("--language ko --country KR --frames 600", std::string("20 key ") + key + "\n");
    ASSERT_EQ(r.status, 0) << key << "\n" << r.output;
    EXPECT_NE(r.output.find("first scene: AgreeScene"), std::string::npos) << r.output;
    // Ended by the key, not by the frame count.
    EXPECT_GE(r.frames, 21) << key;
    EXPECT_LE(r.frames, 25) << key;
  }
}

TEST_F(DesktopWindowTest, TheServicePageTakesTheBackKeyWhileItIsOpen) {
  const RunResult r = run("--language ko --country KR --frames 60",
                          "5 key f2\n"
                          "12 shot " +
                              shot("page.png") +
                              "\n"
                              "14 key escape\n"
                              "20 shot " +
                              shot("after.png") +
                              "\n"
                              "22 key f2\n"
                              "26 click 240 400\n"
                              "40 key backspace\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // The page covered the game and the back key closed it: the game went on until the second
  // back key (a click closed the page opened again), which reached the terms page and ended it.
  EXPECT_GE(r.frames, 41);
  EXPECT_LE(r.frames, 45);
  const engine::Image page = picture("page.png");
  const uint8_t* felt = page.pixel(240, 790);
  EXPECT_TRUE(felt[1] > felt[0] && felt[1] > felt[2] && felt[1] < 90) << "the page's dark green";
  int text = 0;  // light pixels of the listed rows
  for (int y = 60; y < 480; y += 2)
    for (int x = 20; x < 460; x += 2) text += page.pixel(x, y)[0] > 150;
  EXPECT_GT(text, 200);
  keep("page.png");
  const engine::Image afterwards = picture("after.png");
  const uint8_t* after = afterwards.pixel(240, 790);
  EXPECT_FALSE(after[0] == felt[0] && after[1] == felt[1] && after[2] == felt[2]) << "the page is gone";
}

TEST_F(DesktopWindowTest, MinimisingSendsTheGameToTheBackground) {
  const RunResult r = run("--language en --country US --frame 480x800",
                          "5 minimize\n"
                          "10 shot " +
                              shot("hidden.png") +
                              "\n"
                              "15 restore\n"
                              "20 shot " +
                              shot("back.png") +
                              "\n"
                              "21 close\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // In the background the game stops drawing; restored, it draws again.
  EXPECT_NE(r.output.find("no picture of frame 10 (the game is in the background)"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(shot("hidden.png")));
  expectLetterboxed(picture("back.png"), 480, 800, "restored");
}

TEST_F(DesktopWindowTest, ClosingTheWindowKeepsTheSettingsForTheNextStart) {
  const RunResult first = run("--language en --country US --frame 480x800 --frames 600",
                              "5 resize 600 900\n"
                              "15 close\n");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_LE(first.frames, 17);
  const std::string settings = caromtest::readFile(data("UserDefault.json"));
  EXPECT_NE(settings.find("\"plcnt\" : 1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"desktop_window_width\" : 600"), std::string::npos) << settings;

  // Started again without a size: the window comes back as it was closed, the launch count goes on.
  const RunResult second = run("--language en --country US --frames 12 --screenshot '" + shot("reopened.png") + "'");
  ASSERT_EQ(second.status, 0) << second.output;
  expectLetterboxed(picture("reopened.png"), 600, 900, "reopened");
  EXPECT_NE(caromtest::readFile(data("UserDefault.json")).find("\"plcnt\" : 2"), std::string::npos);
}

TEST_F(DesktopWindowTest, FramesComeAtSixtyASecond) {
  // Nothing here waits for a display's refresh: the runner's own pacing keeps the rate. A loaded
  // machine can only make it slower, so only the fast side is checked.
  const RunResult r = run("--language en --country US --frame 480x800 --frames 90");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(r.frames, 90) << r.output;
  EXPECT_GE(r.seconds, 89 / 60.0 - 0.02) << r.output;
  // The frame times are reported, each median within its 99th percentile.
  double cpuMedian = -1, cpuP99 = -1, swapMedian = -1, swapP99 = -1;
  const size_t at = r.output.find("frame CPU: ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                        "frame CPU: median %lf ms, p99 %lf ms; swap (driver): median %lf ms, p99 %lf ms", &cpuMedian,
                        &cpuP99, &swapMedian, &swapP99),
            4)
      << r.output;
  EXPECT_GT(cpuMedian, 0);
  EXPECT_LE(cpuMedian, cpuP99);
  EXPECT_GE(swapMedian, 0);
  EXPECT_LE(swapMedian, swapP99);
}

}  // namespace
