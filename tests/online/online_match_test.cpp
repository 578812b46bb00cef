// Two game processes play each other online in demo mode (headless, each on its own time scale
// against the real clock), through a broker and the lobby on loopback; and the faults of a match
// between them: a killed peer, a late acknowledgement, a broker restart.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Lobby.h"
#include "OnlineHarness.h"
#include "app/SaveData.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

// Virtual seconds per real second: the turn end's 60 s wait is 6 s of real time. Whole games run
// faster, with a wait of 2 s of real time: while one side waits, its clock runs at the full scale,
// so the other side must not fall behind by more than that, even on two busy cores (the hands'
// own searches and a control message for every frame of a turning cue take their time). The ping's
// patience (25 s) is under a second there: a lobby busy refereeing a shot on a loaded machine holds
// up every message for that long now and then, and the demo answers the link question with yes.
constexpr int kScale = 10;
constexpr int kFastScale = 30;

// One game process: ferrolin headless in demo mode, signed in to the broker as `name`.
class Game {
 public:
  Game(const OnlineServer& server, const std::string& dir, const std::string& name)
      : m_name(name), m_dir(dir + "/" + name) {
    std::filesystem::create_directories(m_dir);
    m_server = server.host() + ":" + std::to_string(server.port());
    m_passwordFile = server.dir() + "/credentials/" + name;
  }

  // `prefix` runs the game through another program (a network namespace's "ip netns exec NS").
  void start(const std::vector<std::string>& demo, const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> argv = prefix;
    // Easy hands decide quickest: neither side keeps the other waiting, and none runs out its aim
    // clock, even sanitized on two busy cores.
    const std::vector<std::string> game = {FERROLIN_EXE,
                                           "--headless",
                                           "--resources",
                                           CAROM_RES_DIR,
                                           "--writable",
                                           m_dir,
                                           "--name",
                                           m_name,
                                           "--server",
                                           m_server,
                                           "--password-file",
                                           m_passwordFile,
                                           "--time-scale",
                                           std::to_string(m_nScale),
                                           "--online-trace",
                                           "--demo",
                                           "--demo-no-pause",
                                           "--demo-strength",
                                           "easy",
                                           "--table-log",
                                           table(),
                                           "--frames",
                                           "100000000",
                                           "--language",
                                           "en",
                                           "--country",
                                           "US"};
    argv.insert(argv.end(), game.begin(), game.end());
    argv.insert(argv.end(), demo.begin(), demo.end());
    m_child = Child(argv, log());
  }

  std::string log() const { return m_dir + ".log"; }
  std::string table() const { return m_dir + ".table"; }
  std::string logText() const { return readFile(log()); }
  Child& child() { return m_child; }
  const std::string& name() const { return m_name; }

