#pragma once
// A textured rectangle: a region of a texture, flipped if asked, tinted by the node's colour and
// faded by its opacity. Without a texture it is a flat rectangle of its colour (set a texture rect
// to give it a size).
#include <string>

#include "engine/core/Node.h"
#include "engine/render/GLState.h"
#include "engine/render/Quad.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
 public:
  static Sprite* create();
  // Null when the picture cannot be loaded.
  static Sprite* create(const std::string& filename);
  static Sprite* create(const std::string& filename, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);

  Sprite();
  ~Sprite() override;
  bool init() override;
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
  virtual bool initWithFile(const std::string& filename);
  virtual bool initWithFile(const std::string& filename, const Rect& rect);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);

  // Keeps the current texture rect unless `resetRect` (then the whole new picture).
  virtual void setTexture(Texture2D* texture, bool resetRect = false);
  Texture2D* getTexture() const { return m_pTexture; }
  // Region of the texture in points, origin at its top-left; also sets the content size.
  virtual void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return m_textureRect; }

  void setDisplayFrame(SpriteFrame* frame);
  // A new frame holding the current texture and rect.
  SpriteFrame* displayFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  // Virtual: a node derived from the sprite (a label) flips what it draws, also through a Sprite
  // pointer.
  virtual void setFlipX(bool flip);
  virtual void setFlipY(bool flip);
  bool isFlipX() const { return m_bFlipX; }
  bool isFlipY() const { return m_bFlipY; }

  void setBlendFunc(const BlendFunc& f) { m_blend = f; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

  void draw() override;

 protected:
  void updateQuad();

  Texture2D* m_pTexture = nullptr;
  Rect m_textureRect;
  bool m_bFlipX = false;
  bool m_bFlipY = false;
  BlendFunc m_blend = kBlendPremultiplied;
  Quad m_quad;
};

}  // namespace engine
