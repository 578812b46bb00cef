/*
 * Draws lines, outlines and filled shapes as flat-coloured triangles. Each public call turns its
 * shape into a list of points, which strokePath widens into one quad per segment or fillFan cuts
 * into a fan. Both collect vertices in one static array and have submit draw it from client
 * memory. Colour and line width are globals that last until changed or reset; the solid shapes
 * take their colour as an argument instead. Nothing here locks, so calls belong on the thread that
 * owns the GL context.
 */
#include "engine/render/DrawPrimitives.h"

#include <algorithm>
#include <cmath>

#include <GLES2/gl2.h>

#include "engine/core/Director.h"
#include "engine/core/Mat4.h"
#include "engine/input/GLView.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "render/GLStateCache.h"

namespace engine {

namespace {
Color4F g_color(1, 1, 1, 1);
float g_lineWidth = 1.0f;

// submit describes this layout to GL by hand: two floats, then four normalized bytes. A change
// here needs the same change there.
struct ColorVertex {
  float x, y;
  Color4B c;
};

// Enough for a 256-segment circle drawn as triangles; bigger shapes go in pieces.
constexpr size_t kMaxVertices = 1536;
// The size divides by both 6 and 3, so a full batch ends on a whole segment or triangle. GL reads
// client arrays during the draw call, so the array can be refilled as soon as submit returns.
ColorVertex g_vertices[kMaxVertices];

Color4B color4B(const Color4F& c) {
  // Clamping comes first because the cast would wrap: 1.5 becomes 255, and 0.5 gives 127.5,
  // rounded to 128.
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}

bool prepare() {
  if (!gl::isContextAvailable()) return false;
  GLProgram* p = GLProgramCache::getInstance()->getProgram(kShaderPositionColor);
  if (!p->use()) return false;
  p->setUniformsForBuiltins();
  GLStateCache::enableVertexAttribs(kVertexAttribFlagPosition | kVertexAttribFlagColor);
  // With a buffer bound, GL would read the pointers given in submit as offsets into that buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void submit(GLenum mode, size_t count) {
  if (count == 0) return;
  glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), &g_vertices[0].x);
  glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex), &g_vertices[0].c);
  {
    gl::DriverCall timed;
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  }
  GLStateCache::addDrawCalls(1);
}

// Points per framebuffer pixel in the current model-view space, so widths come out in pixels.
float pointsPerPixel() {
  float scale = 1.0f;
  if (GLView* v = Director::getInstance()->getOpenGLView()) scale = std::max(v->getScaleX(), 1e-6f);
  const Mat4& mv = MatrixStack::modelView().top();
  const float sx = std::sqrt(mv.m[0] * mv.m[0] + mv.m[1] * mv.m[1]);
  const float sy = std::sqrt(mv.m[4] * mv.m[4] + mv.m[5] * mv.m[5]);
  // Geometric mean of the two axis scales: 4 and 1 give 2, hence half a point per pixel at view
  // scale 1. The floor keeps a zero scale from dividing by zero.
  const float s = std::max(std::sqrt(std::fabs(sx * sy)), 1e-6f);
  return 1.0f / (scale * s);
}

// Appends the two triangles of a segment `width` points wide.
size_t segment(size_t at, const Vec2& a, const Vec2& b, float width, const Color4B& c) {
  Vec2 d = b - a;
  const float len = d.length();
  // Coinciding points have no direction to widen across, so they add no vertices.
  if (len <= 0.0f) return at;
  // Half the width, at right angles to the segment: from (0,0) to (10,0) with width 2 this is
  // (0,1).
  const Vec2 n(-d.y / len * width * 0.5f, d.x / len * width * 0.5f);
  const Vec2 p[4] = {a + n, a - n, b + n, b - n};
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i : order) g_vertices[at++] = {p[i].x, p[i].y, c};
  return at;
}

