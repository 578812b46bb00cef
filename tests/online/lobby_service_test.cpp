// The online service as a service: players who leave without a word, a lobby that dies under
// `scripts/online run`, and the modes of the account files.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OnlineHarness.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

// An upper bound for events that must come, not a fixed delay. The flood test's limit of 2000 ms
// lies below it, so a slow message is measured before it counts as lost.
constexpr milliseconds kWait = 5000ms;

// A file that cannot be opened gives an empty string, so a log can be polled before its process
// has created it. Each call reads from the start again and so sees what was appended since.
std::string fileText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The mask keeps the set-id and sticky bits beside the permissions, so a stray one fails a
// comparison with 0700. A path that cannot be read gives -1, which equals no mode.
int modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A client that asks for a match and then says goodbye at the protocol level: no will, no
// "leavematch".
void joinAndDisconnectCleanly(const std::string& name, const std::string& password, int port) {
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new(name.c_str(), true, nullptr);
  ASSERT_NE(m, nullptr);
  mosquitto_username_pw_set(m, name.c_str(), password.c_str());
  // Atomic because the callback runs on the thread that mosquitto_loop_start makes, while the loop
  // below reads the count from the test's thread.
  std::atomic<int> published{0};
  mosquitto_user_data_set(m, &published);
  // At QoS 1 this callback comes with the broker's acknowledgement, so a count of 1 means the
  // broker has the request. Disconnecting earlier could lose it, and the test would then pass
  // without alice ever having been in line.
  mosquitto_publish_callback_set(m, [](mosquitto*, void* self, int) { ++*static_cast<std::atomic<int>*>(self); });
  ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 60), MOSQ_ERR_SUCCESS);
  mosquitto_loop_start(m);
  const std::string ask = "{\"command\":\"startmatch\"}";
  mosquitto_publish(m, nullptr, ("carom/up/" + name).c_str(), static_cast<int>(ask.size()), ask.data(), 1, false);
  for (int i = 0; i < 500 && published.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(published.load(), 1);
  // The order matters: the unforced stop waits for the network thread to end, which it does after
  // a disconnect, and the client may be destroyed once no thread uses it.
  mosquitto_disconnect(m);
  mosquitto_loop_stop(m, false);
  mosquitto_destroy(m);
}

// Proves alice's absence from the line in two steps: bob, asking after her, gets no opponent, and
// then carol's request pairs him with carol. The second step also shows that bob really was
// waiting, so the silence before it was not a lost request.
TEST(LobbyService, APlayerWhoDisconnectsCleanlyWithoutLeavingIsNoLongerInLine) {
  OnlineServer server({"alice", "bob", "carol"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  joinAndDisconnectCleanly("alice", server.password("alice"), server.port());
  // The lobby waits as long as for a will before it takes the player out of line.
  std::this_thread::sleep_for(1500ms);
  Player bob(server, "bob");
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  Event ev;
  EXPECT_FALSE(bob.inbox().takeRoom("setopp", ev, 500ms)) << "paired with a player who is gone";
  Player carol(server, "carol");
  ASSERT_TRUE(carol.connect());
  ASSERT_TRUE(carol.command(cmd("startmatch")));
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait)) << server.lobbyLog();
  EXPECT_EQ(ev.roomEvent["name"].asString(), "carol");
  EXPECT_EQ(server.stopLobby(SIGTERM), 0) << server.lobbyLog();
}

// Starts from a folder and a file that already exist with wider modes, so setup has to tighten
// what it finds as well as create new files with the right mode.
TEST(LobbyService, SetupHoldsEveryCredentialFileTo0600InA0700Folder) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/carom-setup-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  ASSERT_EQ(mkdir((dir + "/credentials").c_str(), 0755), 0);
  {
    std::ofstream old(dir + "/credentials/olduser");
    old << "an old password\n";
  }
  // Set explicitly because the mode the stream created the file with depends on the umask of
  // whoever runs the test.
  chmod((dir + "/credentials/olduser").c_str(), 0644);
  Child setup({ONLINE_SCRIPT, "setup", "--dir", dir, "--port", "1883", "--player", "alice"}, dir + "/setup.log");
  const int status = setup.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(dir + "/setup.log");
  EXPECT_EQ(modeOf(dir + "/credentials"), 0700);
  // One file from each source: left from before, asked for with --player, and made by setup for
  // the lobby without being named on the command line.
  for (const char* name : {"olduser", "alice", "lobby"}) {
    EXPECT_EQ(modeOf(dir + "/credentials/" + name), 0600) << name;
  }
  Child clean({"rm", "-rf", dir}, "/dev/null");
  clean.wait();
}

