// The game in a browser page: the runner's loop as the page's animation frames, the canvas filling
// the window (the view letterboxes the design area in it and follows its size), the mouse and a
// finger on a touch screen as the finger, Escape and Backspace as the back key, F2 the
// achievements and best scores page, the page hidden as the background. The web host answers the
// bridge as the desktop host does; the settings and saves persist in the browser (WebStorage.h).
//
// The page's address may carry: name=NAME (the local sign-in), lang=CODE and country=CODE (else
// the browser's), demo=1 with demo-games=LIST, demo-count=N, demo-rematches=N, demo-strength=S
// (easy, normal, hard, champion), demo-no-pause=1 and seed=N (the demo mode of the runner),
// table-log=PATH (a line per settled turn, in the page's memory), time-scale=X (frames on a clock
// X times the page's: fixed steps, the demo waiting for each search, as a headless run does).
// server=HOST:PORT plays online through the broker's websocket there, signed in with the account
// the page's form took (index.html); online-trace=1 logs each message's command.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <emscripten/html5.h>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLState.h"
#include "platform/bridge/HostBridge.h"
#include "platform/entry/NativeEntry.h"
#include "platform/web/WebAudioBackend.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebStorage.h"

// The page's side of these: host_library.js.
extern "C" {
char* ferrolin_page_param(const char* name);
char* ferrolin_browser_language();
char* ferrolin_account(const char* field);
double ferrolin_pixel_ratio();
int ferrolin_copy_text(const char* text);
void ferrolin_page_ready(const char* firstScene);
}

namespace {

constexpr const char* kCanvas = "#canvas";

WebHost* g_host = nullptr;
bool g_bMouseDown = false;
int g_nTouchId = -1;  // the page's id of the finger that is the game's finger
float g_fLastX = 0, g_fLastY = 0;
double g_fLastFrame = 0;
bool g_bHidden = false;

// time-scale: the frames run in steps of kStep on a clock g_fTimeScale times the page's, from
// g_fPaceStart (the page's milliseconds) on; g_fPacedSeconds is the game time run since then.
constexpr float kStep = 1.0f / 60.0f;
double g_fTimeScale = 0;
double g_fPaceStart = -1;
double g_fPacedSeconds = 0;

// Frame times by phase (NativeFramePhase: 1 the opening scatter, 2 aiming), in milliseconds of the
// page's clock: the update and the draw of the frame.
std::vector<double> g_scatterMs, g_aimMs, g_allMs;

// The screens shown, each time the name changed (NativeScreenName), after every frame: a screen
// shown for a moment between two animation frames of the page is there too. The first ones kept.
constexpr size_t kScreenHistory = 2000;
std::vector<std::string> g_screens;

std::string param(const char* name, const std::string& fallback = "") {
  char* v = ferrolin_page_param(name);
  if (!v) return fallback;
  std::string s(v);
  std::free(v);
  return s;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * v.size()));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The canvas's pixels follow its size on the page times the screen's pixel ratio.
void fitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = ferrolin_pixel_ratio();
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int curW = 0, curH = 0;
  emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
  if (w != curW || h != curH) emscripten_set_canvas_element_size(kCanvas, w, h);
  if (engine::GLView* view = engine::sharedGLView()) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

void toPixels(long x, long y, float& px, float& py) {
  const double ratio = ferrolin_pixel_ratio();
  px = static_cast<float>(x * ratio);
  py = static_cast<float>(y * ratio);
}

bool pageOpen() { return g_host && g_host->isServicePageOpen(); }

