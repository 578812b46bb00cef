#pragma once
// Text in a bitmap font: an AngelCode text ".fnt" description plus its page pictures.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/GLState.h"
#include "engine/render/Quad.h"
#include "engine/render/TextAlignment.h"

namespace engine {

class Texture2D;

class BMFontConfiguration : public Ref {
 public:
  struct Glyph {
    Rect rect;  // in the page, pixels from the top-left
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
  };

  // Parsed once per full path and kept; null when the file is missing or not a text .fnt.
  static BMFontConfiguration* get(const std::string& fntFile);
  static void purgeCache();
  bool init() { return true; }
  // Parses the text of a .fnt; pages are looked up beside `fntPath`.
  bool parse(const std::string& text, const std::string& fntPath);
  ~BMFontConfiguration() override;

  int getLineHeight() const { return m_nLineHeight; }
  int getBase() const { return m_nBase; }
  const Glyph* glyph(char32_t cp) const;
  int kerning(char32_t first, char32_t second) const;
  Texture2D* page(int id) const;
  size_t pageCount() const { return m_pages.size(); }

 private:
  int m_nLineHeight = 0;
  int m_nBase = 0;
  std::unordered_map<char32_t, Glyph> m_glyphs;
  std::map<std::pair<char32_t, char32_t>, int> m_kerning;
  std::vector<Texture2D*> m_pages;  // retained, index = page id
};

class LabelBMFont : public Node {
 public:
  static LabelBMFont* create(const std::string& text, const std::string& fntFile);
  // `width` > 0 wraps lines at that width (points); `align` places each line inside the label.
  static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width,
                             TextHAlignment align = TextHAlignment::Left);
  LabelBMFont();
  ~LabelBMFont() override;
  bool init() override { return false; }
  bool initWithString(const std::string& text, const std::string& fntFile, float width, TextHAlignment align);

  void setString(const std::string& text);
  const std::string& getString() const { return m_strText; }
  void setAlignment(TextHAlignment align);
  void setWidth(float width);
  void setBlendFunc(const BlendFunc& f) { m_blend = f; }

  void draw() override;

 private:
  void layout();

  BMFontConfiguration* m_pConfig = nullptr;
  std::string m_strText;
  float m_fWidth = 0;
  TextHAlignment m_align = TextHAlignment::Left;
  BlendFunc m_blend = kBlendPremultiplied;
  std::vector<Quad> m_quads;
  std::vector<int> m_quadPages;  // page of each quad
};

}  // namespace engine
