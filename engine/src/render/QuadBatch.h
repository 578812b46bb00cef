#pragma once
// Collects textured, coloured quads in world space and draws runs that share a texture and blend
// function with one draw call. Nodes add quads during visit(); anything that draws by other means
// goes through GLProgram::use() or the GLStateCache setters, which flush first, so the picture keeps
// the visit order. The director flushes at the end of the frame.
#include <vector>

#include <GLES2/gl2.h>

#include "engine/core/Mat4.h"
#include "engine/core/Types.h"
#include "engine/render/GLState.h"
#include "engine/render/Quad.h"

namespace engine {

class Texture2D;

class QuadBatch {
 public:
  static constexpr size_t kCapacity = 2048;

  static QuadBatch& instance();

  // Adds quads given in node space, transformed by `modelView`. A null texture draws flat colour.
  void add(const Quad* quads, size_t count, const Mat4& modelView, Texture2D* texture, BlendFunc blend);
  void flush();
  // Drops pending quads without drawing (the context went away).
  void discard() { m_nCount = 0; }
  size_t pending() const { return m_nCount; }

  // A 1x1 white picture for flat-coloured quads.
  Texture2D* whiteTexture();

 private:
  QuadBatch();
  std::vector<Quad> m_quads;
  std::vector<GLushort> m_indices;
  size_t m_nCount = 0;
  GLuint m_nTexture = 0;
  BlendFunc m_blend;
  Texture2D* m_pWhite = nullptr;
  bool m_bFlushing = false;
};

}  // namespace engine
