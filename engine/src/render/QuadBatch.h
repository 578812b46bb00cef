#pragma once
// Collects textured, coloured quads in world space and draws runs that share a texture and blend
// function with one draw call. Nodes add quads during visit(); anything that draws by other means
// goes through GLProgram::use() or the GLStateCache setters, which flush first, so the picture keeps
// the visit order. The director flushes at the end of the frame.
//
// A quad that lands texel for pixel on whole pixels (no turn, no scale, corners on pixel edges)
// shows each texel on the pixel under it. Linear filtering would give the same sampled at the exact
// centre, but a rasterizer that interpolates coordinates in fixed point lands a little off and
// blends a neighbour in; such runs are drawn with nearest sampling, which hits the texel under each
// pixel's centre whatever the rounding.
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
  // Whether `q`, in world space, maps the texture texel for pixel onto whole pixels.
  bool isTexelForPixel(const Quad& q, const Texture2D* texture) const;

  std::vector<Quad> m_quads;
  std::vector<GLushort> m_indices;
  size_t m_nCount = 0;
  GLuint m_nTexture = 0;
  BlendFunc m_blend;
  bool m_bNearest = false;  // the run is texel for pixel and its texture filters linearly
  Texture2D* m_pWhite = nullptr;
  bool m_bFlushing = false;
};

}  // namespace engine
