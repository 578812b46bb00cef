#pragma once
// Immediate drawing of lines, rectangles, polygons and circles in the current model-view space, in
// one colour. Call from a node's draw(). Lines are drawn as thin quads, so any width works on every
// GL; the width is in framebuffer pixels, as GL line widths are. The colour is used as given (not
// premultiplied) and the current blend function applies.
#include <cstddef>

#include "engine/core/Types.h"

namespace engine {

class DrawPrimitives {
 public:
  static void setColor(const Color4B& c);
  static void setColor(const Color4F& c);
  static Color4F getColor();
  static void setLineWidth(float pixels);
  static float getLineWidth();
  // Colour white, width 1.
  static void reset();

  static void drawLine(const Vec2& from, const Vec2& to);
  static void drawPoly(const Vec2* points, size_t count, bool closed);
  static void drawRect(const Vec2& origin, const Vec2& destination);
  static void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool lineToCenter);
  static void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  static void drawSolidPoly(const Vec2* points, size_t count, const Color4F& color);
  static void drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color);
  static void drawPoint(const Vec2& p, float sizePixels);
};

}  // namespace engine