  // Until the log holds `what` `times` times; false on time-out or when the process ended first.
  bool waitFor(const std::string& what, int times, std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (count(logText(), what) >= times) return true;
      if (!m_child.running()) return count(logText(), what) >= times;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // Until the process ends by itself: its exit code; -1 on time-out (it is then killed) or a signal.
  int waitExit(std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (!m_child.running()) {
        const int status = m_child.status();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(50ms);
    }
    m_child.stop(SIGKILL);
    return -1;
  }

  // Online wins and losses of the kind (3 or 4) from the save file.
  std::pair<int, int> record(int kind) const {
    std::string bytes = readFile(m_dir + "/qdgames.sav");
    vantelo::maskSaveBytes(bytes);
    Json::Value v;
    Json::Reader().parse(bytes, v);
    return kind == 3 ? std::make_pair(v["m_win3"].asInt(), v["m_lose3"].asInt())
                     : std::make_pair(v["m_win4"].asInt(), v["m_lose4"].asInt());
  }

  int turnEnds() const { return count(logText(), "turn end received"); }
  void setScale(int scale) { m_nScale = scale; }

 private:
  std::string m_name;
  std::string m_dir;
  std::string m_server;
  std::string m_passwordFile;
  Child m_child;
  int m_nScale = kScale;
};

class OnlineMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<OnlineServer>(std::vector<std::string>{"alice", "bob"});
    server->startBroker();
  }
  void startLobby() {
    server->startLobby();
    ASSERT_TRUE(server->waitLobbyLine("lobby: ready", 1, 10s)) << server->lobbyLog();
  }
  void TearDown() override {
    if (HasFailure()) {
      for (Game* g : {alice.get(), bob.get()})
        if (g)
          std::fprintf(stderr, "---- %s (last lines, pings left out)\n%s\n", g->name().c_str(),
                       tail(g->logText()).c_str());
    }
  }
  // The last lines of a game log without the pings and their answers, which fill it; a run of
  // one message (a turning cue's controls) is one line with its count.
  static std::string tail(const std::string& text) {
    constexpr size_t kLines = 80;
    auto command = [](const std::string& line) { return line.substr(0, line.find(" at ")); };
    std::vector<std::string> kept;
    std::vector<int> repeats;
    for (const std::string& line : lines(text)) {
      if (line.find("online: > ping") != std::string::npos || line.find("online: < ping") != std::string::npos)
        continue;
      if (!kept.empty() && line.rfind("online: ", 0) == 0 && command(line) == command(kept.back())) {
        ++repeats.back();
        continue;
      }
      kept.push_back(line);
      repeats.push_back(0);
    }
    std::string out;
    for (size_t i = kept.size() > kLines ? kept.size() - kLines : 0; i < kept.size(); ++i)
      out += kept[i] + (repeats[i] ? " (and " + std::to_string(repeats[i]) + " more)" : std::string()) + "\n";
    return out;
  }
  void makeGames(int scale = kScale, const std::string& round = "1") {
    alice = std::make_unique<Game>(*server, server->dir() + "/" + round, "alice");
    bob = std::make_unique<Game>(*server, server->dir() + "/" + round, "bob");
    alice->setScale(scale);
    bob->setScale(scale);
  }

  // After every turn of both games both tables hold the same bits, and the receiver's own
  // simulation agreed with the shooter's before it took the shooter's table.
  void expectIdenticalTables() {
    const std::vector<std::string> a = lines(readFile(alice->table()));
    const std::vector<std::string> b = lines(readFile(bob->table()));
    ASSERT_FALSE(a.empty());
    EXPECT_LE(std::max(a.size(), b.size()) - std::min(a.size(), b.size()), 1u) << "a turn end at most in flight";
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(balls(a[i]), balls(b[i])) << "turn line " << i;
    for (Game* g : {alice.get(), bob.get()}) {
      EXPECT_GT(count(g->logText(), "turn end received: same as this table"), 0) << g->name();
      EXPECT_EQ(count(g->logText(), "turn end received: differs"), 0) << g->name();
    }
  }

  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<Game> alice;
  std::unique_ptr<Game> bob;
};

TEST_F(OnlineMatchTest, WholeGamesOfBothKindsWithARematchAndAGiveUpKeepBothTablesBitIdentical) {
#if defined(__SANITIZE_ADDRESS__)
  // Whole games run at thirty times real time, where the 60 s acknowledgement wait is 2 s of wall
  // time; sanitized game processes cannot keep that pace. The fault tests below run here too.
  GTEST_SKIP() << "whole games at 30 times real time are left to the normal build";
#endif
  startLobby();
  for (const char* kind : {"o4", "o3"}) {
    SCOPED_TRACE(kind);
    makeGames(kFastScale, kind);
    // Game 1 to a result, then the rematch, which alice gives up after her first shot in it.
    alice->start(
        {"--demo-games", kind, "--demo-count", "2", "--demo-rematches", "1", "--demo-give-up", "2:1", "--seed", "3"});
    std::this_thread::sleep_for(300ms);
    bob->start({"--demo-games", kind, "--demo-rematches", "1", "--seed", "4"});
    ASSERT_TRUE(alice->waitFor("online: < msg_main_retry", 1, 240s));
    ASSERT_TRUE(alice->waitFor("online: > msg_main_retry", 1, 30s));
    // Giving up online is the back key's question answered yes: the game leaves the room, and
    // the lobby tells bob, who wins. Alice is still running: it was her give-up, not a quit.
    ASSERT_TRUE(bob->waitFor("online: room event oppout", 1, 120s)) << "alice gives the rematch up";
    // Her second game over, alice's demo ends by itself back on the title.
    EXPECT_EQ(alice->waitExit(60s), 0);
    std::this_thread::sleep_for(1s);  // bob's result is saved
    const int status = bob->child().stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    expectIdenticalTables();
    const int k = kind[1] - '0';
    const auto ra = alice->record(k), rb = bob->record(k);
    EXPECT_EQ(ra.first + ra.second, 2) << "alice: " << ra.first << " won, " << ra.second << " lost";
    EXPECT_EQ(rb.first + rb.second, 2) << "bob: " << rb.first << " won, " << rb.second << " lost";
    EXPECT_EQ(rb.first, ra.second) << "each game is one side's win and the other's loss";
    EXPECT_GE(ra.second, 1) << "the game alice gave up is her loss";
    EXPECT_EQ(count(alice->logText() + bob->logText(), "WAIT TIME ERROR"), 0);
  }
}

