#include "Window.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/Dictionary.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLState.h"
#include "engine/render/Image.h"
#include "engine/render/ScrollView.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/entry/NativeEntry.h"

namespace {

SDL_Keycode keycodeOf(ScriptStep::Key key) {
  switch (key) {
    case ScriptStep::Key::Escape:
      return SDLK_ESCAPE;
    case ScriptStep::Key::Backspace:
      return SDLK_BACKSPACE;
    case ScriptStep::Key::F2:
      return SDLK_F2;
    case ScriptStep::Key::F11:
      return SDLK_F11;
    case ScriptStep::Key::Menu:
      return SDLK_MENU;
    case ScriptStep::Key::F1:
      return SDLK_F1;
    case ScriptStep::Key::F3:
      return SDLK_F3;
    case ScriptStep::Key::F4:
      return SDLK_F4;
    case ScriptStep::Key::F5:
      return SDLK_F5;
    case ScriptStep::Key::Left:
      return SDLK_LEFT;
    case ScriptStep::Key::Right:
      return SDLK_RIGHT;
    case ScriptStep::Key::Up:
      return SDLK_UP;
    case ScriptStep::Key::Down:
      return SDLK_DOWN;
    case ScriptStep::Key::Space:
      return SDLK_SPACE;
    case ScriptStep::Key::Shift:
      return SDLK_LSHIFT;
    case ScriptStep::Key::Return:
      return SDLK_RETURN;
    case ScriptStep::Key::Tab:
      return SDLK_TAB;
    case ScriptStep::Key::S:
      return SDLK_s;
    case ScriptStep::Key::F:
      return SDLK_f;
    case ScriptStep::Key::H:
      return SDLK_h;
    case ScriptStep::Key::R:
      return SDLK_r;
    case ScriptStep::Key::P:
      return SDLK_p;
  }
  return SDLK_UNKNOWN;
}

// The play scene's input notification (Ball3PlayScene::kPlayInputNotification).
constexpr const char* kPlayInput = "play.input";
// The focus keys' notification of the screens around play (vantelo::KeyFocus::kNotification).
constexpr const char* kUiInput = "ui.input";

// CPU time of this thread: the game's update and the drawing calls, without the waits.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The scroll views on screen under a design point, the topmost last.
void scrollViewsAt(engine::Node* node, const engine::Vec2& point, std::vector<engine::ScrollView*>& found) {
  if (!node || !node->isVisible()) return;
  if (auto* view = dynamic_cast<engine::ScrollView*>(node)) {
    const engine::Vec2 local = view->convertToNodeSpace(point);
    const engine::Size size = view->getViewSize();
    if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) found.push_back(view);
  }
  for (engine::Node* child : node->getChildren()) scrollViewsAt(child, point, found);
}

// Design points a scroll view moves for one notch of the wheel.
constexpr float kWheelScroll = 40.0f;

// Frames whose timings a run without a frame limit has room for from its start (ten minutes).
constexpr size_t kFramesReserved = 36000;

}  // namespace

// Takes the samples by value because nth_element reorders them. Of 10 samples, p = 50 picks index
// 5; p = 100 would give index 10 and is held to 9. An empty list gives 0.
double DesktopWindow::RunStats::percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  const size_t k = std::min(samples.size() - 1, static_cast<size_t>(p / 100.0 * samples.size()));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(k), samples.end());
  return samples[k];
}

