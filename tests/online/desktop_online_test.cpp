// The desktop host on a real broker and lobby: the game's commands become broker traffic, the
// lobby's events come back through the host's event sink from the network thread, and the runner
// starts and stops a server of its own.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "OnlineHarness.h"
#include "engine/base/Log.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/HostOverlay.h"
#include "support/CaromTest.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

constexpr milliseconds kWait = 5000ms;

std::string retCode(const std::string& reply) {
  Json::Value v;
  return Json::Reader().parse(reply, v) ? v["ret_code"].asString() : "(unreadable)";
}

std::string styled(const Json::Value& v) { return Json::StyledWriter().write(v); }

bool portAccepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class DesktopOnlineTest : public caromtest::CaromTest {
 protected:
  DesktopOnlineTest() : CaromTest("desktop-online") {}

  // A host signed in as `name`, its events in `inbox`, each noted with the thread it came on.
  std::unique_ptr<DesktopHost> host(OnlineServer& server, const std::string& name, const std::string& password) {
    DesktopHostOptions o;
    o.profileName = name;
    o.servicePath = data(name + "_service.json");
    o.serverPort = server.port();
    o.serverPassword = password;
    o.eventSink = [this](const std::string& event) {
      if (std::this_thread::get_id() == m_testThread) m_bEventOnTestThread = true;
      m_inbox.push(event);
    };
    return std::make_unique<DesktopHost>(o);
  }

  Inbox m_inbox;
  std::thread::id m_testThread = std::this_thread::get_id();
  std::atomic<bool> m_bEventOnTestThread{false};
};

TEST_F(DesktopOnlineTest, TheGamesCommandsPlayAMatchThroughTheBrokerAndEventsComeFromTheNetworkThread) {
  OnlineServer server({"alice", "bob"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  engine::LogCapture log;

  auto alice = host(server, "alice", server.password("alice"));
  ASSERT_TRUE(alice->isOnline());
  alice->start();
  Event ev;
  ASSERT_TRUE(m_inbox.take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  EXPECT_EQ(ev.code, "0") << "signed in means accepted by the broker";
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("startmatch4ball")))), "0");
  std::this_thread::sleep_for(200ms);

  Player bob(server, "bob");
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(bob.command(cmd("startmatch4ball")));
  ASSERT_TRUE(m_inbox.takeRoom("setmy", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  ASSERT_TRUE(m_inbox.takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "bob");
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");

  // The game's own envelope: styled text inside "sendmessage"; it reaches bob unchanged.
  Json::Value shot = cmd("msg_main_control");
  shot["cue_x"] = 0.6;
  shot["power"] = 55;
  Json::Value send = cmd("sendmessage");
  send["ret_msg"] = styled(shot);
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(send))), "0");
  std::string got;
  ASSERT_TRUE(bob.inbox().take(
      [](const Event& e) { return e.command == "onmessage" && e.text.find("msg_main") != std::string::npos; }, ev,
      kWait));
  EXPECT_EQ(ev.text, styled(shot));
  ASSERT_TRUE(bob.send("{\"command\": \"msg_main_trunend_Ack\"}"));
  ASSERT_TRUE(m_inbox.take(
      [](const Event& e) { return e.command == "onmessage" && e.text.find("Ack") != std::string::npos; }, ev, kWait));
  EXPECT_EQ(ev.text, "{\"command\": \"msg_main_trunend_Ack\"}");

  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("gamestart")))), "0");
  ASSERT_TRUE(bob.command(cmd("gamestart")));
  EXPECT_TRUE(m_inbox.takeRoom("gamestart", ev, kWait));
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("leavematch")))), "0");
  EXPECT_TRUE(m_inbox.takeRoom("myoutend", ev, kWait));
  EXPECT_TRUE(bob.inbox().takeRoom("oppout", ev, kWait));
  EXPECT_FALSE(m_bEventOnTestThread) << "events come from the transport's thread";

  // Inviting friends opens the host's players page; the commands the host answers itself still work.
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("googleinvite")))), "0");
  EXPECT_TRUE(alice->isOnlinePageOpen());
  Json::Value board = cmd("changeleaderboard1");
  board["value"] = 7;
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(board))), "0");

  const std::string lines = log.text();
  EXPECT_NE(lines.find("online: room event setopp"), std::string::npos) << lines;
  EXPECT_EQ(lines.find(server.password("alice")), std::string::npos) << "the password is never logged";
}

