#include "Window.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/render/GLState.h"
#include "engine/input/GLView.h"
#include "engine/render/Image.h"
#include "platform/NativeEntry.h"

DesktopWindow::~DesktopWindow() {
  engine::gl::setContextAvailable(false);
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_pWindow) SDL_DestroyWindow(m_pWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open(int width, int height, const std::string& title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    m_strError = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  m_pWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!m_pWindow) {
    m_strError = SDL_GetError();
    return false;
  }
  m_nWidth = width;
  m_nHeight = height;
  m_context = SDL_GL_CreateContext(m_pWindow);
  if (!m_context) {
    m_strError = SDL_GetError();
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  engine::gl::beginContextGeneration();
  engine::gl::setContextAvailable(true);
  return true;
}

bool DesktopWindow::pumpEvents() {
  engine::GLView* view = engine::sharedGLView();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const int id = 0;
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && view) {
          const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
          m_bMouseDown = true;
          view->handleTouchesBegin(1, &id, &x, &y);
        }
        break;
      case SDL_MOUSEMOTION:
        if (m_bMouseDown && view) {
          const float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
          view->handleTouchesMove(1, &id, &x, &y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && m_bMouseDown && view) {
          const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
          m_bMouseDown = false;
          view->handleTouchesEnd(1, &id, &x, &y);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat && view) view->handleBackKey();
        if (e.key.keysym.sym == SDLK_MENU && !e.key.repeat && view) view->handleMenuKey();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_bMinimized) {
          m_bMinimized = true;
          NativeEnterBackground();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_bMinimized) {
          m_bMinimized = false;
          NativeEnterForeground();
          NativeSetSoundResume();
        }
        break;
      default:
        break;
    }
  }
  return true;
}

void DesktopWindow::run(int quitAfterFrames, const std::string& screenshotPath) {
  engine::Director* director = engine::Director::getInstance();
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int frame = 0; !director->isEnded(); ++frame) {
    if (quitAfterFrames > 0 && frame >= quitAfterFrames) break;
    if (!pumpEvents()) break;
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>((now - last) / freq);
    last = now;
    // A stall (debugger, drag of the window) must not make the table jump.
    if (dt > 0.25f) dt = 0.25f;
    if (director->isAnimating()) {
      director->mainLoop(dt);
      const bool last = quitAfterFrames > 0 && frame + 1 == quitAfterFrames;
      if (last && !screenshotPath.empty() && !saveScreenshot(screenshotPath))
        std::fprintf(stderr, "ferrolin: cannot write %s\n", screenshotPath.c_str());
      SDL_GL_SwapWindow(m_pWindow);
    } else {
      SDL_Delay(50);
    }
    const double budget = director->getAnimationInterval();
    const double spent = (SDL_GetPerformanceCounter() - now) / freq;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
}

bool DesktopWindow::saveScreenshot(const std::string& path) const {
  if (!m_context) return false;
  glFinish();
  engine::Image image;
  return image.initWithFramebuffer(0, 0, m_nWidth, m_nHeight) && image.saveToPNG(path);
}