// A peer whose process stops for a while, as on a loaded machine: the other side's pings go
// unanswered past their patience and it asks whether to wait on for the link; a player who says
// yes pings again and plays on once the peer is back, and the match goes on for both.
TEST_F(OnlineMatchTest, APeerStalledPastThePingPatienceIsWaitedForAndPlayGoesOn) {
  startLobby();
  makeGames(kFastScale);
  alice->start({"--demo-games", "o3", "--seed", "13"});
  std::this_thread::sleep_for(300ms);
  bob->start({"--demo-games", "o3", "--seed", "14"});
  ASSERT_TRUE(alice->waitFor("turn end received", 1, 90s) || bob->waitFor("turn end received", 1, 1s));
  // Until bob asks about the link: 25 to 30 s on his clock, short of the turn end's wait (60 s).
  const int asked = count(bob->logText(), "demo: popup");
  kill(alice->child().pid(), SIGSTOP);
  const bool asks = bob->waitFor("demo: popup", asked + 1, 10s);
  kill(alice->child().pid(), SIGCONT);
  ASSERT_TRUE(asks) << "the link question comes";
  EXPECT_GE(count(bob->logText(), "answered yes"), 1) << "and is answered: wait on";
  const int pings = count(bob->logText(), "online: > ping ");
  const int controls = count(bob->logText(), "online: > msg_main_control");
  const int turnEnds = alice->turnEnds() + bob->turnEnds();
  EXPECT_TRUE(bob->waitFor("online: > ping ", pings + 2, 30s)) << "bob pings again";
  EXPECT_TRUE(bob->waitFor("online: > msg_main_control", controls + 2, 60s)) << "bob's hand plays on";
  for (int i = 0; i < 1200 && alice->turnEnds() + bob->turnEnds() < turnEnds + 3; ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_GE(alice->turnEnds() + bob->turnEnds(), turnEnds + 3);
  const std::string both = alice->logText() + bob->logText();
  EXPECT_EQ(count(both, "room event oppout") + count(both, "room event myoutend"), 0);
  EXPECT_EQ(count(both, "WAIT TIME ERROR"), 0);
  EXPECT_EQ(count(both, "own aim for"), 0) << "no aim sat idle";
}

TEST_F(OnlineMatchTest, APeerKilledMidShotCountsTheWinOnceForTheSurvivor) {
  startLobby();
  makeGames();
  alice->start({"--demo-games", "o3", "--demo-count", "1", "--seed", "5"});
  std::this_thread::sleep_for(300ms);
  bob->start({"--demo-games", "o3", "--seed", "6"});
  // Into the game, then killed right after bob's next control message (an aim or the shot itself).
  ASSERT_TRUE(alice->waitFor("turn end received", 1, 90s) || bob->waitFor("turn end received", 1, 1s));
  const int controls = count(bob->logText(), "online: > msg_main_control");
  ASSERT_TRUE(bob->waitFor("online: > msg_main_control", controls + 1, 60s));
  bob->child().stop(SIGKILL);
  ASSERT_TRUE(alice->waitFor("online: room event oppout", 1, 30s));
  for (int i = 0; i < 200 && alice->record(3).first == 0; ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(1s);  // nothing more comes of it
  EXPECT_EQ(alice->record(3), std::make_pair(1, 0));
  EXPECT_EQ(count(alice->logText(), "online: room event oppout"), 1);
  // The survivor goes on: to its next game, or, its one game counted, to a clean end.
  if (!alice->child().running()) {
    EXPECT_TRUE(WIFEXITED(alice->child().status()) && WEXITSTATUS(alice->child().status()) == 0);
  }
}

// The lobby's rules on a connection of the test's own, holding back the first turn-end
// acknowledgement for a while: a proxy with a slow link on exactly that message.
class AckDelayingLobby {
 public:
  AckDelayingLobby(const OnlineServer& server, milliseconds delay) : m_delay(delay) {
    mosquitto_lib_init();
    m_client = mosquitto_new("lobby", true, this);
    mosquitto_username_pw_set(m_client, "lobby", server.password("lobby").c_str());
    mosquitto_connect_callback_set(m_client, [](mosquitto* m, void* self, int rc) {
      if (rc == 0)
        mosquitto_subscribe(m, nullptr, static_cast<AckDelayingLobby*>(self)->m_rules.uplinkFilter().c_str(), 1);
    });
    mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* msg) {
      static_cast<AckDelayingLobby*>(self)->onUplink(msg);
    });
    mosquitto_connect(m_client, "127.0.0.1", server.port(), 30);
    mosquitto_loop_start(m_client);
    m_timer = std::thread([this] { releaseLoop(); });
  }
  ~AckDelayingLobby() {
    m_bStop = true;
    m_timer.join();
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
  }
  bool held() const { return m_bHeld; }
  // Lets the held acknowledgement go now.
  void release() { m_bReleaseNow = true; }

 private:
  void onUplink(const mosquitto_message* msg) {
    std::string payload(static_cast<const char*>(msg->payload), msg->payloadlen);
    std::lock_guard<std::mutex> g(m_mutex);
    for (const lobby::Outgoing& o : m_rules.onUplink(msg->topic, payload)) {
      if (!m_bHeld && o.payload.find("msg_main_trunend_Ack") != std::string::npos) {
        m_bHeld = true;
        m_due = Clock::now() + m_delay;
        m_heldMessage = o;
        continue;
      }
      // Everything behind the held one waits too: one link, in order.
      if (m_bHeld && !m_bReleased) {
        m_behind.push_back(o);
        continue;
      }
      publish(o);
    }
  }
  void publish(const lobby::Outgoing& o) {
    mosquitto_publish(m_client, nullptr, o.topic.c_str(), static_cast<int>(o.payload.size()), o.payload.data(), 1,
                      o.retain);
  }
  void releaseLoop() {
    while (!m_bStop) {
      std::this_thread::sleep_for(20ms);
      std::lock_guard<std::mutex> g(m_mutex);
      if (m_bHeld && !m_bReleased && (m_bReleaseNow || Clock::now() >= m_due)) {
        m_bReleased = true;
        publish(m_heldMessage);
        for (const lobby::Outgoing& o : m_behind) publish(o);
        m_behind.clear();
      }
    }
  }

  lobby::Lobby m_rules;
  milliseconds m_delay;
  mosquitto* m_client = nullptr;
  std::mutex m_mutex;
  std::atomic<bool> m_bHeld{false};
  bool m_bReleased = false;
  std::atomic<bool> m_bReleaseNow{false};
  std::atomic<bool> m_bStop{false};
  Clock::time_point m_due;
  lobby::Outgoing m_heldMessage;
  std::vector<lobby::Outgoing> m_behind;
  std::thread m_timer;
};