// From the match request until the room is made the host shows its waiting panel; its cancel
// leaves the lobby's line (a second player asking then waits alone), and the next request pairs.
TEST_F(DesktopOnlineTest, TheWaitingPanelStandsUntilTheRoomIsMadeAndItsCancelLeavesTheLine) {
  OnlineServer server({"alice", "bob"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  auto alice = host(server, "alice", server.password("alice"));
  alice->start();
  Event ev;
  ASSERT_TRUE(m_inbox.take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  ASSERT_EQ(ev.code, "0");
  EXPECT_FALSE(alice->isWaitingShown());

  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("startmatch")))), "0");
  ASSERT_TRUE(alice->isWaitingShown());
  alice->tick(2.5f);
  const std::vector<std::string> lines = alice->overlay()->waitingLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], DesktopHost::kWaitingHeading);
  EXPECT_NE(lines[1].find("3 balls"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "Waiting 0:02");
  EXPECT_TRUE(alice->hasPageOpen());
  // A click beside the cancel button is taken by the panel and changes nothing.
  EXPECT_TRUE(alice->clickAt(40, 700));
  EXPECT_TRUE(alice->isWaitingShown());
  EXPECT_TRUE(alice->clickAt(240, 300));  // the cancel button
  EXPECT_FALSE(alice->isWaitingShown());
  EXPECT_FALSE(alice->hasPageOpen());

  // The line is empty: bob asking for the same game is not paired with alice.
  Player bob(server, "bob");
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  EXPECT_FALSE(m_inbox.takeRoom("setopp", ev, 1500ms)) << "alice was still in the line";
  EXPECT_FALSE(bob.inbox().takeRoom("setopp", ev, 100ms));

  // The next request pairs normally, and the panel goes once the room is made.
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("startmatch")))), "0");
  EXPECT_TRUE(alice->isWaitingShown());
  ASSERT_TRUE(m_inbox.takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "bob");
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  alice->tick(0.02f);
  EXPECT_FALSE(alice->isWaitingShown());

  // An invitation sent shows the same panel, with the back key's cancel.
  alice->showInvitationWaiting("bob");
  ASSERT_TRUE(alice->isWaitingShown());
  EXPECT_NE(alice->overlay()->waitingLines()[1].find("bob"), std::string::npos);
  alice->cancelWaiting();
  EXPECT_FALSE(alice->isWaitingShown());
}

