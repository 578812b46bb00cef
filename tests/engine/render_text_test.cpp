// Text through Pango: the font that draws each script, what shaping and line breaking make of a
// text, font files among the resources, the labels' language and alignment, and every string
// table the game ships drawn with real glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/io/Dictionary.h"
#include "engine/render/Label.h"
#include "engine/render/Texture2D.h"
#include "render/FontCache.h"

using namespace engine;

namespace {

class TextTest : public EngineTest {
 protected:
  void TearDown() override {
    Label::setTextLanguage("");
    EngineTest::TearDown();
  }
  static TextStyle style(float px, const std::string& language = "", const std::string& font = "") {
    TextStyle st;
    st.fontName = font;
    st.pixelSize = px;
    st.language = language;
    return st;
  }
  static TextShape shape(const std::string& text, const std::string& language = "", const std::string& font = "") {
    return FontCache::getInstance()->shape(text, style(30, language, font));
  }
  static TextBitmap bitmap(const std::string& text, const TextStyle& st) {
    TextBitmap b;
    EXPECT_TRUE(FontCache::getInstance()->render(text, st, b)) << text;
    return b;
  }
  static int width(const std::string& text, float px = 30, const std::string& font = "") {
    return bitmap(text, style(px, "", font)).width;
  }
};

// The columns (or rows) of a label's texture that hold ink: [first, last], or {-1, -1}.
std::pair<int, int> inkSpan(const Label* label, bool columns) {
  const Texture2D* tex = label->getTexture();
  if (!tex) return {-1, -1};
  const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
  const std::vector<uint8_t>& px = tex->getPixels();
  int first = -1, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 100) {
        const int at = columns ? x : y;
        if (first < 0 || at < first) first = at;
        last = std::max(last, at);
      }
  return {first, last};
}

TEST_F(TextTest, EachScriptIsDrawnByAFontMadeForIt) {
  struct Case {
    const char* text;
    const char* language;
    const char* family;
  } cases[] = {
      {"Ferrolin Carom", "", "DejaVu Sans"},
      {"Свободный шар", "ru", "DejaVu Sans"},
      {"Phạm lỗi", "vi", "DejaVu Sans"},
      {"안녕하세요", "", "Noto Sans CJK KR"},  // Hangul is Korean whatever the language asked
      {"안녕하세요", "en", "Noto Sans CJK KR"},
      {"日本語です", "ja", "Noto Sans CJK JP"},
      {"自由球", "zh_CN", "Noto Sans CJK SC"},
      {"自由球", "zh_TW", "Noto Sans CJK TC"},
      {"สวัสดี", "", "Noto Sans Thai UI"},
      {"नमस्ते", "", "Noto Sans Devanagari UI"},
  };
  for (const Case& c : cases) {
    const TextShape s = shape(c.text, c.language);
    EXPECT_EQ(s.families, std::vector<std::string>{c.family}) << c.text << " [" << c.language << "]";
    EXPECT_EQ(s.unknownGlyphs, 0) << c.text;
  }
  // Within one text each character goes to the font that has it: the Latin font first.
  EXPECT_EQ(shape("Score: 점수", "ko").families, (std::vector<std::string>{"DejaVu Sans", "Noto Sans CJK KR"}));
  // Hangul syllables are nearly an em wide (a missing-glyph box would be about 0.6 em).
  const float em = static_cast<float>(width("안녕하세요")) / 5 / 30;
  EXPECT_GT(em, 0.85f);
  EXPECT_LT(em, 1.05f);
}

TEST_F(TextTest, ShapingKernsPairsAndFormsConjuncts) {
  // HarfBuzz applies the font's kerning: "AV" is narrower than its letters side by side.
  EXPECT_LT(width("AV"), width("A") + width("V"));
  // Devanagari KSSA with the vowel sign I: four characters, two glyphs (a conjunct and the sign,
  // placed before it).
  const TextShape kssi = shape("क्षि", "hi");
  EXPECT_EQ(kssi.glyphs, 2);
  EXPECT_EQ(kssi.unknownGlyphs, 0);
  // A Thai vowel above its consonant takes no room of its own.
  EXPECT_EQ(width("กิ"), width("ก"));
}

