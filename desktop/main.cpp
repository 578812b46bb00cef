// The desktop runner: starts the game with a desktop host in a window (mouse as touch, Esc as the
// back key). Headless, it launches, runs a number of frames on virtual time and reports the first
// scene.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/core/Scene.h"
#include "platform/NativeEntry.h"
#include "Window.h"
#include "engine/io/AudioEngine.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SdlAudioBackend.h"

namespace {

struct Options {
  std::string resources;
  std::string writable;
  std::string language;
  std::string country;
  int width = 480;
  int height = 800;
  int frames = -1;  // headless: 1 by default; windowed: until closed
  bool headless = false;
  std::string screenshot;
};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: ferrolin [--resources DIR] [--writable DIR] [--frame WxH] [--language CODE]\n"
               "                [--country CODE] [--frames N] [--headless] [--screenshot FILE]\n"
               "  --resources DIR  resource root (default: $FERROLIN_RESOURCE_ROOT or ./res)\n"
               "  --writable DIR   settings and save files (default: $FERROLIN_WRITABLE_DIR or\n"
               "                   $XDG_DATA_HOME/ferrolin)\n"
               "  --frame WxH      screen size in pixels (default 480x800)\n"
               "  --language CODE  device language such as ko, ja, en (default: from the locale)\n"
               "  --country CODE   device country such as KR, DE (default: from the locale)\n"
               "  --frames N       frames to run before quitting (headless default 1, windowed: until\n"
               "                   the window closes)\n"
               "  --headless       no window and no sound (also when there is no display)\n"
               "  --screenshot F   windowed: save the last of --frames N frames as a PNG\n");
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
    } else if (a == "--resources") {
      if (!value(o.resources)) return false;
    } else if (a == "--writable") {
      if (!value(o.writable)) return false;
    } else if (a == "--language") {
      if (!value(o.language)) return false;
    } else if (a == "--country") {
      if (!value(o.country)) return false;
    } else if (a == "--frame") {
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
          o.height <= 0) {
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

  const std::string root = resourceRoot(opt);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::fprintf(stderr, "ferrolin: no resource root at %s (./run builds it; or pass --resources DIR)\n", root.c_str());
    return 1;
  }
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(root);
  files->setWritablePath(writableDir(opt));

  DesktopHost host(opt.language, opt.country);
  setHostBridge(&host);

  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  DesktopWindow window;
  bool windowed = false;
  if (!opt.headless && haveDisplay) {
    windowed = window.open(opt.width, opt.height, "Ferrolin Carom");
    if (!windowed) std::fprintf(stderr, "ferrolin: no window (%s); running headless\n", window.error().c_str());
  }
  if (windowed) {
    auto backend = std::make_unique<SdlAudioBackend>();
    if (backend->ok()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));
  }

  NativeSurfaceCreated(opt.width, opt.height);
  std::printf("first scene: %s\n", NativeFirstSceneName().c_str());
  std::fflush(stdout);

  engine::Director* director = engine::Director::getInstance();
  if (windowed) {
    window.run(opt.frames, opt.screenshot);
  } else {
    const int frames = opt.frames < 0 ? 1 : opt.frames;
    for (int i = 0; i < frames && !director->isEnded(); ++i) director->mainLoop(1.0f / 60.0f);
  }

  NativeShutdown();
  director->mainLoop(1.0f / 60.0f);  // the director ends on the frame after end()
  setHostBridge(nullptr);
  return 0;
}
