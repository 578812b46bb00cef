// The runner in a real window on a virtual X server: a two-player game against the computer from
// the title to the result. The first player's part is scripted mouse input (a pull of the shot
// slider now and then, which does nothing while the computer has the table); the computer plays
// its own turns. Pictures of the computer's aim and of the result stay in artifacts/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Image.h"
#include "support/CaromTest.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Mean brightness (0..255) of the middle of a 360 x 600 picture, where the table and the result lie.
double middleBrightness(const engine::Image& image) {
  double sum = 0;
  int n = 0;
  for (int y = 150; y < 450; y += 4) {
    for (int x = 60; x < 300; x += 4) {
      const uint8_t* p = image.pixel(x, y);
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    }
  }
  return n ? sum / n : 0;
}

class ComputerGameTest : public caromtest::CaromTest {
 protected:
  ComputerGameTest() : caromtest::CaromTest("computer") {}
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
    caromtest::CaromTest::SetUp();
  }
};

TEST_F(ComputerGameTest, TheRunnerPlaysATwoPlayerGameAgainstTheComputerToTheResult) {
#if defined(__SANITIZE_ADDRESS__)
  // A whole game in the window: the sanitized runner plays whole games in scripts/soak (ten
  // minutes under the leak check); here it would cost the sanitizer pass over a minute on two cores.
  GTEST_SKIP() << "whole window games are left to the normal build and the soak";
#endif
  // A device past its first launches (no promotion page), whose last two-player game was against
  // the hard computer: the title offers that again.
  caromtest::writeFile(m_dataDir / "UserDefault.json", "{ \"plcnt\" : 9, \"title_vs_computer\" : 2 }\n");

  // A 360 x 600 window: the design area at three quarters, which draws quickly. The two-player
  // button, the 4-ball card of the choice box, then a pull of the shot slider every four seconds:
  // the first player shoots where the cue points whenever the table is theirs.
  auto at = [](int x, int yFromTop) { return std::to_string(x * 3 / 4) + " " + std::to_string(yFromTop * 3 / 4); };
  std::string script = "300 click " + at(240, 463) + "\n340 shot " + (m_dir / "choice.png").string() + "\n345 click " +
                       at(337, 605) + "\n";
  const int kLastFrame = 7000;
  for (int f = 800; f < kLastFrame; f += 240) {
    script += std::to_string(f) + " down " + at(444, 320) + "\n" + std::to_string(f + 1) + " move " + at(444, 420) +
              "\n" + std::to_string(f + 2) + " move " + at(444, 500) + "\n" + std::to_string(f + 3) + " up " +
              at(444, 500) + "\n";
  }
  script += std::to_string(kLastFrame) + " close\n";
  const fs::path scriptFile = m_dir / "script.txt";
  caromtest::writeFile(scriptFile, script);

  const fs::path screens = m_dir / "screens";
  fs::create_directories(screens);
  const fs::path log = m_dir / "log.txt";
  const std::string cmd =
      "xvfb-run -a -s '-screen 0 1300x2000x24' '" FERROLIN_EXE "' --resources '" CAROM_RES_DIR "' --writable '" +
      m_dataDir.string() + "' --language en --country US --frame 360x600 --unpaced --stats --screens '" +
      screens.string() + "' --events '" + scriptFile.string() + "' >'" + log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string output = caromtest::readFile(log);
  ASSERT_EQ(status, 0) << output;

  // The choice box offered the computer, ticked, at the strength kept from the last game.
  engine::Image choice;
  ASSERT_TRUE(choice.initWithFile((m_dir / "choice.png").string())) << output;

  // The computer had the table (its turns announced by side), and the game reached its result.
  EXPECT_NE(output.find("The computer's turn"), std::string::npos) << output;
  const fs::path aim = screens / "two4-computer-aim.png";
  const fs::path result = screens / "two4-result.png";
  ASSERT_TRUE(fs::exists(aim)) << output;
  ASSERT_TRUE(fs::exists(result)) << output;
  engine::Image aimPicture, resultPicture;
  ASSERT_TRUE(aimPicture.initWithFile(aim.string()));
  ASSERT_TRUE(resultPicture.initWithFile(result.string()));
  ASSERT_EQ(aimPicture.getWidth(), 360);
  ASSERT_EQ(aimPicture.getHeight(), 600);
  ASSERT_EQ(resultPicture.getWidth(), 360);
  // The result lies on the table under a dimmer: darker than the table being aimed on.
  EXPECT_LT(middleBrightness(resultPicture), middleBrightness(aimPicture) * 0.8) << output;

  std::error_code ec;
  const fs::path artifacts(CAROM_ARTIFACT_DIR);
  fs::create_directories(artifacts, ec);
  fs::copy_file(m_dir / "choice.png", artifacts / "computer_choice.png", fs::copy_options::overwrite_existing, ec);
  fs::copy_file(aim, artifacts / "computer_aim.png", fs::copy_options::overwrite_existing, ec);
  fs::copy_file(result, artifacts / "computer_result.png", fs::copy_options::overwrite_existing, ec);
}

}  // namespace
