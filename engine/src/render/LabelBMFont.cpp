/*
 * Draws text from pre-rendered glyph pages described by a text font file. BMFontConfiguration
 * parses the description into glyphs, kerning pairs and page textures, and is shared between
 * labels through a cache keyed by full path. A label turns its text into quads in layout, which
 * runs again after each change of text, width or alignment; draw only colours those quads and
 * passes them to the quad batch. Pens, offsets and line widths are whole pixels, divided by the
 * content scale factor when they become quads and content size. m_quads and m_quadPages run in
 * parallel and must grow together.
 */
#include "engine/render/LabelBMFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "render/FontCache.h"
#include "render/QuadBatch.h"

namespace engine {

namespace {
// Each entry owns the reference its configuration was created with, which purgeCache gives back.
// Labels hold references of their own, so those in use outlive a purge.
std::map<std::string, BMFontConfiguration*>& configs() {
  static std::map<std::string, BMFontConfiguration*> m;
  return m;
}

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string* tag) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && line[i] == ' ') ++i;
  size_t j = i;
  while (j < n && line[j] != ' ') ++j;
  *tag = line.substr(i, j - i);
  i = j;
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t eq = line.find('=', i);
    // Whatever is left without an equals sign is ignored.
    if (eq == std::string::npos) break;
    const std::string key = line.substr(i, eq - i);
    i = eq + 1;
    std::string value;
    if (i < n && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      // An unclosed quote takes the rest of the line as its value; i then passes n and the loop
      // ends.
      const size_t end = close == std::string::npos ? n : close;
      value = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = i;
      while (end < n && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      value = line.substr(i, end - i);
      i = end;
    }
    // When a key is repeated on a line, the last value wins.
    out[key] = value;
  }
  return out;
}

// Sizes and offsets of a font description are pixels of a texture (at most 4096 wide): larger
// values are no font's, and clamping them keeps every sum of the layout far inside an int.
constexpr int kMaxMetric = 4096;
// Code points a label lays out; with metrics clamped, pens and heights then stay below 2^29.
constexpr size_t kMaxLaidOut = 65536;

int toInt(const std::map<std::string, std::string>& f, const char* key) {
  auto it = f.find(key);
  if (it == f.end()) return 0;
  try {
    // stoi stops at the first character that is no digit, so "12.7" gives 12, and 5000 is clamped
    // to 4096. It throws for text without a number or beyond an int, and both cases end as 0.
    return std::clamp(std::stoi(it->second), -kMaxMetric, kMaxMetric);
  } catch (...) {
    return 0;
  }
}
// A character's code point, or -1 when the field is missing or names none.
long long codePoint(const std::map<std::string, std::string>& f, const char* key) {
  auto it = f.find(key);
  if (it == f.end()) return -1;
  char* end = nullptr;
  const long long v = std::strtoll(it->second.c_str(), &end, 10);
  // An unmoved end pointer means no digits were read. The upper bound is the last Unicode code
  // point.
  if (end == it->second.c_str() || v < 0 || v > 0x10FFFF) return -1;
  return v;
}
}  // namespace

// The returned pointer is borrowed from the cache; retain it to keep it. A file that fails to
// parse is not remembered, so the next call reads it again.
BMFontConfiguration* BMFontConfiguration::get(const std::string& fntFile) {
  const std::string path = FileUtils::getInstance()->fullPathForFilename(fntFile);
  if (path.empty()) {
    log("LabelBMFont: no font file \"%s\"", fntFile.c_str());
    return nullptr;
  }
  auto it = configs().find(path);
  if (it != configs().end()) return it->second;
  BMFontConfiguration* c = new BMFontConfiguration();
  if (!c->parse(FileUtils::getInstance()->getStringFromFile(path), path)) {
    log("LabelBMFont: \"%s\" is not a usable text font description", fntFile.c_str());
    delete c;
    return nullptr;
  }
  configs()[path] = c;
  return c;
}

