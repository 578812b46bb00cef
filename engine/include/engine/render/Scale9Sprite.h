#pragma once
// A picture cut in nine by its centre rectangle (the cap insets): corners keep their size, edges
// stretch along one axis and the centre along both, so a small panel picture fills any size.
#include <string>

#include "engine/core/Node.h"
#include "engine/render/GLState.h"
#include "engine/render/Quad.h"

namespace engine {

class Texture2D;

class Scale9Sprite : public Node {
 public:
  // `rect` is the region of the picture to use (empty: all of it); `capInsets` is the centre
  // rectangle inside that region, origin at its top-left (empty: the middle third).
  static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
  static Scale9Sprite* create(const Rect& capInsets, const std::string& filename);
  static Scale9Sprite* create(const std::string& filename);
  static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

  Scale9Sprite();
  ~Scale9Sprite() override;
  bool init() override { return false; }
  bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

  void setContentSize(const Size& size) override;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return m_contentSize; }
  const Size& getOriginalSize() const { return m_rect.size; }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return m_capInsets; }
  Texture2D* getTexture() const { return m_pTexture; }
  void setBlendFunc(const BlendFunc& f) { m_blend = f; }

  void draw() override;

 private:
  void updateQuads();

  Texture2D* m_pTexture = nullptr;
  Rect m_rect;
  Rect m_capInsets;
  BlendFunc m_blend = kBlendPremultiplied;
  Quad m_quads[9];
};

}  // namespace engine