// The pid the script reports for a process: "... (pid N)" or "lobby pid N", the last one.
pid_t reportedPid(const std::string& log, const std::string& before) {
  // atol stops at the first character that is not a digit, so "(pid 123)" searched with "(pid "
  // gives 123. Text that is not in the log gives -1.
  const size_t at = log.rfind(before);
  return at == std::string::npos ? -1 : static_cast<pid_t>(std::atol(log.c_str() + at + before.size()));
}

// Kills the lobby under the script and checks three things across the restart: the broker's
// process is the same one, alice's connection holds, and her request, made before the kill, still
// pairs her with bob.
TEST(LobbyService, UnderOnlineRunADeadLobbyIsStartedAgainAndTheBrokerStaysUp) {
  char pattern[] = "/tmp/carom-run-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const int port = freeLoopbackPort();
  const std::string log = dir + "/run.log";
  Child run({ONLINE_SCRIPT, "run", "--dir", dir + "/server", "--port", std::to_string(port), "--player", "alice",
             "--player", "bob", "--lobby", LOBBY_EXE},
            log);
  // Polls for about 10 s (500 rounds of 20 ms) and counts over the whole log, so a second start is
  // told from the first by asking for two occurrences.
  auto waitFor = [&](const std::string& line, int times) {
    for (int i = 0; i < 500; ++i) {
      const std::string text = fileText(log);
      int n = 0;
      for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
      if (n >= times) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  ASSERT_TRUE(waitFor("lobby: ready", 1)) << fileText(log);
  const pid_t broker = reportedPid(fileText(log), "(pid ");
  const pid_t lobby = reportedPid(fileText(log), "lobby pid ");
  // These checks must come before any kill: a pid of -1 would signal every process the user may
  // signal, and 0 the test's own process group.
  ASSERT_GT(broker, 0);
  ASSERT_GT(lobby, 0);
  const std::string alicePassword = fileText(dir + "/server/credentials/alice");
  Player alice("alice", alicePassword.substr(0, alicePassword.find('\n')), port);
  ASSERT_TRUE(alice.connect());
  ASSERT_TRUE(alice.command(cmd("startmatch")));
  // Gives the request time to reach the lobby. SIGKILL cannot be caught, so whatever the lobby has
  // not yet put down by then is lost with it.
  std::this_thread::sleep_for(300ms);

  ASSERT_EQ(kill(lobby, SIGKILL), 0);
  ASSERT_TRUE(waitFor("starting it again", 1)) << fileText(log);
  // Two, because the first start's line is still in the log.
  ASSERT_TRUE(waitFor("lobby: ready", 2)) << fileText(log);
  // Signal 0 delivers nothing; it asks whether the process still exists.
  EXPECT_EQ(kill(broker, 0), 0) << "the broker runs on";
  EXPECT_TRUE(alice.transport().connected()) << "the players' links stay";
  // Alice's place in line came through the restart.
  const std::string bobPassword = fileText(dir + "/server/credentials/bob");
  Player bob("bob", bobPassword.substr(0, bobPassword.find('\n')), port);
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  Event ev;
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait)) << fileText(log);
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  EXPECT_EQ(modeOf(dir + "/server/state"), 0700);
  EXPECT_EQ(run.stop(SIGTERM), 0);
  Child clean({"rm", "-rf", dir}, "/dev/null");
  clean.wait();
}

