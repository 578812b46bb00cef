/*
 * Draws a rectangular part of a texture as one quad. The texture and the rect are the source data,
 * and updateQuad() derives corner positions and texture coordinates from them after each change,
 * flips included. The init methods and frame setters all come down to setTexture() followed by
 * setTextureRect(), and draw() adds the current colour and passes the quad to the batch.
 */
#include "engine/render/Sprite.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "render/QuadBatch.h"

namespace engine {

namespace {
// Shared by the create functions: a sprite whose init succeeds is returned autoreleased, and one
// whose init fails is deleted and gives null.
template <class F>
Sprite* make(F&& init) {
  Sprite* s = new Sprite();
  if (init(s)) return static_cast<Sprite*>(s->autorelease());
  delete s;
  return nullptr;
}
}  // namespace

Sprite* Sprite::create() {
  return make([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& filename) {
  return make([&](Sprite* s) { return s->initWithFile(filename); });
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  return make([&](Sprite* s) { return s->initWithFile(filename, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return make([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
  return make([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return make([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite::Sprite() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
  if (m_pTexture) m_pTexture->release();
}

// Goes through the two-argument form, which accepts a null texture; the one-argument form below
// fails on null because it needs the texture's size.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) return false;
  const Size s = texture->getContentSize();
  return initWithTexture(texture, Rect(0, 0, s.width, s.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  setTexture(texture);
  setTextureRect(rect);
  return true;
}

bool Sprite::initWithFile(const std::string& filename) {
  Texture2D* tex = TextureCache::getInstance()->addImage(filename);
  // The one-argument form takes the whole texture as the rect.
  return tex && initWithTexture(tex);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  Texture2D* tex = TextureCache::getInstance()->addImage(filename);
  return tex && initWithTexture(tex, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  return initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::setTexture(Texture2D* texture, bool resetRect) {
  if (texture != m_pTexture) {
    // The new texture is retained before the old one is released, and the sprite holds that
    // reference until its destructor.
    if (texture) texture->retain();
    if (m_pTexture) m_pTexture->release();
    m_pTexture = texture;
  }
  // With a null texture the old rect is kept even when a reset is asked for, since there is no
  // size to take.
  if (resetRect && texture) {
    const Size s = texture->getContentSize();
    setTextureRect(Rect(0, 0, s.width, s.height));
  } else {
    updateQuad();
  }
}

void Sprite::setTextureRect(const Rect& rect) {
  m_textureRect = rect;
  // The node's size follows the rect, so choosing another part of the texture also resizes the
  // sprite.
  setContentSize(rect.size);
  updateQuad();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  setTexture(frame->getTexture());
  // Set after the texture, so that the frame's rect is the one that stays.
  setTextureRect(frame->getRect());
}

// Builds a new frame on each call, so compare frames with isFrameDisplayed(), which looks at
// texture and rect, not at pointers.
SpriteFrame* Sprite::displayFrame() const {
  if (!m_pTexture) return nullptr;
  return SpriteFrame::createWithTexture(m_pTexture, m_textureRect);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == m_pTexture && frame->getRect() == m_textureRect;
}

void Sprite::setFlipX(bool flip) {
  if (m_bFlipX == flip) return;
  m_bFlipX = flip;
  updateQuad();
}

void Sprite::setFlipY(bool flip) {
  if (m_bFlipY == flip) return;
  m_bFlipY = flip;
  updateQuad();
}

void Sprite::updateQuad() {
  const float w = m_textureRect.size.width, h = m_textureRect.size.height;
  m_quad.bl.x = 0, m_quad.bl.y = 0;
  m_quad.br.x = w, m_quad.br.y = 0;
  m_quad.tl.x = 0, m_quad.tl.y = h;
  m_quad.tr.x = w, m_quad.tr.y = h;
  // Without a texture these stay at the full 0..1 range.
  float left = 0, right = 1, top = 0, bottom = 1;
  if (m_pTexture && m_pTexture->getPixelsWide() > 0) {
    const float f = Director::getInstance()->getContentScaleFactor();
    const float tw = static_cast<float>(m_pTexture->getPixelsWide());
    const float th = static_cast<float>(m_pTexture->getPixelsHigh());
    // With factor 2, a 256 pixel wide texture, x = 16 and w = 32, left is 32 / 256 = 0.125 and
    // right is 96 / 256 = 0.375.
    left = m_textureRect.origin.x * f / tw;
    right = (m_textureRect.origin.x + w) * f / tw;
    top = m_textureRect.origin.y * f / th;
    bottom = (m_textureRect.origin.y + h) * f / th;
  }
  // Flipping swaps texture coordinates and leaves the corners alone, so size and position do not
  // change.
  if (m_bFlipX) std::swap(left, right);
  if (m_bFlipY) std::swap(top, bottom);
  // Positions grow upwards but v grows downwards from the picture's first row, so the bottom
  // corners take the larger v of an unflipped sprite.
  m_quad.bl.u = left, m_quad.bl.v = bottom;
  m_quad.br.u = right, m_quad.br.v = bottom;
  m_quad.tl.u = left, m_quad.tl.v = top;
  m_quad.tr.u = right, m_quad.tr.v = top;
}

void Sprite::draw() {
  if (m_textureRect.size.width <= 0 || m_textureRect.size.height <= 0) return;
  const uint8_t opacity = getDisplayedOpacity();
  if (opacity == 0 && m_blend == kBlendPremultiplied) return;  // adds nothing to the picture
  const Color4B c = vertexColor(getDisplayedColor(), opacity, true);
  // Colour is filled in on each draw, so a change of colour or opacity needs no updateQuad().
  m_quad.bl.color = m_quad.br.color = m_quad.tl.color = m_quad.tr.color = c;
  QuadBatch::instance().add(&m_quad, 1, MatrixStack::modelView().top(), m_pTexture, m_blend);
}

}  // namespace engine
