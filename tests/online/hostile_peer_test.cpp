// A hostile opponent against the real game: a scripted peer paired through the real broker and
// lobby with a headless game process (the victim) sends what no honest game would. The victim must
// neither crash nor hang, its table must never hold an impossible position, and its next match,
// against an honest game, must play normally.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "OnlineHarness.h"
#include "app/SaveData.h"
#include "multiplayer/MessageRules.h"
#include "table/GameTypes.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

// Virtual seconds per real second, as the fault tests of the match suite run.
constexpr int kScale = 10;

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

std::string styledText(const Json::Value& v) { return Json::StyledWriter().write(v); }

// One game process, headless, signed in as `name`; with `demo` arguments its demo plays online.
class Game {
 public:
  Game(const OnlineServer& server, const std::string& name) : m_name(name), m_dir(server.dir() + "/" + name) {
    std::filesystem::create_directories(m_dir);
    m_server = server.host() + ":" + std::to_string(server.port());
    m_passwordFile = server.dir() + "/credentials/" + name;
  }
  void start(const std::vector<std::string>& demo) {
    std::vector<std::string> argv = {FERROLIN_EXE,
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
                                     std::to_string(kScale),
                                     "--online-trace",
                                     "--table-log",
                                     table(),
                                     "--frames",
                                     "100000000",
                                     "--language",
                                     "en",
                                     "--country",
                                     "US"};
    argv.insert(argv.end(), demo.begin(), demo.end());
    m_child = Child(argv, log());
  }
  std::string log() const { return m_dir + ".log"; }
  std::string table() const { return m_dir + ".table"; }
  std::string logText() const { return readFile(log()); }
  Child& child() { return m_child; }
  const std::string& name() const { return m_name; }
  bool waitFor(const std::string& what, int times, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (count(logText(), what) >= times) return true;
      if (!m_child.running()) return count(logText(), what) >= times;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::pair<int, int> record4() const {
    std::string bytes = readFile(m_dir + "/qdgames.sav");
    vantelo::maskSaveBytes(bytes);
    Json::Value v;
    Json::Reader().parse(bytes, v);
    return {v["m_win4"].asInt(), v["m_lose4"].asInt()};
  }

 private:
  std::string m_name;
  std::string m_dir;
  std::string m_server;
  std::string m_passwordFile;
  Child m_child;
};

// Every table the victim settled on: exactly the game's balls in play, on the cloth, apart.
void expectOnlyPossibleTables(const std::string& tableLog, int& lines) {
  std::istringstream in(tableLog);
  lines = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string w;
    int kind = 0;
    for (int i = 0; i < 8 && words >> w; ++i)
      if (i == 7) kind = std::atoi(w.c_str());
    vantelo::msgrules::BallSpot balls[4];
    for (int i = 0; i < 4; ++i) {
      std::string x, y, alive;
      words >> x >> y >> alive;
      balls[i].x = static_cast<float>(std::strtod(x.c_str(), nullptr) * 270.0);
      balls[i].y = static_cast<float>(std::strtod(y.c_str(), nullptr) * 270.0);
      balls[i].alive = alive == "1";
    }
    ++lines;
    // A game given up or left stops with every ball out of play, where the balls lay.
    const bool stopped = !balls[0].alive && !balls[1].alive && !balls[2].alive && !balls[3].alive;
    if (stopped)
      for (int i = 0; i < 4; ++i) balls[i].alive = kind == vantelo::GAMEKIND_4BALL || i < 3;
    EXPECT_TRUE(vantelo::msgrules::isPossibleTable(balls, kind == vantelo::GAMEKIND_4BALL)) << line;
  }
}

std::string tail(const std::string& text) { return text.size() > 4000 ? text.substr(text.size() - 4000) : text; }

Json::Value msg(const char* command) {
  Json::Value m(Json::objectValue);
  m["command"] = command;
  return m;
}

Json::Value turnEnd(const std::vector<std::array<double, 2>>& spots, const std::vector<bool>& alive, int count) {
  Json::Value m = msg("msg_main_trunend");
  m["ballcnt"] = count;
  Json::Value list(Json::arrayValue);
  for (size_t i = 0; i < spots.size(); ++i) {
    Json::Value b(Json::objectValue);
    b["index"] = static_cast<int>(i);
    b["ball_x"] = spots[i][0];
    b["ball_y"] = spots[i][1];
    b["alive"] = static_cast<bool>(alive[i]);
    list.append(b);
  }
  m["balllist"] = list;
  return m;
}

