#pragma once
// A picture ready for drawing. The pixels stay in memory (premultiplied RGBA, rows from the top) so
// the texture can be uploaded again in any later context; the upload happens on first use.
#include <cstdint>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
 public:
  Texture2D() = default;
  ~Texture2D() override;

  bool initWithImage(const Image& image);
  // `premultiplied` says whether the given pixels already carry premultiplied alpha.
  bool initWithRGBA(const uint8_t* pixels, int width, int height, bool premultiplied);
  // Takes the bytes without copying.
  bool initWithRGBA(std::vector<uint8_t>&& pixels, int width, int height, bool premultiplied);

  int getPixelsWide() const { return m_nWidth; }
  int getPixelsHigh() const { return m_nHeight; }
  // Size in points (pixels over the content scale factor).
  Size getContentSize() const;
  bool hasPremultipliedAlpha() const { return true; }
  const std::vector<uint8_t>& getPixels() const { return m_pixels; }

  // GL name in the current context, uploading first if needed; 0 without a context.
  GLuint getName();
  void setAntiAliasTexParameters();  // linear filtering (the default)
  void setAliasTexParameters();      // nearest filtering
  bool isAntiAlias() const { return m_bAntiAlias; }

 private:
  void applyFilter();

  std::vector<uint8_t> m_pixels;
  int m_nWidth = 0;
  int m_nHeight = 0;
  GLuint m_nName = 0;
  unsigned m_nGeneration = ~0u;
  bool m_bAntiAlias = true;
};

}  // namespace engine
