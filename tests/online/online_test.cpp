// Online play through a real broker and the lobby, each test with its own on a free loopback port.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "OnlineHarness.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

constexpr milliseconds kWait = 5000ms;
constexpr milliseconds kQuiet = 400ms;  // how long "nothing arrives" is watched

// A client of our own making, for frames the transport would never send.
class RawClient {
 public:
  RawClient(const std::string& name, const std::string& password, int port) {
    mosquitto_lib_init();
    m_client = mosquitto_new(name.empty() ? nullptr : name.c_str(), true, this);
    if (!name.empty()) mosquitto_username_pw_set(m_client, name.c_str(), password.c_str());
    mosquitto_connect_callback_set(m_client, [](mosquitto*, void* self, int rc) {
      auto* c = static_cast<RawClient*>(self);
      c->m_connack = rc;
      c->m_answered = true;
    });
    mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* m) {
      static_cast<RawClient*>(self)->m_received++;
      (void)m;
    });
    mosquitto_connect(m_client, "127.0.0.1", port, 60);
    mosquitto_loop_start(m_client);
    for (int i = 0; i < 500 && !m_answered; ++i) std::this_thread::sleep_for(10ms);
  }
  ~RawClient() {
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, true);
    mosquitto_destroy(m_client);
  }
  bool accepted() const { return m_answered && m_connack == 0; }
  int received() const { return m_received; }
  void subscribe(const std::string& filter) { mosquitto_subscribe(m_client, nullptr, filter.c_str(), 1); }
  void publish(const std::string& topic, const std::string& payload, bool retain = false) {
    mosquitto_publish(m_client, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
  }

 private:
  mosquitto* m_client = nullptr;
  std::atomic<bool> m_answered{false};
  std::atomic<int> m_connack{-1};
  std::atomic<int> m_received{0};
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<OnlineServer>(
        std::vector<std::string>{"alice", "bob", "carol", "dave", "erin", "frank", "eve", "mallory", "peer"});
    server->startBroker();
    server->startLobby();
    ASSERT_TRUE(server->waitLobbyLine("lobby: ready", 1, 10s)) << server->lobbyLog();
  }

  // Whatever a test did to it, the lobby stops cleanly when asked (in a sanitizer build: without
  // a report).
  void TearDown() override {
    if (!server) return;
    const int status = server->stopLobby(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server->lobbyLog();
  }

  std::unique_ptr<Player> player(const std::string& name) {
    auto p = std::make_unique<Player>(*server, name);
    EXPECT_TRUE(p->connect()) << name;
    return p;
  }

  // Asks for a match of the kind ("startmatch" or "startmatch4ball").
  // Each player has a connection of its own, so two asking at once may reach the lobby in either
  // order; "first come" in these tests means a clear gap between the askings.
  std::unique_ptr<Player> joining(const std::string& name, const char* kind) {
    auto p = player(name);
    EXPECT_TRUE(p->command(cmd(kind)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return p;
  }

  // Both sides hear who they are and whom they play, in that order.
  void expectPaired(Player& a, Player& b) {
    for (Player* me : {&a, &b}) {
      Player* other = me == &a ? &b : &a;
      Event my, opp;
      ASSERT_TRUE(me->inbox().takeRoom("setmy", my, kWait)) << me->name();
      ASSERT_TRUE(me->inbox().takeRoom("setopp", opp, kWait)) << me->name();
      EXPECT_EQ(my.roomEvent["name"].asString(), me->name());
      EXPECT_EQ(my.roomEvent["realname"].asString(), me->name());
      EXPECT_EQ(my.roomEvent["id"].asString(), me->name());
      EXPECT_EQ(opp.roomEvent["name"].asString(), other->name());
      // The opponent's id follows at once, as an in-game message.
      Event who;
      ASSERT_TRUE(me->inbox().take([](const Event& e) { return e.command == "onmessage"; }, who, kWait));
      Json::Value data;
      ASSERT_TRUE(Json::Reader().parse(who.text, data)) << who.text;
      EXPECT_EQ(data["command"].asString(), "sendmydata");
      EXPECT_EQ(data["id"].asString(), other->name());
    }
  }

  // In-game messages, leaving out the opponent's id that comes with the pairing.
  static size_t messagesFromPeer(Player& p) {
    size_t n = 0;
    for (const Event& e : p.inbox().all())
      n += e.command == "onmessage" && e.text.find("\"sendmydata\"") == std::string::npos;
    return n;
  }

  static size_t countOf(Player& p, const std::string& command, const std::string& room = "") {
    size_t n = 0;
    for (const Event& e : p.inbox().all()) n += e.command == command && (room.empty() || e.room == room);
    return n;
  }

  std::unique_ptr<OnlineServer> server;
};

TEST_F(OnlineTest, PairsFirstComeFirstServedWithinEachGameKind) {
  auto a = joining("alice", "startmatch");
  auto c = joining("carol", "startmatch4ball");
  auto b = joining("bob", "startmatch");
  auto d = joining("dave", "startmatch4ball");
  auto e = joining("erin", "startmatch");
  expectPaired(*a, *b);
  expectPaired(*c, *d);
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(countOf(*e, "onsetdata"), 0u) << "a third 3-ball player waits";

  // The game start goes out once both play scenes are up.
  Event ev;
  ASSERT_TRUE(a->command(cmd("gamestart")));
  EXPECT_FALSE(b->inbox().takeRoom("gamestart", ev, kQuiet));
  ASSERT_TRUE(b->command(cmd("gamestart")));
  EXPECT_TRUE(a->inbox().takeRoom("gamestart", ev, kWait));
  EXPECT_TRUE(b->inbox().takeRoom("gamestart", ev, kWait));
  EXPECT_EQ(countOf(*c, "onsetdata", "gamestart"), 0u);

  auto f = joining("frank", "startmatch");
  expectPaired(*e, *f);
}

TEST_F(OnlineTest, MessagesReachOnlyTheOpponentUnchangedAndInOrder) {
  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  auto c = joining("carol", "startmatch");
  auto d = joining("dave", "startmatch");
  expectPaired(*c, *d);

  // Styled multi-line JSON as the game writes it, with text outside ASCII.
  Json::StyledWriter writer;
  std::vector<std::string> sent;
  for (int i = 0; i < 50; ++i) {
    Json::Value m = cmd("msg_main_control");
    m["cue_x"] = 0.6;
    m["cue_y"] = -0.8;
    m["power"] = i;
    m["note"] = "\xEA\xB0\x80 \"quoted\"\n";
    sent.push_back(writer.write(m));
    ASSERT_TRUE(a->send(sent.back()));
  }
  for (const std::string& want : sent) {
    std::string got;
    ASSERT_TRUE(b->inbox().takeMessage(got, kWait));
    EXPECT_EQ(got, want);
  }
  ASSERT_TRUE(b->send("{\"command\": \"msg_main_trunend_Ack\"}"));
  std::string got;
  ASSERT_TRUE(a->inbox().takeMessage(got, kWait));
  EXPECT_EQ(got, "{\"command\": \"msg_main_trunend_Ack\"}");

  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(messagesFromPeer(*a), 1u) << "the sender does not hear itself";
  EXPECT_EQ(messagesFromPeer(*c), 0u);
  EXPECT_EQ(messagesFromPeer(*d), 0u);
  EXPECT_EQ(messagesFromPeer(*b), sent.size());
}

TEST_F(OnlineTest, LeavingTellsTheOpponentAndEndsTheRoom) {
  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  ASSERT_TRUE(a->command(cmd("leavematch")));
  Event ev;
  EXPECT_TRUE(a->inbox().takeRoom("myoutend", ev, kWait));
  EXPECT_TRUE(b->inbox().takeRoom("oppout", ev, kWait));
  // Nothing of the old room goes through any more...
  ASSERT_TRUE(b->send("{\"command\":\"ping\"}"));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(messagesFromPeer(*a), 0u);
  EXPECT_EQ(countOf(*a, "onsetdata", "oppout"), 0u);
  // ...and both can play again.
  ASSERT_TRUE(b->command(cmd("startmatch4ball")));
  ASSERT_TRUE(a->command(cmd("startmatch4ball")));
  expectPaired(*a, *b);
  ASSERT_TRUE(a->send("again"));
  std::string got;
  EXPECT_TRUE(b->inbox().takeMessage(got, kWait));
  EXPECT_EQ(got, "again");
}

TEST_F(OnlineTest, AKilledOrClosedPlayerIsReportedToItsOpponentOnce) {
  // A process killed outright: the broker's last will speaks for it.
  Child peer({ONLINE_PEER, std::to_string(server->port()), "peer", server->dir() + "/credentials/peer", "startmatch"},
             server->dir() + "/peer.log");
  auto b = joining("bob", "startmatch");
  Event ev;
  ASSERT_TRUE(b->inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "peer");
  peer.stop(SIGKILL);
  EXPECT_TRUE(b->inbox().takeRoom("oppout", ev, kWait)) << server->lobbyLog();

  // A game that closes its service without leaving first: the goodbye does the same at once.
  auto c = joining("carol", "startmatch");
  ASSERT_TRUE(b->command(cmd("startmatch")));
  ASSERT_TRUE(b->inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "carol");
  c.reset();
  EXPECT_TRUE(b->inbox().takeRoom("oppout", ev, kWait));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(countOf(*b, "onsetdata", "oppout"), 2u);
}

TEST_F(OnlineTest, APlayerWhoseLinkGoesSilentIsReportedOnceItsKeepAliveRunsOut) {
  // A stopped process keeps its socket open and says nothing, as a cut cable would.
  Child peer(
      {ONLINE_PEER, std::to_string(server->port()), "peer", server->dir() + "/credentials/peer", "startmatch", "5"},
      server->dir() + "/peer.log");
  auto b = joining("bob", "startmatch");
  Event ev;
  ASSERT_TRUE(b->inbox().takeRoom("setopp", ev, kWait));
  kill(peer.pid(), SIGSTOP);
  // The broker gives up 1.5 keep-alives (7.5 s) after the peer's last packet and the lobby waits a
  // second more; how long before the stop that packet was depends on the machine's load, so only
  // the lobby's own second is certain, and a loaded machine may take well past the 8.5 s.
  EXPECT_FALSE(b->inbox().takeRoom("oppout", ev, 1s)) << "too early for a silent link";
  ASSERT_TRUE(b->inbox().takeRoom("oppout", ev, 30s));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(countOf(*b, "onsetdata", "oppout"), 1u) << "reported once";
}

TEST_F(OnlineTest, GarbageAndOversizeFramesAreRefusedWhileOtherMatchesGoOn) {
  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  RawClient mallory("mallory", server->password("mallory"), server->port());
  ASSERT_TRUE(mallory.accepted());

  std::string deep(6000, '[');
  deep += std::string(6000, ']');
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  // Each is refused by the lobby with one log line.
  const std::vector<std::string> refusedByLobby = {
      "",
      "not json",
      "{\"command\":",
      "[1,2,3]",
      "\"startmatch\"",
      "{\"command\":5}",
      "{}",
      "{\"command\":\"sendmessage\"}",
      "{\"command\":\"sendmessage\",\"ret_msg\":{\"x\":1}}",
      "{\"command\":\"startmatch\",\"command\":\"leavematch\"}",
      "{\"command\":\"no such command\"}",
      "{\"command\":\"startmatch\"} trailing",
      deep,
      binary,
      std::string(20000, 'x'),
      "{\"command\":\"sendmessage\",\"ret_msg\":\"" + std::string(30000, 'y') + "\"}",
  };
  // Beyond the broker's own limit: never reaches the lobby.
  const std::string huge(200000, 'z');

  constexpr int kRounds = 40;
  std::thread flood([&] {
    for (int r = 0; r < kRounds; ++r) {
      for (const std::string& f : refusedByLobby) mallory.publish("carom/up/mallory", f);
      mallory.publish("carom/up/mallory", huge);
    }
  });
  // The other match keeps its messages, all of them, in order, while the flood runs.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(a->send("shot " + std::to_string(i)));
  for (int i = 0; i < 200; ++i) {
    std::string got;
    ASSERT_TRUE(b->inbox().takeMessage(got, kWait)) << i;
    ASSERT_EQ(got, "shot " + std::to_string(i));
  }
  flood.join();

  // Exactly one line per refused frame, and the lobby still pairs.
  const size_t expected = refusedByLobby.size() * kRounds;
  size_t lines = 0;
  for (int i = 0; i < 500; ++i) {
    const std::string log = server->lobbyLog();
    lines = 0;
    for (size_t at = log.find("refused a frame from mallory"); at != std::string::npos;
         at = log.find("refused a frame from mallory", at + 1))
      ++lines;
    if (lines >= expected) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(server->lobbyRunning());
  EXPECT_EQ(server->lobbyLog().find(std::string(40, 'x')), std::string::npos) << "frame contents are not logged";
  auto e = joining("erin", "startmatch4ball");
  mallory.publish("carom/up/mallory", "{\"command\":\"startmatch4ball\"}");
  Event ev;
  ASSERT_TRUE(e->inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "mallory");
}

TEST_F(OnlineTest, TheBrokerRefusesStrangersAndForeignTopics) {
  EXPECT_FALSE(RawClient("", "", server->port()).accepted()) << "anonymous";
  EXPECT_FALSE(RawClient("alice", "not her password", server->port()).accepted());
  EXPECT_FALSE(RawClient("nobody", server->password("alice"), server->port()).accepted());
  Player wrong("bob", "wrong", server->port());
  EXPECT_FALSE(wrong.connect());
  EXPECT_TRUE(wrong.transport().refused());
  ASSERT_TRUE(wrong.command(cmd("googlelogin")));
  Event ev;
  ASSERT_TRUE(wrong.inbox().take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  EXPECT_EQ(ev.code, "1") << "signed in means accepted by the broker";

  RawClient eve("eve", server->password("eve"), server->port());
  ASSERT_TRUE(eve.accepted());
  for (const char* filter : {"carom/down/alice", "carom/down/bob", "carom/down/#", "carom/up/#", "carom/lobby/#", "#"})
    eve.subscribe(filter);
  std::this_thread::sleep_for(200ms);

  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  // Writing in alice's name, straight to bob, or into the lobby's records gets nowhere.
  eve.publish("carom/up/alice", "{\"command\":\"sendmessage\",\"ret_msg\":\"forged\"}");
  eve.publish("carom/down/bob", "{\"command\":\"onmessage\",\"ret_code\":\"0\",\"ret_msg\":\"forged\"}");
  eve.publish("carom/up/alice", "{\"command\":\"leavematch\"}");
  eve.publish("carom/lobby/room/bob", "{\"kind\":3,\"seq\":1}", true);
  ASSERT_TRUE(a->send("real"));
  std::string got;
  ASSERT_TRUE(b->inbox().takeMessage(got, kWait));
  EXPECT_EQ(got, "real");
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(messagesFromPeer(*b), 1u);
  EXPECT_EQ(countOf(*b, "onsetdata", "oppout"), 0u);
  EXPECT_EQ(eve.received(), 0) << "eve read what was not hers";

  ASSERT_TRUE(a->command(cmd("googlelogin")));
  ASSERT_TRUE(a->inbox().take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  EXPECT_EQ(ev.code, "0");

  // Had eve's record for bob been kept, a restarted lobby would find half a room.
  server->stopLobby(SIGKILL);
  server->startLobby();
  ASSERT_TRUE(server->waitLobbyLine("lobby: ready", 2, 10s)) << server->lobbyLog();
  EXPECT_NE(server->lobbyLog().find("rebuilt 1 rooms and 0 waiting players"), std::string::npos) << server->lobbyLog();
}

TEST_F(OnlineTest, ALobbyRestartKeepsRoomsPlacesInLineAndMessagesSentMeanwhile) {
  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  auto c = joining("carol", "startmatch4ball");
  std::this_thread::sleep_for(200ms);  // carol's place in line is recorded

  server->stopLobby(SIGKILL);
  ASSERT_TRUE(a->send("while the lobby was away"));
  server->startLobby();
  ASSERT_TRUE(server->waitLobbyLine("lobby: ready", 2, 10s)) << server->lobbyLog();

  std::string got;
  ASSERT_TRUE(b->inbox().takeMessage(got, kWait));
  EXPECT_EQ(got, "while the lobby was away");
  ASSERT_TRUE(b->send("and back"));
  ASSERT_TRUE(a->inbox().takeMessage(got, kWait));
  EXPECT_EQ(got, "and back");
  auto d = joining("dave", "startmatch4ball");
  expectPaired(*c, *d);
  ASSERT_TRUE(a->command(cmd("leavematch")));
  Event ev;
  EXPECT_TRUE(b->inbox().takeRoom("oppout", ev, kWait));
}

TEST_F(OnlineTest, ABrokerRestartEndsRunningRoomsOnBothSidesAndPlayGoesOnAfter) {
  auto a = joining("alice", "startmatch");
  auto b = joining("bob", "startmatch");
  expectPaired(*a, *b);
  server->stopBroker();
  Event ev;
  EXPECT_TRUE(a->inbox().takeRoom("disconroom", ev, kWait));
  EXPECT_TRUE(b->inbox().takeRoom("disconroom", ev, kWait));
  server->startBroker();
  for (Player* p : {a.get(), b.get()}) ASSERT_TRUE(p->transport().waitConnected(20s)) << p->name();
  ASSERT_TRUE(server->waitLobbyLine("lobby: connected again", 1, 20s)) << server->lobbyLog();
  ASSERT_TRUE(a->command(cmd("startmatch")));
  ASSERT_TRUE(b->command(cmd("startmatch")));
  ASSERT_TRUE(b->inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  EXPECT_EQ(countOf(*a, "onsetdata", "oppout") + countOf(*b, "onsetdata", "oppout"), 0u) << server->lobbyLog();
}

}  // namespace