// Plays one invitation after another on the same two connections, so each result has to be read
// before the next invitation is sent, or it would be taken for the answer to the later one.
TEST(LobbyService, InvitationsBothWaysThroughTheTransportAcceptedDeclinedAndToAPlayerOffline) {
  OnlineServer server({"alice", "bob", "erin"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  Player alice(server, "alice"), bob(server, "bob");
  ASSERT_TRUE(alice.connect());
  ASSERT_TRUE(bob.connect());
  auto invite = [](Player& p, const char* to) {
    Json::Value c = cmd("invite");
    c["to"] = to;
    c["kind"] = 3;
    return p.command(c);
  };
  // "from" names the player who sent the invitation, not the one answering: bob declines alice's
  // with "alice".
  auto answer = [](Player& p, const char* command, const char* from) {
    Json::Value c = cmd(command);
    c["from"] = from;
    return p.command(c);
  };
  // On time-out the text "(none)" stands in for a result, so the failed comparison shows that
  // nothing came.
  auto result = [](Player& p) {
    Event ev;
    return p.inbox().takeRoom("inviteresult", ev, kWait) ? ev.roomEvent["result"].asString() : "(none)";
  };
  // The invitation arrives as a command of its own, not as a room event, and its text is itself
  // JSON that has to be parsed again to reach the sender. A time-out gives an empty string.
  auto invited = [](Player& p) {
    Event ev;
    if (!p.inbox().take([](const Event& e) { return e.command == "googleinviteed"; }, ev, kWait)) return std::string();
    Json::Value detail;
    Json::Reader().parse(ev.text, detail);
    return detail["from"].asString();
  };
  // The lobby knows a player once the broker has told of the connection.
  std::this_thread::sleep_for(300ms);
  // Erin has an account but does not connect in this test, which makes her the offline case.
  ASSERT_TRUE(invite(alice, "erin"));
  EXPECT_EQ(result(alice), "offline");
  ASSERT_TRUE(invite(alice, "bob"));
  EXPECT_EQ(result(alice), "sent");
  EXPECT_EQ(invited(bob), "alice");
  ASSERT_TRUE(answer(bob, "declineinvite", "alice"));
  EXPECT_EQ(result(alice), "declined");
  ASSERT_TRUE(invite(bob, "alice"));
  EXPECT_EQ(result(bob), "sent");
  EXPECT_EQ(invited(alice), "bob");
  ASSERT_TRUE(answer(alice, "acceptinvite", "bob"));
  EXPECT_EQ(result(bob), "accepted");
  Event ev;
  // Accepting is enough to make the room: neither player has sent "startmatch", yet each is told
  // of the other.
  ASSERT_TRUE(alice.inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "bob");
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait));
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  ASSERT_TRUE(bob.command(cmd("leaderboard")));
  ASSERT_TRUE(bob.inbox().takeRoom("leaderboard", ev, kWait));
  EXPECT_TRUE(ev.roomEvent["top"].isArray());
}

