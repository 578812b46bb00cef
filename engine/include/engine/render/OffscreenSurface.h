#pragma once
// A headless drawing surface: an EGL pbuffer with a GL ES 2 context on Mesa's surfaceless platform.
// While it lives and is current, the director draws into it; pixels can be read back or saved.
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace engine {

class OffscreenSurface {
 public:
  // Null when the machine offers no EGL device (the reason is logged).
  static std::unique_ptr<OffscreenSurface> create(int width, int height);
  ~OffscreenSurface();
  OffscreenSurface(const OffscreenSurface&) = delete;
  OffscreenSurface& operator=(const OffscreenSurface&) = delete;

  // Makes the context current and tells the director it may draw.
  bool makeCurrent();
  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  const std::string& getRendererName() const { return m_strRenderer; }

  // Finishes drawing and reads the whole surface (rows from the top).
  bool readPixels(Image& out) const;
  // One pixel, (0, 0) at the bottom-left as in GL.
  Color4B pixelAt(int x, int y) const;
  bool saveToPNG(const std::string& path) const;

 private:
  OffscreenSurface() = default;
  struct Egl;
  std::unique_ptr<Egl> m_egl;
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::string m_strRenderer;
};

}  // namespace engine
