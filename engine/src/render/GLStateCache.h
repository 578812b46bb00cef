#pragma once
// What we believe the GL has bound, so that repeated binds of the same object cost nothing. Everything
// here is a no-op without a current context; a new context starts a new generation and forgets it all.
#include <GLES2/gl2.h>

#include "engine/render/GLState.h"

namespace engine {

class GLStateCache {
 public:
  // The public setters draw pending sprite quads first, so that custom drawing keeps the visit order.
  static void useProgram(GLuint program);
  static void bindTexture2D(GLuint texture);
  static void blendFunc(GLenum src, GLenum dst);
  static void blendFunc(const BlendFunc& f) { blendFunc(f.src, f.dst); }
  static void enableVertexAttribs(unsigned flags);
  static void deleteTexture(GLuint texture);
  static void deleteProgram(GLuint program);

  // Forget every cached binding (someone else touched the GL).
  static void invalidate();
  // A new context became current: cached state and every GL name from before are void.
  static void beginContextGeneration();
  static unsigned contextGeneration();

  // Draw calls since the last reset (statistics and tests).
  static void addDrawCalls(unsigned n);
  static unsigned drawCalls();
  static void resetDrawCalls();

  // Used by the quad batch while it draws, without flushing itself.
  static void useProgramNoFlush(GLuint program);
  static void bindTexture2DNoFlush(GLuint texture);
  static void blendFuncNoFlush(GLenum src, GLenum dst);
};

}  // namespace engine
