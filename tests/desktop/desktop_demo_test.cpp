// The runner driven like a person drives it: a click path through the real window (mouse events
// through SDL's queue) and the demo players, with a picture of every screen they pass; the
// statistics and settings across a close in the middle of a game; the demo repeating with its seed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/SaveData.h"
#include "demo/DemoDriver.h"
#include "engine/render/Image.h"
#include "support/CaromTest.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct RunnerResult {
  int status = -1;
  std::string output;
};

class DesktopDemoTest : public caromtest::CaromTest {
 protected:
  DesktopDemoTest() : caromtest::CaromTest("demo") {}

  // The runner with `args`, under a virtual X server unless `headless`; `script` becomes --events.
  RunnerResult run(const std::string& args, bool headless, const std::string& script = "") {
    std::string cmd = headless ? std::string() : std::string("xvfb-run -a -s '-screen 0 1300x2000x24' ");
    cmd += "'" FERROLIN_EXE "' --resources '" CAROM_RES_DIR "' --writable '" + m_dataDir.string() +
           "' --language en --country US --stats " + args + (headless ? " --headless" : "");
    if (!script.empty()) {
      const fs::path file = m_dir / ("script" + std::to_string(++m_nRuns) + ".txt");
      caromtest::writeFile(file, script);
      cmd += " --events '" + file.string() + "'";
    }
    const fs::path log = m_dir / "log.txt";
    cmd += " >'" + log.string() + "' 2>&1";
    RunnerResult r;
    r.status = std::system(cmd.c_str());
    r.output = caromtest::readFile(log);
    return r;
  }

  // The statistics of the save file (every byte masked).
  Json::Value saveData() const {
    std::string bytes = caromtest::readFile(m_dataDir / "qdgames.sav");
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ vantelo::kSaveFileMask);
    Json::Value v;
    std::istringstream in(bytes);
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors)) << errors;
    return v;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.push_back(l);
    return out;
  }

  // Keeps a picture beside the build's other artefacts.
  static void keep(const fs::path& picture, const std::string& folder) {
    std::error_code ec;
    const fs::path dir = fs::path(CAROM_ARTIFACT_DIR) / folder;
    fs::create_directories(dir, ec);
    fs::copy_file(picture, dir / picture.filename(), fs::copy_options::overwrite_existing, ec);
  }

  int m_nRuns = 0;
};

// Design coordinates (480 x 800, y up) as pixels of a W x H window with the design area
// letterboxed in it (y down).
struct Screen {
  int width, height;
  std::string at(double x, double y) const {
    const double s = std::min(width / 480.0, height / 800.0);
    const double x0 = (width - 480 * s) / 2, y0 = (height - 800 * s) / 2;
    return std::to_string(static_cast<int>(x0 + x * s + 0.5)) + " " +
           std::to_string(static_cast<int>(y0 + (800 - y) * s + 0.5));
  }
};

// A person's way through both games, one step a line; frames are 1/60 s of game time (--unpaced).
// The window is 480 x 800; at each screen worth a picture that is written to `small`, then the
// window is made 1080 x 1920 for a moment and the picture written to `big` (drawing the whole path
// that large would take minutes).
std::string clickPath(const fs::path& small, const fs::path& big) {
  const Screen sc{480, 800};
  std::ostringstream s;
  int f = 0;
  auto step = [&](int wait, const std::string& what) {
    f += wait;
    s << f << " " << what << "\n";
  };
  auto click = [&](int wait, double x, double y) { step(wait, "click " + sc.at(x, y)); };
  auto picture = [&](int wait, const std::string& name) {
    step(wait, "shot " + (small / (name + ".png")).string());
    step(1, "resize 1080 1920");
    step(15, "shot " + (big / (name + ".png")).string());
    step(1, "resize 480 800");
  };
  // Pulls the shot slider (top at y 530, at x 444) down to `y` and lets go.
  auto shoot = [&](int wait, double y) {
    step(wait, "down " + sc.at(444, 500));
    for (int i = 1; i <= 4; ++i) step(2, "move " + sc.at(444, 500 + (y - 500) * i / 4));
    step(2, "up " + sc.at(444, y));
  };
  // A sideways drag on the cloth turns the cue.
  auto aim = [&](int wait) {
    step(wait, "down " + sc.at(140, 420));
    for (int i = 1; i <= 4; ++i) step(2, "move " + sc.at(140 + 20 * i, 420));
    step(2, "up " + sc.at(220, 420));
  };
  // The logo, the more-games page of the first launches (its start button), then the title:
  // single play, the 3-ball game.
  click(300, 240, 120);
  picture(90, "title");
  click(30, 240, 427);
  picture(30, "title-choice");
  click(30, 150, 195);
  // The opening roll and the announcement; a real shot, then the pause button and continue.
  picture(240, "single3-aim");
  aim(30);
  shoot(20, 380);
  click(360, 444, 692);
  picture(30, "single3-pause");
  click(30, 240, 270);
  // Shots too weak to reach a ball: every one a miss, until the chances are gone.
  for (int i = 0; i < 8; ++i) shoot(i == 0 ? 60 : 100, 496);
  picture(60, "single3-game-over");
  // The game-over screen: no continue, back to the title.
  click(30, 150, 100);
  // Two players, the 4-ball game: a shot each side, a pause, then the give-up question and yes.
  click(120, 240, 337);
  click(60, 337, 195);
  picture(390, "two4-aim");
  aim(30);
  shoot(20, 380);
  click(360, 444, 692);
  picture(30, "two4-pause");
  click(30, 240, 270);
  shoot(60, 496);
  step(120, "key escape");
  picture(30, "two4-question");
  click(30, 340, 325);
  picture(180, "back-on-the-title");
  step(1, "close");
  return s.str();
}

