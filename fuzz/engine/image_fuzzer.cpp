// Pictures through the engine's loader, as the texture cache reads them from the resource tree
// and from downloads. Built twice: CAROM_FUZZ_FORMAT picks PNG or WebP, and inputs of the other
// format are passed over so that each target spends its time on its own decoder.
#include <cstddef>
#include <cstdint>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Format = engine::Image::Format;
  if (engine::Image::detectFormat(data, size) != Format::CAROM_FUZZ_FORMAT) return 0;
  engine::Image image;
  if (!image.initWithData(data, size)) {
    if (!image.getData().empty()) __builtin_trap();  // a refused picture leaves nothing behind
    return 0;
  }
  // A decoded picture is exactly as large as it says and can be made a texture.
  const int w = image.getWidth(), h = image.getHeight();
  if (w <= 0 || h <= 0 || image.getData().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    __builtin_trap();
  engine::Texture2D texture;
  if (!texture.initWithImage(image)) __builtin_trap();
  return 0;
}
