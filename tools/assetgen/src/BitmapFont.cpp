// The score font "fonts/num.fnt" (AngelCode BMFont text format) with its page "fonts/num.png":
// gold digits with a dark outline, rendered with FreeType from DejaVu Sans Bold.
#include <fontconfig/fontconfig.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Encode.h"
#include "Registry.h"
#include "Style.h"
#include "Tree.h"

namespace assetgen {

namespace {

constexpr int kPixelSize = 40;
constexpr int kOutline = 3;
// One pixel more than the outline: the outline weight reaches 0.5 at distance 3 and 0 at distance
// 4, so the padded bitmap keeps an empty rim and the outline is not cut off.
constexpr int kPad = kOutline + 1;
constexpr int kPageW = 256;
const char* const kChars = "0123456789xX+-%,.:/ ";

std::string fontFile() {
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
  // Both substitutions have to run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(cfg, pat, &res);
  std::string path;
  FcChar8* file = nullptr;
  // The string belongs to the match pattern, so it is copied into path before that pattern is
  // destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  FcConfigDestroy(cfg);
  if (path.empty()) throw std::runtime_error("fontconfig found no DejaVu Sans Bold");
  return path;
}

// The bearings are relative to the pen position on the baseline, with top counted upwards. A width
// of 0 marks a character without a bitmap, which gets no place on the page.
struct Glyph {
  int code;
  int w = 0, h = 0;       // bitmap with padding
  int left = 0, top = 0;  // bearing of the padded bitmap
  int advance = 0;
  std::vector<uint8_t> fill;  // coverage of the glyph
  std::vector<uint8_t> edge;  // coverage of glyph plus outline
  int x = 0, y = 0;           // place on the page
};

// Works in passes: render and outline each character, pack the bitmaps, blend them onto the page,
// then write the page and its description. The glyphs hold their own copies of the pixels, so the
// face can be closed before packing.
void writeFont(Tree& tree) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType failed to start");
  FT_Face face;
  const std::string path = fontFile();
  if (FT_New_Face(lib, path.c_str(), 0, &face)) throw std::runtime_error("cannot open font " + path);
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  // FreeType gives these metrics in 1/64 pixel, hence the shift by 6. The line height grows by an
  // outline above and below.
  const int ascender = int(face->size->metrics.ascender >> 6);
  const int lineHeight = int(face->size->metrics.height >> 6) + 2 * kOutline;