// GL is declared unavailable before the context goes, and the context goes before its window. The
// pointers are tested because open can fail before either exists.
DesktopWindow::~DesktopWindow() {
  engine::gl::setContextAvailable(false);
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_pWindow) SDL_DestroyWindow(m_pWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open(int width, int height, bool fullscreen, const std::string& title) {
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
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!m_pWindow) {
    m_strError = SDL_GetError();
    return false;
  }
  m_nWindowedWidth = width;
  m_nWindowedHeight = height;
  // Phones are portrait: a window too small to tap in is no use.
  SDL_SetWindowMinimumSize(m_pWindow, 120, 200);
  m_context = SDL_GL_CreateContext(m_pWindow);
  if (!m_context) {
    m_strError = SDL_GetError();
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  SDL_GL_GetDrawableSize(m_pWindow, &m_nWidth, &m_nHeight);
  engine::gl::beginContextGeneration();
  engine::gl::setContextAvailable(true);
  // The shaders are compiled now, not by the frame that first draws with one (mid-game).
  engine::GLProgramCache::getInstance()->buildAll();
  if (fullscreen) toggleFullscreen();
  return true;
}

void DesktopWindow::frameResized() {
  SDL_GL_GetDrawableSize(m_pWindow, &m_nWidth, &m_nHeight);
  // Full-screen sizes are not remembered as the windowed size. The size events caused by
  // toggleFullscreen are polled after it has returned, when m_bFullscreen is already set.
  if (!m_bFullscreen) SDL_GetWindowSize(m_pWindow, &m_nWindowedWidth, &m_nWindowedHeight);
  // The view keeps the design area whole and centred in the new frame; the director sets the
  // viewport from it every frame.
  if (engine::GLView* view = engine::sharedGLView())
    view->setFrameSize(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
}

// Switches between the window and the whole display. The flag turns true only if SDL accepts the
// request, so a refusal leaves the state windowed and is logged.
void DesktopWindow::toggleFullscreen() {
  if (m_bFullscreen) {
    SDL_SetWindowFullscreen(m_pWindow, 0);
    // Without a window manager nothing puts the old place and size back; ask for them.
    SDL_SetWindowSize(m_pWindow, m_nWindowedWidth, m_nWindowedHeight);
    SDL_SetWindowPosition(m_pWindow, m_nWindowedX, m_nWindowedY);
    m_bFullscreen = false;
    return;
  }
  // Must be read before the window is moved over the display, or the old place would be lost.
  SDL_GetWindowPosition(m_pWindow, &m_nWindowedX, &m_nWindowedY);
  // The window first covers its display by itself, so that full screen holds where no window
  // manager carries the request out; where one does, it takes over from there.
  SDL_Rect bounds;
  // The display index is negative on error; max then falls back to display 0. If the bounds cannot
  // be read, the window stays put and full screen is still requested.
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_pWindow)), &bounds) == 0) {
    SDL_SetWindowPosition(m_pWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(m_pWindow, bounds.w, bounds.h);
  }
  if (SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    m_bFullscreen = true;
  else
    engine::log("window: no full screen (%s)", SDL_GetError());
}

void DesktopWindow::setWindowedSize(int width, int height) {
  if (!m_pWindow) return;
  if (m_bFullscreen) toggleFullscreen();
  m_nWindowedWidth = width;
  m_nWindowedHeight = height;
  SDL_SetWindowSize(m_pWindow, width, height);
}

void DesktopWindow::backKey() {
  if (m_pHost && m_pHost->isInvitationShown() && m_pHost->onlinePageBack()) return;
  if (m_pHost && m_pHost->isSettingsPageOpen()) {
    m_pHost->toggleSettingsPage();
    return;
  }
  // The service page covers the game like a phone's own screen: the back key closes it first.
  if (m_pHost && m_pHost->isHelpPageOpen()) {
    m_pHost->toggleHelpPage();
    return;
  }
  if (m_pHost && m_pHost->isWaitingShown()) {
    m_pHost->cancelWaiting();
    return;
  }
  if (m_pHost && m_pHost->onlinePageBack()) return;
  if (m_pHost && m_pHost->isServicePageOpen()) {
    m_pHost->closeServicePage();
    return;
  }
  if (engine::GLView* view = engine::sharedGLView()) view->handleBackKey();
}

bool DesktopWindow::pumpEvents() {
  engine::GLView* view = engine::sharedGLView();
  const int id = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const bool pageOpen = m_pHost && m_pHost->hasPageOpen();
    // A press the game saw before the page opened ends as a cancel: the game never sees its end.
    if (pageOpen && m_bMouseDown && view) {
      view->handleTouchesCancel(1, &id, &m_fMouseX, &m_fMouseY);
      m_bMouseDown = false;
    }
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || !view || pageOpen) break;
        {
          const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
          m_bMouseDown = true;
          m_fMouseX = x;
          m_fMouseY = y;
          view->handleTouchesBegin(1, &id, &x, &y);
        }
        break;
      case SDL_MOUSEMOTION:
        m_fPointerX = static_cast<float>(e.motion.x);
        m_fPointerY = static_cast<float>(e.motion.y);
        if (m_bMouseDown && view) {
          m_fMouseX = static_cast<float>(e.motion.x);
          m_fMouseY = static_cast<float>(e.motion.y);
          view->handleTouchesMove(1, &id, &m_fMouseX, &m_fMouseY);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (pageOpen) {
          const engine::Vec2 p =
              view ? view->screenToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y))
                   : engine::Vec2();
          m_pHost->clickAt(p.x, p.y);
        } else if (m_bMouseDown && view) {
          const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
          m_bMouseDown = false;
          view->handleTouchesEnd(1, &id, &x, &y);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE:
          case SDLK_BACKSPACE:
          case SDLK_AC_BACK:
            // Esc during a pull lets the cue go without a shot, as sliding off the slider does.
            if (m_bSpace && !m_bPullCancelled) {
              m_bPullCancelled = true;
              postPlayInput("pull-cancel", {});
              break;
            }
            backKey();
            break;
          case SDLK_MENU:
            if (view && !pageOpen) view->handleMenuKey();
            break;
          case SDLK_F11:
            toggleFullscreen();
            break;
          case SDLK_F2:
            if (m_pHost) m_pHost->toggleServicePage();
            break;
          case SDLK_F1:
            if (m_pHost && !m_pHost->isWaitingShown() && !m_pHost->isSettingsPageOpen()) m_pHost->toggleHelpPage();
            break;
          case SDLK_F3:
            if (m_pHost && !m_pHost->isWaitingShown() && !m_pHost->isHelpPageOpen()) m_pHost->toggleSettingsPage();
            break;
          case SDLK_F4:
          case SDLK_F5:
            if (m_pHost && !m_pHost->isWaitingShown() && !m_pHost->isHelpPageOpen() && !m_pHost->isSettingsPageOpen())
              m_pHost->toggleOnlinePage(e.key.keysym.sym == SDLK_F4 ? DesktopHost::OnlinePage::Players
                                                                    : DesktopHost::OnlinePage::Leaderboard);
            break;
          default:
            keyDown(e.key.keysym.sym);
            break;
        }
        break;
      case SDL_KEYUP:
        keyUp(e.key.keysym.sym);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.y != 0 && !pageOpen) wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        if (e.wheel.y != 0 && pageOpen)
          m_pHost->scrollOnlinePage(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return false;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            frameResized();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!m_bMinimized) {
              m_bMinimized = true;
              NativeEnterBackground();
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (m_bMinimized) {
              m_bMinimized = false;
              NativeEnterForeground();
              NativeSetSoundResume();
            }
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

void DesktopWindow::playScript(int frame, std::string& shotPath) {
  const Uint32 window = SDL_GetWindowID(m_pWindow);
  // The steps are in frame order; this frame's are one run of them (no list made each frame).
  const std::vector<ScriptStep>& steps = m_script.steps();
  const auto before = [](const ScriptStep& s, int f) { return s.frame < f; };
  for (auto it = std::lower_bound(steps.begin(), steps.end(), frame, before); it != steps.end() && it->frame == frame;
       ++it) {
    const ScriptStep& s = *it;
    SDL_Event e{};
    switch (s.action) {
      case ScriptStep::Action::Key:
        e.type = SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = keycodeOf(s.key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Press:
      case ScriptStep::Action::Release:
        e.type = s.action == ScriptStep::Action::Press ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = s.action == ScriptStep::Action::Press ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = keycodeOf(s.key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Wheel:
        // The pointer goes there first, as a hand moves the mouse before it turns the wheel.
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = s.x;
        e.motion.y = s.y;
        SDL_PushEvent(&e);
        e = SDL_Event{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window;
        e.wheel.y = s.notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Down:
      case ScriptStep::Action::Up:
        e.type = s.action == ScriptStep::Action::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = s.action == ScriptStep::Action::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = s.x;
        e.button.y = s.y;
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Move:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = s.x;
        e.motion.y = s.y;
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Resize:
        // A real request to the window system; the size change comes back as its event.
        SDL_SetWindowSize(m_pWindow, s.x, s.y);
        break;
      case ScriptStep::Action::Minimize:
      case ScriptStep::Action::Restore:
        // Posted as the window system would, so that a desktop without a window manager gets it.
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event =
            s.action == ScriptStep::Action::Minimize ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&e);
        break;
      case ScriptStep::Action::Shot:
        shotPath = s.file;
        break;
      case ScriptStep::Action::Close:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
        break;
    }
  }
}

DesktopWindow::RunStats DesktopWindow::run(int quitAfterFrames, const std::string& screenshotPath) {
  engine::Director* director = engine::Director::getInstance();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 last = start;
  double deadline = 0;  // seconds since start at which the next frame is due
  RunStats stats;
  // Room for the samples of the frames to come, taken once: a frame's own work allocates nothing.
  const size_t expected = quitAfterFrames > 0 ? static_cast<size_t>(quitAfterFrames) : kFramesReserved;
  for (std::vector<double>* v :
       {&stats.frameCpuMs, &stats.frameDriverMs, &stats.swapMs, &stats.scatterCpuMs, &stats.scatterDriverMs,
        &stats.scatterSwapMs, &stats.aimCpuMs, &stats.aimDriverMs, &stats.aimSwapMs})
    v->reserve(expected);
  for (int frame = 0; !director->isEnded(); ++frame) {
    if (quitAfterFrames > 0 && frame >= quitAfterFrames) break;
    std::string shot;
    playScript(frame, shot);
    if (!pumpEvents()) break;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double sinceLast = (now - last) / freq;
    if (frame > 0) {
      stats.slowestFrameMs = std::max(stats.slowestFrameMs, sinceLast * 1000.0);
      stats.framesOver50Ms += sinceLast > 0.050;
    }
    last = now;
    // A stall (debugger, drag of the window) must not make the table jump.
    const float dt = m_bUnpaced ? 1.0f / 60.0f : static_cast<float>(std::min(sinceLast, 0.25));
    if (m_pHost) m_pHost->tick(dt);
    playKeys(dt);
    NativeDemoBeforeFrame(dt);
    if (director->isAnimating()) {
      // The phase of the frame drawn is the one the update starts from.
      const int phase = NativeFramePhase();
      const double cpuBefore = threadCpuMs();
      const double driverBefore = engine::gl::driverMs();
      director->mainLoop(dt);
      const double cpu = threadCpuMs() - cpuBefore;
      const double driver = engine::gl::driverMs() - driverBefore;
      stats.frameCpuMs.push_back(cpu);
      stats.frameDriverMs.push_back(driver);
      if (quitAfterFrames > 0 && frame + 1 == quitAfterFrames && shot.empty()) shot = screenshotPath;
      if (!shot.empty() && !saveScreenshot(shot)) std::fprintf(stderr, "ferrolin: cannot write %s\n", shot.c_str());
      if (!m_strScreenDir.empty()) pictureOfScreen(frame);
      const Uint64 swapStart = SDL_GetPerformanceCounter();
      SDL_GL_SwapWindow(m_pWindow);
      const double swap = (SDL_GetPerformanceCounter() - swapStart) * 1000.0 / freq;
      stats.swapMs.push_back(swap);
      if (phase == 1) {
        stats.scatterCpuMs.push_back(cpu);
        stats.scatterDriverMs.push_back(driver);
        stats.scatterSwapMs.push_back(swap);
      } else if (phase == 2) {
        stats.aimCpuMs.push_back(cpu);
        stats.aimDriverMs.push_back(driver);
        stats.aimSwapMs.push_back(swap);
      }
      NativeDemoAfterFrame();
      if (NativeDemoWantsClose()) {
        // As the window's close button: the same event, the same teardown.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_pWindow);
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
      }
      if (m_bStopWhenDemoEnds && NativeDemoFinished()) {
        stats.frames = frame + 1;
        break;
      }
    } else {
      if (!shot.empty())
        std::fprintf(stderr, "ferrolin: no picture of frame %d (the game is in the background)\n", frame);
      SDL_Delay(50);
    }
    stats.frames = frame + 1;
    // Frames are due at fixed steps of the animation interval, so a late frame does not push every
    // later one back; after a long stall the steps start again from now.
    if (m_bUnpaced) continue;
    const double interval = director->getAnimationInterval();
    const double elapsed = (SDL_GetPerformanceCounter() - start) / freq;
    deadline += interval;
    if (deadline < elapsed - interval) deadline = elapsed;
    if (deadline > elapsed) SDL_Delay(static_cast<Uint32>((deadline - elapsed) * 1000.0));
  }
  stats.seconds = (SDL_GetPerformanceCounter() - start) / freq;
  return stats;
}

// The large picture of the screen last taken: once the window system has carried out the size
// change and two frames have been drawn at it. A screen that changed meanwhile is not taken.
void DesktopWindow::largePicture() {
  // Counts the frames drawn since the size was requested, whether or not the window has taken it.
  ++m_nLargeFrames;
  const bool sized = m_nWidth == m_nLargeWidth && m_nHeight == m_nLargeHeight;
  if (sized && m_nLargeFrames >= 3) {
    if (NativeScreenName() == m_strLargePending) {
      // For a size of 720 by 1280 the picture goes into the subdirectory 720x1280, under the same
      // name as the small one.
      const std::string dir =
          m_strScreenDir + "/" + std::to_string(m_nLargeWidth) + "x" + std::to_string(m_nLargeHeight);
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      const std::string path = dir + "/" + m_strLargePending + ".png";
      if (!saveScreenshot(path)) std::fprintf(stderr, "ferrolin: cannot write %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "ferrolin: screen %s changed before its large picture\n", m_strLargePending.c_str());
    }
  } else if (m_nLargeFrames < 60) {
    // Still waiting for the size or for enough frames; the picture stays pending and the next
    // drawn frame comes back here. From the 60th frame on, a window of the wrong size is given up.
    return;
  } else {
    std::fprintf(stderr, "ferrolin: the window never took %dx%d\n", m_nLargeWidth, m_nLargeHeight);
  }
  // Reached after a picture, a changed screen or a timeout alike: clearing the name lets
  // pictureOfScreen go on, and the window gets its earlier size back.
  m_strLargePending.clear();
  SDL_SetWindowSize(m_pWindow, m_nRestoreWidth, m_nRestoreHeight);
}

// Takes one picture of each named screen after it has stayed up for a while. It runs between
// drawing and swapping. While a large picture is pending, no new screen is tracked.
void DesktopWindow::pictureOfScreen(int frame) {
  if (!m_strLargePending.empty()) {
    largePicture();
    return;
  }
  const std::string name = NativeScreenName();
  // The first frame of a screen counts as 0, so the picture falls on its 31st frame in a row. Any
  // change of name starts the count again.
  m_nScreenFrames = name == m_strScreen ? m_nScreenFrames + 1 : 0;
  m_strScreen = name;
  if (name.empty() || m_nScreenFrames != 30) return;
  if (std::find(m_screensTaken.begin(), m_screensTaken.end(), name) != m_screensTaken.end()) return;
  // Noted before saving, so a failed write is reported once and not tried again on a later visit.
  m_screensTaken.push_back(name);
  const std::string path = m_strScreenDir + "/" + name + ".png";
  // The frame printed is the one where the screen appeared: a picture at frame 130 reports 100.
  if (!saveScreenshot(path))
    std::fprintf(stderr, "ferrolin: cannot write %s\n", path.c_str());
  else
    std::printf("screen %s at frame %d\n", name.c_str(), frame - m_nScreenFrames);
  // The large picture needs a window that can be resized, so full screen is left out. The current
  // size is read before the request, so that largePicture can restore it.
  if (m_nLargeWidth > 0 && m_nLargeHeight > 0 && !m_bFullscreen) {
    m_strLargePending = name;
    m_nLargeFrames = 0;
    SDL_GetWindowSize(m_pWindow, &m_nRestoreWidth, &m_nRestoreHeight);
    SDL_SetWindowSize(m_pWindow, m_nLargeWidth, m_nLargeHeight);
  }
}

// Reads the whole drawable from the current framebuffer, with glFinish completing the drawing
// first. False means no context, a failed read or a failed write, and callers only report it.
bool DesktopWindow::saveScreenshot(const std::string& path) const {
  if (!m_context) return false;
  glFinish();
  engine::Image image;
  return image.initWithFramebuffer(0, 0, m_nWidth, m_nHeight) && image.saveToPNG(path);
}

// ---- Keys and the wheel in play ----------------------------------------------------------------
// The window only says which keys are held and where the wheel turned; the play scene turns that
// into the touches a finger gives (see Ball3PlayScene's play input).

void DesktopWindow::postPlayInput(const char* op, std::initializer_list<std::pair<const char*, double>> values,
                                  const char* name) {
  engine::Dictionary* input = engine::Dictionary::create();
  input->setObject(engine::PlistValue::string(op), "op");
  for (const auto& v : values) input->setObject(engine::PlistValue::real(v.second), v.first);
  if (name) input->setObject(engine::PlistValue::string(name), "name");
  engine::NotificationCenter::getInstance()->postNotification(kPlayInput, input);
}

void DesktopWindow::keyDown(int key) {
  const bool pageOpen = m_pHost && m_pHost->hasPageOpen();
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      m_bShift = true;
      break;
    case SDLK_LEFT:
      m_bLeft = true;
      break;
    case SDLK_RIGHT:
      m_bRight = true;
      break;
    case SDLK_UP:
      m_bUp = true;
      break;
    case SDLK_DOWN:
      m_bDown = true;
      break;
    case SDLK_SPACE:
      m_bSpace = true;
      m_bPullCancelled = pageOpen;  // a pull that starts under a page never shoots
      m_fPullSeconds = 0;
      break;
    default:
      break;
  }
  if (m_pHost && m_pHost->isSettingsPageOpen()) {
    // The settings page takes the arrows: up and down choose, left and right change.
    const int dRow = key == SDLK_UP ? -1 : key == SDLK_DOWN ? 1 : 0;
    const int dValue = key == SDLK_LEFT ? -1 : key == SDLK_RIGHT || key == SDLK_RETURN ? 1 : 0;
    if (dRow || dValue) m_pHost->settingsInput(dRow, dValue);
    return;
  }
  if (pageOpen && m_pHost && !m_pHost->isHelpPageOpen()) {
    // The online pages and the invitation notice take the arrows and Return (Tab as Down).
    using K = DesktopHost::PageKey;
    if (key == SDLK_UP) m_pHost->onlinePageKey(K::Up);
    if (key == SDLK_DOWN || key == SDLK_TAB) m_pHost->onlinePageKey(K::Down);
    if (key == SDLK_LEFT) m_pHost->onlinePageKey(K::Left);
    if (key == SDLK_RIGHT) m_pHost->onlinePageKey(K::Right);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) m_pHost->onlinePageKey(K::Return);
  }
  if (pageOpen) return;
  // Tab and Return move and use the focus of the screen's buttons; the arrows and Space too while
  // no play scene takes them.
  const bool playTakesKeys = engine::NotificationCenter::getInstance()->observerCount(kPlayInput) > 0;
  const char* focus = key == SDLK_TAB                              ? (m_bShift ? "previous" : "next")
                      : key == SDLK_RETURN || key == SDLK_KP_ENTER ? "activate"
                      : playTakesKeys                              ? nullptr
                      : key == SDLK_LEFT                           ? "left"
                      : key == SDLK_RIGHT                          ? "right"
                      : key == SDLK_UP                             ? "up"
                      : key == SDLK_DOWN                           ? "down"
                      : key == SDLK_SPACE                          ? "activate"
                                                                   : nullptr;
  if (focus) {
    engine::Dictionary* input = engine::Dictionary::create();
    input->setObject(engine::PlistValue::string(focus), "op");
    engine::NotificationCenter::getInstance()->postNotification(kUiInput, input);
    return;
  }
  const char* button = key == SDLK_s   ? "spin"
                       : key == SDLK_f ? "angle"
                       : key == SDLK_h ? "hint"
                       : key == SDLK_p ? "pause"
                       : key == SDLK_r ? (m_bShift ? "replay-half" : "replay")
                                       : nullptr;
  if (button) postPlayInput("button", {}, button);
}

void DesktopWindow::keyUp(int key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      m_bShift = false;
      break;
    case SDLK_LEFT:
      m_bLeft = false;
      break;
    case SDLK_RIGHT:
      m_bRight = false;
      break;
    case SDLK_UP:
      m_bUp = false;
      break;
    case SDLK_DOWN:
      m_bDown = false;
      break;
    case SDLK_SPACE:
      if (m_bSpace && !m_bPullCancelled) postPlayInput("pull-release", {});
      m_bSpace = false;
      break;
    default:
      break;
  }
}

void DesktopWindow::playKeys(float dt) {
  const bool pageOpen = m_pHost && m_pHost->hasPageOpen();
  const int x = (m_bRight ? 1 : 0) - (m_bLeft ? 1 : 0);
  const int y = (m_bUp ? 1 : 0) - (m_bDown ? 1 : 0);
  if ((x != 0 || y != 0) && !pageOpen && !m_bMouseDown) {
    const float step = (m_bShift ? kFineArrowStep : kArrowStep) * dt * 60.0f;
    postPlayInput("arrows", {{"x", x * step}, {"y", y * step}});
    m_bArrowsHeld = true;
  } else if (m_bArrowsHeld) {
    postPlayInput("arrows-end", {});
    m_bArrowsHeld = false;
  }
  if (m_bSpace && !m_bPullCancelled && !pageOpen) {
    m_fPullSeconds += dt;
    const double power = std::min(100.0, 100.0 * m_fPullSeconds / kFullPullSeconds);
    postPlayInput("pull", {{"power", power}});
  }
}

void DesktopWindow::wheel(int notches) {
  engine::GLView* view = engine::sharedGLView();
  engine::Director* director = engine::Director::getInstance();
  if (!view || !director->getRunningScene()) return;
  const engine::Vec2 point = view->screenToDesign(m_fPointerX, m_fPointerY);
  std::vector<engine::ScrollView*> views;
  scrollViewsAt(director->getRunningScene(), point, views);
  if (!views.empty()) {
    // Away from the player shows what is above, as a finger drawing the text down does.
    engine::ScrollView* top = views.back();
    top->setContentOffset(top->getContentOffset() - engine::Vec2(0, kWheelScroll * static_cast<float>(notches)));
    return;
  }
  postPlayInput("wheel", {{"x", point.x}, {"y", point.y}, {"steps", -notches}});
}
