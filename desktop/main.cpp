// The desktop runner: starts the game with a desktop host in a window (mouse as touch, Esc and
// Backspace as the back key, F11 full screen, F2 the achievements and best scores). Headless, it
// launches, runs a number of frames on virtual time and reports the first scene.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "EventScript.h"
#include "Window.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/NativeEntry.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SdlAudioBackend.h"

namespace {

struct Options {
  std::string resources;
  std::string writable;
  std::string language;
  std::string country;
  std::string name;
  int width = 0;  // 0: the size the window had when it was last closed, at first 480 x 800
  int height = 0;
  int frames = -1;  // headless: 1 by default; windowed: until closed
  bool headless = false;
  bool fullscreen = false;
  bool openLinks = false;
  bool stats = false;
  std::string screenshot;
  std::string events;
};

// The window's size and state are kept with the game's settings for the next start.
constexpr const char* kWindowWidthKey = "desktop_window_width";
constexpr const char* kWindowHeightKey = "desktop_window_height";
constexpr const char* kFullscreenKey = "desktop_fullscreen";

void usage(FILE* out) {
  std::fprintf(out,
               "usage: ferrolin [--resources DIR] [--writable DIR] [--frame WxH] [--fullscreen]\n"
               "                [--language CODE] [--country CODE] [--name NAME] [--open-links]\n"
               "                [--frames N] [--headless] [--screenshot FILE] [--events FILE] [--stats]\n"
               "  --resources DIR  resource root (default: $FERROLIN_RESOURCE_ROOT or ./res)\n"
               "  --writable DIR   settings and save files (default: $FERROLIN_WRITABLE_DIR or\n"
               "                   $XDG_DATA_HOME/ferrolin)\n"
               "  --frame WxH      window size in pixels (default: as last closed, at first 480x800)\n"
               "  --fullscreen     start full screen (F11 toggles it)\n"
               "  --language CODE  device language such as ko, ja, en (default: from the locale)\n"
               "  --country CODE   device country such as KR, DE (default: from the locale)\n"
               "  --name NAME      the player's name for the local sign-in (kept for later runs)\n"
               "  --open-links     open store, share and web links in the browser (else only printed)\n"
               "  --frames N       frames to run before quitting (headless default 1, windowed: until\n"
               "                   the window closes)\n"
               "  --headless       no window and no sound (also when there is no display)\n"
               "  --screenshot F   windowed: save the last of --frames N frames as a PNG\n"
               "  --events FILE    windowed: play the input steps of FILE (\"FRAME ACTION ARGS\" lines:\n"
               "                   key escape|backspace|f2|f11, click X Y, down/move/up X Y,\n"
               "                   resize W H, minimize, restore, shot FILE, close)\n"
               "  --stats          at the end: frames run, time, slowest frame, and the median and\n"
               "                   99th percentile of each frame's CPU time and of the driver's swap\n"
               "keys: Esc or Backspace back, F11 full screen, F2 achievements and best scores\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ferrolin: %s needs a value\n", a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      std::exit(0);
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--open-links") {
      o.openLinks = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--events") {
      if (!value(o.events)) return false;
    } else if (a == "--name") {
      if (!value(o.name)) return false;
    } else if (a == "--resources") {
      if (!value(o.resources)) return false;
    } else if (a == "--writable") {
      if (!value(o.writable)) return false;
    } else if (a == "--language") {
      if (!value(o.language)) return false;
    } else if (a == "--country") {
      if (!value(o.country)) return false;
    } else if (a == "--frame") {
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
        std::fprintf(stderr, "ferrolin: --frame wants WIDTHxHEIGHT, got '%s'\n", v.c_str());
        return false;
      }
    } else if (a == "--frames") {
      char* end = nullptr;
      if (!value(v)) return false;
      o.frames = static_cast<int>(std::strtol(v.c_str(), &end, 10));
      if (!end || *end || o.frames < 0) {
        std::fprintf(stderr, "ferrolin: --frames wants a count, got '%s'\n", v.c_str());
        return false;
      }
    } else {
      std::fprintf(stderr, "ferrolin: unknown option '%s'\n", a.c_str());
      usage(stderr);
      return false;
    }
  }
  return true;
}

// Flags first, then the environment, then the usual places.
std::string resourceRoot(const Options& o) {
  if (!o.resources.empty()) return o.resources;
  const char* env = std::getenv("FERROLIN_RESOURCE_ROOT");
  return env && *env ? env : "res";
}

