// The lobby's referee under load (run by hand; not a test).
//
//   lobby_referee_bench --shots N [--kind 3|4]
//       N shots of random matches refereed on this thread: shots per second on one core.
//   lobby_referee_bench --matches M --seconds S [--shot-every T] [--kind 3|4]
//       M matches of two players each through one broker and the lobby on loopback, every match
//       shooting once every T seconds (default 1: ten times a real match) with pings every 5 s;
//       prints the lobby's CPU use (user + system, from /proc) over the S seconds.
//
// The players' side of each match is a second referee in this process that knows the table, so
// every turn end the players send is the table's and the lobby lets all of them through.
#include <json/json.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OnlineHarness.h"
#include "Referee.h"

namespace {

using Clock = std::chrono::steady_clock;
using lobby::Referee;

// An empty indentation makes the writer put the whole value on one line, the form in which every
// game message here is sent.
std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

std::string command(const char* name) {
  Json::Value m(Json::objectValue);
  m["command"] = name;
  return compact(m);
}

// Each coordinate is computed in float and only then widened, so the JSON carries a value a float
// holds exactly. x runs from 3.7 to 10.6 and y from 5.5 to 10.4: a draw of 42 for x gives 72 / 10
// + 0.7 = 7.9.
std::string opening(std::mt19937& random) {
  Json::Value m(Json::objectValue);
  m["command"] = "msg_main_init";
  m["x"] = static_cast<double>(static_cast<float>(random() % 70 + 30) / 10.0f + 0.7f);
  m["y"] = static_cast<double>(static_cast<float>(random() % 50 + 50) / 10.0f + 0.5f);
  return compact(m);
}

// A shot a player might play: any direction, spin within the control, power 1..100.
std::string randomShot(std::mt19937& random) {
  // Hundredths of a degree turned into radians: a draw of 9000 is 90 degrees, about 1.571.
  const double angle = static_cast<double>(random() % 36000) / 100.0 * 3.14159265358979 / 180.0;
  Json::Value m(Json::objectValue);
  m["command"] = "msg_main_control";
  m["cue_x"] = static_cast<double>(static_cast<float>(std::cos(angle)));
  m["cue_y"] = static_cast<double>(static_cast<float>(std::sin(angle)));
  // Back to degrees, since 57.29578 is 180 / pi.
  m["cue_ang"] = angle * 57.29578;
  // The factors 0.6 and -0.8 form a unit vector, so r is the length of the spin: r = 10 gives (6,
  // -8). Only the amount varies from shot to shot, not the direction.
  const float r = static_cast<float>(random() % 50);
  m["spin_x"] = static_cast<double>(r * 0.6f);
  m["spin_y"] = static_cast<double>(-r * 0.8f);
  m["power"] = static_cast<int>(1 + random() % 100);
  return compact(m);
}

// Plays one message on the referee and dies loudly if it is refused.
void must(Referee& r, int side, const std::string& text) {
  const lobby::Verdict v = r.onMessage(side, text);
  // Only a Foul counts as a refusal; any other verdict passes. The exit ends the whole process,
  // also when a match's driver thread gets here.
  if (v.kind == lobby::Verdict::Foul) {
    std::fprintf(stderr, "referee refused an honest message: %s\n", v.reason.c_str());
    std::exit(1);
  }
}

// One referee hears both sides of the game, so nothing goes over a network. The fixed seed gives
// the same draws on every run. The caller passes a positive shot count, which the averages at the
// end divide by.
int runShots(long shots, int kind) {
  std::mt19937 random(1);
  Referee r(kind);
  r.bothStarted();
  must(r, 0, opening(random));
  must(r, 1, command("msg_main_init_end"));
  // Starts at 1, so the game still being played at the end is counted too.
  long games = 1;
  const auto start = Clock::now();
  for (long i = 0; i < shots; ++i) {
    // Taken once, before the shot, because playing the turn end may pass the turn; the turn end
    // must still come from the shooter and the acknowledgement from the other side (side ^ 1 swaps
    // 0 and 1).
    const int side = r.turnSide();
    must(r, side, randomShot(random));
    // Asked for only after the shot has been played, since the answer depends on it.
    must(r, side, r.expectedTurnEnd());
    must(r, side ^ 1, command("msg_main_trunend_Ack"));
    if (r.phase() == Referee::Phase::GameOver) {
      must(r, 0, command("msg_main_retry"));
      must(r, 1, command("msg_main_retry"));
      must(r, 0, opening(random));
      // The winner breaks; the other side ends the opening.
      must(r, r.turnSide() ^ 1, command("msg_main_init_end"));
      ++games;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("referee: %ld shots (%ld games, %d-ball) in %.2f s on one thread: %.0f shots/s, %.3f ms a shot\n", shots,
              games, kind, seconds, static_cast<double>(shots) / seconds, seconds * 1000.0 / shots);
  return 0;
}

// User plus system time of the process so far, in seconds, or 0 if its stat entry can't be read.
// Callers take the difference of two readings.
double cpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself hold spaces or parentheses,
  // so fields are counted from the last closing one. Skipping ") " lands on field 3, which is why
  // the loop starts at 3; 14 and 15 are user and system time in clock ticks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The resident memory of a process, in MiB.
double residentMiB(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);) {
    // The number follows the six characters of the label and is in kB: 204800 gives 200 MiB.
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Waits until a message naming the wanted command arrives, passing over others such as the
// opponent's shots; false once the timeout is over. The inbox is polled in slices of 200 ms, so
// the deadline is checked even when nothing comes.
bool takeCommand(online::Player& p, const std::string& want, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::string text;
    if (!p.inbox().takeMessage(text, std::chrono::milliseconds(200))) continue;
    // The quotes are part of the search: without them "msg_main_trunend" would also match
    // "msg_main_trunend_Ack", and "msg_main_init" would match "msg_main_init_end".
    if (text.find("\"" + want + "\"") != std::string::npos) return true;
  }
  return false;
}

// Pairs the players, gives each match a driver thread, samples the lobby process around the
// measured span, then joins the drivers and reads the lobby's log. Returns 0 only when no match
// stalled and the log shows no foul.
int runMatches(int matches, double seconds, double shotEvery, int kind) {
  std::vector<std::string> names;
  for (int i = 0; i < 2 * matches; ++i) names.push_back("p" + std::to_string(i));
  online::OnlineServer server(names);
  server.startBroker();
  online::Child lobbyProcess({LOBBY_EXE, "--host", server.host(), "--port", std::to_string(server.port()),
                              "--password-file", server.dir() + "/credentials/lobby"},
                             server.dir() + "/bench-lobby.log");
  std::vector<std::unique_ptr<online::Player>> players;
  for (const std::string& n : names) {
    players.push_back(std::make_unique<online::Player>(server, n));
    if (!players.back()->connect()) {
      std::fprintf(stderr, "%s could not connect\n", n.c_str());
      return 1;
    }
  }
  const char* ask = kind == 4 ? "startmatch4ball" : "startmatch";
  // Players 2m and 2m + 1 form match m. Pairs ask one after another, each waiting for its opponent
  // notice, so requests of different pairs don't mix. The short pause gives a, later side 0, a
  // head start.
  for (int m = 0; m < matches; ++m) {
    online::Player& a = *players[2 * m];
    online::Player& b = *players[2 * m + 1];
    a.command(online::cmd(ask));
    online::Event ev;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b.command(online::cmd(ask));
    if (!b.inbox().takeRoom("setopp", ev, std::chrono::seconds(10))) {
      std::fprintf(stderr, "match %d was not made\n", m);
      return 1;
    }
    a.command(online::cmd("gamestart"));
    b.command(online::cmd("gamestart"));
  }

  std::atomic<bool> stop{false};
  std::atomic<long> shots{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> drivers;
  // Two seconds of warm-up plus the measured span.
  const auto until = Clock::now() + std::chrono::duration<double>(seconds + 2.0);
  for (int m = 0; m < matches; ++m) {
    // m is captured by value because the loop changes it; the rest is by reference and outlives
    // the threads, which are joined below.
    drivers.emplace_back([&, m] {
      online::Player* side[2] = {players[2 * m].get(), players[2 * m + 1].get()};
      std::mt19937 random(static_cast<unsigned>(m + 1));
      Referee mirror(kind);
      mirror.bothStarted();
      // The mirror hears each message before it is sent, so its state stays in step with the match
      // and a refused message never leaves this process.
      auto play = [&](int s, const std::string& text) {
        must(mirror, s, text);
        side[s]->send(text);
      };
      const std::chrono::milliseconds wait(10000);
      play(0, opening(random));
      // Counts the match as stalled and ends its driver; the cast to void lets the lambda return
      // without a value.
      if (!takeCommand(*side[1], "msg_main_init", wait)) return void(++failed);
      play(1, command("msg_main_init_end"));
      if (!takeCommand(*side[0], "msg_main_init_end", wait)) return void(++failed);
      // Spreads the matches over ten phases of the period, so they don't all shoot at once: with a
      // period of 1 s, match 3 starts 0.3 s in.
      auto nextShot = Clock::now() + std::chrono::duration<double>(shotEvery * (m % 10) / 10.0);
      auto nextPing = Clock::now() + std::chrono::seconds(5);
      while (!stop.load() && Clock::now() < until) {
        std::this_thread::sleep_until(nextShot);
        // Counted from the time the shot was due, not from now, so a late shot doesn't lower the
        // average rate.
        nextShot += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shotEvery));
        if (Clock::now() >= nextPing) {
          // Sent directly rather than through play, so the mirror doesn't see pings.
          side[0]->send(command("ping"));
          side[1]->send(command("ping"));
          nextPing += std::chrono::seconds(5);
        }
        const int s = mirror.turnSide();
        play(s, randomShot(random));
        play(s, mirror.expectedTurnEnd());
        // Each side waits to receive the other's message before going on, so the acknowledgement
        // never overtakes the turn end, nor the next shot the acknowledgement.
        if (!takeCommand(*side[s ^ 1], "msg_main_trunend", wait)) return void(++failed);
        play(s ^ 1, command("msg_main_trunend_Ack"));
        if (!takeCommand(*side[s], "msg_main_trunend_Ack", wait)) return void(++failed);
        ++shots;
        if (mirror.phase() == Referee::Phase::GameOver) {
          play(0, command("msg_main_retry"));
          play(1, command("msg_main_retry"));
          if (!takeCommand(*side[0], "msg_main_retry", wait)) return void(++failed);
          play(0, opening(random));
          const int breaker = mirror.turnSide();
          if (!takeCommand(*side[breaker ^ 1], "msg_main_init", wait)) return void(++failed);
          play(breaker ^ 1, command("msg_main_init_end"));
          if (!takeCommand(*side[breaker], "msg_main_init_end", wait)) return void(++failed);
        }
      }
    });
  }
  // Measured once every match is under way.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long shotsBefore = shots.load();
  const double cpuBefore = cpuSeconds(lobbyProcess.pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  // Read before the drivers are stopped, so the span holds only time under load.
  const double cpu = cpuSeconds(lobbyProcess.pid()) - cpuBefore;
  // The elapsed time is measured, because a sleep may last longer than asked.
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const long played = shots.load() - shotsBefore;
  const double memory = residentMiB(lobbyProcess.pid());
  stop = true;
  // A driver may still be sleeping until its next shot or waiting for a message, so this can take
  // a while.
  for (std::thread& t : drivers) t.join();
  const std::string log = [&] {
    std::ifstream f(server.dir() + "/bench-lobby.log");
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }();
  size_t fouls = 0;
  // Covers the whole log, warm-up included, not just the measured span.
  for (size_t at = log.find("referee: ended"); at != std::string::npos; at = log.find("referee: ended", at + 1))
    ++fouls;
  std::printf(
      "lobby: %d matches (%d-ball), %ld shots in %.1f s (%.1f shots/s, with pings and acknowledgements); lobby CPU "
      "%.3f s of %.1f s: %.1f%% of one core; %.1f MiB resident; %zu fouls called, %d matches stalled\n",
      matches, kind, played, wall, static_cast<double>(played) / wall, cpu, wall, 100.0 * cpu / wall, memory, fouls,
      failed.load());
  return failed.load() == 0 && fouls == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  long shots = 0;
  int matches = 0, kind = 3;
  double seconds = 10, shotEvery = 1.0;
  // Options are read in pairs: a last flag without a value is ignored, and so is an unknown flag
  // along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--shots") shots = std::atol(argv[i + 1]);
    if (a == "--matches") matches = std::atoi(argv[i + 1]);
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    if (a == "--shot-every") shotEvery = std::atof(argv[i + 1]);
    // Any value other than 4 means 3.
    if (a == "--kind") kind = std::atoi(argv[i + 1]) == 4 ? 4 : 3;
  }
  // If both modes are given, --shots wins. A count that isn't a number reads as 0 and falls
  // through to the usage text.
  if (shots > 0) return runShots(shots, kind);
  if (matches > 0) return runMatches(matches, seconds, shotEvery, kind);
  std::fprintf(stderr,
               "usage: lobby_referee_bench --shots N | --matches M [--seconds S] [--shot-every T] [--kind 3|4]\n");
  return 2;
}