// The lobby's account held by the test: a lobby that pairs the victim with a scripted "bob" and
// hands over whatever bob says. The real lobby referees every message and ends the match of a
// peer that breaks a rule, so what follows is what a game meets when that referee is not there
// (an older lobby, a phone's service): the game must hold on its own.
class LooseLobby {
 public:
  explicit LooseLobby(const OnlineServer& server) {
    mosquitto_lib_init();
    m_client = mosquitto_new("lobby", true, this);
    mosquitto_username_pw_set(m_client, "lobby", server.password("lobby").c_str());
    mosquitto_connect_callback_set(m_client, [](mosquitto* m, void*, int rc) {
      if (rc == 0) mosquitto_subscribe(m, nullptr, "carom/up/alice", 1);
    });
    mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* msg) {
      static_cast<LooseLobby*>(self)->m_up.push(
          std::string(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen)));
    });
    mosquitto_connect(m_client, "127.0.0.1", server.port(), 30);
    mosquitto_loop_start(m_client);
  }
  ~LooseLobby() {
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
  }
  void down(const char* command, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["command"] = command;
    e["ret_code"] = "0";
    e["ret_msg"] = text;
    const std::string payload = compact(e);
    mosquitto_publish(m_client, nullptr, "carom/down/alice", static_cast<int>(payload.size()), payload.data(), 1,
                      false);
  }
  // Bob's in-game message, as the lobby hands it over.
  void send(const std::string& text) { down("onmessage", text); }
  void send(const char* text) { send(std::string(text)); }
  void send(const Json::Value& m) { send(styledText(m)); }
  void room(const char* event, const char* name = nullptr) {
    Json::Value r(Json::objectValue);
    r["setdatacom"] = event;
    if (name) {
      r["name"] = name;
      r["realname"] = name;
      r["id"] = name;
    }
    down("onsetdata", compact(r));
  }
  // The next uplink frame of the victim with this command (for "sendmessage": whose message has
  // this command).
  bool take(const std::string& command, const std::string& message, std::chrono::milliseconds timeout);
  // The victim asked for a 4-ball match: the two are paired, as the lobby does.
  bool pair() {
    if (!take("startmatch4ball", "", 90s)) return false;
    room("setmy", "alice");
    room("setopp", "bob");
    Json::Value mine = msg("sendmydata");
    mine["name"] = "bob";
    mine["realname"] = "bob";
    mine["id"] = "bob";
    send(mine);
    return true;
  }
  // Bob leaves: the victim hears that its opponent left.
  void leave() { room("oppout"); }
  Inbox& uplinks() { return m_up; }

 private:
  mosquitto* m_client = nullptr;
  Inbox m_up;  // the victim's uplink frames, each read as an event (its command, its ret_msg)
};

bool LooseLobby::take(const std::string& command, const std::string& message, std::chrono::milliseconds timeout) {
  Event e;
  return m_up.take(
      [&](const Event& ev) {
        if (ev.command != command) return false;
        if (message.empty()) return true;
        Json::Value m;
        return Json::Reader().parse(ev.text, m) && m.isObject() && m["command"].isString() &&
               m["command"].asString() == message;
      },
      e, timeout);
}

