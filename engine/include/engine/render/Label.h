#pragma once
// TrueType text drawn as a sprite. The text is rendered again only when it or its style changes.
#include <string>

#include "engine/render/TextAlignment.h"
#include "engine/render/Sprite.h"

namespace engine {

// The font a label uses when it names none.
constexpr const char* kDefaultFontName = "DejaVu Sans";

class Label : public Sprite {
 public:
  static Label* create();
  static Label* create(const std::string& text, const std::string& fontName, float fontSize);
  // `dimensions`: box width to wrap at (0: no wrap) and fixed height (0: as tall as the text).
  static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                       const Size& dimensions, TextHAlignment hAlign,
                       TextVAlignment vAlign = TextVAlignment::Top);

  bool init() override;
  bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                      const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Center,
                      TextVAlignment vAlign = TextVAlignment::Top);

  void setString(const std::string& text);
  const std::string& getString() const { return m_strText; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return m_strFontName; }
  void setFontSize(float size);
  float getFontSize() const { return m_fFontSize; }
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return m_dimensions; }
  void setHorizontalAlignment(TextHAlignment a);
  TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
  void setVerticalAlignment(TextVAlignment a);
  TextVAlignment getVerticalAlignment() const { return m_vAlign; }
  int getLineCount() const { return m_nLines; }

 private:
  void render();

  std::string m_strText;
  std::string m_strFontName;
  float m_fFontSize = 12.0f;
  Size m_dimensions;
  TextHAlignment m_hAlign = TextHAlignment::Center;
  TextVAlignment m_vAlign = TextVAlignment::Top;
  int m_nLines = 0;
  bool m_bReady = false;
};

}  // namespace engine