// The online pages in the host itself: a players page longer than the screen scrolls, the keys
// choose and press its buttons, a click on a button invites, and an invitation that comes shows
// its notice, whose accept pairs the two.
TEST_F(DesktopOnlineTest, TheOnlinePagesScrollTakeKeysAndClicksAndAnInvitationShowsItsNotice) {
  std::vector<std::string> names = {"alice"};
  for (int i = 1; i <= 14; ++i) names.push_back((i < 10 ? "p0" : "p") + std::to_string(i));
  OnlineServer server(names);
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  std::vector<std::unique_ptr<Player>> others;
  for (size_t i = 1; i < names.size(); ++i) {
    others.push_back(std::make_unique<Player>(server, names[i]));
    ASSERT_TRUE(others.back()->connect()) << names[i];
  }
  auto alice = host(server, "alice", server.password("alice"));
  alice->start();
  Event ev;
  ASSERT_TRUE(m_inbox.take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  ASSERT_EQ(ev.code, "0");
  HostOverlay* overlay = alice->overlay();
  auto shown = [&](const std::string& line) {
    const std::vector<std::string> lines = overlay->onlinePageLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // Frames pass until the page shows `line` (the lobby's answers come on the network thread).
  auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 250 && !done(); ++i) {
      alice->tick(0.02f);
      std::this_thread::sleep_for(20ms);
    }
    return done();
  };

  alice->toggleOnlinePage(DesktopHost::OnlinePage::Players);
  ASSERT_TRUE(alice->isOnlinePageOpen());
  EXPECT_TRUE(alice->hasPageOpen());
  ASSERT_TRUE(until([&] { return shown("p01  [Invite]"); })) << ::testing::PrintToString(overlay->onlinePageLines());
  // Invitations (2 rows), the players' heading and 14 players: 17 rows, 13 on screen.
  EXPECT_FALSE(shown("p14  [Invite]"));
  EXPECT_TRUE(shown("..."));
  alice->scrollOnlinePage(-2);  // towards the player: the rows below
  EXPECT_TRUE(shown("p14  [Invite]"));
  EXPECT_FALSE(shown("No invitations"));
  alice->scrollOnlinePage(2);
  EXPECT_TRUE(shown("No invitations"));

  EXPECT_TRUE(alice->clickAt(240, 20)) << "the page takes every click";
  EXPECT_TRUE(alice->isOnlinePageOpen());

  // The keys: the wheel took the choice along into sight (p02, the first button shown below); Up
  // reaches p01, Return invites.
  EXPECT_TRUE(alice->onlinePageKey(DesktopHost::PageKey::Up));
  EXPECT_TRUE(alice->onlinePageKey(DesktopHost::PageKey::Return));
  Player& p01 = *others[0];
  ASSERT_TRUE(p01.inbox().take([](const Event& e) { return e.command == "googleinviteed"; }, ev, kWait));
  EXPECT_NE(ev.text.find("alice"), std::string::npos) << ev.text;
  EXPECT_FALSE(others[1]->inbox().take([](const Event& e) { return e.command == "googleinviteed"; }, ev, 100ms));
  // The answer "sent" turns the page into the wait for the answer; p01 declines, the page is back
  // with the answer on it.
  ASSERT_TRUE(until([&] { return alice->isWaitingShown(); }));
  EXPECT_NE(overlay->waitingLines()[1].find("p01"), std::string::npos);
  Json::Value decline = cmd("declineinvite");
  decline["from"] = "alice";
  ASSERT_TRUE(p01.command(decline));
  ASSERT_TRUE(until([&] { return shown("p01 declined"); }));
  EXPECT_FALSE(alice->isWaitingShown());

  // An invitation from p05: the notice comes by itself, the page lists it; the notice's accept
  // pairs the two.
  Player& p05 = *others[4];
  Json::Value invite = cmd("invite");
  invite["to"] = "alice";
  invite["kind"] = 3;
  ASSERT_TRUE(p05.command(invite));
  ASSERT_TRUE(until([&] { return alice->isInvitationShown(); }));
  const std::vector<std::string> notice = overlay->invitationLines();
  ASSERT_GE(notice.size(), 4u);
  EXPECT_NE(notice[1].find("p05"), std::string::npos) << notice[1];
  EXPECT_TRUE(shown("p05 invites you to a 3-ball game  [Accept]"));
  float x = 0, y = 0;
  HostOverlay::invitationButtonCentre(0, x, y);
  EXPECT_TRUE(alice->clickAt(x, y));
  EXPECT_FALSE(alice->isInvitationShown());
  ASSERT_TRUE(p05.inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  ASSERT_TRUE(m_inbox.takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "p05");
  EXPECT_FALSE(shown("p05 invites you to a 3-ball game  [Accept]")) << "answered: off the page";

  // A click on p03's button (row 5: the invitations' two rows, the heading, p01, p02): alice is in
  // a match now, and the page says so without a wait.
  ASSERT_TRUE(overlay->onlineButtonCentre(5, x, y));
  EXPECT_TRUE(alice->clickAt(x, y));
  ASSERT_TRUE(until([&] { return shown("p03 is in a match"); }));
  EXPECT_FALSE(alice->isWaitingShown());
  EXPECT_TRUE(alice->onlinePageBack());
  EXPECT_FALSE(alice->isOnlinePageOpen());
  EXPECT_FALSE(alice->onlinePageBack());
}

TEST_F(DesktopOnlineTest, AWrongPasswordIsARefusedSignInAndNoServerKeepsTheNotice) {
  OnlineServer server({"alice"});
  server.startBroker();
  auto alice = host(server, "alice", "not her password");
  alice->start();
  Event ev;
  ASSERT_TRUE(m_inbox.take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  EXPECT_EQ(ev.code, "1");
  EXPECT_EQ(retCode(alice->qdPlayGameMessage(styled(cmd("startmatch")))), "50001") << "not connected: not sent";
  alice.reset();

  DesktopHostOptions offline;
  offline.servicePath = data("offline.json");
  DesktopHost local(offline);
  EXPECT_FALSE(local.isOnline());
  engine::LogCapture log;
  EXPECT_EQ(retCode(local.qdPlayGameMessage(styled(cmd("startmatch")))), "1");
  EXPECT_NE(log.text().find(DesktopHost::kOnlineNotice), std::string::npos);
}

// Whatever comes down the link goes on to the game unchanged; odd member types do not stop the
// host's network thread (the game's own reader drops what it cannot use).
TEST_F(DesktopOnlineTest, OddEventsFromTheLinkAreHandedOnAndTheNextOneStillComes) {
  OnlineServer server({"alice"});
  server.startBroker();
  auto alice = host(server, "alice", server.password("alice"));
  alice->start();
  Event ev;
  ASSERT_TRUE(m_inbox.take([](const Event& e) { return e.command == "googlelogin"; }, ev, kWait));
  // In the lobby's name (no lobby runs here), straight to alice's downlink.
  mosquitto_lib_init();
  mosquitto* lobby = mosquitto_new("lobby", true, nullptr);
  mosquitto_username_pw_set(lobby, "lobby", server.password("lobby").c_str());
  ASSERT_EQ(mosquitto_connect(lobby, "127.0.0.1", server.port(), 30), MOSQ_ERR_SUCCESS);
  ASSERT_EQ(mosquitto_loop_start(lobby), MOSQ_ERR_SUCCESS);
  // The sign-in answer comes with the connection; alice's downlink subscription may still be on
  // its way, and what the broker gets before it reaches no one. So first a probe, until one arrives.
  const std::string probe = R"({"command":"onmessage","ret_code":"0","ret_msg":"{\"command\": \"probe\"}"})";
  bool probed = false;
  for (int i = 0; i < 50 && !probed; ++i) {
    mosquitto_publish(lobby, nullptr, "carom/down/alice", static_cast<int>(probe.size()), probe.data(), 1, false);
    probed = m_inbox.take([](const Event& e) { return e.text == "{\"command\": \"probe\"}"; }, ev, 200ms);
  }
  ASSERT_TRUE(probed) << "alice's downlink never delivered";
  std::this_thread::sleep_for(300ms);  // a probe still in flight lands before the count
  const size_t before = m_inbox.all().size();
  const std::vector<std::string> odd = {
      R"({"command":{"x":1},"ret_msg":"a"})",
      R"({"command":"onsetdata","ret_code":{"a":[]},"ret_msg":"{\"setdatacom\":{\"x\":1}}"})",
      R"({"command":"googlelogin","ret_code":[1]})",
      R"({"command":"onmessage","ret_msg":{"command":"ping"}})",
      "not json",
      R"({"command":"onmessage","ret_code":"0","ret_msg":"{\"command\": \"last\"}"})",
  };
  for (const std::string& o : odd)
    mosquitto_publish(lobby, nullptr, "carom/down/alice", static_cast<int>(o.size()), o.data(), 1, false);
  EXPECT_TRUE(m_inbox.take([](const Event& e) { return e.text == "{\"command\": \"last\"}"; }, ev, kWait));
  EXPECT_EQ(m_inbox.all().size(), before + odd.size()) << "every one handed on";
  mosquitto_disconnect(lobby);
  mosquitto_loop_stop(lobby, false);
  mosquitto_destroy(lobby);
}

