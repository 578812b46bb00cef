#pragma once
// A rectangle of a texture (in points, origin at the picture's top-left) shown by a sprite.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  // The whole picture when the rectangle is empty.
  static SpriteFrame* create(const std::string& filename, const Rect& rect = Rect());
  bool init() { return true; }
  bool initWithTexture(Texture2D* texture, const Rect& rect);
  ~SpriteFrame() override;

  Texture2D* getTexture() const { return m_pTexture; }
  const Rect& getRect() const { return m_rect; }
  void setRect(const Rect& r) { m_rect = r; }
  const Size& getOriginalSize() const { return m_rect.size; }

 private:
  Texture2D* m_pTexture = nullptr;
  Rect m_rect;
};

}  // namespace engine
