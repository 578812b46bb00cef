// Every text the game ships, in every language, drawn offscreen in the box the game shows it in:
// no character without a glyph, no line wider than its box, no ink outside it. The texts are left
// in artifacts/text_tables.png, grouped by table, each on white in its box. And ink that reaches
// past a label's box (a vowel sign before the first letter, a mark above the line) is drawn, not cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/io/Dictionary.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "render/FontCache.h"
#include "render_fixtures.h"

using namespace engine;

namespace {

// The label boxes of the game's texts.
struct Box {
  const char* name;
  int width;
  float fontSize;
  TextHAlignment align;
};
// CCPopLayer: the message of a 400-wide panel, less its 42 points of margin.
const Box kPopup{"popup", 358, 20, TextHAlignment::Center};
// The desktop host's toasts (HostOverlay).
const Box kToast{"toast", 400, 18, TextHAlignment::Center};
// AgreeScene: a line of terms across the 438-wide text view.
const Box kTerms{"terms", 438, 20, TextHAlignment::Left};

// Texts the game shows as toasts; every other table text goes to a popup, the popup's box being
// the one the game has for a message.
const Box& boxFor(const std::string& file, const std::string& key) {
  if (file == "agree_k.xml") return kTerms;
  static const char* const kToastKeys[] = {"turn", "savedataerror", "giftreceived"};
  for (const char* k : kToastKeys)
    if (key == k) return kToast;
  return kPopup;
}

// Each table with the text language the launch sets for it.
struct Table {
  const char* file;
  const char* language;
};
const Table kTables[] = {
    {"string_e.xml", "en"},     {"string_de.xml", "de"},       {"string_es.xml", "es"}, {"string_fr.xml", "fr"},
    {"string_it.xml", "it"},    {"string_pt.xml", "pt"},       {"string_ru.xml", "ru"}, {"string_tr.xml", "tr"},
    {"string_in.xml", "in"},    {"string_vi.xml", "vi"},       {"string_k.xml", "ko"},  {"string_j.xml", "ja"},
    {"string_zh.xml", "zh_TW"}, {"string_zh_cn.xml", "zh_CN"}, {"string_th.xml", "th"}, {"string_hi.xml", "hi"},
    {"agree_k.xml", "ko"},
};

// The keys in the order a reader meets them: the terms by their number, the rest as the file has them.
std::vector<std::string> orderedKeys(const Dictionary& dict) {
  std::vector<std::string> keys = dict.allKeys();
  auto number = [](const std::string& key) {
    const size_t at = key.find_last_of('_');
    return at == std::string::npos ? -1 : std::atoi(key.c_str() + at + 1);
  };
  if (!keys.empty() && keys.front().rfind("agree_", 0) == 0)
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
  return keys;
}

const Color4B kSurround(200, 200, 200, 255);  // the screen around the box
const Color4B kPaper(255, 255, 255, 255);     // the box, under black text

// A picture made of the captured boxes, flowing down columns.
class ContactSheet {
 public:
  static constexpr int kColumnWidth = 438 + 2 * 6;
  static constexpr int kColumnHeight = 2400;
  static constexpr int kGap = 8;

  // A w x h piece of `shot` whose top-left corner is (x, y).
  void add(const Image& shot, int x, int y, int w, int h, bool startsGroup) {
    if (startsGroup && m_y > 0) m_y += 3 * kGap;
    if (m_y > 0 && m_y + h > kColumnHeight) {
      ++m_column;
      m_y = 0;
    }
    Piece p{m_column * (kColumnWidth + kGap), m_y, w, h, {}};
    p.pixels.reserve(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const uint8_t* px =
            shot.pixel(std::clamp(x + col, 0, shot.getWidth() - 1), std::clamp(y + row, 0, shot.getHeight() - 1));
        p.pixels.insert(p.pixels.end(), px, px + 4);
      }
    m_pieces.push_back(std::move(p));
    m_y += h + kGap;
  }

  bool save(const std::string& path) const {
    int width = 0, height = 0;
    for (const Piece& p : m_pieces) {
      width = std::max(width, p.x + p.w);
      height = std::max(height, p.y + p.h);
    }
    if (width == 0) return false;
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 255);
    for (const Piece& p : m_pieces)
      for (int row = 0; row < p.h; ++row)
        std::copy_n(&p.pixels[static_cast<size_t>(row) * p.w * 4], p.w * 4,
                    &sheet[(static_cast<size_t>(p.y + row) * width + p.x) * 4]);
    return writePng(path, width, height, sheet);
  }