TEST_F(TextTest, LinesBreakByEachScriptsRules) {
  struct Case {
    const char* text;
    float px;
    int box;
    int lines;
    const char* where;
  } cases[] = {
      {"the quick brown fox jumps over the lazy dog", 20, 120, 5, "at the spaces"},
      {"Supercalifragilistic", 20, 60, 4, "inside a word too long for a line"},
      {"日本語日本語日本語", 30, 100, 3, "between any two ideographs"},
      {"안녕 하세요", 30, 100, 2, "Korean between its words"},
      {"하세요하세요하세요", 30, 100, 3, "unless a Korean word is wider than the line"},
      {"สวัสดีครับยินดีต้อนรับ", 30, 150, 2, "Thai between words written without spaces"},
      {"one\ntwo\n\nfour", 20, 0, 4, "at every \"\\n\", an empty line too"},
  };
  for (const Case& c : cases) {
    TextStyle st = style(c.px);
    st.boxWidth = c.box;
    const TextBitmap b = bitmap(c.text, st);
    EXPECT_EQ(b.lineCount, c.lines) << c.where << ": " << c.text;
    if (c.box > 0) {
      EXPECT_EQ(b.width, c.box) << c.text;
    }
  }
  // The first line of "안녕 하세요" holds the first word only: ink ends about two syllables in.
  TextStyle st = style(30);
  st.boxWidth = 100;
  const TextBitmap kr = bitmap("안녕 하세요", st);
  int right = -1;
  for (int y = 0; y < kr.height / 2; ++y)
    for (int x = 0; x < kr.width; ++x)
      if (kr.alpha[static_cast<size_t>(y) * kr.width + x] > 100) right = std::max(right, x);
  EXPECT_GT(right, 40);
  EXPECT_LT(right, 65);
}

TEST_F(TextTest, LinesStackOnWholePixels) {
  for (float px : {13.0f, 20.0f, 27.5f}) {
    const TextBitmap one = bitmap("Hg", style(px));
    const TextBitmap three = bitmap("Hg\nHg\nHg", style(px));
    EXPECT_EQ(three.height, 3 * one.height) << px;
    EXPECT_EQ(three.width, one.width) << px;
  }
}

TEST_F(TextTest, MalformedTextStillRenders) {
  // A stray byte becomes U+FFFD and a NUL is dropped; the rest is drawn as usual.
  std::string bad = "a";
  bad += '\xff';
  bad += 'b';
  bad += '\0';
  bad += 'c';
  EXPECT_EQ(shape(bad).glyphs, 4);
  EXPECT_GT(width(bad), width("abc"));
  EXPECT_GT(width("\xe2\x82"), 0);  // a cut-off sequence
}

// A copy of DejaVu Sans Mono under a family name no installed font has.
bool writeRenamedFont(const std::string& path) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  auto replaceAll = [&bytes](const std::string& from, const std::string& to) {
    int n = 0;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()), ++n)
      bytes.replace(at, from.size(), to);
    return n;
  };
  auto utf16be = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string(1, '\0') + c;
    return out;
  };
  const std::string from = "DejaVu Sans Mono", to = "Ferrolin TestMon";  // the same length
  if (replaceAll(from, to) + replaceAll(utf16be(from), utf16be(to)) == 0) return false;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return true;
}

TEST_F(TextTest, AFontFileAmongTheResourcesDrawsItsLabels) {
  ASSERT_TRUE(writeRenamedFont(res("fonts/test-mono.ttf")));
  FontCache* fc = FontCache::getInstance();
  EXPECT_EQ(fc->familyFor("fonts/test-mono.ttf"), "Ferrolin TestMon");
  EXPECT_EQ(shape("iiii WWWW", "", "fonts/test-mono.ttf").families, std::vector<std::string>{"Ferrolin TestMon"});
  // Monospaced: narrow and wide letters take the same room; the default font tells them apart.
  EXPECT_EQ(width("iiii", 20, "fonts/test-mono.ttf"), width("WWWW", 20, "fonts/test-mono.ttf"));
  EXPECT_LT(width("iiii"), width("WWWW"));
  // What the file lacks comes from the fallback fonts.
  EXPECT_EQ(shape("Mono 한국어", "ko", "fonts/test-mono.ttf").families,
            (std::vector<std::string>{"Ferrolin TestMon", "Noto Sans CJK KR"}));

  // A missing file: the default font, reported once.
  LogCapture log;
  Label* a = Label::create("text", "fonts/nothere.ttf", 20);
  Label* b = Label::create("text", "fonts/nothere.ttf", 20);
  EXPECT_EQ(a->getContentSize(), Label::create("text", "", 20)->getContentSize());
  EXPECT_EQ(b->getContentSize(), a->getContentSize());
  EXPECT_EQ(fc->familyFor("fonts/nothere.ttf"), kDefaultFontName);
  const std::string lines = log.text();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_TRUE(log.contains("fonts/nothere.ttf"));
  // A family name is taken as it is.
  EXPECT_EQ(fc->familyFor("Noto Sans CJK JP"), "Noto Sans CJK JP");
  EXPECT_EQ(fc->familyFor(""), kDefaultFontName);
}

