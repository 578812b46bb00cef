/*
 * Moves quads into world space on the CPU and gathers them in one fixed-size array, which flush()
 * submits as indexed triangles. The texture, blend and sampling members describe the run now
 * pending, so add() flushes before it changes any of them, and also when the array is full.
 * isTexelForPixel() picks the sampling quad by quad. flush() takes the projection in force when it
 * runs, not the one from the time of add().
 */
#include "render/QuadBatch.h"

#include <cmath>
#include <cstddef>

#include "engine/core/Director.h"
#include "engine/input/GLView.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"
#include "render/GLStateCache.h"

namespace engine {

QuadBatch& QuadBatch::instance() {
  static QuadBatch batch;
  return batch;
}

// The index pattern is the same for any quads, so it is filled once. Quad 1 gets 4, 5, 6 and 6, 5,
// 7: two triangles sharing the edge between its second and third vertices.
QuadBatch::QuadBatch() {
  m_quads.resize(kCapacity);
  m_indices.resize(kCapacity * 6);
  for (size_t i = 0; i < kCapacity; ++i) {
    // The highest index is 2047 * 4 + 3 = 8191, which fits in 16 bits; a larger kCapacity must
    // stay within that limit.
    const GLushort base = static_cast<GLushort>(i * 4);
    GLushort* idx = &m_indices[i * 6];
    idx[0] = base;
    idx[1] = static_cast<GLushort>(base + 1);
    idx[2] = static_cast<GLushort>(base + 2);
    idx[3] = static_cast<GLushort>(base + 2);
    idx[4] = static_cast<GLushort>(base + 1);
    idx[5] = static_cast<GLushort>(base + 3);
  }
}

Texture2D* QuadBatch::whiteTexture() {
  if (!m_pWhite) {
    m_pWhite = new Texture2D();
    const uint8_t white[4] = {255, 255, 255, 255};
    m_pWhite->initWithRGBA(white, 1, 1, true);
  }
  return m_pWhite;
}

void QuadBatch::add(const Quad* quads, size_t count, const Mat4& mv, Texture2D* texture, BlendFunc blend) {
  if (!gl::isContextAvailable() || count == 0) return;
  if (!texture) texture = whiteTexture();
  const GLuint name = texture->getName();
  if (!name) return;
  // Must run before the members are overwritten, since flush() draws the pending quads with them.
  if (m_nCount > 0 && (name != m_nTexture || blend != m_blend)) flush();
  m_nTexture = name;
  m_blend = blend;
  const float* m = mv.m;
  // Only a plain move can keep texels on pixels; the flat white picture has nothing to blend.
  const bool linear = texture != m_pWhite && texture->isAntiAlias();
  // Only the x and y terms are tested. A scale, turn or mirror fails here and spares the costlier
  // check for each quad.
  const bool moveOnly = m[0] == 1.0f && m[5] == 1.0f && m[1] == 0.0f && m[4] == 0.0f;
  for (size_t q = 0; q < count; ++q) {
    // A long list is split: 5000 quads of one sampling, added to an empty batch, are drawn as 2048
    // and 2048, with 904 left pending.
    if (m_nCount == kCapacity) flush();
    Quad out = quads[q];
    for (V3F_C4B_T2F* v : {&out.bl, &out.br, &out.tl, &out.tr}) {
      // The old position is kept aside because each new coordinate needs all three. The matrix is
      // column-major with the move in m[12] to m[14]: a move by (10, 20) takes (3, 4) to (13, 24).
      const float x = v->x, y = v->y, z = v->z;
      v->x = m[0] * x + m[4] * y + m[8] * z + m[12];
      v->y = m[1] * x + m[5] * y + m[9] * z + m[13];
      v->z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
    const bool nearest = linear && moveOnly && isTexelForPixel(out, texture);
    // One draw call has one sampling, so a quad that differs from the run ends it, even in the
    // middle of a list.
    if (m_nCount > 0 && nearest != m_bNearest) flush();
    m_nTexture = name;
    m_blend = blend;
    m_bNearest = nearest;
    m_quads[m_nCount++] = out;
  }
}

bool QuadBatch::isTexelForPixel(const Quad& q, const Texture2D* texture) const {
  // Design units must be framebuffer pixels: a view at scale 1 on a viewport at whole pixels.
  const Director* director = Director::current();
  const GLView* view = director ? director->getOpenGLView() : nullptr;
  if (!view || view->getScaleX() != 1.0f || view->getScaleY() != 1.0f) return false;
  const Rect& port = view->getViewPortRect();
  auto whole = [](float v) { return v == std::floor(v); };
  if (!whole(port.origin.x) || !whole(port.origin.y)) return false;
  // Axis-aligned with corners on pixel edges.
  if (q.bl.x != q.tl.x || q.br.x != q.tr.x || q.bl.y != q.br.y || q.tl.y != q.tr.y) return false;
  if (!whole(q.bl.x) || !whole(q.br.x) || !whole(q.bl.y) || !whole(q.tl.y)) return false;
  // A picture stored turned by a quarter in its texture fails here, because u then changes along
  // the left edge.
  if (q.bl.u != q.tl.u || q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v) return false;
  // One texel a pixel, with the edges of the texture rect on texel edges.
  const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
  // For a texture 256 texels wide, u from 0.25 to 0.375 gives texels 64 to 96. A quad from x = 10
  // to 42 is also 32 wide, so it passes.
  const float u0 = q.bl.u * tw, u1 = q.br.u * tw, v0 = q.bl.v * th, v1 = q.tl.v * th;
  // Texture coordinates are rounded fractions, so texel edges are compared within a thousandth of
  // a texel, while positions above must be exact.
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  auto nearWhole = [&](float v) { return near(v, std::round(v)); };
  if (!nearWhole(u0) || !nearWhole(u1) || !nearWhole(v0) || !nearWhole(v1)) return false;
  // Absolute widths let flipped texture coordinates pass too.
  return near(std::fabs(u1 - u0), std::fabs(q.br.x - q.bl.x)) && near(std::fabs(v1 - v0), std::fabs(q.tl.y - q.bl.y));
}

void QuadBatch::flush() {
  // The second test stops recursion, should a call made below lead back here. The NoFlush setters
  // are used for the same reason.
  if (m_nCount == 0 || m_bFlushing) return;
  if (!gl::isContextAvailable()) {
    m_nCount = 0;
    return;
  }
  m_bFlushing = true;
  GLProgram* program = GLProgramCache::getInstance()->getProgram(kShaderPositionTextureColor);
  const GLuint prog = program->getProgram();
  if (prog) {
    GLStateCache::useProgramNoFlush(prog);
    // Vertices are already in world space.
    program->setUniformMVP(MatrixStack::projection().top());
    GLStateCache::enableVertexAttribs(kVertexAttribFlagPosColorTex);
    GLStateCache::bindTexture2DNoFlush(m_nTexture);
    GLStateCache::blendFuncNoFlush(m_blend.src, m_blend.dst);
    // With no buffer bound, the pointers below are addresses in client memory; with one bound, GL
    // would read them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const char* base = reinterpret_cast<const char*>(m_quads.data());
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, x));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, color));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, u));
    if (m_bNearest) {
      // Filters belong to the texture object, not to the draw, so the texture must already be
      // bound and the change outlasts this call.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    {
      gl::DriverCall timed;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_nCount * 6), GL_UNSIGNED_SHORT, m_indices.data());
    }
    if (m_bNearest) {  // the texture's own filtering again, for every other draw
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    GLStateCache::addDrawCalls(1);
  }
  // Reached without a program as well, in which case the pending quads are dropped undrawn.
  m_nCount = 0;
  m_bFlushing = false;
}

}  // namespace engine
