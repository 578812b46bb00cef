// The desktop host's online pages between real game processes: invitations sent from the players
// page and answered on the notice that comes (accepted: the match starts on both; declined: the
// inviter is told), an invitation to a player who has gone, and the leaderboard page showing the
// server's ratings. Each game is driven through its pages' own actions (--page-input) and read
// back from what the pages draw (their log lines).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "OnlineHarness.h"
#include "Records.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

constexpr int kScale = 10;  // the games' clocks at ten times real time

// One game process, headless, signed in as `name`, on the title waiting for a match the service
// makes; its pages follow the lines the test appends to its page input.
class PageGame {
 public:
  PageGame(const OnlineServer& server, const std::string& dir, const std::string& name,
           const std::string& language = "en")
      : m_name(name), m_dir(dir + "/" + name) {
    std::filesystem::create_directories(m_dir);
    std::ofstream(input()).flush();
    m_child = Child({FERROLIN_EXE,
                     "--headless",
                     "--resources",
                     CAROM_RES_DIR,
                     "--writable",
                     m_dir,
                     "--name",
                     name,
                     "--server",
                     server.host() + ":" + std::to_string(server.port()),
                     "--password-file",
                     server.dir() + "/credentials/" + name,
                     "--time-scale",
                     std::to_string(kScale),
                     "--demo",
                     "--demo-games",
                     "w3",
                     "--demo-no-pause",
                     "--demo-strength",
                     "easy",
                     "--frames",
                     "100000000",
                     "--language",
                     language,
                     "--country",
                     "US",
                     "--page-input",
                     input()},
                    log());
  }

  std::string log() const { return m_dir + ".log"; }
  std::string input() const { return m_dir + ".input"; }
  std::string logText() const { return readFile(log()); }
  const std::string& name() const { return m_name; }
  Child& child() { return m_child; }

  void act(const std::string& line) {
    std::ofstream f(input(), std::ios::app);
    f << line << '\n';
  }

  // Until the log holds `what` `times` times; false on time-out or when the process ended first.
  bool waitFor(const std::string& what, int times = 1, std::chrono::seconds timeout = 20s) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (count(logText(), what) >= times) return true;
      if (!m_child.running()) break;
      std::this_thread::sleep_for(50ms);
    }
    return count(logText(), what) >= times;
  }

  // Until the screen shown is one whose name begins with `prefix`, asking again while it is not
  // (a question asked during a change of scene is answered with no name).
  bool waitForScreen(const std::string& prefix, std::chrono::seconds timeout = 30s) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end && m_child.running()) {
      act("screen");
      std::this_thread::sleep_for(250ms);
      if (logText().find("screen: " + prefix) != std::string::npos) return true;
    }
    return false;
  }

  // Signed in and on the title (past the first launch's pages, which the demo leads through).
  bool ready() { return waitFor("online: sign-in accepted") && waitForScreen("title\n"); }

  // The last lines of the log, for a failure's message.
  std::string tail() const {
    const std::string text = logText();
    return text.size() > 6000 ? text.substr(text.size() - 6000) : text;
  }

 private:
  std::string m_name;
  std::string m_dir;
  Child m_child;
};

class DesktopPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<OnlineServer>(std::vector<std::string>{"alice", "bob", "carol"});
    server->startBroker();
  }
  void startLobby(const std::vector<std::string>& options = {}) {
    server->startLobby(options);
    ASSERT_TRUE(server->waitLobbyLine("lobby: ready", 1, 10s)) << server->lobbyLog();
  }
  void TearDown() override {
    if (HasFailure())
      for (PageGame* g : {alice.get(), bob.get()})
        if (g) std::fprintf(stderr, "---- %s\n%s\n", g->name().c_str(), g->tail().c_str());
  }
  std::string dir() const { return server->dir() + "/games"; }

  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<PageGame> alice, bob;
};

