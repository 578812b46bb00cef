// The desktop host's online pages fed with the lobby's own answers: the buttons' commands, sent back
// to the lobby, invite, accept and decline; the leaderboard shows the server's ratings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lobby.h"
#include "Records.h"
#include "platform/desktop/OnlinePages.h"

namespace {

struct World {
  lobby::Records records;
  lobby::Lobby l;
  OnlinePages alice, bob;
  World() {
    records.open("");
    l.setRecords(&records);
    l.setAccounts({"alice", "bob", "carol"});
  }
  // A host command as the transport sends it up; every event back goes to the pages of its player.
  void send(const std::string& name, const std::string& command) {
    for (const lobby::Outgoing& o : l.onUplink("carom/up/" + name, command)) {
      if (o.topic == "carom/down/alice") alice.onEvent(o.payload);
      if (o.topic == "carom/down/bob") bob.onEvent(o.payload);
    }
  }
  static const OnlinePages::Row* row(const std::vector<OnlinePages::Row>& rows, const std::string& part,
                                     const std::string& button) {
    for (const OnlinePages::Row& r : rows)
      if (r.text.find(part) != std::string::npos && r.button == button) return &r;
    return nullptr;
  }
};

TEST(OnlinePages, ThePlayersPageInvitesAndTheInvitationsPageAcceptsOrDeclines) {
  World w;
  w.l.setPresence("alice", true);
  w.l.setPresence("bob", true);
  w.send("alice", OnlinePages::presenceCommand());
  const std::vector<OnlinePages::Row> players = w.alice.playersPage();
  const OnlinePages::Row* inviteBob = World::row(players, "bob", "Invite");
  ASSERT_NE(inviteBob, nullptr);
  EXPECT_EQ(World::row(players, "alice", "Invite"), nullptr) << "not oneself";

  w.send("alice", w.alice.click(*inviteBob));
  EXPECT_EQ(w.alice.lastNotice(), "Invitation sent to bob");
  ASSERT_EQ(w.bob.pendingInvitations(), 1u);
  const std::vector<OnlinePages::Row> first = w.bob.invitationsPage();
  const OnlinePages::Row* decline = World::row(first, "", "Decline");
  ASSERT_NE(decline, nullptr);
  w.send("bob", w.bob.click(*decline));
  EXPECT_EQ(w.bob.pendingInvitations(), 0u);
  EXPECT_EQ(w.alice.lastNotice(), "bob declined");

  w.send("alice", w.alice.click(*inviteBob));
  const std::vector<OnlinePages::Row> invitations = w.bob.invitationsPage();
  const OnlinePages::Row* accept = World::row(invitations, "alice invites you to a 3-ball game", "Accept");
  ASSERT_NE(accept, nullptr);
  w.send("bob", w.bob.click(*accept));
  EXPECT_EQ(w.alice.lastNotice(), "bob accepted");
  EXPECT_EQ(w.l.roomCount(), 1u);
  w.send("alice", OnlinePages::presenceCommand());
  EXPECT_NE(World::row(w.alice.playersPage(), "bob (in a match)", ""), nullptr);

  // An invitation to someone offline, and to no such player.
  w.send("bob", OnlinePages::inviteCommand("carol", 4));
  EXPECT_EQ(w.bob.lastNotice(), "carol is not online");
  w.send("bob", OnlinePages::inviteCommand("zed", 4));
  EXPECT_EQ(w.bob.lastNotice(), "There is no player zed");
}

TEST(OnlinePages, TheLeaderboardPageShowsTheServersRatingsAndOnesOwnPlace) {
  World w;
  EXPECT_EQ(w.alice.leaderboardPage().back().text, "Not yet heard from the server");
  w.records.record("g1", 3, "carol", "alice");
  w.records.record("g2", 4, "carol", "bob");
  w.records.record("g3", 3, "bob", "alice");
  w.send("alice", OnlinePages::leaderboardCommand());
  const std::vector<OnlinePages::Row> page = w.alice.leaderboardPage();
  ASSERT_EQ(page.size(), 5u);
  const int carol = static_cast<int>(w.records.get("carol").rating + 0.5);
  EXPECT_EQ(page[1].text, "1. carol  " + std::to_string(carol) + "  (3-ball 1-0, 4-ball 1-0)");
  EXPECT_EQ(page[3].text.substr(0, 9), "3. alice ");
  EXPECT_EQ(page[4].text.substr(0, 14), "Your place: 3 ");
  // Events that are not the lobby's answers, or are broken, change nothing.
  EXPECT_FALSE(w.alice.onEvent(std::string(20000, '[')));
  EXPECT_FALSE(w.alice.onEvent("{\"command\":\"onsetdata\",\"ret_msg\":\"{\\\"setdatacom\\\":\\\"oppout\\\"}\"}"));
  EXPECT_EQ(w.alice.leaderboardPage().size(), 5u);
}

}  // namespace