TEST_F(TextTest, TheTextLanguageChoosesTheRegionalFormOfIdeographs) {
  EXPECT_EQ(Label::getTextLanguage(), "");
  // "直" is drawn differently in Japan and in mainland China; the width stays one em.
  Label::setTextLanguage("ja");
  EXPECT_EQ(Label::getTextLanguage(), "ja");
  Label* ja = Label::create("直", "", 40);
  ASSERT_NE(ja->getTexture(), nullptr);
  const std::vector<uint8_t> japanese = ja->getTexture()->getPixels();
  Label::setTextLanguage("zh_CN");
  Label* zh = Label::create("直", "", 40);
  ASSERT_NE(zh->getTexture(), nullptr);
  EXPECT_EQ(ja->getContentSize(), zh->getContentSize());
  EXPECT_NE(zh->getTexture()->getPixels(), japanese);
  // A label rendered before the change keeps its look.
  EXPECT_EQ(ja->getTexture()->getPixels(), japanese);
}

TEST_F(TextTest, AlignmentPlacesTheInkInTheBox) {
  struct Case {
    TextHAlignment h;
    TextVAlignment v;
    int columnFrom, columnTo;  // where the ink of "ii" may be, in a 200 x 100 box
    int rowFrom, rowTo;
  } cases[] = {
      {TextHAlignment::Left, TextVAlignment::Top, 0, 30, 0, 40},
      {TextHAlignment::Center, TextVAlignment::Center, 85, 115, 30, 70},
      {TextHAlignment::Right, TextVAlignment::Bottom, 170, 199, 60, 99},
  };
  for (const Case& c : cases) {
    Label* l = Label::create("ii", "", 20, Size(200, 100), c.h, c.v);
    EXPECT_EQ(l->getContentSize(), Size(200, 100));
    const auto cols = inkSpan(l, true), rows = inkSpan(l, false);
    EXPECT_GE(cols.first, c.columnFrom) << int(c.h);
    EXPECT_LE(cols.second, c.columnTo) << int(c.h);
    EXPECT_GE(rows.first, c.rowFrom) << int(c.v);
    EXPECT_LE(rows.second, c.rowTo) << int(c.v);
  }
}

TEST_F(TextTest, EveryShippedStringTableRendersWithRealGlyphs) {
  // Each table in its language: every text is drawn without a missing glyph, by the default font
  // and the one font of the table's script.
  struct Table {
    const char* file;
    const char* language;
    const char* family;
  } tables[] = {
      {"string_e.xml", "en", "DejaVu Sans"},          {"string_de.xml", "de", "DejaVu Sans"},
      {"string_es.xml", "es", "DejaVu Sans"},         {"string_fr.xml", "fr", "DejaVu Sans"},
      {"string_it.xml", "it", "DejaVu Sans"},         {"string_pt.xml", "pt", "DejaVu Sans"},
      {"string_ru.xml", "ru", "DejaVu Sans"},         {"string_tr.xml", "tr", "DejaVu Sans"},
      {"string_in.xml", "in", "DejaVu Sans"},         {"string_vi.xml", "vi", "DejaVu Sans"},
      {"string_k.xml", "ko", "Noto Sans CJK KR"},     {"string_j.xml", "ja", "Noto Sans CJK JP"},
      {"string_zh.xml", "zh_TW", "Noto Sans CJK TC"}, {"string_zh_cn.xml", "zh_CN", "Noto Sans CJK SC"},
      {"string_th.xml", "th", "Noto Sans Thai UI"},   {"string_hi.xml", "hi", "Noto Sans Devanagari UI"},
      {"agree_k.xml", "ko", "Noto Sans CJK KR"},
  };
  const std::string dir = std::string(CAROM_RESOURCES_SRC) + "/raw/";
  int stringTables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    stringTables += entry.path().filename().string().rfind("string_", 0) == 0;
  EXPECT_EQ(stringTables, 16);

  for (const Table& t : tables) {
    Dictionary* dict = Dictionary::createWithContentsOfFile(dir + t.file);
    ASSERT_NE(dict, nullptr) << t.file;
    EXPECT_GT(dict->count(), 0u) << t.file;
    bool scriptFontUsed = false;
    for (const std::string& key : dict->allKeys()) {
      std::string text = dict->valueForKey(key);
      std::replace(text.begin(), text.end(), '|', '\n');
      TextStyle st = style(20, t.language);
      st.boxWidth = 438;  // the message popup's box
      const TextShape s = FontCache::getInstance()->shape(text, st);
      EXPECT_EQ(s.unknownGlyphs, 0) << t.file << " " << key << ": " << text;
      for (const std::string& family : s.families) {
        EXPECT_TRUE(family == t.family || family == kDefaultFontName) << t.file << " " << key << ": " << family;
        scriptFontUsed = scriptFontUsed || family == t.family;
      }
    }
    EXPECT_TRUE(scriptFontUsed) << t.file;
  }
}

}  // namespace
