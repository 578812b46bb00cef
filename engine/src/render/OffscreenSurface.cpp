/*
 * Gives the engine a GL ES 2 context that draws into an EGL pbuffer, so pictures can be rendered
 * and read back without a window. create() takes the EGL steps in their required order, keeping
 * each handle as it goes, and any early return leaves the destructor to undo just the steps that
 * were done. Quads wait in the shared QuadBatch, so both ways of reading pixels flush it before
 * they look at the framebuffer. GLStateCache is told when the context changes, because its records
 * hold for one context only.
 */
#include "engine/render/OffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "render/GLStateCache.h"
#include "render/QuadBatch.h"

namespace engine {

// Each handle starts at EGL's "none" value, which is how the destructor tells how far create()
// got.
struct OffscreenSurface::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};

namespace {
// Matches whole words of a space-separated list: "EGL_EXT_platform_base" is not found in
// "EGL_EXT_platform_base_x", and the search goes on to later occurrences. A null list counts as
// empty.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}
}  // namespace

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // With no display this asks for the client extensions, which can be read before any display
  // exists. An EGL that lacks them returns null.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExts, "EGL_MESA_platform_surfaceless") ||
      !hasExtension(clientExts, "EGL_EXT_platform_base")) {
    log("OffscreenSurface: EGL has no surfaceless platform");
    return nullptr;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return nullptr;
  std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
  s->m_egl = std::make_unique<Egl>();
  Egl& e = *s->m_egl;
  e.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, &major, &minor)) {
    log("OffscreenSurface: no EGL device (error 0x%x)", eglGetError());
    // The display was never initialized, so the handle is cleared to keep the destructor from
    // terminating it.
    e.display = EGL_NO_DISPLAY;
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_DEPTH_SIZE,
                                  16,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig succeeds with a count of 0 when nothing matches, so both results are tested.
  // The sizes asked for are minimums.
  if (!eglChooseConfig(e.display, configAttribs, &config, 1, &count) || count < 1) {
    log("OffscreenSurface: no RGBA8 pbuffer configuration");
    return nullptr;
  }
  const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  e.surface = eglCreatePbufferSurface(e.display, config, surfaceAttribs);
  if (e.surface == EGL_NO_SURFACE) {
    log("OffscreenSurface: cannot create a %dx%d pbuffer (error 0x%x)", width, height, eglGetError());
    return nullptr;
  }
  // eglCreateContext makes a context for the API bound on this thread, so the binding has to come
  // first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, contextAttribs);
  if (e.context == EGL_NO_CONTEXT) {
    log("OffscreenSurface: cannot create a GL ES 2 context (error 0x%x)", eglGetError());
    return nullptr;
  }
  // The size must be in place before makeCurrent(), which sets the viewport from it.
  s->m_nWidth = width;
  s->m_nHeight = height;
  // A fresh context: nothing uploaded before is valid in it.
  GLStateCache::beginContextGeneration();
  if (!s->makeCurrent()) return nullptr;
  if (const GLubyte* r = glGetString(GL_RENDERER)) s->m_strRenderer = reinterpret_cast<const char*>(r);
  return s;
}

OffscreenSurface::~OffscreenSurface() {
  if (!m_egl) return;
  // Pending quads are dropped only when this context is the current one; with another context
  // current they are left alone.
  if (m_egl->context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_egl->context) {
    QuadBatch::instance().discard();
    gl::setContextAvailable(false);
    eglMakeCurrent(m_egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // GL names made in this context mean nothing in the next one.
  GLStateCache::beginContextGeneration();
  if (m_egl->display != EGL_NO_DISPLAY) {
    // The context was released above if this thread had it, so it can be freed at once instead of
    // lingering until released. The display goes last because both destroy calls need it
    // initialized.
    if (m_egl->context != EGL_NO_CONTEXT) eglDestroyContext(m_egl->display, m_egl->context);
    if (m_egl->surface != EGL_NO_SURFACE) eglDestroySurface(m_egl->display, m_egl->surface);
    eglTerminate(m_egl->display);
  }
}

bool OffscreenSurface::makeCurrent() {
  if (!m_egl || !eglMakeCurrent(m_egl->display, m_egl->surface, m_egl->surface, m_egl->context)) {
    log("OffscreenSurface: cannot make the context current (error 0x%x)", eglGetError());
    return false;
  }
  gl::setContextAvailable(true);
  // GL state belongs to a context, so what was recorded under the previous one must not suppress
  // calls in this one.
  GLStateCache::invalidate();
  glViewport(0, 0, m_nWidth, m_nHeight);
  glDisable(GL_DEPTH_TEST);
  // The view, if any, now gets its viewport in this context.
  Director* d = Director::current();
  if (d && d->getOpenGLView()) d->setProjection(d->getProjection());
  return true;
}

bool OffscreenSurface::readPixels(Image& out) const {
  // Quads added but not yet drawn would otherwise be absent from the picture.
  QuadBatch::instance().flush();
  glFinish();
  return out.initWithFramebuffer(0, 0, m_nWidth, m_nHeight);
}

// Coordinates count from the lower left corner, as in glReadPixels, so y = 0 is the bottom row.
// Positions outside the surface, or a call without a context, give a default Color4B.
Color4B OffscreenSurface::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || !gl::isContextAvailable()) return Color4B();
  QuadBatch::instance().flush();
  // If the read fails GL leaves the array untouched, and the result is then all zeros.
  uint8_t p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return Color4B(p[0], p[1], p[2], p[3]);
}

bool OffscreenSurface::saveToPNG(const std::string& path) const {
  Image img;
  // A failed read stops here, before the PNG is written.
  return readPixels(img) && img.saveToPNG(path);
}

}  // namespace engine
