#include "render/FontCache.h"
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
std::string& textLanguage() {
  static std::string language;
  return language;
}
}  // namespace

void Label::setTextLanguage(const std::string& language) { textLanguage() = language; }

const std::string& Label::getTextLanguage() { return textLanguage(); }

Label* Label::create() { return createRef<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                     const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  Label* l = new Label();
  if (l->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign))
    return static_cast<Label*>(l->autorelease());
  delete l;
  return nullptr;
}

bool Label::init() { return initWithString("", "", 12.0f); }

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  Sprite::init();
  m_strText = text;
  m_strFontName = fontName;
  m_fFontSize = fontSize > 0 ? fontSize : 12.0f;
  m_dimensions = dimensions;
  m_hAlign = hAlign;
  m_vAlign = vAlign;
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

void Label::render() {
  if (!m_bReady) return;
  const float f = Director::getInstance()->getContentScaleFactor();
  const Size box(std::max(0.0f, m_dimensions.width), std::max(0.0f, m_dimensions.height));
  m_nLines = 0;
  if (m_strText.empty()) {
    setTexture(nullptr);
    setTextureRect(Rect(0, 0, box.width, box.height));
    return;
  }
  TextStyle style;
  style.fontName = m_strFontName;
  style.pixelSize = m_fFontSize * f;
  style.boxWidth = static_cast<int>(std::lround(box.width * f));
  style.boxHeight = static_cast<int>(std::lround(box.height * f));
  style.hAlign = m_hAlign;
  style.vAlign = m_vAlign;
  style.language = textLanguage();
  TextBitmap bitmap;
  if (!FontCache::getInstance()->render(m_strText, style, bitmap) || bitmap.alpha.empty()) {
    setTexture(nullptr);
    setTextureRect(Rect(0, 0, bitmap.width / f, bitmap.height / f));
    return;
  }
  m_nLines = bitmap.lineCount;
  // White glyphs with premultiplied coverage; the node's colour tints them.
  std::vector<uint8_t> rgba(bitmap.alpha.size() * 4);
  for (size_t i = 0; i < bitmap.alpha.size(); ++i) {
    const uint8_t a = bitmap.alpha[i];
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = a;
  }
  Texture2D* tex = m_pTexture;
  if (!tex || tex->getReferenceCount() != 1) {
    tex = new Texture2D();
    tex->initWithRGBA(std::move(rgba), bitmap.width, bitmap.height, true);
    setTexture(tex);
    tex->release();
  } else {
    tex->initWithRGBA(std::move(rgba), bitmap.width, bitmap.height, true);
  }
  setTextureRect(Rect(0, 0, bitmap.width / f, bitmap.height / f));
}

}  // namespace engine
