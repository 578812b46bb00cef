#pragma once
// Text drawn as a sprite: shaped and broken into lines by Pango, with a fallback font for every
// character the named font lacks. Rendered again only when the text or its style changes.
#include <map>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextAlignment.h"

namespace engine {

// The font a label uses when it names none.
constexpr const char* kDefaultFontName = "DejaVu Sans";

class Label : public Sprite {
 public:
  static Label* create();
  static Label* create(const std::string& text, const std::string& fontName, float fontSize);
  // `dimensions`: box width to wrap at (0: no wrap) and fixed height (0: as tall as the text).
  static Label* create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                       TextHAlignment hAlign, TextVAlignment vAlign = TextVAlignment::Top);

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

  // The language of the texts that labels show ("ko", "ja", "zh_CN", "th", ...): it picks the
  // regional form of shared characters (Chinese and Japanese ideographs) and the line-breaking
  // rules. Empty (the start): the process locale's. Labels rendered before a change keep theirs.
  static void setTextLanguage(const std::string& language);
  static const std::string& getTextLanguage();

  // Draws the pictures of these texts now, in the style in force, and keeps them while the label
  // lives (drawn again with the first text shown after a change of style), for a label whose texts
  // are a small known set: showing one of them later shapes, draws and uploads nothing.
  void keepPicturesOf(const std::vector<std::string>& texts);

  // A flipped label turns about its box, the ink past the box included.
  void setFlipX(bool flip) override;
  void setFlipY(bool flip) override;

 private:
  // A text drawn before in the style in force: its picture and where it lies.
  struct Drawn {
    RefPtr<Texture2D> texture;
    Rect rect;
    Rect inkRect;
    int lines = 0;
    bool inkPastBox = false;
    bool kept = false;  // one of the texts to keep
  };
  // Labels whose text comes and goes (a clock, a score) keep this many pictures besides those of
  // the texts they are told to keep.
  static constexpr size_t kMaxDrawn = 64;

  void render();
  // Draws `text` in the style in force into `drawn`; false when it leaves no ink or no font can be
  // had (then `empty` is the box it takes room for).
  bool drawPicture(const std::string& text, float scale, const Size& box, Drawn& drawn, Size& empty) const;
  // Draws the texts to keep that have no picture in the style in force.
  void drawKept(float scale, const Size& box);
  void spanInk();
  // Whether the pictures kept were drawn in the style in force; if not, drops them and notes it.
  bool drawnInThisStyle(float scale, const Size& box);
  void show(const Drawn& drawn);

  std::string m_strText;
  std::string m_strFontName;
  float m_fFontSize = 12.0f;
  Size m_dimensions;
  TextHAlignment m_hAlign = TextHAlignment::Center;
  TextVAlignment m_vAlign = TextVAlignment::Top;
  int m_nLines = 0;
  bool m_bReady = false;
  // Where the texture lies in the node when ink reaches past the box (the content size): marks
  // above a line, a vowel sign before the first letter. The label takes room for its box only; its
  // quad spans the whole texture.
  Rect m_inkRect;
  bool m_bInkPastBox = false;
  // Showing a text again takes its picture from here, with no shaping, drawing or upload.
  std::map<std::string, Drawn> m_drawn;
  std::vector<std::string> m_keptTexts;
  std::string m_strDrawnFont, m_strDrawnLanguage;
  float m_fDrawnSize = 0.0f, m_fDrawnScale = 0.0f;
  Size m_drawnBox;
  TextHAlignment m_drawnHAlign = TextHAlignment::Center;
  TextVAlignment m_drawnVAlign = TextVAlignment::Top;
};

}  // namespace engine