TEST(DemoGameList, ReadsTheModesAndRefusesAnythingElse) {
  std::vector<vantelo::DemoGame> games;
  std::string error;
  ASSERT_TRUE(vantelo::DemoDriver::parseGames("s3,t4,o3", games, error));
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].m_nMode, 0);
  EXPECT_EQ(games[0].m_nKind, 3);
  EXPECT_EQ(games[1].m_nMode, 1);
  EXPECT_EQ(games[1].m_nKind, 2);
  EXPECT_EQ(games[2].m_nMode, 2);
  for (const char* bad : {"", "s5", "x3", "s3,", "s33", "s3,,t4"}) {
    std::vector<vantelo::DemoGame> kept = games;
    EXPECT_FALSE(vantelo::DemoDriver::parseGames(bad, kept, error)) << bad;
    EXPECT_EQ(kept.size(), 3u) << bad << ": a refused list changes nothing";
  }
}

TEST_F(DesktopDemoTest, AClickPathStartsBothGamesPlaysPausesReachesTheGameOverAndReturns) {
  if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
  const fs::path shots = m_dir / "480x800", big = m_dir / "1080x1920";
  fs::create_directories(shots);
  fs::create_directories(big);
  const RunnerResult r = run("--unpaced --seed 5 --frame 480x800 --table-log '" + (m_dir / "table.log").string() + "'",
                             false, clickPath(shots, big));
  ASSERT_EQ(r.status, 0) << r.output;
  // Every screen on the way, at both sizes.
  auto expectPicture = [&](const fs::path& file, int width, int height, const std::string& folder) {
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(file.string())) << file << "\n" << r.output;
    EXPECT_EQ(image.getWidth(), width) << file;
    EXPECT_EQ(image.getHeight(), height) << file;
    keep(file, folder);
  };
  for (const char* name : {"title", "title-choice", "single3-aim", "single3-pause", "single3-game-over", "two4-aim",
                           "two4-pause", "two4-question", "back-on-the-title"}) {
    expectPicture(shots / (std::string(name) + ".png"), 480, 800, "screens-480x800");
    expectPicture(big / (std::string(name) + ".png"), 1080, 1920, "screens-1080x1920");
  }
  // The shots were played: one settled turn per shot, the real one and the misses up to the end.
  const std::vector<std::string> turns = lines(caromtest::readFile(m_dir / "table.log"));
  int single = 0, two = 0;
  for (const std::string& t : turns) (t.find(" kind 3 ") != std::string::npos ? single : two) += 1;
  EXPECT_GE(single, 3) << caromtest::readFile(m_dir / "table.log") << r.output;
  EXPECT_EQ(two, 2) << caromtest::readFile(m_dir / "table.log");
  // The two games' screens differ from each other and from the title.
  auto sameShare = [](const fs::path& a, const fs::path& b) {
    engine::Image x, y;
    EXPECT_TRUE(x.initWithFile(a.string()) && y.initWithFile(b.string()));
    int same = 0, all = 0;
    for (int j = 0; j < x.getHeight() && j < y.getHeight(); j += 7)
      for (int i = 0; i < x.getWidth() && i < y.getWidth(); i += 7, ++all) {
        const uint8_t *p = x.pixel(i, j), *q = y.pixel(i, j);
        same += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 24;
      }
    return all ? static_cast<double>(same) / all : 0.0;
  };
  EXPECT_LT(sameShare(big / "title.png", big / "single3-aim.png"), 0.5);
  EXPECT_LT(sameShare(big / "single3-aim.png", big / "single3-game-over.png"), 0.9);
  // Given up, the game went back to the title: the last picture is the title's.
  EXPECT_GT(sameShare(big / "title.png", big / "back-on-the-title.png"), 0.9);
}