class HostilePeerTest : public ::testing::Test {
 protected:
  std::unique_ptr<Game> victim;
};
// The title shown and no match asked for: a lobby that hands over anything (here the test holds
// the lobby's account) gives the title texts no honest lobby would. The game reads them on the
// network thread (the transport and the trace) and on the engine thread (the application manager
// and the title), and none of them starts a match.
TEST_F(HostilePeerTest, TheTitleSurvivesDeepTextAndStartsNoMatchUnasked) {
  OnlineServer server({"alice", "bob"});
  server.startBroker();
  victim = std::make_unique<Game>(server, "alice");
  victim->start({});
  ASSERT_TRUE(victim->waitFor("online: sign-in accepted", 1, 30s));

  mosquitto_lib_init();
  mosquitto* lobby = mosquitto_new("lobby", true, nullptr);
  mosquitto_username_pw_set(lobby, "lobby", server.password("lobby").c_str());
  ASSERT_EQ(mosquitto_connect(lobby, "127.0.0.1", server.port(), 30), MOSQ_ERR_SUCCESS);
  ASSERT_EQ(mosquitto_loop_start(lobby), MOSQ_ERR_SUCCESS);
  auto down = [&](const char* command, const std::string& text) {
    Json::Value e(Json::objectValue);
    e["command"] = command;
    e["ret_code"] = "0";
    e["ret_msg"] = text;
    const std::string payload = compact(e);
    mosquitto_publish(lobby, nullptr, "carom/down/alice", static_cast<int>(payload.size()), payload.data(), 1, false);
  };
  const std::string deep(15000, '[');
  down("onmessage", deep);
  down("onmessage", "{\"command\":\"sendsavedata\",\"v\":" + std::string(14000, '{'));
  down("onsetdata", deep);
  // A whole event nested deep, read by the transport itself.
  const std::string deepEvent = "{\"command\":\"onsetdata\",\"ret_msg\":" + deep;
  mosquitto_publish(lobby, nullptr, "carom/down/alice", static_cast<int>(deepEvent.size()), deepEvent.data(), 1, false);
  Json::Value stats = msg("sendsavedata");
  stats["ver"] = 2;
  stats["win4"] = 3;
  stats["country"] = "../../outside";
  down("onmessage", styledText(stats));
  // Seconds on the game's clock for all of it to be read, and for a match, had one started, to
  // show itself: a play scene pings at once and every 5 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(20000 / kScale));
  mosquitto_disconnect(lobby);
  mosquitto_loop_stop(lobby, false);
  mosquitto_destroy(lobby);

  ASSERT_TRUE(victim->child().running()) << "the victim crashed";
  const std::string log = victim->logText();
  EXPECT_GE(count(log, "online: < (not a message)"), 2) << "the trace read them";
  EXPECT_EQ(count(log, "online: >"), 0) << "no match started: nothing was sent";
  EXPECT_EQ(count(log, "outside"), 0);
  const int status = victim->child().stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// One victim through three matches with the scripted peer, then one against an honest game.
TEST_F(HostilePeerTest, AHostilePeerChangesNothingItMayNotAndTheNextMatchPlaysNormally) {
  OnlineServer server({"alice", "carol"});
  server.startBroker();
  victim = std::make_unique<Game>(server, "alice");
  auto lobby = std::make_unique<LooseLobby>(server);
  victim->start({"--demo", "--demo-no-pause", "--demo-strength", "easy", "--demo-games", "o4", "--demo-rematches", "0",
                 "--seed", "21"});
  auto failed = [this] { return "victim's log, last lines:\n" + tail(victim->logText()); };
  // Bob answers every ping, as any game does: the victim's link stays good.
  std::atomic<bool> stop{false};
  std::thread answering([&] {
    while (!stop) {
      if (lobby->take("sendmessage", "ping", 100ms)) lobby->send("{\"command\":\"pingack\"}");
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } join{stop, answering};
  auto stats = [](int lose4) {
    Json::Value s = msg("sendsavedata");
    s["ver"] = 2;
    s["win4"] = 0;
    s["lose4"] = lose4;
    return s;
  };

  // ---- 1. A tie of the host election: equal records, and a forged name that is the victim's
  // own. No host can be elected: the victim leaves the match instead of waiting.
  {
    SCOPED_TRACE("election tie");
    ASSERT_TRUE(lobby->pair()) << failed();
    Json::Value forged = msg("sendmydata");
    forged["name"] = "alice";
    forged["realname"] = "alice";
    forged["id"] = "alice";
    lobby->send(forged);
    lobby->send(stats(0));
    EXPECT_TRUE(lobby->take("leavematch", "", 20s)) << failed();
    lobby->room("myoutend");
    EXPECT_GE(count(victim->logText(), "no host can be elected"), 1);
  }

  // ---- 2. Bob claims the weaker record, so the victim waits for his opening, which never comes:
  // the victim gives the match up once the wait has run out.
  {
    SCOPED_TRACE("no opening");
    ASSERT_TRUE(lobby->pair()) << failed();
    lobby->send(stats(5));
    EXPECT_TRUE(lobby->take("leavematch", "", std::chrono::milliseconds(1000 * (60 + 40) / kScale))) << failed();
    lobby->room("myoutend");
    EXPECT_GE(count(victim->logText(), "toast: WAIT TIME ERROR!!!"), 1);
  }
  const int waitErrorsBefore = count(victim->logText(), "WAIT TIME ERROR");

  // ---- 3. Bob hosts, and sends everything he may not.
  ASSERT_TRUE(lobby->pair()) << failed();
  lobby->send(std::string(15000, '['));  // deep text at the title
  Json::Value s = stats(5);
  s["country"] = "../../outside";
  lobby->send(s);
  Json::Value opening = msg("msg_main_init");
  opening["x"] = 5.5;
  opening["y"] = 6.5;
  ASSERT_TRUE(lobby->take("gamestart", "", 30s)) << failed();
  lobby->send(opening);
  ASSERT_TRUE(lobby->take("sendmessage", "msg_main_init_end", 60s)) << "the victim's opening\n" << failed();
  std::this_thread::sleep_for(std::chrono::milliseconds(8000 / kScale));  // the start announcement

  // Out of turn or state while the victim waits for bob's shot: none may act.
  {
    Json::Value ball = msg("msg_main_ball");  // a ball moved before the shot
    ball["index"] = 1;
    ball["x"] = 100.0;
    ball["y"] = 100.0;
    lobby->send(ball);
    lobby->send(opening);  // a replayed opening would rack the table again
    lobby->send(msg("msg_main_trunend_Ack"));
    lobby->send(msg("msg_main_retry"));
    lobby->send(msg("msg_main_resume"));
    Json::Value spin = msg("msg_main_control");  // a spin no finger gives
    spin["cue_x"] = 0.0;
    spin["cue_y"] = 1.0;
    spin["cue_ang"] = 90.0;
    spin["spin_x"] = 3e38;
    spin["power"] = 50;
    lobby->send(spin);
    lobby->send(std::string(15000, '['));  // deep text at the play scene
  }
  // A flood of distinct messages that do nothing, then of pauses.
  const auto floodStart = Clock::now();
  for (int i = 0; i < 30000; ++i) {
    Json::Value m = msg("msg_main_end");
    m["n"] = i;
    lobby->send(compact(m));
  }
  for (int i = 0; i < 30000; ++i) {
    Json::Value m = msg("msg_main_pause");
    m["n"] = i;
    lobby->send(compact(m));
  }
  const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
  // The first pause holds the victim, the others are not taken; the pause's own limit ends it.
  ASSERT_TRUE(victim->waitFor("the opponent's pauses have run out", 1,
                              std::chrono::milliseconds(static_cast<int>(1000 * (floodSeconds + 20 + 60.0 / kScale)))))
      << failed();
  const double resumedAfter = std::chrono::duration<double>(Clock::now() - floodStart).count();

  // Bob's own shot, then turn ends no shot could leave, then a possible one.
  Json::Value shot = msg("msg_main_control");
  shot["cue_x"] = 0.0;
  shot["cue_y"] = 1.0;
  shot["cue_ang"] = 90.0;
  shot["power"] = 30;
  lobby->send(shot);
  const std::vector<bool> all4(4, true);
  const std::vector<std::array<double, 2>> spots = {{{100, 150}}, {{300, 150}}, {{100, 600}}, {{300, 600}}};
  const Json::Value bad[] = {
      turnEnd({{{3e38, 150}}, {{300, 150}}, {{100, 600}}, {{300, 600}}}, all4, 4),  // a ball far outside
      turnEnd({{{200, 300}}, {{200, 300}}, {{200, 300}}, {{200, 300}}}, all4, 4),   // all four on one point
      turnEnd(spots, {true, true, true, false}, 4),    // a ball of the 4-ball game taken off
      turnEnd({}, {}, 1000000000),                     // a count of a billion and no list
      turnEnd({spots[0], spots[1]}, {true, true}, 4),  // a count beyond the list
  };
  for (const Json::Value& b : bad) lobby->send(b);
  lobby->send(turnEnd(spots, all4, 4));
  ASSERT_TRUE(lobby->take("sendmessage", "msg_main_trunend_Ack", 60s)) << "the possible turn end taken\n" << failed();
  const double ackAfter = std::chrono::duration<double>(Clock::now() - floodStart).count();
  std::fprintf(stderr,
               "hostile peer: 60,000 messages handed over in %.1f s; play went on %.1f s and the next turn end was "
               "acknowledged %.1f s after the flood began\n",
               floodSeconds, resumedAfter, ackAfter);
  // The slack is real time for a game clock that lags behind it on a loaded machine (under the
  // sanitizers beside other suites it has lagged by 8 s); a pause taken again and again held the
  // game for minutes.
  EXPECT_LT(resumedAfter, floodSeconds + (50.0 + 20.0) / kScale + 15.0) << "the pause outlived its limit";
  EXPECT_GE(count(victim->logText(), "turn end received: differs"), 1) << "bob's own table was taken";

  // The victim's own shot (bob's may have scored on the victim's table: then bob shoots again),
  // its turn end left unanswered; bob gives up, and an acknowledgement after the result changes
  // nothing, nor does the end of the wait it would have ended.
  bool victimShot = false;
  for (int tries = 0; tries < 3 && !victimShot; ++tries) {
    victimShot = lobby->take("sendmessage", "msg_main_trunend", 30s);
    if (!victimShot) {
      lobby->send(shot);
      lobby->send(turnEnd(spots, all4, 4));
      ASSERT_TRUE(lobby->take("sendmessage", "msg_main_trunend_Ack", 30s)) << failed();
    }
  }
  ASSERT_TRUE(victimShot) << "the victim never shot\n" << failed();
  lobby->send(msg("msg_main_giveup"));
  lobby->send(msg("msg_main_trunend_Ack"));
  lobby->send(shot);                                                           // and a shot after the result
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 * 70 / kScale));  // past the 60 s wait
  EXPECT_EQ(count(victim->logText(), "WAIT TIME ERROR"), waitErrorsBefore) << "the wait ended with the match";
  for (int i = 0; i < 100 && victim->record4().first == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(victim->record4(), std::make_pair(1, 0)) << "bob's give-up is the victim's win, once";
  ASSERT_TRUE(victim->child().running()) << "the victim crashed";
  EXPECT_EQ(count(victim->logText(), "outside"), 0) << "no picture path from the peer";
  // Each refusal was noted once, whatever the number of messages.
  for (const char* line : {"dropped msg_main_ball (wrong state)", "dropped msg_main_init (wrong state)",
                           "dropped msg_main_control (out of bounds)", "dropped msg_main_trunend (out of bounds)",
                           "dropped msg_main_trunend_Ack (wrong state)", "dropped msg_main_pause (wrong state)"})
    EXPECT_EQ(count(victim->logText(), line), 1) << line;
  // The victim leaves the result for the title by itself.
  EXPECT_TRUE(lobby->take("leavematch", "", 30s)) << failed();
  stop = true;
  answering.join();
  lobby.reset();

  // ---- 4. The next match, through the real lobby against an honest game, plays normally.
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  Game carol(server, "carol");
  carol.start({"--demo", "--demo-no-pause", "--demo-strength", "easy", "--demo-games", "o4", "--seed", "22"});
  const std::string same = "turn end received: same as this table";
  const int sameBefore = count(victim->logText(), same);
  const auto until = Clock::now() + 120s;
  while (Clock::now() < until && count(victim->logText(), same) + count(carol.logText(), same) < sameBefore + 3) {
    ASSERT_TRUE(victim->child().running()) << failed();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(count(victim->logText(), same) + count(carol.logText(), same), sameBefore + 3) << failed();
  EXPECT_EQ(count(carol.logText(), "turn end received: differs"), 0);
  EXPECT_EQ(count(victim->logText(), "WAIT TIME ERROR"), waitErrorsBefore);
  for (Game* g : {victim.get(), &carol}) {
    const int status = g->child().stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << g->name() << " " << status;
  }
  int lines = 0;
  expectOnlyPossibleTables(readFile(victim->table()), lines);
  EXPECT_GE(lines, 3);
}

}  // namespace