 private:
  struct Piece {
    int x, y, w, h;
    std::vector<uint8_t> pixels;
  };
  std::vector<Piece> m_pieces;
  int m_column = 0;
  int m_y = 0;
};

bool differs(const uint8_t* px, const Color4B& c) {
  return std::abs(px[0] - c.r) > 2 || std::abs(px[1] - c.g) > 2 || std::abs(px[2] - c.b) > 2;
}

class TextTablesTest : public RenderTest {
 protected:
  void TearDown() override {
    Label::setTextLanguage("");
    RenderTest::TearDown();
  }

  // Draws one label with its box at the top of the screen and reads the screen back. The box's
  // top-left corner lands at (boxLeft, kBoxTop) of the picture (rows from the top).
  static constexpr int kBoxTop = 10;
  int boxLeft(int width) const { return (kWidth - width) / 2; }

  bool draw(Scene* scene, Label* label, Image& shot) {
    const Size size = label->getContentSize();
    const float left = static_cast<float>(boxLeft(static_cast<int>(size.width)));
    const float top = static_cast<float>(kHeight - kBoxTop);
    scene->removeAllChildren();
    scene->addChild(LayerColor::create(kSurround));
    LayerColor* paper = LayerColor::create(kPaper, size.width, size.height);
    paper->setPosition(left, top - size.height);
    scene->addChild(paper);
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(left, top);
    scene->addChild(label);
    frames(1);
    return m_surface->readPixels(shot);
  }
};

TEST_F(TextTablesTest, EveryShippedTextFitsItsBoxWithRealGlyphs) {
  const std::string dir = std::string(CAROM_RES_DIR) + "/raw/";
  int stringTables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    stringTables += entry.path().filename().string().rfind("string_", 0) == 0;
  ASSERT_EQ(stringTables, 16) << "a table was added or removed: list it above";

  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  ContactSheet sheet;
  Image shot;
  int texts = 0;
  for (const Table& table : kTables) {
    Label::setTextLanguage(table.language);
    // Held across the frames, which empty the autorelease pool.
    const RefPtr<Dictionary> dict(Dictionary::createWithContentsOfFile(dir + table.file));
    ASSERT_NE(dict.get(), nullptr) << table.file;

    // The table's heading on the sheet.
    std::ostringstream heading;
    heading << table.file << "  [" << table.language << "]";
    Label* title = Label::create(heading.str(), kDefaultFontName, 22, Size(kTerms.width, 0), TextHAlignment::Left);
    title->setColor(Color3B(0, 0, 160));
    ASSERT_TRUE(draw(scene, title, shot));
    sheet.add(shot, boxLeft(kTerms.width), kBoxTop, kTerms.width, static_cast<int>(title->getContentSize().height),
              true);

    for (const std::string& key : orderedKeys(*dict)) {
      std::string text = dict->valueForKey(key);
      if (text.empty()) continue;                         // a blank line between paragraphs of the terms
      std::replace(text.begin(), text.end(), '|', '\n');  // as the game passes them to labels
      const Box& box = boxFor(table.file, key);
      const std::string what = std::string(table.file) + " " + key + " (" + box.name + "): " + text;
      ++texts;

      // Laid out as the label lays it out: every character has a glyph, every line fits the box.
      TextStyle st;
      st.fontName = kDefaultFontName;
      st.pixelSize = box.fontSize;
      st.boxWidth = box.width;
      st.hAlign = box.align;
      st.language = table.language;
      const TextShape shape = FontCache::getInstance()->shape(text, st);
      EXPECT_EQ(shape.unknownGlyphs, 0) << what;
      ASSERT_FALSE(shape.lines.empty()) << what;
      for (const TextLine& line : shape.lines) {
        EXPECT_GE(line.left, 0) << what;
        EXPECT_LE(line.left + line.width, box.width) << "a line " << line.width << " wide: " << what;
        if (line.inkRight == 0) continue;
        EXPECT_GE(line.inkLeft, 0) << what;
        EXPECT_LE(line.inkRight, box.width) << what;
        EXPECT_GE(line.inkTop, 0) << what;
        EXPECT_LE(line.inkBottom, shape.height) << what;
      }

      // Drawn: ink in the box and none around it.
      Label* label =
          Label::create(text, kDefaultFontName, box.fontSize, Size(static_cast<float>(box.width), 0), box.align);
      ASSERT_NE(label, nullptr) << what;
      label->setColor(Color3B(0, 0, 0));
      EXPECT_EQ(label->getLineCount(), static_cast<int>(shape.lines.size())) << what;
      const int w = static_cast<int>(label->getContentSize().width);
      const int h = static_cast<int>(label->getContentSize().height);
      EXPECT_EQ(w, box.width) << what;
      EXPECT_EQ(h, shape.height) << what;
      ASSERT_LE(kBoxTop + h, kHeight) << "taller than the screen: " << what;
      ASSERT_TRUE(draw(scene, label, shot));
      const int x0 = boxLeft(w), y0 = kBoxTop;
      int inside = 0, outside = 0;
      for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x) {
          const bool inBox = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
          const uint8_t* px = shot.pixel(x, y);
          if (inBox)
            inside += differs(px, kPaper);
          else
            outside += differs(px, kSurround);
        }
      EXPECT_GT(inside, 0) << "no ink: " << what;
      EXPECT_EQ(outside, 0) << "ink outside the box: " << what;
      // The box with a little of the screen around it.
      const int margin = 4;
      sheet.add(shot, x0 - margin, y0 - margin, w + 2 * margin, h + 2 * margin, false);
    }
  }
  EXPECT_GT(texts, 16 * 15);

  const std::filesystem::path artifacts = CAROM_ARTIFACT_DIR;
  std::filesystem::create_directories(artifacts);
  EXPECT_TRUE(sheet.save((artifacts / "text_tables.png").string()));
}

