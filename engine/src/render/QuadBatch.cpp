/*
 * Copies quads into one CPU-side array, already transformed, and draws them from client memory
 * with a fixed index table. add() starts a new run when the texture, the blend function or the
 * free space demands it, and flush() draws the run and empties the array. The projection is
 * applied in flush(), not in add(), so it must still be the right one when the run is drawn.
 */
#include "render/QuadBatch.h"

#include <cstddef>

#include "engine/core/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"
#include "render/GLStateCache.h"

namespace engine {

QuadBatch& QuadBatch::instance() {
  static QuadBatch batch;
  return batch;
}

// The indices never change, so they are built once for a full batch. Quad 1 has base 4 and gets 4,
// 5, 6 and 6, 5, 7: two triangles sharing an edge. The highest index is 2047 * 4 + 3 = 8191, which
// fits GLushort.
QuadBatch::QuadBatch() {
  m_quads.resize(kCapacity);
  m_indices.resize(kCapacity * 6);
  for (size_t i = 0; i < kCapacity; ++i) {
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
  // A texture without a GL name cannot be drawn, so its quads are left out.
  if (!name) return;
  if (m_nCount > 0 && (name != m_nTexture || blend != m_blend)) flush();
  m_nTexture = name;
  m_blend = blend;
  const float* m = mv.m;
  for (size_t q = 0; q < count; ++q) {
    // From an empty batch, 3000 quads draw 2048 here and leave 952 pending.
    if (m_nCount == kCapacity) flush();
    m_nTexture = name;
    m_blend = blend;
    Quad& out = m_quads[m_nCount++];
    out = quads[q];
    for (V3F_C4B_T2F* v : {&out.bl, &out.br, &out.tl, &out.tr}) {
      // The old coordinates are copied first, since each result needs all three.
      const float x = v->x, y = v->y, z = v->z;
      v->x = m[0] * x + m[4] * y + m[8] * z + m[12];
      v->y = m[1] * x + m[5] * y + m[9] * z + m[13];
      v->z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
  }
}

void QuadBatch::flush() {
  if (m_nCount == 0 || m_bFlushing) return;
  if (!gl::isContextAvailable()) {
    m_nCount = 0;
    return;
  }
  // Makes a nested flush() return at once while the state for this draw is being set.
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
    // With no buffers bound, GL takes the pointers below as client memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const char* base = reinterpret_cast<const char*>(m_quads.data());
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, x));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, color));
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, u));
    {
      gl::DriverCall timed;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_nCount * 6), GL_UNSIGNED_SHORT, m_indices.data());
    }
    GLStateCache::addDrawCalls(1);
  }
  // The run is dropped even when the program has no GL name.
  m_nCount = 0;
  m_bFlushing = false;
}

}  // namespace engine
