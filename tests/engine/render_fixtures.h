#pragma once
// Pictures and fonts made at run time for the drawing tests, and a fixture with an offscreen surface.
#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Director.h"
#include "engine/input/GLView.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/TextureCache.h"
#include "render/FontCache.h"

struct Rgba {
  uint8_t r, g, b, a;
};

// A w x h picture filled by f(x, y), y = 0 the top row.
template <class F>
std::vector<uint8_t> makePixels(int w, int h, F f) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = f(x, y);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return px;
}

// Written with libpng itself, not with the engine's encoder.
inline bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

inline bool writeWebp(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
  if (!size) return false;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
  WebPFree(out);
  return true;
}

// Four 8x8 quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
inline std::vector<uint8_t> quadrantPixels() {
  return makePixels(16, 16, [](int x, int y) {
    if (y < 8) return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    return x < 8 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
  });
}

// 12x12 panel: a 4-pixel yellow frame around a magenta centre.
inline std::vector<uint8_t> panelPixels() {
  return makePixels(12, 12, [](int x, int y) {
    const bool frame = x < 4 || x >= 8 || y < 4 || y >= 8;
    return frame ? Rgba{255, 255, 0, 255} : Rgba{255, 0, 255, 255};
  });
}

// A bitmap font with a solid 8x8 "A" (advance 10) and a space (advance 5), line height 10.
inline void writeBitmapFont(const std::string& dir) {
  writePng(dir + "/tiny_0.png", 16, 8, makePixels(16, 8, [](int x, int) {
             return x < 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
           }));
  std::ofstream(dir + "/tiny.fnt")
      << "info face=\"Tiny\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
         "padding=0,0,0,0 spacing=1,1\n"
         "common lineHeight=10 base=9 scaleW=16 scaleH=8 pages=1 packed=0\n"
         "page id=0 file=\"tiny_0.png\"\n"
         "chars count=2\n"
         "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=10 page=0 chnl=15\n"
         "char id=32 x=8 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n";
}

class RenderTest : public EngineTest {
 protected:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 800;

  void SetUp() override {
    EngineTest::SetUp();
    m_surface = engine::OffscreenSurface::create(kWidth, kHeight);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(kWidth, kHeight);
    view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
  }
  void TearDown() override {
    // The view and the surface go first; the reset then frees textures and programs without a context.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    m_surface.reset();
    EngineTest::TearDown();
  }

  std::unique_ptr<engine::OffscreenSurface> m_surface;
};
