// Text to pixels in a browser: the page's own 2-D canvas shapes the text with the system's fonts
// (its fallback finds Noto for Korean, Japanese, Chinese, Thai and Devanagari), this file breaks
// the lines as the desktop's layout does (between words, inside a word only when it is wider than
// the box, Korean at its spaces) and the canvas draws them; the coverage is read back as 8-bit
// alpha. The interface and the box, alignment and line rules are those of FontCache.h. What the
// page cannot tell: which font drew a character (the families are the one asked for) and whether
// any font had it (unknownGlyphs stays 0).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "render/FontCache.h"

// Lays the text out and, when `draw` is set, draws it (text_library.js, the page's side).
extern "C" uint8_t* ferrolin_text_run(const char* text, const char* family, float px, int boxWidth, int boxHeight,
                                      int hAlign, int vAlign, const char* lang, int draw, int* out, int maxLines);

namespace engine {

namespace {

FontCache* g_cache = nullptr;
constexpr int kMaxLines = 512;
constexpr int kHeader = 9;
constexpr int kPerLine = 8;

// The text as the layout takes it: malformed bytes and NUL become U+FFFD, as on the desktop.
std::string validText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : decodeUtf8(text)) {
    if (cp == 0) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int alignCode(TextHAlignment a) { return a == TextHAlignment::Center ? 1 : a == TextHAlignment::Right ? 2 : 0; }
int alignCode(TextVAlignment a) { return a == TextVAlignment::Center ? 1 : a == TextVAlignment::Bottom ? 2 : 0; }

}  // namespace

struct FontCache::Impl {
  std::vector<int> scratch = std::vector<int>(kHeader + kMaxLines * kPerLine);

  uint8_t* run(const std::string& text, const TextStyle& style, bool draw, const std::string& family) {
    std::fill(scratch.begin(), scratch.end(), 0);
    return ferrolin_text_run(text.c_str(), family.c_str(), style.pixelSize, style.boxWidth, style.boxHeight,
                             alignCode(style.hAlign), alignCode(style.vAlign), style.language.c_str(), draw ? 1 : 0,
                             scratch.data(), kMaxLines);
  }
};

FontCache* FontCache::getInstance() {
  if (!g_cache) g_cache = new FontCache();
  return g_cache;
}

void FontCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

FontCache::FontCache() : m_impl(std::make_unique<Impl>()) {}
FontCache::~FontCache() = default;

std::string FontCache::familyFor(const std::string& fontName) {
  // Font files are not loaded into the page: their names stand for the default family, as a font
  // file that cannot be loaded does on the desktop.
  static const char* const kSuffixes[] = {".ttf", ".otf", ".ttc"};
  for (const char* suffix : kSuffixes) {
    const size_t n = std::strlen(suffix);
    if (fontName.size() > n && strcasecmp(fontName.c_str() + fontName.size() - n, suffix) == 0) return kDefaultFontName;
  }
  return fontName.empty() ? kDefaultFontName : fontName;
}

bool FontCache::render(const std::string& text, const TextStyle& style, TextBitmap& out) {
  out = TextBitmap();
  const std::string valid = validText(text);
  uint8_t* pixels = m_impl->run(valid, style, true, familyFor(style.fontName));
  const std::vector<int>& r = m_impl->scratch;
  out.width = r[0];
  out.height = r[1];
  out.lineCount = r[2];
  if (pixels) {
    out.pixelsWide = r[3];
    out.pixelsHigh = r[4];
    out.left = r[5];
    out.top = r[6];
    out.alpha.assign(pixels, pixels + static_cast<size_t>(out.pixelsWide) * out.pixelsHigh);
    std::free(pixels);
  }
  return true;
}

TextShape FontCache::shape(const std::string& text, const TextStyle& style) {
  TextShape shape;
  const std::string family = familyFor(style.fontName);
  m_impl->run(validText(text), style, false, family);
  const std::vector<int>& r = m_impl->scratch;
  shape.width = r[0];
  shape.height = r[1];
  shape.glyphs = r[7];
  shape.unknownGlyphs = r[8];
  shape.families.push_back(family);
  const int lines = std::min(r[2], kMaxLines);
  for (int i = 0; i < lines; ++i) {
    const int* l = &r[kHeader + i * kPerLine];
    TextLine line;
    line.start = l[0];
    line.length = l[1];
    line.left = l[2];
    line.width = l[3];
    line.inkLeft = l[4];
    line.inkTop = l[5];
    line.inkRight = l[6];
    line.inkBottom = l[7];
    shape.lines.push_back(line);
  }
  return shape;
}

}  // namespace engine
