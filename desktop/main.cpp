// The desktop runner: starts the game with a desktop host in a window (mouse as touch, Esc and
// Backspace as the back key, keys and the wheel in play, Tab and Return among the buttons, F1 help,
// F11 full screen, F2 the achievements and best scores, F4 and F5 the online pages). Headless, it
// launches, runs a number of frames on virtual time and reports the first scene.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EventScript.h"
#include "Window.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/LocalServer.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "platform/entry/NativeEntry.h"

namespace {

// ---- Online play ------------------------------------------------------------------------------
// The broker and the account. The password comes from a file or the environment, never from the
// command line (which every user of the machine can read) and is never printed.
struct OnlineOptions {
  // Kept exactly as typed so that a refused value can be quoted back. The checked parts go into
  // host and port below, and later code works from those two.
  std::string server;        // HOST:PORT
  std::string passwordFile;  // its first line; else $FERROLIN_PASSWORD
  bool localServer = false;  // a broker and a lobby of our own, for the run
  std::vector<std::string> localPlayers;
  bool trace = false;
  double timeScale = -1.0;  // headless: < 0 takes 1 (real time) when online
  int keepAlive = 60;

  // Port 0 is the mark for "no server named". The parser accepts only 1 to 65535, so a value from
  // --server can't be mistaken for it, and setUpOnline reads it to tell offline play from online.
  std::string host = "127.0.0.1";
  int port = 0;
};

// Written with fputs and not as a printf format, so a percent sign added here needs no doubling,
// unlike in the text of usage().
const char kOnlineUsage[] =
    "  --server HOST:PORT   online play through the broker there (the account is --name)\n"
    "  --password-file F    the account's password is the first line of F (else $FERROLIN_PASSWORD)\n"
    "  --local-server       start a broker and a lobby for this run on --server's address (default\n"
    "                       127.0.0.1:1883; 0.0.0.0:PORT for a LAN), accounts for --name and each\n"
    "                       --local-player NAME; passwords in WRITABLE/online/credentials/NAME\n"
    "  --online-trace       log the command of every in-game message sent and received\n"
    "  --time-scale X       headless online: frames run at most X times real time (default 1)\n"
    "  --keep-alive S       seconds between the broker link's keep-alives (default 60)\n";

// A value of one of the online flags; false when `a` is not one of them.
bool parseOnline(const std::string& a, int argc, char** argv, int& i, OnlineOptions& o, bool& ok) {
  // Takes the next argument and moves the caller's index onto it, so the loop in parse does not
  // read the value as an option of its own. Whatever follows is taken, even when it begins with
  // dashes.
  auto value = [&](std::string& out) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "ferrolin: %s needs a value\n", a.c_str());
      return false;
    }
    out = argv[++i];
    return true;
  };
  // Two answers leave this function: the return value says whether the flag belongs here, and ok
  // says whether its value was good. ok starts true so that flags without a value need not set it.
  std::string v;
  ok = true;
  if (a == "--server") {
    ok = value(o.server);
    // The last colon splits host from port. For "lan:1883" colon is 3, giving host "lan" and port
    // 1883. "lan:18x" fails because strtol stops at the x, "lan:" because its port reads as 0, and
    // ":1883" because the host is empty.
    const size_t colon = o.server.rfind(':');
    char* end = nullptr;
    const long port = colon == std::string::npos ? 0 : std::strtol(o.server.c_str() + colon + 1, &end, 10);
    // ok is tested first so that a missing value, already reported by the lambda, does not bring a
    // second message.
    if (ok && (colon == 0 || colon == std::string::npos || !end || *end || port < 1 || port > 65535)) {
      std::fprintf(stderr, "ferrolin: --server wants HOST:PORT, got '%s'\n", o.server.c_str());
      ok = false;
    } else if (ok) {
      o.host = o.server.substr(0, colon);
      o.port = static_cast<int>(port);
    }
  } else if (a == "--password-file") {
    ok = value(o.passwordFile);
  } else if (a == "--local-server") {
    o.localServer = true;
  } else if (a == "--local-player") {
    ok = value(v);
    // Repeating the flag adds another account; the other value flags here keep only the last value
    // given.
    if (ok) o.localPlayers.push_back(v);
  } else if (a == "--online-trace") {
    o.trace = true;
  } else if (a == "--time-scale") {
    ok = value(v);
    char* end = nullptr;
    if (ok) o.timeScale = std::strtod(v.c_str(), &end);
    // Written as "not above 0" because strtod also accepts "nan", which fails every comparison and
    // would pass a plain "<= 0" test. The upper limit also turns "inf" away.
    if (ok && (!end || *end || !(o.timeScale > 0.0) || o.timeScale > 1000.0)) {
      std::fprintf(stderr, "ferrolin: --time-scale wants a factor above 0, got '%s'\n", v.c_str());
      ok = false;
    }
  } else if (a == "--keep-alive") {
    ok = value(v);
    char* end = nullptr;
    if (ok) o.keepAlive = static_cast<int>(std::strtol(v.c_str(), &end, 10));
    // The end pointer must reach the terminator, so "60s" is refused, not read as 60. An empty
    // value reads as 0 and falls to the lower limit.
    if (ok && (!end || *end || o.keepAlive < 2 || o.keepAlive > 3600)) {
      std::fprintf(stderr, "ferrolin: --keep-alive wants seconds (2 to 3600), got '%s'\n", v.c_str());
      ok = false;
    }
  } else {
    // Neither the index nor the options have been touched here, so the caller can go on to try the
    // argument against its own flags.
    return false;
  }
  return true;
}

