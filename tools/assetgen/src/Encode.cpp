/*
 * Encodes pictures in memory as PNG or lossless WebP. Both PNG functions end in one writer that
 * takes tightly packed 8-bit rows, and libpng hands its output to a callback that appends to a
 * vector. Images are first converted to straight RGBA, and encoder failures surface as exceptions.
 */
#include "Encode.h"

#include <png.h>
#include <webp/encode.h>

#include <stdexcept>

namespace assetgen {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + len);
}

// Passed explicitly because libpng's default flush would treat the io pointer as a FILE, and here
// it is a vector.
void flushNothing(png_structp) {}

std::vector<uint8_t> writePng(const uint8_t* pixels, int w, int h, int channels, int level = 9) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) throw std::runtime_error("libpng: out of memory");
  // libpng reports errors by jumping back to this point, where its structures are freed before the
  // exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: cannot encode");
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * w * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::vector<uint8_t> encodePngRgba(const uint8_t* rgba, int w, int h) { return writePng(rgba, w, h, 4); }

// Alpha is dropped only if every pixel is opaque, so the colour type of the file depends on the
// picture's content.
std::vector<uint8_t> encodePng(const Image& img, int level) {
  std::vector<uint8_t> px = img.rgba();
  if (!img.opaque()) return writePng(px.data(), img.width(), img.height(), 4, level);
  std::vector<uint8_t> rgb(size_t(img.width()) * img.height() * 3);
  for (size_t i = 0, n = size_t(img.width()) * img.height(); i < n; ++i) {
    rgb[3 * i] = px[4 * i];
    rgb[3 * i + 1] = px[4 * i + 1];
    rgb[3 * i + 2] = px[4 * i + 2];
  }
  return writePng(rgb.data(), img.width(), img.height(), 3, level);
}

std::vector<uint8_t> encodeWebp(const Image& img) {
  std::vector<uint8_t> px = img.rgba();
  uint8_t* data = nullptr;
  const size_t n = WebPEncodeLosslessRGBA(px.data(), img.width(), img.height(), img.width() * 4, &data);
  if (n == 0 || !data) throw std::runtime_error("libwebp: cannot encode");
  // The bytes are copied because libwebp allocated the buffer and it must be released with
  // WebPFree.
  std::vector<uint8_t> out(data, data + n);
  WebPFree(data);
  return out;
}

}  // namespace assetgen
