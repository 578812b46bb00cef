// Text through Pango: the font that draws each script, what shaping and line breaking make of a
// text (Thai words, Devanagari conjuncts, checked against Pango's own analysis and drawing), font
// files among the resources, the labels' language and alignment, and every string table the game
// ships drawn with real glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pango/pangoft2.h>

#include "EngineFixture.h"
#include "engine/base/Log.h"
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
  for (int y = 0; y < kr.top + kr.height / 2; ++y)
    for (int x = 0; x < kr.pixelsWide; ++x)
      if (kr.alpha[static_cast<size_t>(y) * kr.pixelsWide + x] > 100) right = std::max(right, x - kr.left);
  EXPECT_GT(right, 40);
  EXPECT_LT(right, 65);
}

// Byte offsets of a text where Pango's own analysis puts the start or the end of a word, and
// those where a cursor may stand (between characters, never inside a cluster). Thai words come
// from Pango's Thai dictionary; its UAX #29 word boundaries would fall between any two Thai
// characters, which says nothing of words.
struct WordEdges {
  std::vector<bool> edge;  // by byte offset, the end of the text included
  std::vector<bool> cursor;
};
WordEdges pangoWordEdges(const std::string& text, const char* language) {
  const int chars = static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
  std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_from_string(language),
                      attrs.data(), chars + 1);
  WordEdges e{std::vector<bool>(text.size() + 1), std::vector<bool>(text.size() + 1)};
  const char* p = text.c_str();
  for (int i = 0; i <= chars; ++i, p = g_utf8_next_char(p)) {
    const size_t at = static_cast<size_t>(p - text.c_str());
    e.edge[at] = attrs[static_cast<size_t>(i)].is_word_start || attrs[static_cast<size_t>(i)].is_word_end;
    e.cursor[at] = attrs[static_cast<size_t>(i)].is_cursor_position;
  }
  return e;
}

TEST_F(TextTest, ThaiWrapsBetweenWordsInANarrowBox) {
  // Every Thai text the game ships, in a box a third of the popup's: each line a wrap starts must
  // begin where Pango sees a word begin or end, unless the word is wider than the box.
  Dictionary* dict = Dictionary::createWithContentsOfFile(std::string(CAROM_RESOURCES_SRC) + "/raw/string_th.xml");
  ASSERT_NE(dict, nullptr);
  Label::setTextLanguage("th");
  TextStyle st = style(20, "th");
  st.boxWidth = 120;
  int wraps = 0, insideWords = 0;
  for (const std::string& key : dict->allKeys()) {
    std::string text = dict->valueForKey(key);
    std::replace(text.begin(), text.end(), '|', '\n');
    const WordEdges words = pangoWordEdges(text, "th");
    for (size_t i = 0; i < text.size(); ++i) insideWords += words.cursor[i] && !words.edge[i];
    const TextShape shape = FontCache::getInstance()->shape(text, st);
    EXPECT_EQ(Label::create(text, "", 20, Size(120, 0), TextHAlignment::Center)->getLineCount(),
              static_cast<int>(shape.lines.size()))
        << text;
    for (size_t n = 1; n < shape.lines.size(); ++n) {
      const auto at = static_cast<size_t>(shape.lines[n].start);
      ASSERT_LE(at, text.size());
      if (text[at - 1] == '\n') continue;  // the text's own line break
      ++wraps;
      if (words.edge[at]) continue;
      size_t from = at, to = at;
      while (from > 0 && !words.edge[from]) --from;
      while (to < text.size() && !words.edge[to]) ++to;
      const std::string word = text.substr(from, to - from);
      EXPECT_GT(FontCache::getInstance()->shape(word, style(20, "th")).width, st.boxWidth)
          << "broken inside \"" << word << "\" at byte " << at - from << " of: " << text;
    }
  }
  EXPECT_GT(wraps, 20);         // the box is narrow enough to wrap most texts several times
  EXPECT_GT(insideWords, 100);  // and a break between any two characters would land inside a word
}

