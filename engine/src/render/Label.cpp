/*
 * Shows a text as a sprite whose texture is a picture drawn by FontCache. The setters store a
 * changed value and call render, which reuses a picture from m_drawn or makes one with drawPicture
 * and hands it to show. The pictures in m_drawn are keyed by text and all belong to one style, so
 * a change of font, size, scale, box, alignment or language empties the map. Texts registered
 * through keepPicturesOf are redrawn after such a change and survive when the map is trimmed.
 * FontCache works in pixels, while the label's own sizes are pixels divided by the content scale
 * factor.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "render/FontCache.h"

namespace engine {

namespace {
std::string& textLanguage() {
  static std::string language;
  return language;
}
}  // namespace

// Shared by all labels, and redraws none of them: a label picks up the new language the next time
// it renders.
void Label::setTextLanguage(const std::string& language) { textLanguage() = language; }

const std::string& Label::getTextLanguage() { return textLanguage(); }

Label* Label::create() { return createRef<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
  Label* l = new Label();
  if (l->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign))
    return static_cast<Label*>(l->autorelease());
  delete l;
  return nullptr;
}

bool Label::init() { return initWithString("", "", 12.0f); }

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlign, TextVAlignment vAlign) {
  Sprite::init();
  m_strText = text;
  m_strFontName = fontName;
  m_fFontSize = fontSize > 0 ? fontSize : 12.0f;
  m_dimensions = dimensions;
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  // render does nothing until this is set, so it must come after the fields and before the call.
  m_bReady = true;
  render();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == m_strText) return;
  m_strText = text;
  render();
}

void Label::setFontName(const std::string& name) {
  if (name == m_strFontName) return;
  m_strFontName = name;
  render();
}

void Label::setFontSize(float size) {
  if (size <= 0 || size == m_fFontSize) return;
  m_fFontSize = size;
  render();
}

void Label::setDimensions(const Size& dimensions) {
  if (dimensions == m_dimensions) return;
  m_dimensions = dimensions;
  render();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
  if (a == m_hAlign) return;
  m_hAlign = a;
  render();
}

void Label::setVerticalAlignment(TextVAlignment a) {
  if (a == m_vAlign) return;
  m_vAlign = a;
  render();
}

// Tells whether the pictures in m_drawn fit the current style. If not, it also drops them and
// records the new style, so a second call with the same arguments returns true. The text is not
// compared because it is the map's key.
bool Label::drawnInThisStyle(float scale, const Size& box) {
  if (m_strDrawnFont == m_strFontName && m_fDrawnSize == m_fFontSize && m_fDrawnScale == scale && m_drawnBox == box &&
      m_drawnHAlign == m_hAlign && m_drawnVAlign == m_vAlign && m_strDrawnLanguage == textLanguage())
    return true;
  m_drawn.clear();
  m_strDrawnFont = m_strFontName;
  m_fDrawnSize = m_fFontSize;
  m_fDrawnScale = scale;
  m_drawnBox = box;
  m_drawnHAlign = m_hAlign;
  m_drawnVAlign = m_vAlign;
  m_strDrawnLanguage = textLanguage();
  return false;
}

void Label::show(const Drawn& drawn) {
  setTexture(drawn.texture.get());
  setTextureRect(drawn.rect);
  m_nLines = drawn.lines;
  m_bInkPastBox = drawn.inkPastBox;
  m_inkRect = drawn.inkRect;
  // Comes last, because it reads the content size and replaces the quad's corners and texture
  // coordinates.
  if (m_bInkPastBox) spanInk();
}

void Label::render() {
  if (!m_bReady) return;
  const float f = Director::getInstance()->getContentScaleFactor();
  const Size box(std::max(0.0f, m_dimensions.width), std::max(0.0f, m_dimensions.height));
  // Reset first, so an empty text or a failed drawing does not keep the line count of the previous
  // one.
  m_nLines = 0;
  m_bInkPastBox = false;
  if (m_strText.empty()) {
    setTexture(nullptr);
    setTextureRect(Rect(0, 0, box.width, box.height));
    return;
  }
  // After a change of style, the texts to keep are drawn again first.
  if (!drawnInThisStyle(f, box)) drawKept(f, box);
  if (const auto it = m_drawn.find(m_strText); it != m_drawn.end()) {
    show(it->second);
    return;
  }
  Drawn drawn;
  Size empty;
  if (!drawPicture(m_strText, f, box, drawn, empty)) {
    setTexture(nullptr);
    setTextureRect(Rect(0, 0, empty.width, empty.height));
    return;
  }
  // Kept texts get room on top of kMaxDrawn, so they never crowd out the ordinary ones. Trimming
  // happens before the insertion, so the new picture is not thrown away.
  if (m_drawn.size() >= kMaxDrawn + m_keptTexts.size()) {
    // The pictures of the texts to keep stay; the others go.
    for (auto it = m_drawn.begin(); it != m_drawn.end();) it = it->second.kept ? std::next(it) : m_drawn.erase(it);
  }
  show(m_drawn.emplace(m_strText, std::move(drawn)).first->second);
}

bool Label::drawPicture(const std::string& text, float scale, const Size& box, Drawn& drawn, Size& empty) const {
  TextStyle style;
  style.fontName = m_strFontName;
  // Sizes go from label units to pixels: at scale 2 a font size of 12 becomes 24, and a box width
  // of 100.3 rounds to 201.
  style.pixelSize = m_fFontSize * scale;
  style.boxWidth = static_cast<int>(std::lround(box.width * scale));
  style.boxHeight = static_cast<int>(std::lround(box.height * scale));
  style.hAlign = m_hAlign;
  style.vAlign = m_vAlign;
  style.language = textLanguage();
  TextBitmap bitmap;
  // A text without ink, such as spaces, has no picture but may still have a box; its size is
  // passed back so the label keeps its extent.
  if (!FontCache::getInstance()->render(text, style, bitmap) || bitmap.alpha.empty()) {
    empty = Size(bitmap.width / scale, bitmap.height / scale);
    return false;
  }
  // White glyphs with premultiplied coverage; the node's colour tints them.
  std::vector<uint8_t> rgba(bitmap.alpha.size() * 4);
  for (size_t i = 0; i < bitmap.alpha.size(); ++i) {
    const uint8_t a = bitmap.alpha[i];
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = a;
  }
  // A new picture each time: the one shown so far stays kept for its own text.
  Texture2D* tex = new Texture2D();
  tex->initWithRGBA(std::move(rgba), bitmap.pixelsWide, bitmap.pixelsHigh, true);
  drawn.texture = tex;
  // drawn.texture holds its own reference, so the one from new is given up here.
  tex->release();
  // The rectangle covers the box within the picture, not the whole picture, so the label's size
  // does not include overhanging ink.
  drawn.rect = Rect(bitmap.left / scale, bitmap.top / scale, bitmap.width / scale, bitmap.height / scale);
  drawn.lines = bitmap.lineCount;
  drawn.inkPastBox = bitmap.pixelsWide != bitmap.width || bitmap.pixelsHigh != bitmap.height;
  // The ink rectangle is measured from the box's bottom-left corner with y upwards, so the rows
  // below the box are needed. A box of 100 x 20 in a 104 x 25 picture at left 2, top 1 has 25 - 1
  // - 20 = 4 rows below; at scale 2 the rectangle is (-1, -2, 52, 12.5).
  const int below = bitmap.pixelsHigh - bitmap.top - bitmap.height;
  drawn.inkRect = Rect(-bitmap.left / scale, -below / scale, bitmap.pixelsWide / scale, bitmap.pixelsHigh / scale);
  drawn.kept = std::find(m_keptTexts.begin(), m_keptTexts.end(), text) != m_keptTexts.end();
  return true;
}

void Label::keepPicturesOf(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.empty() || std::find(m_keptTexts.begin(), m_keptTexts.end(), text) != m_keptTexts.end()) continue;
    m_keptTexts.push_back(text);
    const auto it = m_drawn.find(text);
    if (it != m_drawn.end()) it->second.kept = true;
  }
  if (!m_bReady) return;
  const float f = Director::getInstance()->getContentScaleFactor();
  const Size box(std::max(0.0f, m_dimensions.width), std::max(0.0f, m_dimensions.height));
  // Has to run before drawKept, which skips any text already in the map and would otherwise leave
  // pictures of the old style there.
  drawnInThisStyle(f, box);  // pictures of another style go
  drawKept(f, box);
}

void Label::drawKept(float scale, const Size& box) {
  for (const std::string& text : m_keptTexts) {
    if (m_drawn.count(text)) continue;
    Drawn drawn;
    Size empty;
    // A text that cannot be drawn is not stored, so it is tried again on the next call.
    if (drawPicture(text, scale, box, drawn, empty)) m_drawn.emplace(text, std::move(drawn));
  }
}

void Label::setFlipX(bool flip) {
  Sprite::setFlipX(flip);
  // The quad has to be stretched over the ink again, now mirrored.
  if (m_bInkPastBox) spanInk();
}

void Label::setFlipY(bool flip) {
  Sprite::setFlipY(flip);
  if (m_bInkPastBox) spanInk();
}

void Label::spanInk() {
  // Mirroring is done about the box and not about the ink: in a box 50 wide, ink from -1 to 53
  // lands at -3 to 51 when flipped.
  float x0 = m_inkRect.getMinX(), x1 = m_inkRect.getMaxX();
  float y0 = m_inkRect.getMinY(), y1 = m_inkRect.getMaxY();
  // Flipped, the part past one side of the box goes to the other.
  if (m_bFlipX) std::tie(x0, x1) = std::make_pair(m_contentSize.width - x1, m_contentSize.width - x0);
  if (m_bFlipY) std::tie(y0, y1) = std::make_pair(m_contentSize.height - y1, m_contentSize.height - y0);
  m_quad.bl.x = x0, m_quad.bl.y = y0;
  m_quad.br.x = x1, m_quad.br.y = y0;
  m_quad.tl.x = x0, m_quad.tl.y = y1;
  m_quad.tr.x = x1, m_quad.tr.y = y1;
  // The quad shows the whole picture, so the coordinates run from 0 to 1. Row 0 of the picture is
  // its top, hence top is 0 and bottom is 1.
  float left = 0, right = 1, top = 0, bottom = 1;
  if (m_bFlipX) std::swap(left, right);
  if (m_bFlipY) std::swap(top, bottom);
  m_quad.bl.u = left, m_quad.bl.v = bottom;
  m_quad.br.u = right, m_quad.br.v = bottom;
  m_quad.tl.u = left, m_quad.tl.v = top;
  m_quad.tr.u = right, m_quad.tr.v = top;
}

}  // namespace engine
