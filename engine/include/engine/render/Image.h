#pragma once
// A decoded picture: 8-bit RGBA, rows from the top, straight (not premultiplied) alpha.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
 public:
  enum class Format { Unknown, Png, WebP };

  // The largest texture side a GLES 2 device of ours takes. A picture whose header claims more is
  // refused before any pixel is decoded: its header alone would otherwise decide how much we allocate.
  static constexpr int kMaxTextureSize = 4096;
  // A picture file larger than this is no picture of ours (a full 4096 x 4096 PNG is far smaller).
  static constexpr size_t kMaxFileBytes = 64u * 1024 * 1024;

  // Decodes PNG or WebP by their signature. False for anything else, a damaged file, or a picture
  // wider or taller than kMaxTextureSize (logged).
  bool initWithFile(const std::string& path);
  bool initWithData(const uint8_t* data, size_t size);
  bool initWithRGBA(const uint8_t* pixels, int width, int height);
  // Reads back a rectangle of the current framebuffer (origin bottom-left, as GL has it); the rows
  // are stored from the top. False without a current context.
  bool initWithFramebuffer(int x, int y, int width, int height);

  bool saveToPNG(const std::string& path) const;

  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  const std::vector<uint8_t>& getData() const { return m_data; }
  std::vector<uint8_t>& data() { return m_data; }
  // RGBA of one pixel, (0, 0) the top-left.
  const uint8_t* pixel(int x, int y) const { return &m_data[(static_cast<size_t>(y) * m_nWidth + x) * 4]; }

  static Format detectFormat(const uint8_t* data, size_t size);

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::vector<uint8_t> m_data;
};

}  // namespace engine
