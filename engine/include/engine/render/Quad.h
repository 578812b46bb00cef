#pragma once
// The vertex and quad layout that sprites, nine-slices and bitmap-font labels hand to the renderer.
#include <cstdint>

#include "engine/core/Types.h"

namespace engine {

struct V3F_C4B_T2F {
  float x = 0, y = 0, z = 0;
  Color4B color;
  float u = 0, v = 0;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
  V3F_C4B_T2F bl, br, tl, tr;
};

// Colour of a vertex for a tint, an opacity and whether the picture's alpha is premultiplied.
inline Color4B vertexColor(const Color3B& c, uint8_t opacity, bool premultiplied) {
  if (!premultiplied) return Color4B(c.r, c.g, c.b, opacity);
  return Color4B(static_cast<uint8_t>(c.r * opacity / 255), static_cast<uint8_t>(c.g * opacity / 255),
                 static_cast<uint8_t>(c.b * opacity / 255), opacity);
}

}  // namespace engine