TEST_F(TextTablesTest, InkPastTheBoxIsDrawnNotCut) {
  // White on black, texel for pixel: the screen shows the label's coverage, the part past its box
  // included, and a flip turns it about the box. The label still takes room for its box only.
  Label::setTextLanguage("hi");
  const int boxX = 100, boxTop = 100;  // the box's top-left corner, rows from the top
  for (const char* text : {"क्षि", "की", "ठीक है"}) {
    for (bool flip : {false, true}) {
      TextStyle st;
      st.pixelSize = 40;
      st.language = "hi";
      TextBitmap want;
      ASSERT_TRUE(FontCache::getInstance()->render(text, st, want)) << text;
      ASSERT_TRUE(want.pixelsWide > want.width || want.pixelsHigh > want.height) << "no ink past the box: " << text;

      Scene* scene = Scene::create();
      scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
      Label* label = Label::create(text, "", 40);
      label->setAnchorPoint(Vec2(0, 1));
      label->setPosition(boxX, kHeight - boxTop);
      label->setFlipX(flip);
      scene->addChild(label);
      EXPECT_EQ(label->getContentSize(), Size(want.width, want.height)) << text;
      if (!Director::getInstance()->getRunningScene())
        Director::getInstance()->runWithScene(scene);
      else
        Director::getInstance()->replaceScene(scene);
      frames(1);
      Image shot;
      ASSERT_TRUE(m_surface->readPixels(shot));

      // The coverage's texel that lands on a pixel; 0 off the texture.
      auto texel = [&](int x, int y) {
        int tx = x - boxX, ty = y - boxTop;
        if (flip) tx = want.width - 1 - tx;
        tx += want.left;
        ty += want.top;
        if (tx < 0 || tx >= want.pixelsWide || ty < 0 || ty >= want.pixelsHigh) return 0;
        return static_cast<int>(want.alpha[static_cast<size_t>(ty) * want.pixelsWide + tx]);
      };
      auto pastBox = [&](int x, int y) {
        return x < boxX || x >= boxX + want.width || y < boxTop || y >= boxTop + want.height;
      };
      // Drawing moves the texels by a small fraction of a pixel, so: solid coverage shows solid,
      // and nothing shows a pixel away from any coverage.
      int solidMissing = 0, strayInk = 0, solidPastBox = 0;
      for (int y = 1; y + 1 < shot.getHeight(); ++y)
        for (int x = 1; x + 1 < shot.getWidth(); ++x) {
          const int got = shot.pixel(x, y)[0];
          if (texel(x, y) >= 200) {
            solidMissing += got < 128;
            solidPastBox += pastBox(x, y);
          }
          int near = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) near = std::max(near, texel(x + dx, y + dy));
          strayInk += near == 0 && got > 8;
        }
      EXPECT_GT(solidPastBox, 0) << text;
      EXPECT_EQ(solidMissing, 0) << text << (flip ? " flipped" : "");
      EXPECT_EQ(strayInk, 0) << text << (flip ? " flipped" : "");
    }
  }
}

}  // namespace