// One account repeating "startmatch" as fast as it can: past its burst the lobby drops its frames
// unread, so another match's messages keep coming at once and the lobby says so in one line.
TEST(LobbyService, OneAccountsFloodIsDroppedAtTheLobbyAndDelaysNoOneElse) {
  OnlineServer server({"alice", "bob", "mallory"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  Player alice(server, "alice"), bob(server, "bob");
  ASSERT_TRUE(alice.connect());
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(alice.command(cmd("startmatch")));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  Event ev;
  // The room must stand before the flood begins, since mallory asks for the same kind of match and
  // could otherwise be paired with one of the two.
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait));

  mosquitto_lib_init();
  mosquitto* m = mosquitto_new("mallory", true, nullptr);
  mosquitto_username_pw_set(m, "mallory", server.password("mallory").c_str());
  ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", server.port(), 60), MOSQ_ERR_SUCCESS);
  // Lets up to 1000 messages be unacknowledged at once, so the flood is not held back by the
  // client's much smaller default window.
  mosquitto_max_inflight_messages_set(m, 1000);
  mosquitto_loop_start(m);
  constexpr int kFlood = 20000;
  std::thread flood([&] {
    const std::string ask = "{\"command\":\"startmatch\"}";
    for (int i = 0; i < kFlood; ++i) {
      // A full client queue is waited out and the same frame tried again. Other results move on to
      // the next frame, so the thread also ends if the connection is lost.
      while (mosquitto_publish(m, nullptr, "carom/up/mallory", static_cast<int>(ask.size()), ask.data(), 1, false) ==
             MOSQ_ERR_NOMEM)
        std::this_thread::sleep_for(1ms);
    }
  });
  // Alice's messages during the flood, each timed to bob.
  milliseconds worst(0);
  // Each round takes bob's copy before the next message is sent, so a time belongs to one message.
  // The pauses alone spread the 50 rounds over at least a second.
  for (int i = 0; i < 50; ++i) {
    const auto sent = Clock::now();
    ASSERT_TRUE(alice.send("during the flood " + std::to_string(i)));
    std::string got;
    ASSERT_TRUE(bob.inbox().takeMessage(got, kWait)) << i;
    worst = std::max(worst, std::chrono::duration_cast<milliseconds>(Clock::now() - sent));
    std::this_thread::sleep_for(20ms);
  }
  // Joined before the client is taken down, because the thread still publishes through it.
  flood.join();
  mosquitto_disconnect(m);
  mosquitto_loop_stop(m, false);
  mosquitto_destroy(m);
  EXPECT_LT(worst, 2000ms);
  EXPECT_TRUE(server.waitLobbyLine("dropping frames from mallory over its rate", 1, kWait)) << server.lobbyLog();
  EXPECT_TRUE(server.lobbyRunning());
  std::printf("the worst delay of a message during the flood: %lld ms\n", static_cast<long long>(worst.count()));
}

// Two runs of the game on one account: the broker hands the session to the newer, the older takes
// it back once, is told by the lobby to stop, and does; the newer keeps the account.
TEST(LobbyService, ASecondConnectionOnAnAccountEndsTheFirstOnceAndCleanly) {
  OnlineServer server({"alice", "bob"});
  server.startBroker();
  server.startLobby();
  ASSERT_TRUE(server.waitLobbyLine("lobby: ready", 1, 10s)) << server.lobbyLog();
  Player first(server, "alice");
  ASSERT_TRUE(first.connect());
  std::this_thread::sleep_for(300ms);
  Player second(server, "alice");
  ASSERT_TRUE(second.connect());
  Event ev;
  ASSERT_TRUE(first.inbox().take([](const Event& e) { return e.command == "googlelogout"; }, ev, 10s))
      << server.lobbyLog();
  // Counts alice's appearances in the broker's log. A fight over the session shows as a number
  // that keeps growing, even if both sides look connected whenever they are asked.
  auto connections = [&] {
    const std::string log = fileText(server.dir() + "/broker.log");
    int n = 0;
    for (size_t at = log.find(" as alice "); at != std::string::npos; at = log.find(" as alice ", at + 1)) ++n;
    return n;
  };
  // Once the older has stopped, nothing takes the account from the newer any more.
  std::this_thread::sleep_for(3s);
  const int settled = connections();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(connections(), settled) << "the two still take the session from each other";
  // First, second, the first taking it back and the second returning make four, which leaves room
  // for one more.
  EXPECT_LE(settled, 5);
  EXPECT_FALSE(first.transport().connected());
  EXPECT_TRUE(second.transport().connected());
  // Together these two mean exactly once: a second such line does not come within 100 ms, and a
  // first one is there.
  EXPECT_EQ(server.waitLobbyLine("ended the older of two connections on alice", 2, 100ms), false);
  EXPECT_TRUE(server.waitLobbyLine("ended the older of two connections on alice", 1, 100ms));
  // The account plays on through the newer run.
  Player bob(server, "bob");
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(second.command(cmd("startmatch")));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(bob.command(cmd("startmatch")));
  ASSERT_TRUE(bob.inbox().takeRoom("setopp", ev, kWait)) << server.lobbyLog();
  EXPECT_EQ(ev.roomEvent["name"].asString(), "alice");
  // The room event has to reach the newer connection, which shows that the account's messages now
  // go there.
  ASSERT_TRUE(second.inbox().takeRoom("setopp", ev, kWait));
}

}  // namespace
