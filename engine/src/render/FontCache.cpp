#include "render/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "engine/io/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    }
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

FontCache* g_cache = nullptr;

bool isBreakAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||   // CJK radicals, kana, ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
         (c >= 0x20000 && c <= 0x2FFFF);   // supplementary ideographs
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

struct Glyph {
  int face = -1;
  int advance = 0;  // pixels
  int left = 0, top = 0, width = 0, height = 0;
  size_t offset = 0;  // into the coverage store
  char32_t cp = 0;
};

}  // namespace

struct FontCache::Impl {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;  // by "path#index"
  std::map<std::string, std::pair<std::string, int>> resolved;

  ~Impl() {
    for (auto& kv : faces) FT_Done_Face(kv.second);
    if (library) FT_Done_FreeType(library);
  }

  std::pair<std::string, int> matchFamily(const std::string& family) {
    auto it = resolved.find(family);
    if (it != resolved.end()) return it->second;
    std::pair<std::string, int> result{"", 0};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pat) {
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pat, &res);
      if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
          result.first = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.second = index;
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    resolved[family] = result;
    return result;
  }

  std::pair<std::string, int> resolve(const std::string& name) {
    if (!name.empty() && (endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".ttc"))) {
      const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
      if (!path.empty()) return {path, 0};
    }
    return matchFamily(name.empty() ? kDefaultFontName : name);
  }

  FT_Face open(const std::pair<std::string, int>& file) {
    if (file.first.empty()) return nullptr;
    const std::string key = file.first + "#" + std::to_string(file.second);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.first.c_str(), file.second, &face) != 0) {
      log("FontCache: cannot open font %s", file.first.c_str());
      face = nullptr;
    }
    faces[key] = face;
    return face;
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

FontCache::FontCache() : m_impl(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&m_impl->library) != 0) {
    log("FontCache: FreeType does not start");
    m_impl->library = nullptr;
  }
  FcInit();
}

FontCache::~FontCache() = default;

std::string FontCache::resolveFontFile(const std::string& fontName, int* faceIndex) {
  auto r = m_impl->resolve(fontName);
  if (faceIndex) *faceIndex = r.second;
  return r.first;
}

