/*
 * Filters out GL calls that would set what is already set, by comparing each request with the last
 * value kept in g_state. The setters for program, texture and blending flush the quad batch and
 * then go through their NoFlush variants, which do the comparing. No GL call is made here until
 * setContextAvailable(true). The gl functions forward to the same state, and DriverCall adds up
 * the time spent in its scopes.
 */
#include "render/GLStateCache.h"

#include <chrono>

#include "render/QuadBatch.h"

namespace engine {

namespace {
struct State {
  GLuint program = 0;
  GLuint texture = 0;
  GLenum blendSrc = 0;
  GLenum blendDst = 0;
  unsigned attribs = 0;
  // Set by enableVertexAttribs() and goes with attribs; program, texture and blending each have
  // their own flag below.
  bool known = false;  // false: nothing cached, the next call of each kind goes to the GL
  bool programKnown = false;
  bool textureKnown = false;
  bool blendKnown = false;
  unsigned generation = 0;
  unsigned drawCalls = 0;
};
State g_state;

bool g_contextAvailable = false;
bool glLive() { return g_contextAvailable; }
void flushBatch() { QuadBatch::instance().flush(); }
}  // namespace

void GLStateCache::useProgramNoFlush(GLuint program) {
  if (!glLive()) return;
  // The value alone is not enough: 0 is a valid argument and also the initial value, so after
  // invalidate() a call with 0 must still reach the GL.
  if (g_state.programKnown && g_state.program == program) return;
  g_state.program = program;
  g_state.programKnown = true;
  glUseProgram(program);
}

void GLStateCache::bindTexture2DNoFlush(GLuint texture) {
  if (!glLive()) return;
  if (g_state.textureKnown && g_state.texture == texture) return;
  g_state.texture = texture;
  g_state.textureKnown = true;
  // The cache tracks one texture, the one on unit 0, so that unit is selected first in case other
  // code left another one active.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::blendFuncNoFlush(GLenum src, GLenum dst) {
  if (!glLive()) return;
  if (g_state.blendKnown && g_state.blendSrc == src && g_state.blendDst == dst) return;
  g_state.blendSrc = src;
  g_state.blendDst = dst;
  g_state.blendKnown = true;
  // ONE and ZERO give source * 1 + destination * 0, which is the plain source, so blending can be
  // off altogether.
  if (src == GL_ONE && dst == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(src, dst);
  }
}

void GLStateCache::useProgram(GLuint program) {
  // The flush comes first because drawing the batch can itself change the program; done
  // afterwards, it could undo this call.
  flushBatch();
  useProgramNoFlush(program);
}

void GLStateCache::bindTexture2D(GLuint texture) {
  flushBatch();
  bindTexture2DNoFlush(texture);
}

void GLStateCache::blendFunc(GLenum src, GLenum dst) {
  flushBatch();
  blendFuncNoFlush(src, dst);
}

// Touches just the arrays whose bit differs. Going from flags 3 (binary 011) to 5 (101), array 0
// is left alone, array 1 is disabled and array 2 enabled.
void GLStateCache::enableVertexAttribs(unsigned flags) {
  if (!glLive()) return;
  if (g_state.known && g_state.attribs == flags) return;
  for (GLuint i = 0; i < 3; ++i) {
    const unsigned bit = 1u << i;
    const bool want = (flags & bit) != 0;
    const bool have = (g_state.attribs & bit) != 0;
    // After invalidate() the old bits mean nothing, so all three arrays are set explicitly.
    if (g_state.known && want == have) continue;
    if (want)
      glEnableVertexAttribArray(i);
    else
      glDisableVertexAttribArray(i);
  }
  g_state.attribs = flags;
  g_state.known = true;
}

void GLStateCache::deleteTexture(GLuint texture) {
  if (!glLive() || texture == 0) return;
  // The GL may give a deleted name to a new texture. If the old binding stayed cached, binding the
  // new texture would be taken for a repeat and skipped.
  if (g_state.textureKnown && g_state.texture == texture) g_state.textureKnown = false;
  glDeleteTextures(1, &texture);
}

void GLStateCache::deleteProgram(GLuint program) {
  if (!glLive() || program == 0) return;
  // The GL keeps a program that is in use until another replaces it; forgetting it here makes the
  // next useProgram() reach the GL.
  if (g_state.programKnown && g_state.program == program) g_state.programKnown = false;
  glDeleteProgram(program);
}

void GLStateCache::invalidate() {
  g_state.known = g_state.programKnown = g_state.textureKnown = g_state.blendKnown = false;
}

void GLStateCache::beginContextGeneration() {
  invalidate();
  // Pending quads are dropped, not flushed, because they refer to textures of the lost context.
  QuadBatch::instance().discard();
  // Holders of GL names can compare this number with the one they saw at creation to tell that
  // their names are void.
  ++g_state.generation;
}

unsigned GLStateCache::contextGeneration() { return g_state.generation; }

void GLStateCache::addDrawCalls(unsigned n) { g_state.drawCalls += n; }
unsigned GLStateCache::drawCalls() { return g_state.drawCalls; }
void GLStateCache::resetDrawCalls() { g_state.drawCalls = 0; }

namespace gl {
void setContextAvailable(bool available) { g_contextAvailable = available; }
bool isContextAvailable() { return g_contextAvailable; }
void useProgram(GLuint program) { GLStateCache::useProgram(program); }
void bindTexture2D(GLuint texture) { GLStateCache::bindTexture2D(texture); }
void blendFunc(const BlendFunc& f) { GLStateCache::blendFunc(f); }
void enableVertexAttribs(unsigned flags) { GLStateCache::enableVertexAttribs(flags); }
void flush() { flushBatch(); }
void beginContextGeneration() { GLStateCache::beginContextGeneration(); }
unsigned contextGeneration() { return GLStateCache::contextGeneration(); }
void addDrawCalls(unsigned n) { GLStateCache::addDrawCalls(n); }
unsigned drawCalls() { return GLStateCache::drawCalls(); }
void resetDrawCalls() { GLStateCache::resetDrawCalls(); }

namespace {
// Each thread adds up its own total in milliseconds, and nothing here resets it.
thread_local double t_driverMs = 0.0;
long long nowNs() {
  // The steady clock does not jump when the system time is changed, so a difference is never
  // negative.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

double driverMs() { return t_driverMs; }
DriverCall::DriverCall() : m_nStartNs(nowNs()) {}
// Nanoseconds to milliseconds: 2,500,000 ns add 2.5. A scope nested in another would count its
// time twice.
DriverCall::~DriverCall() { t_driverMs += static_cast<double>(nowNs() - m_nStartNs) / 1e6; }
}  // namespace gl

}  // namespace engine