void fingerDown(float x, float y) {
  engine::GLView* view = engine::sharedGLView();
  if (!view) return;
  const int id = 0;
  g_fLastX = x;
  g_fLastY = y;
  view->handleTouchesBegin(1, &id, &x, &y);
}
void fingerMove(float x, float y) {
  engine::GLView* view = engine::sharedGLView();
  if (!view) return;
  const int id = 0;
  g_fLastX = x;
  g_fLastY = y;
  view->handleTouchesMove(1, &id, &x, &y);
}
void fingerUp(float x, float y, bool cancel) {
  engine::GLView* view = engine::sharedGLView();
  if (!view) return;
  const int id = 0;
  if (cancel)
    view->handleTouchesCancel(1, &id, &x, &y);
  else
    view->handleTouchesEnd(1, &id, &x, &y);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
  float x = 0, y = 0;
  // The canvas covers the page from its corner: the page's coordinates are the canvas's.
  toPixels(e->clientX, e->clientY, x, y);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0 || pageOpen()) return EM_TRUE;
      g_bMouseDown = true;
      fingerDown(x, y);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (g_bMouseDown) fingerMove(x, y);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0) return EM_FALSE;
      if (pageOpen()) {
        g_host->closeServicePage();
      } else if (g_bMouseDown) {
        g_bMouseDown = false;
        fingerUp(x, y, false);
      }
      return EM_TRUE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    float x = 0, y = 0;
    toPixels(t.clientX, t.clientY, x, y);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // One finger plays, as the game's touches are one finger; others are left alone.
      if (g_nTouchId >= 0) continue;
      if (pageOpen()) {
        g_host->closeServicePage();
        continue;
      }
      g_nTouchId = static_cast<int>(t.identifier);
      fingerDown(x, y);
    } else if (static_cast<int>(t.identifier) == g_nTouchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        fingerMove(x, y);
      } else {
        g_nTouchId = -1;
        fingerUp(x, y, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
      }
    }
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling of the page
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
  if (e->repeat) return EM_FALSE;
  const std::string key = e->key;
  if (key == "Escape" || key == "Backspace" || key == "BrowserBack") {
    if (pageOpen()) {
      g_host->closeServicePage();
    } else if (engine::GLView* view = engine::sharedGLView()) {
      // A press the game saw ends as a cancel before the back key acts.
      if (g_bMouseDown) {
        g_bMouseDown = false;
        fingerUp(g_fLastX, g_fLastY, true);
      }
      view->handleBackKey();
    }
    return EM_TRUE;
  }
  if (key == "F2" && g_host) {
    g_host->toggleServicePage();
    return EM_TRUE;
  }
  if (key == "ContextMenu") {
    if (engine::GLView* view = engine::sharedGLView()) view->handleMenuKey();
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
  fitCanvas();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden && !g_bHidden) {
    g_bHidden = true;
    if (g_bMouseDown || g_nTouchId >= 0) {
      g_bMouseDown = false;
      g_nTouchId = -1;
      fingerUp(g_fLastX, g_fLastY, true);
    }
    NativeEnterBackground();
    webstorage::sync();
  } else if (!e->hidden && g_bHidden) {
    g_bHidden = false;
    NativeEnterForeground();
    NativeSetSoundResume();
  }
  return EM_FALSE;
}

// One frame of the game, `dt` seconds on.
void step(float dt) {
  engine::Director* director = engine::Director::getInstance();
  g_host->tick(dt);
  NativeDemoBeforeFrame(dt);
  if (director->isAnimating()) {
    const int phase = NativeFramePhase();
    const double before = emscripten_get_now();
    director->mainLoop(dt);
    const double ms = emscripten_get_now() - before;
    g_allMs.push_back(ms);
    if (phase == 1) g_scatterMs.push_back(ms);
    if (phase == 2) g_aimMs.push_back(ms);
  }
  NativeDemoAfterFrame();
  webstorage::tick();
  if (g_screens.size() < kScreenHistory) {
    std::string name = NativeScreenName();
    if (!name.empty() && (g_screens.empty() || g_screens.back() != name)) g_screens.push_back(std::move(name));
  }
}

bool ended() {
  if (!engine::Director::getInstance()->isEnded()) return false;
  emscripten_cancel_main_loop();
  webstorage::sync();
  return true;
}

void frame() {
  if (ended()) return;
  const double now = emscripten_get_now();
  if (g_fTimeScale > 0) {
    // As many steps as the scaled clock is ahead, within a budget of the page's time per frame; a
    // page that falls far behind (a tab in the background, a slow machine) starts counting again
    // rather than running a burst.
    constexpr double kBudgetMs = 40;
    if (g_fPaceStart < 0) g_fPaceStart = now;
    const double due = (now - g_fPaceStart) / 1000.0 * g_fTimeScale;
    if (due - g_fPacedSeconds > 0.25 * g_fTimeScale) {
      g_fPaceStart = now;
      step(kStep);
      g_fPacedSeconds = kStep;
      return;
    }
    while (g_fPacedSeconds + kStep <= due && emscripten_get_now() - now < kBudgetMs) {
      step(kStep);
      g_fPacedSeconds += kStep;
      if (ended()) return;
    }
    return;
  }
  // A stall (a tab in the background, a debugger) must not make the table jump.
  const double since = g_fLastFrame > 0 ? (now - g_fLastFrame) / 1000.0 : 1.0 / 60.0;
  g_fLastFrame = now;
  step(static_cast<float>(std::min(std::max(since, 0.0), 0.25)));
}

}  // namespace

// What the page's scripts and its tests ask the game.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* ferrolin_screen_name() {
  static std::string name;
  name = NativeScreenName();
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE int ferrolin_demo_finished() { return NativeDemoFinished() ? 1 : 0; }

// The screens shown so far, in order, separated by spaces (a screen shown twice in a row once).
EMSCRIPTEN_KEEPALIVE const char* ferrolin_screen_history() {
  static std::string text;
  text.clear();
  for (const std::string& name : g_screens) text += (text.empty() ? "" : " ") + name;
  return text.c_str();
}