bool FontCache::render(const std::string& text, const TextStyle& style, TextBitmap& out) {
  out = TextBitmap();
  if (!m_impl->library) return false;
  FT_Face faces[2] = {m_impl->open(m_impl->resolve(style.fontName)),
                      m_impl->open(m_impl->matchFamily(kFallbackFontName))};
  if (!faces[0]) faces[0] = m_impl->open(m_impl->matchFamily(kDefaultFontName));
  if (!faces[0]) return false;
  const FT_UInt px = static_cast<FT_UInt>(std::max(1.0f, std::round(style.pixelSize)));
  for (FT_Face f : faces)
    if (f) FT_Set_Pixel_Sizes(f, 0, px);

  // Load every glyph once: advance, placement and coverage.
  const std::vector<char32_t> cps = decodeUtf8(text);
  std::vector<Glyph> glyphs(cps.size());
  std::vector<uint8_t> store;
  bool used[2] = {false, false};
  for (size_t i = 0; i < cps.size(); ++i) {
    Glyph& g = glyphs[i];
    g.cp = cps[i];
    if (g.cp == '\n' || g.cp == '\r') continue;
    const char32_t cp = g.cp == '\t' ? ' ' : g.cp;
    int fi = 0;
    FT_UInt index = FT_Get_Char_Index(faces[0], cp);
    if (index == 0 && faces[1]) {
      const FT_UInt alt = FT_Get_Char_Index(faces[1], cp);
      if (alt != 0) {
        fi = 1;
        index = alt;
      }
    }
    FT_Face face = faces[fi];
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    used[fi] = true;
    const FT_GlyphSlot slot = face->glyph;
    g.face = fi;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.offset = store.size();
    store.resize(store.size() + static_cast<size_t>(g.width) * g.height);
    for (int r = 0; r < g.height; ++r) {
      const unsigned char* src = slot->bitmap.buffer + r * slot->bitmap.pitch;
      std::memcpy(&store[g.offset + static_cast<size_t>(r) * g.width], src, static_cast<size_t>(g.width));
    }
  }

  // Line metrics from the fonts in use (the primary one even for an empty text).
  used[0] = used[0] || !used[1];
  int ascender = 0, descender = 0, lineHeight = 0;
  for (int f = 0; f < 2; ++f) {
    if (!used[f] || !faces[f]) continue;
    const FT_Size_Metrics& m = faces[f]->size->metrics;
    ascender = std::max(ascender, static_cast<int>((m.ascender + 63) >> 6));
    descender = std::max(descender, static_cast<int>((-m.descender + 63) >> 6));
    lineHeight = std::max(lineHeight, static_cast<int>((m.height + 63) >> 6));
  }
  lineHeight = std::max(lineHeight, ascender + descender);

  // Break into lines: explicit breaks, then word wrap inside the box.
  struct Line {
    size_t begin, end;  // glyph range, trailing spaces excluded
    int width;
  };
  std::vector<Line> lines;
  const int box = style.boxWidth;
  auto widthOf = [&](size_t b, size_t e) {
    int w = 0;
    for (size_t i = b; i < e; ++i) w += glyphs[i].advance;
    return w;
  };
  auto pushLine = [&](size_t b, size_t e) {
    while (e > b && isSpace(glyphs[e - 1].cp)) --e;
    lines.push_back({b, e, widthOf(b, e)});
  };
  size_t start = 0;
  while (start <= glyphs.size()) {
    size_t end = start;
    while (end < glyphs.size() && glyphs[end].cp != '\n') ++end;
    // Paragraph [start, end).
    size_t lineBegin = start;
    int width = 0;
    size_t lastBreak = SIZE_MAX;  // glyph index where the next line would start
    for (size_t i = start; i < end; ++i) {
      const Glyph& g = glyphs[i];
      if (g.cp == '\r') continue;
      if (box > 0 && width + g.advance > box && i > lineBegin && !isSpace(g.cp)) {
        size_t next = lastBreak != SIZE_MAX && lastBreak > lineBegin ? lastBreak : i;
        pushLine(lineBegin, next);
        while (next < end && isSpace(glyphs[next].cp)) ++next;
        lineBegin = next;
        lastBreak = SIZE_MAX;
        width = widthOf(lineBegin, i);
      }
      width += g.advance;
      if (isSpace(g.cp)) lastBreak = i + 1;
      else if (isBreakAnywhere(g.cp)) lastBreak = i + 1;
      if (i + 1 < end && isBreakAnywhere(glyphs[i + 1].cp) && !isSpace(g.cp)) lastBreak = i + 1;
    }
    pushLine(lineBegin, end);
    start = end + 1;
  }

  int textWidth = 0;
  for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;
  out.width = box > 0 ? box : textWidth;
  out.height = style.boxHeight > 0 ? style.boxHeight : textHeight;
  out.lineCount = static_cast<int>(lines.size());
  if (out.width <= 0 || out.height <= 0) {
    out.width = std::max(out.width, 0);
    return true;
  }
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);

  int y0 = 0;
  if (style.vAlign == TextVAlignment::Center) y0 = (out.height - textHeight) / 2;
  if (style.vAlign == TextVAlignment::Bottom) y0 = out.height - textHeight;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    int x = 0;
    if (style.hAlign == TextHAlignment::Center) x = (out.width - l.width) / 2;
    if (style.hAlign == TextHAlignment::Right) x = out.width - l.width;
    const int baseline = y0 + static_cast<int>(li) * lineHeight + ascender;
    for (size_t i = l.begin; i < l.end; ++i) {
      const Glyph& g = glyphs[i];
      if (g.face < 0) continue;
      const int gx = x + g.left, gy = baseline - g.top;
      for (int r = 0; r < g.height; ++r) {
        const int yy = gy + r;
        if (yy < 0 || yy >= out.height) continue;
        for (int c = 0; c < g.width; ++c) {
          const int xx = gx + c;
          if (xx < 0 || xx >= out.width) continue;
          uint8_t& dst = out.alpha[static_cast<size_t>(yy) * out.width + xx];
          dst = std::max(dst, store[g.offset + static_cast<size_t>(r) * g.width + c]);
        }
      }
      x += g.advance;
    }
  }
  return true;
}

}  // namespace engine