TEST_F(DesktopPagesTest, AnInvitationAcceptedOnTheNoticeStartsTheMatchOnBoth) {
  startLobby();
  alice = std::make_unique<PageGame>(*server, dir(), "alice");
  bob = std::make_unique<PageGame>(*server, dir(), "bob");
  ASSERT_TRUE(alice->ready());
  ASSERT_TRUE(bob->ready());

  // F4: the players online, bob with his invite button.
  alice->act("key f4");
  ASSERT_TRUE(alice->waitFor("page: bob  [Invite]"));
  alice->act("press Invite bob");
  ASSERT_TRUE(alice->waitFor("waiting: Invitation sent"));
  EXPECT_TRUE(alice->waitFor("waiting: bob: Waiting for the answer"));

  // Bob's game shows the notice by itself, over the title.
  ASSERT_TRUE(bob->waitFor("notice: alice: Three-cushion (3 balls)"));
  EXPECT_TRUE(bob->waitFor("notice: Accept"));
  bob->act("press Accept");

  // Both titles go to the play scene and say so; the lobby starts the match for both.
  EXPECT_TRUE(alice->waitFor("online: invitation: bob accepted"));
  EXPECT_TRUE(alice->waitFor("online: room event gamestart"));
  EXPECT_TRUE(bob->waitFor("online: room event gamestart"));
  EXPECT_TRUE(alice->waitForScreen("online3-")) << alice->tail();
  // The waiting panel went with the room's start.
  alice->act("lines");
  ASSERT_TRUE(alice->waitFor("page input: lines"));
  std::this_thread::sleep_for(300ms);
  const std::string afterLines = alice->logText().substr(alice->logText().rfind("page input: lines"));
  EXPECT_EQ(afterLines.find("waiting: "), std::string::npos) << afterLines;
}

TEST_F(DesktopPagesTest, ADeclineReachesTheInviterAndAPlayerWhoLeftIsNotOnline) {
  startLobby();
  alice = std::make_unique<PageGame>(*server, dir(), "alice");
  bob = std::make_unique<PageGame>(*server, dir(), "bob");
  ASSERT_TRUE(alice->ready());
  ASSERT_TRUE(bob->ready());

  // Bob invites; alice declines on her notice (the keys: Right to Decline, Return).
  bob->act("key f4");
  ASSERT_TRUE(bob->waitFor("page: alice  [Invite]"));
  bob->act("press Invite alice");
  ASSERT_TRUE(alice->waitFor("notice: bob: Three-cushion (3 balls)"));
  alice->act("key right");
  alice->act("key return");
  ASSERT_TRUE(alice->waitFor("online: declined the invitation from bob"));
  // Bob's wait ends with the answer, and his players page says it.
  ASSERT_TRUE(bob->waitFor("online: invitation: alice declined"));
  EXPECT_TRUE(bob->waitFor("page: alice declined"));
  EXPECT_TRUE(bob->waitFor("toast: alice declined"));
  EXPECT_EQ(count(bob->logText(), "online: room event setopp"), 0) << "no match";

  // Alice's page lists bob; bob's game ends; her invitation then finds him gone.
  alice->act("key f4");
  ASSERT_TRUE(alice->waitFor("page: bob  [Invite]"));
  const int status = bob->child().stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Player carol(*server, "carol");
  ASSERT_TRUE(carol.connect());
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    ASSERT_TRUE(carol.command(cmd("presence")));
    Event ev;
    ASSERT_TRUE(carol.inbox().takeRoom("presence", ev, 5s));
    gone = true;
    for (const Json::Value& p : ev.roomEvent["players"]) gone = gone && p["name"].asString() != "bob";
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(gone) << "the lobby still lists bob";
  alice->act("press Invite bob");
  EXPECT_TRUE(alice->waitFor("page: bob is not online"));
  EXPECT_EQ(count(alice->logText(), "waiting: Invitation sent"), 0) << "no wait for an answer that cannot come";
}