TEST_F(DesktopDemoTest, TheDemoPlayersFinishATwoPlayerGameAndGoBackToTheTitle) {
#if defined(__SANITIZE_ADDRESS__)
  // A whole game in the window: the sanitized runner plays whole games in scripts/soak (ten
  // minutes under the leak check); here it would cost the sanitizer pass over a minute on two cores.
  GTEST_SKIP() << "whole window games are left to the normal build and the soak";
#endif
  if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
  const fs::path shots = m_dir / "demo";
  fs::create_directories(shots);
  const RunnerResult r =
      run("--unpaced --frame 480x800 --demo --demo-games t4 --demo-count 1 --seed 2 --frames 60000"
          " --screens-large 1080x1920 --screens '" +
              shots.string() + "'",
          false);
  ASSERT_EQ(r.status, 0) << r.output;
  int frames = 0;
  ASSERT_EQ(std::sscanf(r.output.c_str() + r.output.find("frames: "), "frames: %d", &frames), 1) << r.output;
  EXPECT_LT(frames, 60000) << "the demo ended the run itself, back on the title";
  for (const char* name : {"two4-result", "title"}) {
    const fs::path picture = shots / (std::string(name) + ".png");
    ASSERT_TRUE(fs::exists(picture)) << name << "\n" << r.output;
    keep(picture, "screens-demo");
  }
  // Each screen at the large size too, and the window given its own size back after each.
  for (const auto& [file, width, height] :
       {std::make_tuple(shots / "1080x1920" / "two4-result.png", 1080, 1920),
        std::make_tuple(shots / "two4-result.png", 480, 800), std::make_tuple(shots / "title.png", 480, 800)}) {
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(file.string())) << file << "\n" << r.output;
    EXPECT_EQ(image.getWidth(), width) << file;
    EXPECT_EQ(image.getHeight(), height) << file;
  }
  keep(shots / "1080x1920" / "two4-result.png", "screens-demo-1080x1920");
}

TEST_F(DesktopDemoTest, ClosingTheWindowMidGameKeepsSettingsStatisticsAndBestScores) {
  if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
  // A whole single 4-ball game, then the window is closed three shots into the next one.
  const RunnerResult first =
      run("--unpaced --frame 480x800 --demo --demo-games s4 --demo-no-pause --demo-close 2:3 --seed 3", false,
          "5 resize 540 900\n");
  ASSERT_EQ(first.status, 0) << first.output;
  const Json::Value stats1 = saveData();
  const int best1 = stats1["s_best4"].asInt(), total1 = stats1["s_score4"].asInt();
  ASSERT_GT(best1, 0) << "the seed's first game scores";
  EXPECT_GE(total1, best1);
  const std::string settings1 = caromtest::readFile(data("UserDefault.json"));
  EXPECT_NE(settings1.find("\"desktop_window_width\" : 540"), std::string::npos) << settings1;
  EXPECT_NE(settings1.find("\"plcnt\" : 1"), std::string::npos) << settings1;
  const std::string service1 = caromtest::readFile(data("game_service.json"));
  EXPECT_NE(service1.find(std::to_string(best1)), std::string::npos) << service1;

  // Started again: everything read back, and the next game's points add to the kept total.
  const RunnerResult second = run("--unpaced --demo --demo-games s4 --demo-no-pause --demo-close 1:4 --seed 9", false);
  ASSERT_EQ(second.status, 0) << second.output;
  const Json::Value stats2 = saveData();
  EXPECT_EQ(stats2["s_best4"].asInt(), best1);
  EXPECT_GE(stats2["s_score4"].asInt(), total1);
  const std::string settings2 = caromtest::readFile(data("UserDefault.json"));
  EXPECT_NE(settings2.find("\"desktop_window_width\" : 540"), std::string::npos) << settings2;
  EXPECT_NE(settings2.find("\"plcnt\" : 2"), std::string::npos) << settings2;
  EXPECT_NE(caromtest::readFile(data("game_service.json")).find(std::to_string(best1)), std::string::npos);
}

TEST_F(DesktopDemoTest, TheSameSeedPlaysTheSameGamesHeadless) {
  auto tableOf = [&](int seed, const std::string& name) {
    fs::remove_all(m_dataDir);
    fs::create_directories(m_dataDir);
    const RunnerResult r = run("--demo --demo-games t3 --demo-close 1:10 --seed " + std::to_string(seed) +
                                   " --table-log '" + (m_dir / name).string() + "'",
                               true);
    EXPECT_EQ(r.status, 0) << r.output;
    return caromtest::readFile(m_dir / name);
  };
  const std::string a = tableOf(11, "a.log"), b = tableOf(11, "b.log"), c = tableOf(12, "c.log");
  const std::vector<std::string> turns = lines(a);
  ASSERT_GE(turns.size(), 6u) << a;
  EXPECT_EQ(a, b) << "bit for bit";
  EXPECT_NE(a, c);
  // Each line whole: both players' turns of the 3-ball game, the four balls with their flags.
  EXPECT_NE(a.find(" turn 1 kind 3 "), std::string::npos) << a;
  for (const std::string& t : turns) {
    int game, shot, turn, kind, n = 0;
    ASSERT_EQ(std::sscanf(t.c_str(), "game %d shot %d turn %d kind %d%n", &game, &shot, &turn, &kind, &n), 4) << t;
    std::istringstream rest(t.substr(static_cast<size_t>(n)));
    int fields = 0;
    for (std::string w; rest >> w;) ++fields;
    EXPECT_EQ(fields, 12) << t;
  }
}

}  // namespace
