/*
 * Pairs a retained texture with a rect in points, so that sprites can switch pictures by frame.
 * Creation fails without a texture.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  SpriteFrame* f = new SpriteFrame();
  if (f->initWithTexture(texture, rect)) return static_cast<SpriteFrame*>(f->autorelease());
  delete f;
  return nullptr;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
  Texture2D* tex = TextureCache::getInstance()->addImage(filename);
  if (!tex) return nullptr;
  return createWithTexture(tex, rect);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
  if (!texture) return false;
  // Retain comes first, in case the frame is given the texture it already holds.
  texture->retain();
  if (m_pTexture) m_pTexture->release();
  m_pTexture = texture;
  // A rect with a zero or negative side stands for the whole texture.
  m_rect = rect.size.width > 0 && rect.size.height > 0
               ? rect
               : Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height);
  return true;
}

SpriteFrame::~SpriteFrame() {
  if (m_pTexture) m_pTexture->release();
}

}  // namespace engine
