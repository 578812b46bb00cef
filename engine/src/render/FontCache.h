#pragma once
// Text to pixels with FreeType. Fonts are found by family name through fontconfig (or as a font file
// among the resources); glyphs the font lacks come from the CJK fallback, so Korean, Japanese and
// Chinese show in any font.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/TextAlignment.h"

namespace engine {

constexpr const char* kFallbackFontName = "Noto Sans CJK KR";

// 8-bit coverage, rows from the top.
struct TextBitmap {
  int width = 0;
  int height = 0;
  int lineCount = 0;
  std::vector<uint8_t> alpha;
};

struct TextStyle {
  std::string fontName;     // family name or font file; empty for the default font
  float pixelSize = 12.0f;  // em size in pixels
  int boxWidth = 0;         // wrap at this width (pixels); 0: lines as long as they are
  int boxHeight = 0;        // fixed height (pixels); 0: as tall as the lines
  TextHAlignment hAlign = TextHAlignment::Left;
  TextVAlignment vAlign = TextVAlignment::Top;
};

class FontCache {
 public:
  static FontCache* getInstance();
  static void destroyInstance();
  ~FontCache();

  // Lays out UTF-8 text ("\n" breaks a line) and renders it. False when no font can be opened.
  bool render(const std::string& text, const TextStyle& style, TextBitmap& out);
  // The font file a family name resolves to ("" when none).
  std::string resolveFontFile(const std::string& fontName, int* faceIndex = nullptr);

 private:
  FontCache();
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace engine