std::string writableDir(const Options& o) {
  if (!o.writable.empty()) return o.writable;
  const char* env = std::getenv("FERROLIN_WRITABLE_DIR");
  if (env && *env) return env;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/ferrolin";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/ferrolin";
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  if (!opt.screenshot.empty() && opt.frames <= 0) {
    std::fprintf(stderr, "ferrolin: --screenshot needs --frames N\n");
    return 2;
  }
  EventScript script;
  if (!opt.events.empty()) {
    std::string error;
    if (!EventScript::load(opt.events, script, error)) {
      std::fprintf(stderr, "ferrolin: %s: %s\n", opt.events.c_str(), error.c_str());
      return 2;
    }
  }

  const std::string root = resourceRoot(opt);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::fprintf(stderr, "ferrolin: no resource root at %s (./run builds it; or pass --resources DIR)\n", root.c_str());
    return 1;
  }
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(root);
  files->setWritablePath(writableDir(opt));

  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!opt.headless && !haveDisplay)
    std::fprintf(stderr,
                 "ferrolin: no display (DISPLAY is not set); running headless: say --headless, or run "
                 "under a virtual display: xvfb-run -a ./run\n");

  DesktopHostOptions hostOptions;
  hostOptions.language = opt.language;
  hostOptions.country = opt.country;
  hostOptions.profileName = opt.name;
  hostOptions.openLinks = opt.openLinks;
  hostOptions.eventSink = [](const std::string& event) { NativeQdPlayGameMessageEnd(event); };
  hostOptions.clipboard = [](const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
  };
  DesktopHost host(hostOptions);
  setHostBridge(&host);

  engine::UserDefault* settings = engine::UserDefault::getInstance();
  int width = opt.width, height = opt.height;
  if (width <= 0) {
    width = settings->getIntegerForKey(kWindowWidthKey, 480);
    height = settings->getIntegerForKey(kWindowHeightKey, 800);
    if (width < 120 || height < 200 || width > 16384 || height > 16384) width = 480, height = 800;
  }
  const bool fullscreen = opt.fullscreen || (opt.width <= 0 && settings->getBoolForKey(kFullscreenKey));

  DesktopWindow window;
  bool windowed = false;
  if (!opt.headless && haveDisplay) {
    windowed = window.open(width, height, fullscreen, "Ferrolin Carom");
    if (!windowed) std::fprintf(stderr, "ferrolin: no window (%s); running headless\n", window.error().c_str());
  }
  if (windowed) {
    auto backend = std::make_unique<SdlAudioBackend>();
    if (backend->ok()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));
  } else if (!script.empty()) {
    std::fprintf(stderr, "ferrolin: --events needs a window; ignored\n");
  }

  NativeSurfaceCreated(width, height);
  std::printf("first scene: %s\n", NativeFirstSceneName().c_str());
  std::fflush(stdout);
  host.attachOverlay();
  host.start();

  engine::Director* director = engine::Director::getInstance();
  if (windowed) {
    window.setHost(&host);
    window.setScript(std::move(script));
    const DesktopWindow::RunStats stats = window.run(opt.frames, opt.screenshot);
    if (opt.stats) {
      using S = DesktopWindow::RunStats;
      std::printf("frames: %d in %.3f s (%.1f a second), slowest %.1f ms\n", stats.frames, stats.seconds,
                  stats.seconds > 0 ? stats.frames / stats.seconds : 0.0, stats.slowestFrameMs);
      std::printf("frame CPU: median %.3f ms, p99 %.3f ms; swap (driver): median %.3f ms, p99 %.3f ms\n",
                  S::percentile(stats.frameCpuMs, 50), S::percentile(stats.frameCpuMs, 99),
                  S::percentile(stats.swapMs, 50), S::percentile(stats.swapMs, 99));
    }
    settings->setIntegerForKey(kWindowWidthKey, window.windowedWidth());
    settings->setIntegerForKey(kWindowHeightKey, window.windowedHeight());
    settings->setBoolForKey(kFullscreenKey, window.isFullscreen());
    if (!settings->flush()) std::fprintf(stderr, "ferrolin: the window's size is not kept for the next start\n");
  } else {
    const int frames = opt.frames < 0 ? 1 : opt.frames;
    int i = 0;
    for (; i < frames && !director->isEnded(); ++i) {
      host.tick(1.0f / 60.0f);
      director->mainLoop(1.0f / 60.0f);
    }
    if (opt.stats) std::printf("frames: %d on virtual time\n", i);
  }
  std::fflush(stdout);

  // The teardown writes the settings and the save file; the director ends on the frame after.
  NativeShutdown();
  director->mainLoop(1.0f / 60.0f);
  host.detachOverlay();
  setHostBridge(nullptr);
  return 0;
}
