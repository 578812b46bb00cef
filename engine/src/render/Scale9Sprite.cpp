/*
 * Draws a picture region as a 3x3 grid: the corners keep their size, the edges stretch one way and
 * the centre both ways. Positions and texture coordinates are computed in updateQuads() whenever
 * the texture, size or insets change, while draw() only fills in the colour and hands the nine
 * quads to the batch. Insets are measured in points from the region's top left corner.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "render/QuadBatch.h"

namespace engine {

// A null texture, such as a failed load in create(), makes the init fail, and the result is null.
Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
  Scale9Sprite* s = new Scale9Sprite();
  if (s->initWithTexture(texture, rect, capInsets)) return static_cast<Scale9Sprite*>(s->autorelease());
  delete s;
  return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
  return createWithTexture(TextureCache::getInstance()->addImage(filename), rect, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& filename) {
  return create(filename, Rect(), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename) { return create(filename, Rect(), Rect()); }

Scale9Sprite::Scale9Sprite() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Scale9Sprite::~Scale9Sprite() {
  if (m_pTexture) m_pTexture->release();
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
  if (!texture) return false;
  // Retaining before releasing keeps the texture alive when the same one is set again.
  texture->retain();
  if (m_pTexture) m_pTexture->release();
  m_pTexture = texture;
  const Size ts = texture->getContentSize();
  // A rect without a positive width and height selects the whole texture.
  m_rect = rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(0, 0, ts.width, ts.height);
  m_capInsets = capInsets;
  // Without usable insets the region is cut into equal thirds: a 30 point wide region gets its
  // cuts at 10 and 20.
  if (m_capInsets.size.width <= 0 || m_capInsets.size.height <= 0)
    m_capInsets = Rect(m_rect.size.width / 3, m_rect.size.height / 3, m_rect.size.width / 3, m_rect.size.height / 3);
  // The base setter is called directly so that the quads are built once, below.
  Node::setContentSize(m_rect.size);
  updateQuads();
  return true;
}

void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(size);
  updateQuads();
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
  m_capInsets = insets;
  updateQuads();
}

void Scale9Sprite::updateQuads() {
  if (!m_pTexture) return;
  // Source columns and rows in points, inside the region; rows from the picture's top.
  const float sx[4] = {0, m_capInsets.getMinX(), m_capInsets.getMaxX(), m_rect.size.width};
  const float sy[4] = {0, m_capInsets.getMinY(), m_capInsets.getMaxY(), m_rect.size.height};
  // Cap sizes are what the insets leave over on each side.
  const float capL = sx[1], capR = sx[3] - sx[2];
  const float capT = sy[1], capB = sy[3] - sy[2];
  const float w = m_contentSize.width, h = m_contentSize.height;
  // When the node is smaller than its two caps, the caps shrink in proportion.
  const float kx = (capL + capR) > w && (capL + capR) > 0 ? w / (capL + capR) : 1.0f;
  const float ky = (capT + capB) > h && (capT + capB) > 0 ? h / (capT + capB) : 1.0f;
  // With caps of 10 and a width of 100 the columns are 0, 10, 90, 100. At width 10, kx is 0.5 and
  // they become 0, 5, 5, 10, so the middle vanishes and the caps never overlap.
  const float dx[4] = {0, capL * kx, w - capR * kx, w};
  // Destination rows bottom-up: the picture's bottom row lands at y = 0.
  const float dy[4] = {h, h - capT * ky, capB * ky, 0};

  // Rects are in points and textures in pixels, and this factor converts between them.
  const float f = Director::getInstance()->getContentScaleFactor();
  const float tw = static_cast<float>(m_pTexture->getPixelsWide());
  const float th = static_cast<float>(m_pTexture->getPixelsHigh());
  // A stretched middle band samples from half a texel inside its edges, so that filtering does not
  // smear the caps' colour across it.
  const float insetX = (dx[2] - dx[1]) > (sx[2] - sx[1]) && (sx[2] - sx[1]) * f >= 1.0f ? 0.5f / f : 0.0f;
  const float insetY = (dy[1] - dy[2]) > (sy[2] - sy[1]) && (sy[2] - sy[1]) * f >= 1.0f ? 0.5f / f : 0.0f;
  // These map a point inside the region to a 0..1 coordinate across the whole texture.
  auto uAt = [&](float x) { return (m_rect.origin.x + x) * f / tw; };
  auto vAt = [&](float y) { return (m_rect.origin.y + y) * f / th; };
  // Each band has its own left and right values because the inset moves only the middle one. With
  // factor 1 and cuts at 10 and 20, a stretched middle samples 10.5 to 19.5 while the caps still
  // end exactly at 10 and 20.
  const float uLeft[3] = {uAt(sx[0]), uAt(sx[1] + insetX), uAt(sx[2])};
  const float uRight[3] = {uAt(sx[1]), uAt(sx[2] - insetX), uAt(sx[3])};
  const float vTop[3] = {vAt(sy[0]), vAt(sy[1] + insetY), vAt(sy[2])};
  const float vBottom[3] = {vAt(sy[1]), vAt(sy[2] - insetY), vAt(sy[3])};

  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Quad& q = m_quads[row * 3 + col];
      // Row 0 is the top band of the picture.
      q.tl.x = q.bl.x = dx[col];
      q.tr.x = q.br.x = dx[col + 1];
      q.tl.y = q.tr.y = dy[row];
      q.bl.y = q.br.y = dy[row + 1];
      q.tl.u = q.bl.u = uLeft[col];
      q.tr.u = q.br.u = uRight[col];
      q.tl.v = q.tr.v = vTop[row];
      q.bl.v = q.br.v = vBottom[row];
    }
  }
}

void Scale9Sprite::draw() {
  if (!m_pTexture || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
  const Color4B c = vertexColor(getDisplayedColor(), getDisplayedOpacity(), true);
  // The batch copies the quads, so recolouring them on the next draw cannot alter ones already
  // queued.
  for (Quad& q : m_quads) q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
  QuadBatch::instance().add(m_quads, 9, MatrixStack::modelView().top(), m_pTexture, m_blend);
}

}  // namespace engine