  std::vector<Glyph> glyphs;
  for (const char* p = kChars; *p; ++p) {
    Glyph g;
    g.code = static_cast<unsigned char>(*p);
    // A character that fails to load is left out of the list, and so out of the count written to
    // the description.
    if (FT_Load_Char(face, FT_ULong(g.code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
    const FT_GlyphSlot s = face->glyph;
    g.advance = int(s->advance.x >> 6) + kOutline;
    // The space ends up here: it has an advance but no pixels, and must still be listed so that
    // text keeps its gaps.
    if (s->bitmap.width == 0 || s->bitmap.rows == 0) {
      glyphs.push_back(g);
      continue;
    }
    const int bw = int(s->bitmap.width), bh = int(s->bitmap.rows);
    g.w = bw + 2 * kPad;
    g.h = bh + 2 * kPad;
    // Padding moves the bitmap's corner left and up, so the bearings shift by the same amount and
    // the digit itself stays in place.
    g.left = s->bitmap_left - kPad;
    g.top = s->bitmap_top + kPad;
    g.fill.assign(size_t(g.w) * g.h, 0);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x)
        g.fill[size_t(y + kPad) * g.w + x + kPad] = s->bitmap.buffer[y * s->bitmap.pitch + x];
    // outline: the largest coverage within a disc of the outline radius
    g.edge.assign(g.fill.size(), 0);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        double best = 0;
        for (int dy = -kOutline - 1; dy <= kOutline + 1; ++dy)
          for (int dx = -kOutline - 1; dx <= kOutline + 1; ++dx) {
            const int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= g.w || sy >= g.h) continue;
            const double d = std::sqrt(double(dx * dx + dy * dy));
            // The weight is 1 up to 2.5 pixels, 0.5 at 3 and 0 from 3.5 on, which softens the rim.
            // An offset of (2, 2) is 2.83 away and weighs about 0.67.
            const double w = std::clamp(kOutline + 0.5 - d, 0.0, 1.0);
            best = std::max(best, w * g.fill[size_t(sy) * g.w + sx]);
          }
        g.edge[size_t(y) * g.w + x] = uint8_t(std::lround(best));
      }
    glyphs.push_back(g);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // shelf packing, one pixel apart
  int x = 1, y = 1, rowH = 0;
  for (Glyph& g : glyphs) {
    if (g.w == 0) continue;
    // The extra 1 keeps a free column at the right edge: a glyph 40 wide still fits at x = 215
    // (215 + 40 + 1 = 256) but moves to the next shelf at 216.
    if (x + g.w + 1 > kPageW) {
      x = 1;
      y += rowH + 1;
      rowH = 0;
    }
    g.x = x;
    g.y = y;
    x += g.w + 1;
    rowH = std::max(rowH, g.h);
  }
  int pageH = 16;
  while (pageH < y + rowH + 1) pageH *= 2;

  std::vector<uint8_t> page(size_t(kPageW) * pageH * 4, 0);
  const Color outline = pal::woodDark.shade(-0.5);
  const Color top = Color::hex(0xFFF3B8), bottom = Color::hex(0xF2A81E);
  for (const Glyph& g : glyphs) {
    for (int gy = 0; gy < g.h; ++gy) {
      // the gold runs top to bottom over the cap height, the same for every glyph
      const double t = std::clamp(double(ascender - (g.top - gy)) / ascender, 0.0, 1.0);
      // g.top - gy is the row's height above the baseline, so t is 0 at the ascender, 1 at the
      // baseline, and rows further down keep the bottom colour.
      const Color fc = top.mix(bottom, t);
      for (int gx = 0; gx < g.w; ++gx) {
        const double af = g.fill[size_t(gy) * g.w + gx] / 255.0, ao = g.edge[size_t(gy) * g.w + gx] / 255.0;
        // Gold is laid over the outline. With af = 0.5 and ao = 1 the pixel is opaque and half
        // gold, half outline; dividing by a in mixc gives the straight colour that encodePngRgba
        // takes.
        const double a = af + ao * (1 - af);
        // Skipping empty pixels also avoids a division by zero in mixc.
        if (a <= 0) continue;
        auto mixc = [&](double f, double o) { return (f * af + o * ao * (1 - af)) / a; };
        uint8_t* px = &page[(size_t(g.y + gy) * kPageW + g.x + gx) * 4];
        px[0] = uint8_t(std::lround(mixc(fc.r, outline.r) * 255));
        px[1] = uint8_t(std::lround(mixc(fc.g, outline.g) * 255));
        px[2] = uint8_t(std::lround(mixc(fc.b, outline.b) * 255));
        px[3] = uint8_t(std::lround(a * 255));
      }
    }
  }
  tree.write("fonts/num.png", encodePngRgba(page.data(), kPageW, pageH));

  std::string fnt;
  char line[256];
  std::snprintf(line, sizeof line,
                "info face=\"DejaVu Sans Bold\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
                "aa=1 padding=0,0,0,0 spacing=1,1 outline=%d\n",
                kPixelSize, kOutline);
  fnt += line;
  std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight,
                ascender + kOutline, kPageW, pageH);
  fnt += line;
  fnt += "page id=0 file=\"num.png\"\n";
  std::snprintf(line, sizeof line, "chars count=%zu\n", glyphs.size());
  fnt += line;
  for (const Glyph& g : glyphs) {
    // yoffset runs from the top of the line down to the bitmap and must use the same ascender +
    // kOutline as base above. With an ascender of 37 and g.top = 33 it is 37 + 3 - 33 = 7.
    std::snprintf(line, sizeof line,
                  "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n", g.code,
                  g.w ? g.x : 0, g.w ? g.y : 0, g.w, g.h, g.left, g.w ? ascender + kOutline - g.top : 0, g.advance);
    fnt += line;
  }
  tree.write("fonts/num.fnt", std::vector<uint8_t>(fnt.begin(), fnt.end()));
}

}  // namespace

// One entry stands for both files, since writeFont stores the page as well as the description.
void addBitmapFont(Registry& r) { r.file("fonts/num.fnt", writeFont); }

}  // namespace assetgen
