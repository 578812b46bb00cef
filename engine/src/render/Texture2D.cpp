/*
 * Keeps a picture's premultiplied RGBA pixels in memory and creates the GL texture only when
 * getName() is first called in a context. Each GL name is tagged with the context generation it
 * was made in. When the generation moves on, the old name is ignored and the kept pixels are
 * uploaded again.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "render/GLStateCache.h"

namespace engine {

Texture2D::~Texture2D() {
  // A name from an earlier context may now belong to another texture, so only a name of the
  // current generation is deleted.
  if (m_nName && m_nGeneration == GLStateCache::contextGeneration()) GLStateCache::deleteTexture(m_nName);
}

bool Texture2D::initWithImage(const Image& image) {
  return initWithRGBA(image.getData().data(), image.getWidth(), image.getHeight(), false);
}

bool Texture2D::initWithRGBA(const uint8_t* pixels, int width, int height, bool premultiplied) {
  if (!pixels || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> copy(pixels, pixels + static_cast<size_t>(width) * height * 4);
  return initWithRGBA(std::move(copy), width, height, premultiplied);
}

bool Texture2D::initWithRGBA(std::vector<uint8_t>&& pixels, int width, int height, bool premultiplied) {
  // Bad input is refused before anything changes, so the old picture survives a failed call.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) return false;
  m_pixels = std::move(pixels);
  if (!premultiplied) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
      const unsigned a = m_pixels[i + 3];
      if (a == 255) continue;
      // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      for (size_t c = 0; c < 3; ++c) m_pixels[i + c] = static_cast<uint8_t>((m_pixels[i + c] * a + 127) / 255);
    }
  }
  m_nWidth = width;
  m_nHeight = height;
  if (m_nName && m_nGeneration == GLStateCache::contextGeneration()) GLStateCache::deleteTexture(m_nName);
  // Marks the picture as not uploaded, so the next getName() makes a new GL texture.
  m_nGeneration = ~0u;
  m_nName = 0;
  return true;
}

Size Texture2D::getContentSize() const {
  const float f = Director::getInstance()->getContentScaleFactor();
  return Size(m_nWidth / f, m_nHeight / f);
}

void Texture2D::applyFilter() {
  const GLint filter = m_bAntiAlias ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

GLuint Texture2D::getName() {
  if (!gl::isContextAvailable() || m_pixels.empty()) return 0;
  if (m_nGeneration == GLStateCache::contextGeneration()) return m_nName;
  m_nGeneration = GLStateCache::contextGeneration();
  glGenTextures(1, &m_nName);
  // The batch asks for names while quads are pending. It binds its own texture when it draws, so
  // no flush is needed here.
  GLStateCache::bindTexture2DNoFlush(m_nName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Any size is fine in GL ES 2 with clamped edges and no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  applyFilter();
  {
    gl::DriverCall timed;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_nWidth, m_nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
  }
  return m_nName;
}

void Texture2D::setAntiAliasTexParameters() {
  m_bAntiAlias = true;
  if (m_nName && m_nGeneration == GLStateCache::contextGeneration() && gl::isContextAvailable()) {
    // Before an upload only the flag is stored, and getName() applies it. Here the flushing bind
    // is used, so that queued quads are drawn with the old filter.
    GLStateCache::bindTexture2D(m_nName);
    applyFilter();
  }
}

void Texture2D::setAliasTexParameters() {
  m_bAntiAlias = false;
  if (m_nName && m_nGeneration == GLStateCache::contextGeneration() && gl::isContextAvailable()) {
    GLStateCache::bindTexture2D(m_nName);
    applyFilter();
  }
}

}  // namespace engine
