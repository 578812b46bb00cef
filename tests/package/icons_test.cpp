// The desktop icons assetgen draws for the packages: one per size of the hicolor theme, of that
// size, shaped as an icon and drawn in the game's own colours down to the smallest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

fs::path iconFile(int size) {
  const std::string n = std::to_string(size);
  return fs::path(CAROM_ICON_DIR) / "hicolor" / (n + "x" + n) / "apps" / (std::string(CAROM_APP_ID) + ".png");
}

// The share of the picture's pixels that pass the test.
template <class Test>
double share(const engine::Image& image, Test test) {
  int n = 0;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x) n += test(image.pixel(x, y));
  return static_cast<double>(n) / (image.getWidth() * image.getHeight());
}

class DesktopIcon : public ::testing::TestWithParam<int> {};

TEST_P(DesktopIcon, IsDrawnAtItsSizeAsATableWithTheGamesBalls) {
  const int size = GetParam();
  engine::Image image;
  ASSERT_TRUE(image.initWithFile(iconFile(size).string())) << iconFile(size);
  ASSERT_EQ(image.getWidth(), size);
  ASSERT_EQ(image.getHeight(), size);

  // Rounded: the corners are clear (at most a trace of the smoothed edge), the middle and the top
  // of the frame are solid.
  for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
    EXPECT_LT(image.pixel(x, y)[3], 16) << size << ": corner " << x << "," << y;
  EXPECT_EQ(image.pixel(size / 2, size / 2)[3], 255) << size;
  EXPECT_EQ(image.pixel(size / 2, size / 16 + 1)[3], 255) << size << ": the top of the frame";

  // The felt, the wood, the yellow and the red ball and the white one each cover a fair part, so
  // that even 16 pixels show a table with three balls (a shaded ball counts by its middle tones).
  auto opaque = [](const uint8_t* p) { return p[3] > 200; };
  auto felt = [&](const uint8_t* p) { return opaque(p) && p[1] > p[0] + 40 && p[1] > p[2] + 10; };
  auto wood = [&](const uint8_t* p) { return opaque(p) && p[0] > p[1] + 20 && p[1] > p[2] && p[0] < 200; };
  auto yellow = [&](const uint8_t* p) { return opaque(p) && p[0] > 190 && p[1] > 140 && p[2] < 110; };
  auto red = [&](const uint8_t* p) { return opaque(p) && p[0] > 170 && p[1] < 100 && p[2] < 100; };
  auto white = [&](const uint8_t* p) { return opaque(p) && p[0] > 200 && p[1] > 200 && p[2] > 190; };
  EXPECT_GT(share(image, felt), 0.10) << size;
  EXPECT_GT(share(image, wood), 0.10) << size;
  EXPECT_GT(share(image, yellow), 0.02) << size;
  EXPECT_GT(share(image, red), 0.02) << size;
  EXPECT_GT(share(image, white), 0.02) << size;
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, DesktopIcon, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256, 512),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

// Nothing else in the theme folder: a size the list above lacks would be installed untested.
TEST(DesktopIcons, TheThemeHoldsExactlyTheseSizes) {
  int sizes = 0;
  for (const auto& e : fs::directory_iterator(fs::path(CAROM_ICON_DIR) / "hicolor")) {
    ++sizes;
    const std::string name = e.path().filename().string();
    const int n = std::atoi(name.c_str());
    EXPECT_EQ(name, std::to_string(n) + "x" + std::to_string(n));
    EXPECT_TRUE(fs::is_regular_file(iconFile(n))) << name;
  }
  EXPECT_EQ(sizes, 9);
}

}  // namespace
