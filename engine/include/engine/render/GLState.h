#pragma once
// The GL state that drawing outside the engine's nodes (a 3-D model, say) shares with the engine:
// vertex attribute slots, blend functions, cached binds that keep the sprite batch in order, the
// context generation and the draw-call count.
#include <GLES2/gl2.h>

namespace engine {

enum VertexAttrib : GLuint {
  kVertexAttribPosition = 0,
  kVertexAttribColor = 1,
  kVertexAttribTexCoords = 2,
};

enum VertexAttribFlag : unsigned {
  kVertexAttribFlagNone = 0,
  kVertexAttribFlagPosition = 1u << 0,
  kVertexAttribFlagColor = 1u << 1,
  kVertexAttribFlagTexCoords = 1u << 2,
  kVertexAttribFlagPosColorTex = kVertexAttribFlagPosition | kVertexAttribFlagColor | kVertexAttribFlagTexCoords,
};

struct BlendFunc {
  GLenum src = GL_ONE;
  GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

// Pictures are kept with premultiplied alpha, so this is the usual blend.
constexpr BlendFunc kBlendPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kBlendStraightAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kBlendAdditive{GL_SRC_ALPHA, GL_ONE};

namespace gl {
// Drawing happens only while whoever owns the GL context says it is current; without one, every
// call here and every node's drawing is skipped (logic tests run so).
void setContextAvailable(bool available);
bool isContextAvailable();

// Each of these draws the pending sprite quads first, so custom drawing keeps the visit order.
void useProgram(GLuint program);
void bindTexture2D(GLuint texture);
void blendFunc(const BlendFunc& f);
void enableVertexAttribs(unsigned flags);
// Draws the pending sprite quads now.
void flush();

// A new context became current: every GL name made before it is void (hosts call this).
void beginContextGeneration();
unsigned contextGeneration();

// Draw calls since the last reset (statistics, tests and benchmarks).
void addDrawCalls(unsigned n);
unsigned drawCalls();
void resetDrawCalls();

// Time spent inside the driver's drawing, clearing and upload calls on this thread, added up in
// milliseconds, so frame statistics can tell the game's own work from the driver's. A DriverCall
// around such a call counts it.
double driverMs();
class DriverCall {
 public:
  DriverCall();
  ~DriverCall();
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;

 private:
  long long m_nStartNs;
};
}  // namespace gl

}  // namespace engine
