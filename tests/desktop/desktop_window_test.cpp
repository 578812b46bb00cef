// Starts the game in a window on a virtual X server, takes its picture and looks at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct Shot {
  engine::Image image;
  int status = -1;
};

Shot runWindowed(const fs::path& dir, int width, int height) {
  Shot shot;
  const fs::path png = dir / "shot.png";
  const std::string cmd = "xvfb-run -a -s '-screen 0 1300x2000x24' '" FERROLIN_EXE "' --resources '" CAROM_RES_DIR
                          "' --writable '" + (dir / "data").string() + "' --language en --country US --frame " +
                          std::to_string(width) + "x" + std::to_string(height) + " --frames 20 --screenshot '" +
                          png.string() + "' >'" + (dir / "log.txt").string() + "' 2>&1";
  shot.status = std::system(cmd.c_str());
  if (shot.status == 0) shot.image.initWithFile(png.string());
  return shot;
}

bool isWhite(const uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveXvfb()) GTEST_SKIP() << "no xvfb-run";
    m_dir = fs::temp_directory_path() / ("ferrolin-window-" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "data");
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(DesktopWindowTest, TheLogoPageShowsInTheWindow) {
  Shot s = runWindowed(m_dir, 480, 800);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.image.getWidth(), 480);
  ASSERT_EQ(s.image.getHeight(), 800);
  // A white page with the maker's logo in the middle.
  EXPECT_TRUE(isWhite(s.image.pixel(10, 10)));
  EXPECT_TRUE(isWhite(s.image.pixel(470, 790)));
  int coloured = 0;
  for (int y = 300; y < 500; y += 4)
    for (int x = 100; x < 380; x += 4) coloured += !isWhite(s.image.pixel(x, y));
  EXPECT_GT(coloured, 100);
}

TEST_F(DesktopWindowTest, AWiderScreenKeepsTheDesignAreaBetweenBorders) {
  // 1200 x 1920: the 480 x 800 design area is scaled 2.4 times into 1152 x 1920, 24 px bands each side.
  Shot s = runWindowed(m_dir, 1200, 1920);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.image.getWidth(), 1200);
  const uint8_t* band = s.image.pixel(10, 960);
  EXPECT_LT(band[0] + band[1] + band[2], 30);  // black border
  EXPECT_TRUE(isWhite(s.image.pixel(40, 960)));
  EXPECT_TRUE(isWhite(s.image.pixel(1160, 960)));
  const uint8_t* right = s.image.pixel(1190, 960);
  EXPECT_LT(right[0] + right[1] + right[2], 30);
}

}  // namespace