// Gives the first line without trailing spaces and carriage returns, so a file saved with Windows
// line ends works; leading spaces and tabs stay part of the text. readable only tells whether the
// file opened: an empty file is readable and gives "", which the caller reports as a missing
// password and not as an unreadable file.
std::string firstLine(const std::string& path, bool& readable) {
  std::ifstream f(path);
  readable = static_cast<bool>(f);
  std::string line;
  std::getline(f, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Finds the program's own folder through the /proc link, so the result does not depend on the
// current directory. When the link can't be read, the bare name is returned, which then counts
// from the current directory. Nothing checks that the result exists; that is up to the caller.
std::string besideExecutable(const char* name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(name) : (self.parent_path() / name).string();
}

// The environment wins, and a variable set to nothing counts as unset. Without the source folder
// compiled in, the path is relative, so it holds only when the program is started from the root of
// the tree.
std::string onlineScript() {
  const char* env = std::getenv("FERROLIN_ONLINE_SCRIPT");
  if (env && *env) return env;
#ifdef FERROLIN_SOURCE_DIR
  return std::string(FERROLIN_SOURCE_DIR) + "/scripts/online";
#else
  return "scripts/online";
#endif
}

// Sets the host's online options; starts the local server when asked. False: the run cannot go on.
bool setUpOnline(OnlineOptions& o, const std::string& name, const std::string& writable, bool headless,
                 std::unique_ptr<LocalServer>& localServer, DesktopHostOptions& host) {
  // With --local-server alone the port is still 0 and the default address fills both fields. When
  // --server was given too, its address stays and becomes the one to listen on. This has to come
  // before the test for offline play just below.
  if (o.localServer && o.port == 0) {
    o.host = "127.0.0.1";
    o.port = 1883;
  }
  // Offline play: the host options are left as they were and the run goes on. A password file or a
  // local player without any server is taken as a mistake on the command line and stops the run.
  if (o.port == 0) {
    if (!o.passwordFile.empty() || !o.localPlayers.empty())
      std::fprintf(stderr, "ferrolin: --password-file and --local-player need --server or --local-server\n");
    return o.passwordFile.empty() && o.localPlayers.empty();
  }
  // The name is the broker account here, so it can't be left to a name kept from an earlier run;
  // it has to be on this command line.
  if (name.empty()) {
    std::fprintf(stderr, "ferrolin: online play needs --name (the broker account)\n");
    return false;
  }
  std::string password;
  if (o.localServer) {
    LocalServer::Options s;
    s.script = onlineScript();
    const char* lobby = std::getenv("FERROLIN_LOBBY");
    s.lobby = lobby && *lobby ? lobby : besideExecutable("ferrolin-lobby");
    s.dir = writable + "/online";
    // Takes the address as given, before the wildcard is replaced further down. Swapping the two
    // would make a LAN server listen on this machine alone.
    s.bind = o.host;
    s.port = o.port;
    s.players = o.localPlayers;
    // The player of this run needs an account as well, or the password lookup by name below would
    // have nothing to find.
    s.players.push_back(name);
    // Stored in the caller's pointer, so the server outlives this function and runs for as long as
    // main does. After a failed start main returns, and the object goes with it.
    localServer = std::make_unique<LocalServer>(s);
    std::string error;
    if (!localServer->start(error)) {
      std::fprintf(stderr, "ferrolin: --local-server: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "ferrolin: local server on %s:%d; passwords in %s/credentials/\n", o.host.c_str(), o.port,
                 s.dir.c_str());
    if (o.host == "0.0.0.0") o.host = "127.0.0.1";
  }
  // The first source present wins: the file, then the environment, then the password the local
  // server holds for this name. An unreadable file ends the run and does not fall through to the
  // next source. A variable that is set but empty still counts as the source, and ends in the
  // error below.
  if (!o.passwordFile.empty()) {
    bool readable = false;
    password = firstLine(o.passwordFile, readable);
    if (!readable) {
      std::fprintf(stderr, "ferrolin: cannot read the password file %s\n", o.passwordFile.c_str());
      return false;
    }
  } else if (const char* env = std::getenv("FERROLIN_PASSWORD")) {
    password = env;
  } else if (localServer) {
    password = localServer->password(name);
  }
  if (password.empty()) {
    std::fprintf(stderr, "ferrolin: no password for %s: give --password-file FILE or set FERROLIN_PASSWORD\n",
                 name.c_str());
    return false;
  }
  // The host options are first written here, after every check has passed, so a false return
  // leaves them as the caller made them.
  host.serverHost = o.host;
  host.serverPort = o.port;
  host.serverPassword = password;
  host.keepAliveSeconds = o.keepAlive;
  host.traceOnline = o.trace;
  // Headless frames run on virtual time; against a peer they must not outrun the real clock the
  // messages travel on, or the game's waits would end before any answer could come.
  if (headless) host.timeScale = o.timeScale > 0.0 ? o.timeScale : 1.0;
  return true;
}

// Everything the command line can set, with the values that hold when a flag is absent. An empty
// string means "not given"; resourceRoot, writableDir and main then look to the environment, the
// kept settings or a default.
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
  std::string pageInput;
  OnlineOptions online;
  // Demo: scripted players from the title through games and back.
  bool demo = false;
  bool unpaced = false;
  NativeDemoOptions demoOptions;
  std::string tableLog;
  std::string screens;
  int largeWidth = 0;  // --screens-large: each screen's picture also at this window size
  int largeHeight = 0;
};

// The window's size and state are kept with the game's settings for the next start.
constexpr const char* kWindowWidthKey = "desktop_window_width";
// Read and written together with the width: main discards both when either is out of range.
constexpr const char* kWindowHeightKey = "desktop_window_height";
constexpr const char* kFullscreenKey = "desktop_fullscreen";

// Goes to stdout when asked for with --help and to stderr after an unknown option, so help can be
// piped. This text is a printf format, which is why the hex float form appears with a doubled
// percent sign.
void usage(FILE* out) {
  std::fprintf(out,
               "usage: ferrolin [--resources DIR] [--writable DIR] [--frame WxH] [--fullscreen]\n"
               "                [--language CODE] [--country CODE] [--name NAME] [--open-links]\n"
               "                [--frames N] [--headless] [--screenshot FILE] [--events FILE] [--stats]\n"
               "  --resources DIR  resource root (default: $FERROLIN_RESOURCE_ROOT, else res beside the\n"
               "                   program in a build tree, else the installed game's data)\n"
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
               "                   key|press|release escape|backspace|f1|f2|f3|f4|f5|f11|left|right|up|down|\n"
               "                   space|shift|return|tab|s|f|h|r|p, click X Y, down/move/up X Y,\n"
               "                   wheel X Y NOTCHES, resize W H, minimize, restore, shot FILE, close)\n"
               "  --page-input F   also headless: the host's online pages follow the lines appended to F\n"
               "                   (key f4|f5|up|down|left|right|return|escape, press BUTTON [TEXT],\n"
               "                   lines) and log what they show\n"
               "  --stats          at the end: frames run, time, slowest frame, and the median and\n"
               "                   99th percentile of each frame's CPU time and of the driver's swap,\n"
               "                   also apart for the play scene's opening scatter and its aiming\n"
               "demo (scripted players use the title and the table through touches, as a person):\n"
               "  --demo           play games by themselves: both sides, pauses now and then, results\n"
               "                   answered with a rematch or by leaving, then the next mode of the list\n"
               "  --demo-games L   the modes in turn, a comma list of s3 s4 t3 t4 o3 o4 w3 w4 (s single,\n"
               "                   t two players, o online, w online without asking: waits on the title\n"
               "                   for a match the service makes, an invitation; 3 the 3-ball, 4 the\n"
               "                   4-ball game);\n"
               "                   default s3,s4,t3,t4. Online the demo plays its own side (slot 0)\n"
               "  --demo-count N   stop after N games (results reached or games given up) back on the\n"
               "                   title (default: no end)\n"
               "  --seed N         the demo's choices and shots repeat for the same N (default 1)\n"
               "  --demo-rematches N  answer N results in a row with the rematch, then leave for the\n"
               "                   title (default: a seeded choice)\n"
               "  --demo-give-up G[:S]  give game G (counted from 1) up after S of the demo's shots in\n"
               "                   it (default S 2): the back key and yes to the give-up question\n"
               "  --demo-close G[:S]  close the window mid-game of game G after S shots (as its close\n"
               "                   button)\n"
               "  --demo-no-pause  never pause\n"
               "  --demo-drags     the demo's own seeded drags on the cloth and the shot slider take the\n"
               "                   shots (default: the computer hand, Easy or Medium by game, plays)\n"
               "  --demo-strength S  the computer hand plays every game at easy, normal, hard or champion\n"
               "  --unpaced        windowed: frames on virtual time as fast as they draw\n"
               "  --screens DIR    windowed: DIR/NAME.png of each screen once it has stood half a second\n"
               "                   (title, title-choice, single3-aim, two4-pause, two4-result, ...)\n"
               "  --screens-large WxH  with --screens: each screen also at WxH (the window takes that\n"
               "                   size for a few frames), into DIR/WxH/NAME.png\n"
               "  --table-log F    after every settled turn, a line: game G shot S turn T kind K, then\n"
               "                   for balls 0..3 x y (metres, %%a hex floats) and 1 if in play\n"
               "  e.g. ferrolin --demo --demo-games o3 --demo-count 3 --demo-rematches 1 --demo-give-up 3\n"
               "       plays three online 3-ball games: one rematch, then gives the third up mid-game\n"
               "online:\n");
  std::fputs(kOnlineUsage, out);
  std::fputs("keys and the wheel (F1 shows them in the game, with the rules):\n", out);
  // The list ends with a null pointer, not a count. It comes from the host, so the controls are
  // described in one place for the program's help and the code that answers to them.
  for (const char* const* c = DesktopHost::kControls; *c; ++c) std::fprintf(out, "  %s\n", *c);
}

// Reads the arguments from left to right, so a flag given twice keeps its last value, apart from
// --local-player, which collects. On false the reason has already been printed, and the options
// may be partly filled and should not be used.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Same contract as the lambda in parseOnline: the index ends on the value, and the loop's own
    // increment then steps past it.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ferrolin: %s needs a value\n", a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    bool onlineOk = true;
    // The online flags get the first look. onlineOk means something only when the call returns
    // true; otherwise the chain below goes on with the same argument.
    if (parseOnline(a, argc, argv, i, o.online, onlineOk)) {
      if (!onlineOk) return false;
    } else if (a == "--help" || a == "-h") {
      // Ends the program on the spot, so arguments after --help are not looked at, while a bad one
      // before it has already been refused.
      usage(stdout);
      std::exit(0);
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--page-input") {
      if (!value(o.pageInput)) return false;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--open-links") {
      o.openLinks = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--unpaced") {
      o.unpaced = true;
    } else if (a == "--demo-no-pause") {
      o.demoOptions.pauses = false;
    } else if (a == "--demo-drags") {
      o.demoOptions.drags = true;
    } else if (a == "--demo-strength") {
      if (!value(v)) return false;
      const char* names[] = {"easy", "normal", "hard", "champion"};
      // Any negative number serves as "no name matched" for the test after the loop. The strength
      // is the index in the list: "easy" gives 0, "hard" gives 2, "champion" 3.
      o.demoOptions.strength = -2;
      for (int k = 0; k < 4; ++k)
        if (v == names[k]) o.demoOptions.strength = k;
      if (o.demoOptions.strength < 0) {
        std::fprintf(stderr, "ferrolin: --demo-strength wants easy, normal, hard or champion, got '%s'\n", v.c_str());
        return false;
      }
    } else if (a == "--demo-games") {
      // Naming the games switches the demo on by itself. The other demo flags only store their
      // values and need --demo or this one to have an effect. The list is stored unchecked here.
      o.demo = true;
      if (!value(o.demoOptions.games)) return false;
    } else if (a == "--table-log") {
      if (!value(o.tableLog)) return false;
    } else if (a == "--screens") {
      if (!value(o.screens)) return false;
    } else if (a == "--screens-large") {
      // sscanf returns how many numbers it read: "1920x1080" gives 2, "1920" gives 1 and is
      // refused. The value has to be fetched first, which the short-circuit order ensures.
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.largeWidth, &o.largeHeight) != 2 || o.largeWidth <= 0 ||
          o.largeHeight <= 0) {
        std::fprintf(stderr, "ferrolin: --screens-large wants WIDTHxHEIGHT, got '%s'\n", v.c_str());
        return false;
      }
    } else if (a == "--seed" || a == "--demo-count" || a == "--demo-rematches") {
      // Three flags share one check for a number that is not negative. It is read as a long long
      // so that a seed can be larger than an int; the end pointer refuses trailing text such as
      // "12a".
      char* end = nullptr;
      if (!value(v)) return false;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      if (!end || *end || n < 0) {
        std::fprintf(stderr, "ferrolin: %s wants a count, got '%s'\n", a.c_str(), v.c_str());
        return false;
      }
      if (a == "--seed") o.demoOptions.seed = static_cast<unsigned long long>(n);
      if (a == "--demo-count") o.demoOptions.count = static_cast<int>(n);
      if (a == "--demo-rematches") o.demoOptions.rematches = static_cast<int>(n);
    } else if (a == "--demo-give-up" || a == "--demo-close") {
      // shot starts at 2 because sscanf leaves it alone when only the game is given: "3" reads one
      // number and gives game 3 after 2 shots, "3:5" gives game 3 after 5. Games count from 1, so
      // 0 is refused, while 0 shots is allowed. The two assignments below choose their target
      // field by the flag, so both flags keep the same form.
      int game = 0, shot = 2;
      if (!value(v) || std::sscanf(v.c_str(), "%d:%d", &game, &shot) < 1 || game <= 0 || shot < 0) {
        std::fprintf(stderr, "ferrolin: %s wants GAME or GAME:SHOTS, got '%s'\n", a.c_str(), v.c_str());
        return false;
      }
      (a == "--demo-give-up" ? o.demoOptions.giveUpGame : o.demoOptions.closeGame) = game;
      (a == "--demo-give-up" ? o.demoOptions.giveUpShot : o.demoOptions.closeShot) = shot;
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
      // Both sizes are set or the run stops, so main can test the width alone to learn whether
      // --frame was given.
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
        std::fprintf(stderr, "ferrolin: --frame wants WIDTHxHEIGHT, got '%s'\n", v.c_str());
        return false;
      }
    } else if (a == "--frames") {
      // 0 is accepted and is not the same as leaving the flag out, which keeps -1: without a
      // window, 0 runs no frames at all, while -1 lets main pick the number.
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

// Flags first, then the environment, then the tree of a build (res beside the program), then the
// installed tree (FERROLIN_INSTALLED_RESOURCES, relative to the program's folder: the same path
// wherever the package's prefix is).
std::string resourceRoot(const Options& o) {
  // An explicit choice, by flag or environment, is returned without a look at the disk. A wrong
  // one is then reported by main under the path the user gave and not silently replaced by another
  // tree.
  if (!o.resources.empty()) return o.resources;
  const char* env = std::getenv("FERROLIN_RESOURCE_ROOT");
  if (env && *env) return env;
  const std::string built = besideExecutable("res");
  std::error_code ec;
  // The error code form makes a missing or unreadable folder answer false where the plain form
  // would throw.
  if (std::filesystem::is_directory(built, ec)) return built;
#ifdef FERROLIN_INSTALLED_RESOURCES
  // Normalising removes the steps up from the program's folder: with the program in /usr/bin and
  // "../share/game" compiled in, the result is /usr/share/game. It works on the text alone and
  // follows no links.
  return std::filesystem::path(besideExecutable(FERROLIN_INSTALLED_RESOURCES)).lexically_normal().string();
#else
  // Returned although it is no folder, so that main's message names the place where a build would
  // have put it.
  return built;
#endif
}

// Takes the first of the flag, FERROLIN_WRITABLE_DIR, XDG_DATA_HOME and HOME that is not empty,
// with /tmp standing in for a missing home. The two general variables get "/ferrolin" added, while
// the flag and the game's own variable are used as they are. Only the path is worked out; no
// folder is made here.
std::string writableDir(const Options& o) {
  if (!o.writable.empty()) return o.writable;
  const char* env = std::getenv("FERROLIN_WRITABLE_DIR");
  if (env && *env) return env;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/ferrolin";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/ferrolin";
}

// CPU time of this thread (the game's update and the drawing calls, without the waits).
double threadCpuMs() {
  // This clock stands still while the thread sleeps or waits. Its absolute value says little:
  // callers take one reading before the work and one after, and keep the difference.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Both parts are brought to milliseconds: 2 s and 500000 ns give 2000.5.
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// One line of play-scene frame times: the CPU time of the frame without the time inside the
// driver's calls (the game's and the engine's own work), the driver's calls, and the swap apart.
void reportPhase(const char* name, const std::vector<double>& cpuMs, const std::vector<double>* driverMs,
                 const std::vector<double>* swapMs) {
  using S = DesktopWindow::RunStats;
  // A copy, because the driver's time is subtracted in place and the last part of the line still
  // needs the whole times.
  std::vector<double> own = cpuMs;
  // Samples are paired by index, so the two lists must be equally long; otherwise, or without
  // driver times, the whole CPU time stands. A frame of 4.0 ms with 1.5 ms in the driver counts as
  // 2.5. The floor of 0 covers two separately measured times that disagree slightly.
  if (driverMs && driverMs->size() == own.size())
    for (size_t i = 0; i < own.size(); ++i) own[i] = std::max(0.0, own[i] - (*driverMs)[i]);
  // The percentiles are taken over the per-frame differences, which is not the same as subtracting
  // the driver's median from the whole one. With no frames they come out as 0.
  std::printf("play %s: %zu frames, CPU without the driver: median %.3f ms, p99 %.3f ms", name, own.size(),
              S::percentile(own, 50), S::percentile(own, 99));
  // A null pointer means the time was not measured, as in a run without a window, and leaves that
  // part out of the line.
  if (driverMs)
    std::printf("; driver calls: median %.3f ms, p99 %.3f ms", S::percentile(*driverMs, 50),
                S::percentile(*driverMs, 99));
  if (swapMs)
    std::printf("; swap: median %.3f ms, p99 %.3f ms", S::percentile(*swapMs, 50), S::percentile(*swapMs, 99));
  std::printf("; whole CPU: median %.3f ms, p99 %.3f ms\n", S::percentile(cpuMs, 50), S::percentile(cpuMs, 99));
}

}  // namespace

// The order below carries meaning: arguments, then the folders, then the settings kept in them,
// then the online setup and the host, then the window, the game's surface and the frames, and last
// the teardown. Exit code 2 stands for a bad command line or a setup that can't go on, 1 for a
// missing resource root or a table log that can't be written, 0 for a finished run.
int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  // The picture is of the last of a known number of frames, so without a number there is no frame
  // to save.
  if (!opt.screenshot.empty() && opt.frames <= 0) {
    std::fprintf(stderr, "ferrolin: --screenshot needs --frames N\n");
    return 2;
  }
  // Loaded before anything is started, so a mistake in the file ends the run before a window opens
  // or a server starts.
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
  // Both folders have to be set before the first use of UserDefault further down, since the
  // settings are kept in the writable one.
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(root);
  files->setWritablePath(writableDir(opt));

  // Only asks whether one of the variables is set, for X11 or Wayland. Whether a window can really
  // be had shows later, when open() is tried.
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!opt.headless && !haveDisplay)
    std::fprintf(stderr,
                 "ferrolin: no display (DISPLAY is not set); running headless: say --headless, or run "
                 "under a virtual display: xvfb-run -a ./run\n");

  DesktopHostOptions hostOptions;
  // The language chosen on the settings page counts from the next start, unless the flags say.
  const std::string keptLanguage = engine::UserDefault::getInstance()->getStringForKey(DesktopHost::kLanguageKey);
  // With neither a flag nor a kept choice the language stays empty, and the locale decides.
  hostOptions.language = opt.language.empty() ? keptLanguage : opt.language;
  if (opt.language.empty() && !keptLanguage.empty())
    std::printf("language: %s (from the settings)\n", keptLanguage.c_str());
  hostOptions.country = opt.country;
  hostOptions.profileName = opt.name;
  hostOptions.openLinks = opt.openLinks;
  hostOptions.eventSink = [](const std::string& event) { NativeQdPlayGameMessageEnd(event); };
  hostOptions.screenName = [] { return NativeScreenName(); };
  hostOptions.pageInput = opt.pageInput;
  // SDL's clipboard needs its video part, which is not running without a window; the check then
  // answers false and the call is skipped. SDL reports success as 0, hence the comparison.
  hostOptions.clipboard = [](const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
  };
  // Declared before the host and the window so that it is destroyed after them: locals go in
  // reverse order, and the broker should outlast the host that is connected to it.
  std::unique_ptr<LocalServer> localServer;
  if (!setUpOnline(opt.online, opt.name, writableDir(opt), opt.headless || !haveDisplay, localServer, hostOptions))
    return 2;
  // INT and TERM end the game as its own quit does: settings saved, the lobby told, the local
  // server stopped.
  hostOptions.quit = [] { NativeGoEnd(); };
  // The handler only leaves a request and does none of the closing work itself, because little may
  // be done safely inside a signal handler. A lambda without captures is needed here, since
  // signal() takes a plain function pointer.
  std::signal(SIGINT, [](int) { DesktopHost::requestQuit(); });
  std::signal(SIGTERM, [](int) { DesktopHost::requestQuit(); });
  DesktopHost host(hostOptions);
  setHostBridge(&host);

  engine::UserDefault* settings = engine::UserDefault::getInstance();
  int width = opt.width, height = opt.height;
  // Without --frame the size comes from the last run. Kept values out of range are dropped as a
  // pair: 100 by 900 becomes 480 by 800, not 480 by 900. A size from the command line does not
  // pass through this check.
  if (width <= 0) {
    width = settings->getIntegerForKey(kWindowWidthKey, 480);
    height = settings->getIntegerForKey(kWindowHeightKey, 800);
    if (width < 120 || height < 200 || width > 16384 || height > 16384) width = 480, height = 800;
  }
  // The kept full screen state counts only when no size was asked for: --frame 800x600 opens a
  // window of that size even if the game was last closed full screen.
  const bool fullscreen = opt.fullscreen || (opt.width <= 0 && settings->getBoolForKey(kFullscreenKey));

  // The host's controls below hold this window by reference. It is destroyed before the host, so
  // they may be called only while main is still running.
  DesktopWindow window;
  host.setWindowControls([&window] { return std::make_pair(window.windowedWidth(), window.windowedHeight()); },
                         [&window](int w, int h) { window.setWindowedSize(w, h); },
                         [&window] { return window.isFullscreen(); }, [&window] { window.switchFullscreen(); });
  // Becomes true only when the window really opened. From here on this flag, not --headless,
  // decides between the two ways of running, so a failed open falls through to the headless loop.
  bool windowed = false;
  if (!opt.headless && haveDisplay) {
    windowed = window.open(width, height, fullscreen, "Ferrolin Carom");
    if (!windowed) std::fprintf(stderr, "ferrolin: no window (%s); running headless\n", window.error().c_str());
  }
  if (windowed) {
    // Sound comes only with a window. The engine takes ownership of the backend, and one that
    // failed to start is dropped here without being handed over.
    auto backend = std::make_unique<SdlAudioBackend>();
    if (backend->ok()) engine::AudioEngine::getInstance()->setBackend(std::move(backend));
    // The volume is kept in percent and the engine takes a fraction: 70 becomes 0.7.
    engine::AudioEngine::getInstance()->setEffectsVolume(static_cast<float>(DesktopHost::keptVolume()) / 100.0f);
  } else if (!script.empty()) {
    std::fprintf(stderr, "ferrolin: --events needs a window; ignored\n");
  }

  // Needed with or without a window: a headless run gives the game the same size as its surface.
  // The first scene's name is asked for after this call.
  NativeSurfaceCreated(width, height);
  std::printf("first scene: %s\n", NativeFirstSceneName().c_str());
  // Opened before the demo starts and before any frame runs, so the first settled turn is already
  // logged.
  if (!opt.tableLog.empty() && !NativeTableLogOpen(opt.tableLog)) {
    std::fprintf(stderr, "ferrolin: cannot write the table log %s\n", opt.tableLog.c_str());
    return 1;
  }
  if (opt.demo) {
    // The demo has to reckon time as the frames do: by the real clock only in a window at normal
    // pace, and in steps of 1/60 s when unpaced or headless.
    opt.demoOptions.virtualTime = opt.unpaced || !windowed;
    std::string error;
    if (!NativeDemoStart(opt.demoOptions, error)) {
      std::fprintf(stderr, "ferrolin: --demo: %s\n", error.c_str());
      return 2;
    }
  }
  // Output to a pipe or file is buffered in blocks, so without this a reader would not see the
  // first scene until much later in a long run.
  std::fflush(stdout);
  host.attachOverlay();
  host.start();

  engine::Director* director = engine::Director::getInstance();
  if (windowed) {
    window.setHost(&host);
    // The script is moved away, so the test for an unused one has to stay above.
    window.setScript(std::move(script));
    window.setUnpaced(opt.unpaced);
    window.setScreenDir(opt.screens);
    window.setLargeScreenSize(opt.largeWidth, opt.largeHeight);
    // Without a count the demo has no end of its own, so the window is not told to wait for one.
    window.setStopWhenDemoEnds(opt.demo && opt.demoOptions.count > 0);
    // Returns when the game has ended, the window was closed or the frame limit was reached.
    // Everything below, including keeping the size, waits for that.
    const DesktopWindow::RunStats stats = window.run(opt.frames, opt.screenshot);
    if (opt.stats) {
      using S = DesktopWindow::RunStats;
      std::printf("frames: %d in %.3f s (%.1f a second), slowest %.1f ms, over 50 ms: %d\n", stats.frames,
                  stats.seconds, stats.seconds > 0 ? stats.frames / stats.seconds : 0.0, stats.slowestFrameMs,
                  stats.framesOver50Ms);
      std::printf("frame CPU: median %.3f ms, p99 %.3f ms; swap (driver): median %.3f ms, p99 %.3f ms\n",
                  S::percentile(stats.frameCpuMs, 50), S::percentile(stats.frameCpuMs, 99),
                  S::percentile(stats.swapMs, 50), S::percentile(stats.swapMs, 99));
      reportPhase("scatter", stats.scatterCpuMs, &stats.scatterDriverMs, &stats.scatterSwapMs);
      reportPhase("aiming", stats.aimCpuMs, &stats.aimDriverMs, &stats.aimSwapMs);
    }
    // The windowed size is kept even when closing from full screen, so leaving full screen in the
    // next run returns to a sensible window. The full screen state is kept apart from it.
    settings->setIntegerForKey(kWindowWidthKey, window.windowedWidth());
    settings->setIntegerForKey(kWindowHeightKey, window.windowedHeight());
    settings->setBoolForKey(kFullscreenKey, window.isFullscreen());
    // A failed write costs only the remembered size, so it is reported and the teardown goes on.
    if (!settings->flush()) std::fprintf(stderr, "ferrolin: the window's size is not kept for the next start\n");
  } else {
    // The demo runs until it has played its games (or --frames, or forever without a count).
    const int frames = opt.frames >= 0 ? opt.frames : opt.demo ? -1 : 1;
    std::vector<double> scatterCpuMs, aimCpuMs;
    int i = 0;
    for (; (frames < 0 || i < frames) && !director->isEnded(); ++i) {
      // The host goes first, then the demo's input, then the game's frame, so that input given for
      // a frame is there when the game updates. Each gets the same fixed step of 1/60 s, whatever
      // time really passes.
      host.tick(1.0f / 60.0f);
      NativeDemoBeforeFrame(1.0f / 60.0f);
      // Read before the frame runs, so a frame that ends the scatter still counts as a scatter
      // frame.
      const int phase = NativeFramePhase();
      const double cpuBefore = threadCpuMs();
      director->mainLoop(1.0f / 60.0f);
      const double cpu = threadCpuMs() - cpuBefore;
      // Phase 1 goes to the scatter list and phase 2 to the aiming list; frames of other phases
      // are counted in i but not timed in the report.
      if (phase == 1) scatterCpuMs.push_back(cpu);
      if (phase == 2) aimCpuMs.push_back(cpu);
      NativeDemoAfterFrame();
      // With no window to close, a demo that asks for the close simply ends the loop, as a
      // finished one does.
      if (NativeDemoFinished() || NativeDemoWantsClose()) {
        // break skips the loop's own increment, so the frame just run is added by hand: stopping
        // during the third frame finds i at 2 and has to report 3.
        ++i;
        break;
      }
    }
    if (opt.stats) {
      std::printf("frames: %d on virtual time\n", i);
      // Nothing is shown on a screen here, so there are no driver or swap times to pass.
      reportPhase("scatter", scatterCpuMs, nullptr, nullptr);
      reportPhase("aiming", aimCpuMs, nullptr, nullptr);
    }
  }
  std::fflush(stdout);

  // The teardown writes the settings and the save file; the director ends on the frame after.
  NativeDemoStop();
  NativeShutdown();
  // One more turn of the loop is needed for the director to act on the shutdown; without it the
  // end would be asked for but not carried out.
  director->mainLoop(1.0f / 60.0f);
  // Detached after that last frame, so the overlay stays in place for as long as frames are run.
  host.detachOverlay();
  // The host is a local of main, so the game's pointer to it is cleared while the object still
  // exists.
  setHostBridge(nullptr);
  return 0;
}
