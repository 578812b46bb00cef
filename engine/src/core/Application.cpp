/*
 * Keeps the process-wide application and view pointers; the latest Application constructed is the
 * current one, and the shared view is created on demand, retained, and resized by each further
 * call.
 */
#include "engine/core/Application.h"

#include "engine/input/GLView.h"

namespace engine {

namespace {
Application* g_app = nullptr;
GLView* g_view = nullptr;
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
  // An older instance going away must not clear a newer one's pointer.
  if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

GLView* sharedGLView() { return g_view; }

GLView* createSharedGLView(float width, float height) {
  if (!g_view) {
    g_view = GLView::create();
    g_view->retain();
  }
  g_view->setFrameSize(width, height);
  return g_view;
}

void purgeSharedGLView() { safeRelease(g_view); }

}  // namespace engine