void strokePath(const Vec2* pts, size_t count, bool closed) {
  if (count < 2 || !prepare()) return;
  const float width = g_lineWidth * pointsPerPixel();
  const Color4B c = color4B(g_color);
  const size_t segments = closed ? count : count - 1;
  size_t n = 0;
  for (size_t i = 0; i < segments; ++i) {
    // Checked before appending, since segment writes up to six vertices without a bounds test.
    if (n + 6 > kMaxVertices) {
      submit(GL_TRIANGLES, n);
      n = 0;
    }
    // The modulo only matters for a closed path, where the last segment returns to pts[0].
    n = segment(n, pts[i], pts[(i + 1) % count], width, c);
  }
  submit(GL_TRIANGLES, n);
}

// Makes count - 1 triangles and does not close the rim; a full circle has to repeat its first
// point.
void fillFan(const Vec2& center, const Vec2* pts, size_t count, const Color4F& color) {
  if (count < 2 || !prepare()) return;
  const Color4B c = color4B(color);
  size_t n = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (n + 3 > kMaxVertices) {
      submit(GL_TRIANGLES, n);
      n = 0;
    }
    g_vertices[n++] = {center.x, center.y, c};
    g_vertices[n++] = {pts[i].x, pts[i].y, c};
    g_vertices[n++] = {pts[i + 1].x, pts[i + 1].y, c};
  }
  submit(GL_TRIANGLES, n);
}
}  // namespace

void DrawPrimitives::setColor(const Color4B& c) { g_color = Color4F(c); }
void DrawPrimitives::setColor(const Color4F& c) { g_color = c; }
Color4F DrawPrimitives::getColor() { return g_color; }
void DrawPrimitives::setLineWidth(float pixels) { g_lineWidth = pixels > 0 ? pixels : 1.0f; }
float DrawPrimitives::getLineWidth() { return g_lineWidth; }
void DrawPrimitives::reset() {
  g_color = Color4F(1, 1, 1, 1);
  g_lineWidth = 1.0f;
}

void DrawPrimitives::drawLine(const Vec2& from, const Vec2& to) {
  const Vec2 pts[2] = {from, to};
  strokePath(pts, 2, false);
}

void DrawPrimitives::drawPoly(const Vec2* points, size_t count, bool closed) { strokePath(points, count, closed); }

void DrawPrimitives::drawRect(const Vec2& o, const Vec2& d) {
  const Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
  strokePath(pts, 4, true);
}

void DrawPrimitives::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool lineToCenter) {
  segments = std::clamp(segments, 3u, 256u);
  Vec2 pts[258];
  size_t n = 0;
  for (unsigned i = 0; i < segments; ++i) {
    const float a = angle + 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    pts[n++] = Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
  }
  strokePath(pts, n, true);
  // pts[0] lies at `angle`, so the spoke shows the rotation.
  if (lineToCenter) drawLine(pts[0], center);
}

void DrawPrimitives::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
  const Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
  drawSolidPoly(pts, 4, color);
}

// Fans out from the first point, so the whole outline must be visible from there, as in any convex
// shape. Four points give two triangles.
void DrawPrimitives::drawSolidPoly(const Vec2* points, size_t count, const Color4F& color) {
  if (count < 3) return;
  fillFan(points[0], points + 1, count - 1, color);
}

void DrawPrimitives::drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color) {
  segments = std::clamp(segments, 3u, 256u);
  Vec2 pts[258];
  // The inclusive bound repeats the starting point to close the fan, at most 257 entries.
  for (unsigned i = 0; i <= segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    pts[i] = Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
  }
  fillFan(center, pts, segments + 1, color);
}

void DrawPrimitives::drawPoint(const Vec2& p, float sizePixels) {
  const float h = sizePixels * pointsPerPixel() * 0.5f;
  const Vec2 pts[4] = {Vec2(p.x - h, p.y - h), Vec2(p.x + h, p.y - h), Vec2(p.x + h, p.y + h), Vec2(p.x - h, p.y + h)};
  drawSolidPoly(pts, 4, g_color);
}

}  // namespace engine
