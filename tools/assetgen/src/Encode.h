#pragma once
// Picture and file encoders. Nothing here writes a time stamp, so equal pictures give equal bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// PNG, RGB when the picture is fully opaque, RGBA otherwise.
std::vector<uint8_t> encodePng(const Image& img, int level = 9);
// Straight RGBA rows (top to bottom) as a PNG with alpha.
std::vector<uint8_t> encodePngRgba(const uint8_t* rgba, int w, int h);
// Lossless WebP.
std::vector<uint8_t> encodeWebp(const Image& img);

}  // namespace assetgen