TEST_F(DesktopPagesTest, AGameInGermanShowsItsPagesTheNoticeAndTheAnswersInGerman) {
  startLobby();
  alice = std::make_unique<PageGame>(*server, dir(), "alice", "de");
  bob = std::make_unique<PageGame>(*server, dir(), "bob");
  ASSERT_TRUE(alice->ready());
  ASSERT_TRUE(bob->ready());

  // Her players page and her wait for bob's answer, which comes back worded in German.
  alice->act("key f4");
  ASSERT_TRUE(alice->waitFor("page: bob  [Einladen]"));
  EXPECT_TRUE(alice->waitFor("page: Online spielen"));
  EXPECT_TRUE(alice->waitFor("page: Spieler online  [Aktualisieren]"));
  alice->act("press Einladen bob");
  ASSERT_TRUE(alice->waitFor("waiting: bob: Warte auf die Antwort"));
  ASSERT_TRUE(bob->waitFor("notice: alice: Three-cushion (3 balls)"));
  bob->act("press Decline");
  EXPECT_TRUE(alice->waitFor("toast: bob hat abgelehnt"));
  EXPECT_TRUE(alice->waitFor("page: bob hat abgelehnt"));

  // Bob's invitation: her notice, then the row it leaves on her page when she puts it off.
  bob->act("key f4");
  ASSERT_TRUE(bob->waitFor("page: alice  [Invite]"));
  bob->act("press Invite alice");
  ASSERT_TRUE(alice->waitFor("notice: bob: Dreiband (3 Bälle)"));
  EXPECT_TRUE(alice->waitFor("notice: Einladung"));
  EXPECT_TRUE(alice->waitFor("notice: Annehmen"));
  EXPECT_TRUE(alice->waitFor("notice: Ablehnen"));
  alice->act("key escape");
  EXPECT_TRUE(alice->waitFor("page: bob lädt dich zu Dreiband ein  [Annehmen]"));
  EXPECT_TRUE(alice->waitFor("page:   [Ablehnen]"));

  // The leaderboard, with no games of hers yet.
  alice->act("key f5");
  EXPECT_TRUE(alice->waitFor("page: Online-Rangliste"));
  EXPECT_TRUE(alice->waitFor("page: Die besten Wertungen auf dem Server  [Aktualisieren]"));
  EXPECT_TRUE(alice->waitFor("page: Du hast noch keine Online-Spiele"));
}

TEST_F(DesktopPagesTest, TheLeaderboardPageShowsTheServersRatingsAndOnesOwnPlace) {
  // Results the lobby has kept from earlier games.
  const std::string state = server->dir() + "/state";
  std::filesystem::create_directories(state);
  std::filesystem::permissions(state, std::filesystem::perms::owner_all);
  int carolRating = 0, aliceRating = 0, bobRating = 0;
  {
    lobby::Records records;
    ASSERT_TRUE(records.open(state + "/records.sqlite"));
    ASSERT_TRUE(records.record("g1", 3, "carol", "alice"));
    ASSERT_TRUE(records.record("g2", 3, "carol", "bob"));
    ASSERT_TRUE(records.record("g3", 4, "alice", "bob"));
    carolRating = static_cast<int>(std::lround(records.get("carol").rating));
    aliceRating = static_cast<int>(std::lround(records.get("alice").rating));
    bobRating = static_cast<int>(std::lround(records.get("bob").rating));
  }
  startLobby({"--state-dir", state});
  alice = std::make_unique<PageGame>(*server, dir(), "alice");
  ASSERT_TRUE(alice->ready());

  alice->act("key f5");
  const std::string first = "page: 1. carol  " + std::to_string(carolRating) + "  (3-ball 2-0, 4-ball 0-0)";
  ASSERT_TRUE(alice->waitFor(first)) << "carol's rating " << carolRating;
  const std::string text = alice->logText();
  const size_t at = text.rfind(first);
  const std::string page = text.substr(at);
  EXPECT_NE(page.find("page: 2. alice  " + std::to_string(aliceRating) + "  (3-ball 0-1, 4-ball 1-0)"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("page: 3. bob  " + std::to_string(bobRating) + "  (3-ball 0-1, 4-ball 0-1)"), std::string::npos)
      << page;
  EXPECT_NE(page.find("page: Your place: 2  " + std::to_string(aliceRating)), std::string::npos) << page;
  EXPECT_LT(page.find("1. carol"), page.find("2. alice"));

  // Escape closes it: asked for its lines, the host has none to show.
  alice->act("key escape");
  alice->act("lines");
  ASSERT_TRUE(alice->waitFor("page input: lines"));
  std::this_thread::sleep_for(300ms);
  const std::string after = alice->logText().substr(alice->logText().rfind("page input: lines"));
  EXPECT_EQ(after.find("page: "), std::string::npos) << after;
}

}  // namespace