TEST_F(OnlineMatchTest, ALateAcknowledgementWithinTheWaitGoesOnAndOnePastItEndsTheMatch) {
  // 2 s of real time is at most 20 s on the game's clock, which never runs ahead of real time
  // times the scale: well within its 60 s.
  {
    AckDelayingLobby relay(*server, 2000ms);
    makeGames();
    alice->start({"--demo-games", "o3", "--seed", "7"});
    std::this_thread::sleep_for(300ms);
    bob->start({"--demo-games", "o3", "--seed", "8"});
    ASSERT_TRUE(alice->waitFor("turn end received", 1, 90s) || bob->waitFor("turn end received", 1, 1s));
    for (int i = 0; i < 200 && !relay.held(); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(relay.held());
    // Play goes on past the late one: two more turn ends.
    for (int i = 0; i < 1800 && alice->turnEnds() + bob->turnEnds() < 3; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_GE(alice->turnEnds() + bob->turnEnds(), 3);
    EXPECT_EQ(count(alice->logText(), "WAIT TIME ERROR") + count(bob->logText(), "WAIT TIME ERROR"), 0);
    alice->child().stop(SIGTERM);
    bob->child().stop(SIGTERM);
  }
  // Held until the shooter's own wait has run out, whatever the machine's speed.
  AckDelayingLobby relay(*server, 600s);
  makeGames();
  alice->start({"--demo-games", "o3", "--seed", "7"});
  std::this_thread::sleep_for(300ms);
  bob->start({"--demo-games", "o3", "--seed", "8"});
  for (int i = 0; i < 1800 && !relay.held(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(relay.held());
  Game* shooter = nullptr;
  for (int i = 0; i < 600 && !shooter; ++i) {
    for (Game* g : {alice.get(), bob.get()})
      if (count(g->logText(), "toast: WAIT TIME ERROR!!!")) shooter = g;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(shooter, nullptr) << "the shooter gives up waiting";
  relay.release();
  Game* other = shooter == alice.get() ? bob.get() : alice.get();
  // The shooter leaves the match; the other side hears that its opponent left.
  EXPECT_TRUE(other->waitFor("online: room event oppout", 1, 30s));
  EXPECT_TRUE(shooter->waitFor("online: room event myoutend", 1, 30s));
}

TEST_F(OnlineMatchTest, ABrokerRestartMidMatchEndsItCleanlyOnBothSidesAndTheNextMatchIsPlayed) {
  startLobby();
  makeGames(25);
  // Two games each: the one the restart breaks, then one played to its result.
  alice->start({"--demo-games", "o4", "--demo-rematches", "0", "--seed", "9"});
  std::this_thread::sleep_for(300ms);
  bob->start({"--demo-games", "o4", "--demo-rematches", "0", "--seed", "10"});
  ASSERT_TRUE(alice->waitFor("turn end received", 1, 90s) || bob->waitFor("turn end received", 1, 1s));
  server->stopBroker();
  for (Game* g : {alice.get(), bob.get()})
    EXPECT_TRUE(g->waitFor("online: room event disconroom", 1, 30s)) << g->name();
  // Leaving the broken game is each side's own leave: at most a loss, never a win for anyone. Both
  // are back on the title once they ask for a new match while the broker is still away.
  for (Game* g : {alice.get(), bob.get()})
    EXPECT_TRUE(g->waitFor("online: not connected; startmatch4ball not sent", 1, 60s)) << g->name();
  const auto a0 = alice->record(4), b0 = bob->record(4);
  EXPECT_EQ(a0.first + b0.first, 0) << "no one wins the broken game";
  server->startBroker();
  // Both connect again, match again and play that game to its result; both are stopped as soon as
  // both have saved it (before a further game can end).
  auto games = [](const Game& g) { return g.record(4).first + g.record(4).second; };
  for (int i = 0; i < 6000 && (games(*alice) == a0.first + a0.second || games(*bob) == b0.first + b0.second); ++i)
    std::this_thread::sleep_for(20ms);
  kill(alice->child().pid(), SIGTERM);
  kill(bob->child().pid(), SIGTERM);
  for (Game* g : {alice.get(), bob.get()}) {
    EXPECT_GE(count(g->logText(), "online: connected to the broker"), 2) << g->name();
    const int status = g->child().stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << g->name() << " " << status;
  }
  // The next game's result is one side's win and the other's loss.
  const auto a1 = alice->record(4), b1 = bob->record(4);
  EXPECT_EQ(a1.first + a1.second - a0.first - a0.second, 1);
  EXPECT_EQ(a1.first - a0.first, b1.second - b0.second);
  EXPECT_EQ(a1.second - a0.second, b1.first - b0.first);
}

// A network namespace with a veth pair to this one: the host side HOST_ADDR, the namespace's side
// NS_ADDR; the pair's link can be cut from here. Made and removed with `ip`.
class NetNamespace {
 public:
  NetNamespace() {
    // Names and the subnet from our process id, apart from those of a run that died before its
    // clean-up.
    const std::string id = std::to_string(getpid() % 100000);
    const std::string net = "10.231." + std::to_string(getpid() % 250 + 1) + ".";
    m_hostAddr = net + "1";
    m_nsAddr = net + "2";
    m_name = "carom-cut-" + id;
    m_hostIf = "cch" + id;
    const std::string nsIf = "ccn" + id;
    m_bOk = run({"ip", "netns", "add", m_name}) &&
            run({"ip", "link", "add", m_hostIf, "type", "veth", "peer", "name", nsIf}) &&
            run({"ip", "link", "set", nsIf, "netns", m_name}) &&
            run({"ip", "addr", "add", m_hostAddr + "/30", "dev", m_hostIf}) &&
            run({"ip", "link", "set", m_hostIf, "up"}) &&
            run({"ip", "netns", "exec", m_name, "ip", "addr", "add", m_nsAddr + "/30", "dev", nsIf}) &&
            run({"ip", "netns", "exec", m_name, "ip", "link", "set", nsIf, "up"}) &&
            run({"ip", "netns", "exec", m_name, "ip", "link", "set", "lo", "up"});
  }
  ~NetNamespace() {
    run({"ip", "link", "del", m_hostIf});
    run({"ip", "netns", "del", m_name});
  }
  bool ok() const { return m_bOk; }
  std::vector<std::string> exec() const { return {"ip", "netns", "exec", m_name}; }
  bool setLink(bool up) { return run({"ip", "link", "set", m_hostIf, up ? "up" : "down"}); }

  const std::string& hostAddr() const { return m_hostAddr; }

 private:
  static bool run(const std::vector<std::string>& argv) {
    Child c(argv, "/dev/null");
    const int status = c.wait();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string m_name;
  std::string m_hostIf;
  std::string m_hostAddr;
  std::string m_nsAddr;
  bool m_bOk = false;
};

// The game times of bob's trace lines "online: DIR COMMAND at T s".
std::vector<double> traceTimes(const std::string& log, const std::string& what) {
  std::vector<double> times;
  const std::string key = "online: " + what + " at ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
    times.push_back(std::strtod(log.c_str() + at + key.size(), nullptr));
  return times;
}

TEST_F(OnlineMatchTest, ALinkCutFor30SecondsEndsThePingsWithTheLinkPopupAfter25Seconds) {
  NetNamespace ns;
  if (!ns.ok()) GTEST_SKIP() << "cannot make a network namespace here (needs root or CAP_NET_ADMIN)";
  server = std::make_unique<OnlineServer>(std::vector<std::string>{"alice", "bob"}, ns.hostAddr());
  server->startBroker();
  startLobby();
  makeGames();
  alice->start({"--demo-games", "o3", "--seed", "11"});
  std::this_thread::sleep_for(300ms);
  bob->start({"--demo-games", "o3", "--seed", "12"}, ns.exec());
  // In the match once pings are answered.
  ASSERT_TRUE(bob->waitFor("online: < pingack", 2, 90s));
  const double cutAt = traceTimes(bob->logText(), "< pingack").back();
  ASSERT_TRUE(ns.setLink(false));
  // About 30 s on bob's clock, which runs at most kScale times real time: until his fourth ping
  // since the cut has gone out unanswered (20 s), then 12 s more, past the popup's tick at 25 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(20000 / kScale));
  for (int i = 0; i < 600; ++i) {
    const std::vector<double> pings = traceTimes(bob->logText(), "> ping");
    if (std::count_if(pings.begin(), pings.end(), [&](double t) { return t > cutAt; }) >= 4) break;
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(12000 / kScale));
  ASSERT_TRUE(ns.setLink(true));
  // The first thing heard after the cut tells how long bob's clock ran without an answer.
  ASSERT_TRUE(bob->waitFor("online: <", count(bob->logText(), "online: <") + 1, 60s));
  const std::string log = bob->logText();
  const std::vector<double> acks = traceTimes(log, "< pingack");
  const std::vector<double> pings = traceTimes(log, "> ping");
  // The last answered ping before the cut: the one sent before cutAt.
  double lastAnsweredPing = 0;
  for (double t : pings)
    if (t <= cutAt) lastAnsweredPing = t;
  std::vector<double> unanswered;
  for (double t : pings)
    if (t > cutAt && t < lastAnsweredPing + 29.0) unanswered.push_back(t);
  // Four pings go out unanswered, 5 s apart; the fifth tick, 25 s after the last answered ping
  // was sent, brings the popup instead of a ping, and pings stop until it is answered.
  ASSERT_EQ(unanswered.size(), 4u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  for (size_t i = 0; i < unanswered.size(); ++i) EXPECT_NEAR(unanswered[i] - lastAnsweredPing, 5.0 * (i + 1), 0.1);
  for (double t : pings) EXPECT_FALSE(t > lastAnsweredPing + 24.9 && t < lastAnsweredPing + 30.0) << t;
  (void)acks;
  EXPECT_EQ(count(alice->logText(), "online: room event oppout"), 0)
      << "a cut shorter than the keep-alive ends nothing";
}

}  // namespace
