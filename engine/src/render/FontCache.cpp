#include "render/FontCache.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"

namespace engine {

namespace {

FontCache* g_cache = nullptr;

bool isFontFile(const std::string& name) {
  static const char* const kSuffixes[] = {".ttf", ".otf", ".ttc"};
  for (const char* suffix : kSuffixes) {
    const size_t n = std::strlen(suffix);
    if (name.size() <= n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) == suffix[i];
    if (same) return true;
  }
  return false;
}

// Pango takes valid UTF-8 only: malformed bytes become U+FFFD (as the bitmap-font labels read
// them) and NUL characters are dropped.
std::string validUtf8(const std::string& text) {
  bool plain = true;
  for (unsigned char c : text) plain = plain && c != 0 && c < 0x80;
  if (plain) return text;
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : decodeUtf8(text)) {
    if (cp == 0) continue;
    char buf[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), buf);
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool isHangul(gunichar c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

struct ByteRange {
  guint begin, end;
};

// Runs of two or more Hangul characters, as byte ranges of the text.
std::vector<ByteRange> hangulRuns(const std::string& text) {
  std::vector<ByteRange> runs;
  const char* const begin = text.c_str();
  const char* const end = begin + text.size();
  const char* run = nullptr;
  for (const char* p = begin;; p = g_utf8_next_char(p)) {
    const bool hangul = p < end && isHangul(g_utf8_get_char(p));
    if (hangul && !run) run = p;
    if (!hangul && run) {
      if (g_utf8_strlen(run, p - run) > 1)
        runs.push_back({static_cast<guint>(run - begin), static_cast<guint>(p - begin)});
      run = nullptr;
    }
    if (p >= end) break;
  }
  return runs;
}

void keepTogether(PangoLayout* layout, const std::vector<ByteRange>& ranges) {
  PangoAttrList* attrs = pango_attr_list_new();
  for (const ByteRange& r : ranges) {
    PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
    keep->start_index = r.begin;
    keep->end_index = r.end;
    pango_attr_list_insert(attrs, keep);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

// Korean breaks lines between words, at the spaces, where Unicode's rules would allow a break
// between any two syllables: each run of Hangul stays on one line, unless it is wider than a line
// and has to break inside.
void keepHangulWordsTogether(PangoLayout* layout, const std::string& text, int boxWidth) {
  if (boxWidth <= 0) return;
  const std::vector<ByteRange> runs = hangulRuns(text);
  if (runs.empty()) return;
  keepTogether(layout, runs);
  std::vector<ByteRange> fitting;
  for (const ByteRange& r : runs) {
    int line = 0, left = 0, right = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(r.begin), FALSE, &line, &left);
    const auto last = static_cast<int>(g_utf8_prev_char(text.c_str() + r.end) - text.c_str());
    pango_layout_index_to_line_x(layout, last, TRUE, &line, &right);
    if (std::abs(right - left) <= boxWidth * PANGO_SCALE) fitting.push_back(r);
  }
  if (fitting.size() != runs.size()) keepTogether(layout, fitting);
}

template <class T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

}  // namespace

struct FontCache::Impl {
  GPtr<PangoFontMap> fontMap;
  GPtr<PangoContext> context;
  std::map<std::string, std::string> fileFamilies;  // font file path -> its family ("" unusable)
  std::set<std::string> missingFiles;               // names reported once as not found

  // The family of a font file among the resources, added to fontconfig's fonts the first time.
  std::string fileFamily(const std::string& name) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
      if (missingFiles.insert(name).second) log("FontCache: no font file %s", name.c_str());
      return "";
    }
    auto it = fileFamilies.find(path);
    if (it != fileFamilies.end()) return it->second;
    std::string family;
    int faces = 0;
    if (FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces)) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(pat, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        family = reinterpret_cast<const char*>(fam);
      FcPatternDestroy(pat);
    }
    PangoFcFontMap* fc = PANGO_FC_FONT_MAP(fontMap.get());
    if (!family.empty() &&
        FcConfigAppFontAddFile(pango_fc_font_map_get_config(fc), reinterpret_cast<const FcChar8*>(path.c_str()))) {
      pango_fc_font_map_config_changed(fc);
    } else {
      log("FontCache: cannot load font file %s", path.c_str());
      family.clear();
    }
    fileFamilies[path] = family;
    return family;
  }