// {"frames":N,"all":[median,p99],"scatter":[n,median,p99],"aim":[n,median,p99]} in milliseconds.
EMSCRIPTEN_KEEPALIVE const char* ferrolin_frame_stats() {
  static char text[256];
  std::snprintf(
      text, sizeof text, "{\"frames\":%zu,\"all\":[%.3f,%.3f],\"scatter\":[%zu,%.3f,%.3f],\"aim\":[%zu,%.3f,%.3f]}",
      g_allMs.size(), percentile(g_allMs, 50), percentile(g_allMs, 99), g_scatterMs.size(), percentile(g_scatterMs, 50),
      percentile(g_scatterMs, 99), g_aimMs.size(), percentile(g_aimMs, 50), percentile(g_aimMs, 99));
  return text;
}

EMSCRIPTEN_KEEPALIVE void ferrolin_reset_frame_stats() {
  g_allMs.clear();
  g_scatterMs.clear();
  g_aimMs.clear();
}

}  // extern "C"

int main() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot("/res");
  files->setWritablePath(webstorage::kWritableDir);

  DesktopHostOptions options;
  std::string language, country;
  char* tag = ferrolin_browser_language();
  WebHost::parseBrowserLanguage(tag ? tag : "en", language, country);
  std::free(tag);
  options.language = param("lang", language);
  options.country = param("country", country);
  options.profileName = param("name");
  const std::string server = param("server");
  if (!server.empty()) {
    // The account's name and password as the page's form took them; the desktop's rules hold.
    const size_t colon = server.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(server.c_str() + colon + 1);
    char* name = ferrolin_account("name");
    char* password = ferrolin_account("password");
    if (port <= 0 || port > 65535 || !name || !*name || !password || !*password) {
      std::fprintf(stderr, "ferrolin: online play wants server=HOST:PORT and the account's name and password\n");
    } else {
      options.serverHost = server.substr(0, colon);
      if (options.serverHost.size() > 2 && options.serverHost.front() == '[' && options.serverHost.back() == ']')
        options.serverHost = options.serverHost.substr(1, options.serverHost.size() - 2);
      options.serverPort = port;
      options.profileName = name;
      options.serverPassword = password;
      options.traceOnline = param("online-trace") == "1";
    }
    std::free(name);
    std::free(password);
  }
  options.eventSink = [](const std::string& event) { NativeQdPlayGameMessageEnd(event); };
  options.clipboard = [](const std::string& text) { return ferrolin_copy_text(text.c_str()) != 0; };
  options.quit = [] { NativeGoEnd(); };
  // Made once and kept: the page's loop never returns to here.
  g_host = new WebHost(options);
  setHostBridge(g_host);

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_TRUE;  // a screenshot between frames shows the last one
  attrs.majorVersion = 1;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    std::fprintf(stderr, "ferrolin: no WebGL in this browser\n");
    return 1;
  }
  engine::gl::beginContextGeneration();
  engine::gl::setContextAvailable(true);

  auto audio = std::make_unique<WebAudioBackend>();
  if (audio->ok()) engine::AudioEngine::getInstance()->setBackend(std::move(audio));

  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = ferrolin_pixel_ratio();
  const int width = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  emscripten_set_canvas_element_size(kCanvas, width, height);
  NativeSurfaceCreated(width, height);
  const std::string first = NativeFirstSceneName();
  std::printf("first scene: %s\n", first.c_str());

  g_fTimeScale = std::atof(param("time-scale", "0").c_str());
  if (!(g_fTimeScale > 0 && g_fTimeScale <= 1000)) g_fTimeScale = 0;
  const std::string tableLog = param("table-log");
  if (!tableLog.empty() && !NativeTableLogOpen(tableLog))
    std::fprintf(stderr, "ferrolin: cannot write the table log %s\n", tableLog.c_str());
  if (param("demo") == "1") {
    NativeDemoOptions demo;
    demo.games = param("demo-games");
    demo.count = std::atoi(param("demo-count", "0").c_str());
    demo.seed = std::strtoull(param("seed", "1").c_str(), nullptr, 10);
    demo.pauses = param("demo-no-pause") != "1";
    demo.rematches = std::atoi(param("demo-rematches", "-1").c_str());
    const std::string strength = param("demo-strength");
    const char* strengths[] = {"easy", "normal", "hard", "champion"};
    for (int k = 0; k < 4; ++k)
      if (strength == strengths[k]) demo.strength = k;
    if (!strength.empty() && demo.strength < 0)
      std::fprintf(stderr, "ferrolin: demo-strength: '%s'?\n", strength.c_str());
    demo.virtualTime = g_fTimeScale > 0;
    std::string error;
    if (!NativeDemoStart(demo, error)) std::fprintf(stderr, "ferrolin: demo: %s\n", error.c_str());
  }
  g_host->attachOverlay();
  g_host->start();

  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
  // Moves and the release are heard on the whole page, so that a drag leaving the canvas ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onResize);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
  fitCanvas();

  ferrolin_page_ready(first.c_str());
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