// A text drawn by Pango itself, on a font map of its own, with the baseline on a pixel row (as the
// labels put it): coverage of w x h, rows from the top.
std::vector<uint8_t> pangoReference(const std::string& text, const char* language, float px, int& w, int& h) {
  PangoFontMap* map = pango_ft2_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  pango_context_set_language(context, pango_language_from_string(language));
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = pango_font_description_from_string(kDefaultFontName);
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const int pad = 8;
  w = std::max(ink.x + ink.width, logical.width) + 2 * pad;
  h = std::max(ink.y + ink.height, logical.height) + 2 * pad;
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h, 0);
  FT_Bitmap target;
  std::memset(&target, 0, sizeof target);
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  target.pitch = w;
  target.buffer = alpha.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  const int baseline = pango_layout_get_baseline(layout);
  pango_ft2_render_layout_subpixel(&target, layout, pad * PANGO_SCALE,
                                   pad * PANGO_SCALE + PANGO_UNITS_ROUND(baseline) - baseline);
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
  return alpha;
}

// The part of a coverage picture that holds ink.
struct Ink {
  int w = 0, h = 0;
  std::vector<int> alpha;
};
Ink cropInk(const std::vector<uint8_t>& alpha, int w, int h, int stride, int channel) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (alpha[(static_cast<size_t>(y) * w + x) * stride + channel]) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Ink ink;
  if (x1 < 0) return ink;
  ink.w = x1 - x0 + 1;
  ink.h = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ink.alpha.push_back(alpha[(static_cast<size_t>(y) * w + x) * stride + channel]);
  return ink;
}

// How far two inks are apart: the coverage that differs, as a share of the reference's coverage;
// 1 when their sizes differ.
double inkDistance(const Ink& a, const Ink& reference) {
  if (a.w != reference.w || a.h != reference.h || reference.alpha.empty()) return 1.0;
  long differ = 0, total = 0;
  for (size_t i = 0; i < a.alpha.size(); ++i) {
    differ += std::abs(a.alpha[i] - reference.alpha[i]);
    total += reference.alpha[i];
  }
  return total ? static_cast<double>(differ) / static_cast<double>(total) : 1.0;
}

Ink labelInk(const std::string& text) {
  Label* l = Label::create(text, "", 30);
  if (!l || !l->getTexture()) return {};
  const Texture2D* tex = l->getTexture();
  return cropInk(tex->getPixels(), tex->getPixelsWide(), tex->getPixelsHigh(), 4, 3);
}

TEST_F(TextTest, DevanagariConjunctsLookAsPangoItselfDrawsThem) {
  Label::setTextLanguage("hi");
  // Conjuncts and the moves shaping makes: KSSA with the vowel sign I drawn before it, TRA, the
  // stacked DVA with I, the repha of RA over the KA it precedes.
  for (const char* text : {"क्षि", "त्र", "द्वि", "र्क", "प्रतिद्वंद्वी"}) {
    int w = 0, h = 0;
    const std::vector<uint8_t> reference = pangoReference(text, "hi", 30, w, h);
    const Ink want = cropInk(reference, w, h, 1, 0);
    ASSERT_GT(want.w, 0) << text;
    const Ink got = labelInk(text);
    EXPECT_EQ(got.w, want.w) << text;
    EXPECT_EQ(got.h, want.h) << text;
    EXPECT_LT(inkDistance(got, want), 0.02) << text;
    // The same letters kept apart by a zero-width non-joiner (a half form and a full letter, no
    // conjunct) look plainly different: the comparison sees whether the conjunct was formed.
    std::string apart = text;
    apart.insert(apart.find("\xe0\xa5\x8d") + 3, "\xe2\x80\x8c");  // after the first virama
    EXPECT_GT(inkDistance(labelInk(apart), want), 0.2) << text;
  }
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
      st.boxWidth = 358;  // the message popup's box (each text in its own box: render_tables_test)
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
