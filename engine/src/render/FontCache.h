#pragma once
// Text to pixels with Pango on FreeType: HarfBuzz shapes each run, fontconfig picks a font for every
// character the named font lacks (by script and language: Noto for Korean, Japanese, Chinese, Thai
// and Devanagari), and Pango breaks the lines. A font name is a family name or a font file among
// the resources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextAlignment.h"

namespace engine {

// What a text takes room for, and its 8-bit coverage (rows from the top): the box grown on any side
// where ink reaches past it, with the box's top-left corner at (left, top).
struct TextBitmap {
  int width = 0;  // the box
  int height = 0;
  int lineCount = 0;
  int pixelsWide = 0;  // the coverage; 0 when nothing is drawn
  int pixelsHigh = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> alpha;
};

struct TextStyle {
  std::string fontName;     // family name or font file; empty for the default font
  float pixelSize = 12.0f;  // em size in pixels
  int boxWidth = 0;         // wrap at this width (pixels); 0: lines as long as they are
  int boxHeight = 0;        // fixed height (pixels); 0: as tall as the lines
  TextHAlignment hAlign = TextHAlignment::Left;
  TextVAlignment vAlign = TextVAlignment::Top;
  std::string language;  // language of the text ("ko", "zh_CN", ...); empty: the process locale's
};

// One laid-out line, in pixels of the text's box: x across it from the left, y down from its top.
// Right and bottom edges are exclusive.
struct TextLine {
  int start = 0;   // byte offset of the line's first character in the text Pango laid out (the text
  int length = 0;  // itself unless malformed UTF-8 or NUL had to be repaired), and its byte count
  int left = 0;    // the advances the line takes: where the pen starts and how far it moves
  int width = 0;
  // Where its glyphs put ink (all zero for a line without ink). Marks and overhanging glyphs may
  // reach past the advances, and past the box.
  int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

// What shaping made of a text: the glyphs, the fonts they come from and the lines.
struct TextShape {
  int glyphs = 0;                     // glyphs placed (a ligature or a conjunct counts once)
  int unknownGlyphs = 0;              // characters no installed font has (drawn as boxes)
  std::vector<std::string> families;  // family of each font used, in order of first use
  int width = 0;                      // the box `render` would make
  int height = 0;
  std::vector<TextLine> lines;
};

class FontCache {
 public:
  static FontCache* getInstance();
  static void destroyInstance();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Lays out UTF-8 text ("\n" breaks a line) and renders it. False when no font can be had.
  bool render(const std::string& text, const TextStyle& style, TextBitmap& out);
  // Shapes and places the text as `render` would, without drawing it.
  TextShape shape(const std::string& text, const TextStyle& style);
  // The family a font name stands for: a font file's own family, else the name (the default
  // family for an empty name or a font file that cannot be loaded).
  std::string familyFor(const std::string& fontName);

 private:
  FontCache();
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace engine