// The runner's own server: up while it runs, for its player and the others named, gone after.
TEST_F(DesktopOnlineTest, TheRunnersLocalServerServesOtherPlayersAndStopsAtExit) {
  const int port = freeLoopbackPort();
  const std::string writable = data("runner");
  const std::string logPath = data("runner.log");
  Child runner({FERROLIN_EXE, "--headless", "--resources", CAROM_RES_DIR, "--writable", writable, "--name", "alice",
                "--local-server", "--server", "127.0.0.1:" + std::to_string(port), "--local-player", "bob",
                "--local-player", "carol", "--frames", "100000"},
               logPath);
  const std::string credentials = writable + "/online/credentials/";
  // The lobby's lines come on the runner's standard error.
  for (int i = 0; i < 1000 && readFile(logPath).find("lobby: ready") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(portAccepts(port)) << readFile(logPath);

  // Two other players pair through it, with the passwords it made.
  auto password = [&](const char* name) {
    std::string p = readFile(credentials + name);
    while (!p.empty() && p.back() == '\n') p.pop_back();
    return p;
  };
  Player bob("bob", password("bob"), port);
  Player carol("carol", password("carol"), port);
  ASSERT_TRUE(bob.connect(10s));
  ASSERT_TRUE(carol.connect(10s));
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(carol.command(cmd("startmatch")));
  Event ev;
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, 10s)) << readFile(logPath);
  EXPECT_EQ(ev.roomEvent["name"].asString(), "carol");
  for (int i = 0; i < 500 && readFile(logPath).find("online: sign-in accepted") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(readFile(logPath).find("online: sign-in accepted"), std::string::npos) << readFile(logPath);

  // TERM ends the game as its quit does, and the server with it.
  const int status = runner.stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(logPath);
  for (int i = 0; i < 500 && portAccepts(port); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(portAccepts(port)) << "the broker stops with the runner";
  EXPECT_EQ(readFile(logPath).find(password("alice")), std::string::npos) << "the password is never printed";
}

}  // namespace