  std::string family(const std::string& fontName) {
    if (fontName.empty()) return kDefaultFontName;
    if (!isFontFile(fontName)) return fontName;
    const std::string f = fileFamily(fontName);
    return f.empty() ? kDefaultFontName : f;
  }

  // The C locale says nothing of a language, and Pango would then take it for one that writes
  // every script, so that no script chose its own language's fonts (Hangul would get the Japanese
  // face of the CJK fonts): text in it is taken as English.
  static PangoLanguage* language(const std::string& code) {
    if (!code.empty()) return pango_language_from_string(code.c_str());
    PangoLanguage* system = pango_language_get_default();
    const std::string name = pango_language_to_string(system);
    return name == "c" || name == "posix" ? pango_language_from_string("en") : system;
  }

  GPtr<PangoLayout> layout(const std::string& text, const TextStyle& style) {
    pango_context_set_language(context.get(), language(style.language));
    GPtr<PangoLayout> l(pango_layout_new(context.get()));
    // The named family first, then the default one; fontconfig finds the rest per character.
    PangoFontDescription* desc = pango_font_description_new();
    std::string families = family(style.fontName);
    if (families != kDefaultFontName) families += std::string(",") + kDefaultFontName;
    pango_font_description_set_family(desc, families.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0f, style.pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(l.get(), desc);
    pango_font_description_free(desc);
    if (style.boxWidth > 0) {
      pango_layout_set_width(l.get(), style.boxWidth * PANGO_SCALE);
      pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);  // words, and inside a word too long for a line
    }
    pango_layout_set_alignment(l.get(), style.hAlign == TextHAlignment::Center  ? PANGO_ALIGN_CENTER
                                        : style.hAlign == TextHAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
    const std::string valid = validUtf8(text);
    pango_layout_set_text(l.get(), valid.data(), static_cast<int>(valid.size()));
    keepHangulWordsTogether(l.get(), valid, style.boxWidth);
    return l;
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
  FcInit();
  m_impl->fontMap.reset(pango_ft2_font_map_new());
  // The process's fontconfig set-up, so that font files added from the resources reach Pango.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_impl->fontMap.get()), FcConfigGetCurrent());
  m_impl->context.reset(pango_font_map_create_context(m_impl->fontMap.get()));
}

FontCache::~FontCache() = default;

std::string FontCache::familyFor(const std::string& fontName) { return m_impl->family(fontName); }

namespace {

// Where `render` puts each line of a layout: on whole pixels, its height rounded up and its
// baseline rounded, so that the lines of a text stack exactly and glyphs sit on pixel rows.
// Coordinates are those of the text's box (the label's size), x from its left, y down from its top.
struct Placement {
  struct Line {
    PangoLayoutLine* line;
    int x;               // pen start, Pango units
    int baseline;        // pixels
    int top, bottom;     // the line's own rows
    PangoRectangle ink;  // pixels: where its glyphs put ink
  };
  std::vector<Line> lines;
  int width = 0;  // the box
  int height = 0;
  int textHeight = 0;  // the lines' own height; 0: not even an empty line, so no font at all
  // How far ink reaches past the box on each side (marks above a line, a vowel sign drawn before
  // the first letter, the hook of a last one): the coverage grows by as much so that none is cut.
  // Lines a fixed height leaves partly outside the box stay cut at it.
  int padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
};

Placement place(PangoLayout* layout, const TextStyle& style) {
  Placement p;
  struct Own {
    PangoLayoutLine* line;
    int x, baseline, top, bottom;
  };
  std::vector<Own> own;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle placed, logical;
    pango_layout_iter_get_line_extents(it, nullptr, &placed);
    pango_layout_line_get_extents(line, nullptr, &logical);
    const int ascent = PANGO_PIXELS(pango_layout_iter_get_baseline(it) - placed.y);
    const int height = PANGO_PIXELS_CEIL(placed.height);
    own.push_back({line, placed.x - logical.x, p.textHeight + ascent, p.textHeight, p.textHeight + height});
    p.textHeight += height;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  if (p.textHeight <= 0) return p;

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  pango_extents_to_pixels(&logical, nullptr);
  p.width = std::max(0, style.boxWidth > 0 ? style.boxWidth : logical.width);
  p.height = std::max(0, style.boxHeight > 0 ? style.boxHeight : p.textHeight);
  // Lines keep Pango's placement across the box; the block of lines sits as the style asks.
  int top = 0;
  if (style.vAlign == TextVAlignment::Center) top = (p.height - p.textHeight) / 2;
  if (style.vAlign == TextVAlignment::Bottom) top = p.height - p.textHeight;
  const int left = style.boxWidth > 0 ? 0 : -logical.x * PANGO_SCALE;
  for (const Own& o : own) {
    Placement::Line l{o.line, left + o.x, top + o.baseline, top + o.top, top + o.bottom, {}};
    PangoRectangle ink;
    pango_layout_line_get_extents(o.line, &ink, nullptr);
    if (ink.width > 0 && ink.height > 0) {
      l.ink.x = PANGO_PIXELS_FLOOR(l.x + ink.x);
      l.ink.y = l.baseline + PANGO_PIXELS_FLOOR(ink.y);
      l.ink.width = PANGO_PIXELS_CEIL(l.x + ink.x + ink.width) - l.ink.x;
      l.ink.height = l.baseline + PANGO_PIXELS_CEIL(ink.y + ink.height) - l.ink.y;
      if (l.top >= 0 && l.bottom <= p.height) {
        p.padLeft = std::max(p.padLeft, -l.ink.x);
        p.padRight = std::max(p.padRight, l.ink.x + l.ink.width - p.width);
        p.padTop = std::max(p.padTop, -l.ink.y);
        p.padBottom = std::max(p.padBottom, l.ink.y + l.ink.height - p.height);
      }
    }
    p.lines.push_back(l);
  }
  return p;
}

}  // namespace

bool FontCache::render(const std::string& text, const TextStyle& style, TextBitmap& out) {
  out = TextBitmap();
  GPtr<PangoLayout> layout = m_impl->layout(text, style);
  const Placement p = place(layout.get(), style);
  if (p.textHeight <= 0) return false;
  out.width = p.width;
  out.height = p.height;
  out.lineCount = static_cast<int>(p.lines.size());
  if (out.width <= 0 || out.height <= 0) return true;
  out.left = p.padLeft;
  out.top = p.padTop;
  out.pixelsWide = p.width + p.padLeft + p.padRight;
  out.pixelsHigh = p.height + p.padTop + p.padBottom;
  out.alpha.assign(static_cast<size_t>(out.pixelsWide) * out.pixelsHigh, 0);

  FT_Bitmap target;
  std::memset(&target, 0, sizeof target);
  target.rows = static_cast<unsigned>(out.pixelsHigh);
  target.width = static_cast<unsigned>(out.pixelsWide);
  target.pitch = out.pixelsWide;
  target.buffer = out.alpha.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  for (const Placement::Line& l : p.lines)
    pango_ft2_render_layout_line_subpixel(&target, l.line, out.left * PANGO_SCALE + l.x,
                                          (out.top + l.baseline) * PANGO_SCALE);
  return true;
}

TextShape FontCache::shape(const std::string& text, const TextStyle& style) {
  TextShape result;
  GPtr<PangoLayout> layout = m_impl->layout(text, style);
  result.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout.get());
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;  // the end of a line
    for (int i = 0; i < run->glyphs->num_glyphs; ++i)
      if (run->glyphs->glyphs[i].glyph != PANGO_GLYPH_EMPTY) ++result.glyphs;
    PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
    const char* family = pango_font_description_get_family(desc);
    if (family && std::find(result.families.begin(), result.families.end(), family) == result.families.end())
      result.families.emplace_back(family);
    pango_font_description_free(desc);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);

  const Placement p = place(layout.get(), style);
  result.width = p.width;
  result.height = p.height;
  for (const Placement::Line& l : p.lines) {
    PangoRectangle logical;
    pango_layout_line_get_extents(l.line, nullptr, &logical);
    TextLine line;
    line.start = l.line->start_index;
    line.length = l.line->length;
    line.left = PANGO_PIXELS_FLOOR(l.x + logical.x);
    line.width = PANGO_PIXELS_CEIL(l.x + logical.x + logical.width) - line.left;
    if (l.ink.width > 0) {
      line.inkLeft = l.ink.x;
      line.inkTop = l.ink.y;
      line.inkRight = l.ink.x + l.ink.width;
      line.inkBottom = l.ink.y + l.ink.height;
    }
    result.lines.push_back(line);
  }
  return result;
}

}  // namespace engine
