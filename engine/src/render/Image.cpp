/*
 * Fills an RGBA buffer, 8 bits per channel with the top row first, from a PNG or WebP file, from
 * raw pixels or from the framebuffer, and writes it out as PNG. Encoded data passes through
 * initWithData, which picks the decoder by the leading bytes and not by a file extension.
 * Dimensions are checked before the pixel buffer is allocated. Width, height and data are set only
 * once the pixels have been obtained, so a failed load leaves the previous picture in place.
 */
#include "engine/render/Image.h"

#include <png.h>
#include <webp/decode.h>

#include <cstring>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/base/ReadFile.h"
#include "engine/core/Director.h"
#include "engine/render/GLState.h"

namespace engine {

namespace {
bool fitsTexture(const char* format, unsigned long width, unsigned long height) {
  if (width <= static_cast<unsigned long>(Image::kMaxTextureSize) &&
      height <= static_cast<unsigned long>(Image::kMaxTextureSize))
    return true;
  log("Image: a %s picture of %lu x %lu is larger than %d x %d; refused", format, width, height, Image::kMaxTextureSize,
      Image::kMaxTextureSize);
  return false;
}

// libpng takes a chunk that claims more bytes than the file holds for a warning and may still
// allocate what it claims (up to gigabytes for one text chunk): every chunk must end inside the data.
bool pngChunksFit(const uint8_t* data, size_t size) {
  size_t at = 8;  // after the signature
  while (at + 8 <= size) {
    const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                            (uint32_t(data[at + 2]) << 8) | uint32_t(data[at + 3]);
    // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. An IHDR at offset 8
    // with 13 data bytes needs 25, so the next chunk starts at 33. The loop condition keeps size -
    // at from wrapping below zero.
    if (length > 0x7fffffffu || length + size_t{12} > size - at) {
      log("Image: a PNG chunk claims %u bytes past the end of the file; refused", length);
      return false;
    }
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += length + size_t{12};
  }
  return true;  // a file cut short: libpng reports what it cannot read
}
}  // namespace

Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::Png;
  // Bytes 4 to 7 hold the RIFF size, so the WEBP tag is looked for at offset 8.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return Format::WebP;
  return Format::Unknown;
}

bool Image::initWithFile(const std::string& path) {
  std::string bytes;
  const ReadFileResult read = readWholeFile(path, bytes, kMaxFileBytes);
  if (read != ReadFileResult::Ok) {
    // A missing file is left to the caller to report; the other read failures are logged here.
    if (read != ReadFileResult::Missing) log("Image: %s is %s", path.c_str(), describe(read));
    return false;
  }
  return initWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool Image::initWithData(const uint8_t* data, size_t size) {
  if (!data || size == 0) return false;
  switch (detectFormat(data, size)) {
    case Format::Png: {
      if (!pngChunksFit(data, size)) return false;
      png_image img;
      std::memset(&img, 0, sizeof img);
      img.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&img, data, size)) return false;
      if (!fitsTexture("PNG", img.width, img.height)) {
        png_image_free(&img);
        return false;
      }
      // Must be set before PNG_IMAGE_SIZE, which derives the byte count from the format. libpng
      // converts palette, grey and other layouts to it.
      img.format = PNG_FORMAT_RGBA;
      std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
      if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
      }
      m_nWidth = static_cast<int>(img.width);
      m_nHeight = static_cast<int>(img.height);
      m_data = std::move(pixels);
      return true;
    }
    case Format::WebP: {
      int w = 0, h = 0;
      if (!WebPGetInfo(data, size, &w, &h) || w <= 0 || h <= 0) return false;
      if (!fitsTexture("WebP", static_cast<unsigned long>(w), static_cast<unsigned long>(h))) return false;
      // Widening the first factor makes the whole product a size_t and not an int.
      std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
      if (!WebPDecodeRGBAInto(data, size, pixels.data(), pixels.size(), w * 4)) return false;
      m_nWidth = w;
      m_nHeight = h;
      m_data = std::move(pixels);
      return true;
    }
    case Format::Unknown:
      break;
  }
  return false;
}

bool Image::initWithRGBA(const uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  m_nWidth = width;
  m_nHeight = height;
  m_data.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  return true;
}

bool Image::initWithFramebuffer(int x, int y, int width, int height) {
  if (!gl::isContextAvailable() || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  // Rows are read without padding, matching the buffer of width * 4 bytes per row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  m_nWidth = width;
  m_nHeight = height;
  m_data.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // glReadPixels delivers the bottom row first, so the rows are reversed: with a height of 3, row
  // 0 is copied from raw row 2.
  for (int r = 0; r < height; ++r)
    std::memcpy(&m_data[static_cast<size_t>(r) * row], &raw[static_cast<size_t>(height - 1 - r) * row], row);
  return true;
}

bool Image::saveToPNG(const std::string& path) const {
  if (m_data.empty()) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(m_nWidth);
  img.height = static_cast<png_uint_32>(m_nHeight);
  img.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are tightly packed.
  if (!png_image_write_to_file(&img, path.c_str(), 0, m_data.data(), 0, nullptr)) {
    log("Image: cannot write %s: %s", path.c_str(), img.message);
    return false;
  }
  return true;
}

}  // namespace engine