void BMFontConfiguration::purgeCache() {
  for (auto& kv : configs()) kv.second->release();
  configs().clear();
}

BMFontConfiguration::~BMFontConfiguration() {
  for (Texture2D* t : m_pages)
    if (t) t->release();
}

bool BMFontConfiguration::parse(const std::string& text, const std::string& fntPath) {
  // Page files are looked up beside the description. For a path without a slash, npos + 1 wraps to
  // 0 and the directory is empty.
  const std::string dir = fntPath.substr(0, fntPath.find_last_of('/') + 1);
  std::istringstream in(text);
  std::string line, tag;
  bool sawCommon = false;
  while (std::getline(in, line)) {
    const auto f = fields(line, &tag);
    if (tag == "common") {
      m_nLineHeight = toInt(f, "lineHeight");
      m_nBase = toInt(f, "base");
      sawCommon = true;
    } else if (tag == "page") {
      const int id = toInt(f, "id");
      auto file = f.find("file");
      // The limit on the id also bounds the resize below. Returning early is fine for pages
      // already loaded, since the destructor releases them.
      if (id < 0 || id > 255 || file == f.end()) return false;
      Texture2D* tex = TextureCache::getInstance()->addImage(dir + file->second);
      if (!tex) return false;
      // Ids may arrive in any order or with gaps; a slot without a page stays null.
      if (m_pages.size() <= static_cast<size_t>(id)) m_pages.resize(static_cast<size_t>(id) + 1, nullptr);
      // Retained before the slot's old texture is released, because a repeated page line may name
      // the same texture.
      tex->retain();
      if (m_pages[id]) m_pages[id]->release();
      m_pages[id] = tex;
    } else if (tag == "char") {
      Glyph g;
      g.rect = Rect(static_cast<float>(toInt(f, "x")), static_cast<float>(toInt(f, "y")),
                    static_cast<float>(toInt(f, "width")), static_cast<float>(toInt(f, "height")));
      g.xOffset = toInt(f, "xoffset");
      g.yOffset = toInt(f, "yoffset");
      g.xAdvance = toInt(f, "xadvance");
      g.page = toInt(f, "page");
      const long long id = codePoint(f, "id");
      // A character without a usable id is skipped and does not fail the whole font.
      if (id >= 0) m_glyphs[static_cast<char32_t>(id)] = g;
    } else if (tag == "kerning") {
      const long long first = codePoint(f, "first"), second = codePoint(f, "second");
      if (first >= 0 && second >= 0)
        m_kerning[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = toInt(f, "amount");
    }
  }
  if (!sawCommon || m_pages.empty() || m_glyphs.empty()) return false;
  // A glyph on a page that does not exist would draw from nothing.
  for (auto it = m_glyphs.begin(); it != m_glyphs.end();) {
    const int p = it->second.page;
    // Checked after the whole file is read, because a char line may come before its page line.
    // layout relies on this when it uses the page's texture without a null check.
    if (p < 0 || static_cast<size_t>(p) >= m_pages.size() || !m_pages[p])
      it = m_glyphs.erase(it);
    else
      ++it;
  }
  return !m_glyphs.empty();
}

const BMFontConfiguration::Glyph* BMFontConfiguration::glyph(char32_t cp) const {
  auto it = m_glyphs.find(cp);
  return it == m_glyphs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::kerning(char32_t first, char32_t second) const {
  if (m_kerning.empty()) return 0;
  // The pair is ordered: an amount stored for A then V says nothing about V then A.
  auto it = m_kerning.find({first, second});
  return it == m_kerning.end() ? 0 : it->second;
}

Texture2D* BMFontConfiguration::page(int id) const {
  return id >= 0 && static_cast<size_t>(id) < m_pages.size() ? m_pages[id] : nullptr;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
  return create(text, fntFile, 0, TextHAlignment::Left);
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment align) {
  LabelBMFont* l = new LabelBMFont();
  if (l->initWithString(text, fntFile, width, align)) return static_cast<LabelBMFont*>(l->autorelease());
  delete l;
  return nullptr;
}

LabelBMFont::LabelBMFont() { m_anchorPoint = Vec2(0.5f, 0.5f); }

LabelBMFont::~LabelBMFont() {
  if (m_pConfig) m_pConfig->release();
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment align) {
  BMFontConfiguration* config = BMFontConfiguration::get(fntFile);
  if (!config) return false;
  // The new configuration is retained before the old one is released, since both may be the same
  // object. An unknown font has returned by now and left the label as it was.
  config->retain();
  if (m_pConfig) m_pConfig->release();
  m_pConfig = config;
  m_strText = text;
  m_fWidth = width;
  m_align = align;
  layout();
  return true;
}

void LabelBMFont::setString(const std::string& text) {
  if (text == m_strText) return;
  m_strText = text;
  layout();
}

void LabelBMFont::setAlignment(TextHAlignment align) {
  if (align == m_align) return;
  m_align = align;
  layout();
}

void LabelBMFont::setWidth(float width) {
  if (width == m_fWidth) return;
  m_fWidth = width;
  layout();
}

void LabelBMFont::layout() {
  // Cleared before the check below, so a label without a font has nothing to draw.
  m_quads.clear();
  m_quadPages.clear();
  if (!m_pConfig) return;
  const float f = Director::getInstance()->getContentScaleFactor();
  std::vector<char32_t> cps = decodeUtf8(m_strText);
  if (cps.size() > kMaxLaidOut) {
    log("LabelBMFont: a text of %zu characters is cut to %zu", cps.size(), kMaxLaidOut);
    cps.resize(kMaxLaidOut);
  }

  // Pen positions in pixels; lines break at "\n" and, with a width, before a word that overflows.
  struct Placed {
    const BMFontConfiguration::Glyph* g;
    int x;
    size_t line;
    bool space;
  };
  std::vector<Placed> placed;
  placed.reserve(cps.size());
  size_t lines = 1;
  // The width is in label units and the pens are in pixels; 0 turns wrapping off.
  const int maxWidth = m_fWidth > 0 ? static_cast<int>(m_fWidth * f) : 0;
  int pen = 0;
  char32_t prev = 0;
  size_t lineFirst = 0;         // first placed glyph of the current line
  size_t lastSpace = SIZE_MAX;  // last space placed on the current line
  for (char32_t cp : cps) {
    if (cp == '\n') {
      ++lines;
      pen = 0;
      // No kerning is applied across a line break.
      prev = 0;
      lineFirst = placed.size();
      lastSpace = SIZE_MAX;
      continue;
    }
    const BMFontConfiguration::Glyph* g = m_pConfig->glyph(cp);
    // A character the font lacks takes no room and leaves prev alone, so its neighbours are kerned
    // as if they were adjacent.
    if (!g) continue;
    int kern = prev ? m_pConfig->kerning(prev, cp) : 0;
    // Spaces never cause a break and may hang past the width. The last condition lets a glyph
    // wider than the whole line stay on it, which avoids empty lines.
    if (maxWidth > 0 && cp != ' ' && pen + kern + g->xAdvance > maxWidth && placed.size() > lineFirst) {
      // Carry the current word to a new line; a word longer than the line breaks where it is.
      const size_t moveFrom = lastSpace != SIZE_MAX ? lastSpace + 1 : placed.size();
      // With advances of 10 and a width of 50, "ab cdef" overflows at e: c stands at 30, so the
      // shift is 30, c and d move to 0 and 10, and the pen goes from 50 to 20, where e follows.
      // With nothing to carry, the shift is the pen itself and the new line starts at 0.
      const int shift = moveFrom < placed.size() ? placed[moveFrom].x : pen;
      for (size_t k = moveFrom; k < placed.size(); ++k) {
        placed[k].x -= shift;
        // Line indices count from 0, so lines, not yet incremented, is the index of the new line.
        placed[k].line = lines;
      }
      pen -= shift;
      // The glyph now opens a line and has no neighbour on its left. When a word was carried
      // along, its previous letter came too and the kerning still holds.
      if (moveFrom == placed.size()) kern = 0;
      ++lines;
      lineFirst = moveFrom;
      lastSpace = SIZE_MAX;
    }
    pen += kern;
    placed.push_back({g, pen, lines - 1, cp == ' '});
    if (cp == ' ') lastSpace = placed.size() - 1;
    pen += g->xAdvance;
    prev = cp;
  }
  // Line widths without trailing spaces.
  std::vector<int> lineWidths(lines, 0);
  for (const Placed& p : placed)
    if (!p.space) lineWidths[p.line] = std::max(lineWidths[p.line], p.x + p.g->xAdvance);

  const int lineHeight = m_pConfig->getLineHeight();
  int width = 0;
  for (int w : lineWidths) width = std::max(width, w);
  // Centred and right-aligned lines are placed within the full wrap width; left-aligned text
  // shrinks to its widest line.
  if (maxWidth > 0 && m_align != TextHAlignment::Left) width = std::max(width, maxWidth);
  const int height = static_cast<int>(lineWidths.size()) * lineHeight;
  setContentSize(Size(width / f, height / f));

  m_quads.reserve(placed.size());
  m_quadPages.reserve(placed.size());
  for (const Placed& p : placed) {
    const BMFontConfiguration::Glyph& g = *p.g;
    // Glyphs without an area, as spaces often are, have done their part by moving the pen.
    if (g.rect.size.width <= 0 || g.rect.size.height <= 0) continue;
    Texture2D* tex = m_pConfig->page(g.page);
    const float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    int shift = 0;
    // With a width of 200 and a line of 150, centring shifts by 25 and right alignment by 50.
    if (m_align == TextHAlignment::Center) shift = (width - lineWidths[p.line]) / 2;
    if (m_align == TextHAlignment::Right) shift = width - lineWidths[p.line];
    const float left = static_cast<float>(p.x + g.xOffset + shift);
    const float top = static_cast<float>(height - static_cast<int>(p.line) * lineHeight - g.yOffset);
    Quad q;
    q.bl.x = q.tl.x = left / f;
    q.br.x = q.tr.x = (left + g.rect.size.width) / f;
    q.tl.y = q.tr.y = top / f;
    q.bl.y = q.br.y = (top - g.rect.size.height) / f;
    q.bl.u = q.tl.u = g.rect.origin.x / tw;
    q.br.u = q.tr.u = g.rect.getMaxX() / tw;
    // The description measures y from the top of the page, so the quad's top edge takes the
    // smaller v.
    q.tl.v = q.tr.v = g.rect.origin.y / th;
    q.bl.v = q.br.v = g.rect.getMaxY() / th;
    m_quads.push_back(q);
    m_quadPages.push_back(g.page);
  }
}

void LabelBMFont::draw() {
  if (m_quads.empty() || !m_pConfig) return;
  const Color4B c = vertexColor(getDisplayedColor(), getDisplayedOpacity(), true);
  // Colour is written on each draw, so a change of colour or opacity needs no new layout.
  for (Quad& q : m_quads) q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
  const Mat4& mv = MatrixStack::modelView().top();
  // Runs of quads on the same page go together.
  size_t begin = 0;
  while (begin < m_quads.size()) {
    // Only neighbouring quads are joined, which keeps the text's drawing order: pages 0, 0, 1, 0
    // make three runs.
    size_t end = begin + 1;
    while (end < m_quads.size() && m_quadPages[end] == m_quadPages[begin]) ++end;
    QuadBatch::instance().add(&m_quads[begin], end - begin, mv, m_pConfig->page(m_quadPages[begin]), m_blend);
    begin = end;
  }
}

}  // namespace engine
