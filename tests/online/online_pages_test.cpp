// The desktop host's online pages fed with the lobby's own answers: the buttons' commands, sent back
// to the lobby, invite, accept and decline; the leaderboard shows the server's ratings.
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include "Lobby.h"
#include "Records.h"
#include "platform/desktop/OnlinePages.h"

namespace {

// Joins one lobby and the pages of two players in one process, with strings in place of a
// transport: a command from a page goes through send into the lobby, and the lobby's events come
// back into the pages, so a test drives both ends with their real text.
struct World {
  // Declared before the lobby, which is handed a pointer to it: members are destroyed in reverse
  // order, so the records outlive the lobby.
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
    // One command can bring events for several players, so each is sorted by its topic. Carol has
    // an account but no pages here, so whatever is addressed to her is dropped.
    for (const lobby::Outgoing& o : l.onUplink("carom/up/" + name, command)) {
      if (o.topic == "carom/down/alice") alice.onEvent(o.payload);
      if (o.topic == "carom/down/bob") bob.onEvent(o.payload);
    }
  }
  // The result points into rows, so the vector must outlive it; a temporary page serves only where
  // the pointer is merely compared with null. An empty part matches every text, while an empty
  // button matches only rows without a button.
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
  // Points into players, which stays in scope because the same row is clicked again after the
  // first invitation is declined.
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
  // The Invite button asks for a 3-ball game; the 4-ball kind is reached further down through
  // inviteCommand with 4.
  const OnlinePages::Row* accept = World::row(invitations, "alice invites you to a 3-ball game", "Accept");
  ASSERT_NE(accept, nullptr);
  w.send("bob", w.bob.click(*accept));
  EXPECT_EQ(w.alice.lastNotice(), "bob accepted");
  EXPECT_EQ(w.l.roomCount(), 1u);
  // Asks for the presence again, so that the page is checked against the state after the match
  // began.
  w.send("alice", OnlinePages::presenceCommand());
  // The empty button is part of the check: a player in a match is listed but offers no Invite.
  EXPECT_NE(World::row(w.alice.playersPage(), "bob (in a match)", ""), nullptr);

  // An invitation to someone offline, and to no such player.
  w.send("bob", OnlinePages::inviteCommand("carol", 4));
  // Carol has an account but was not set present, whereas zed has no account at all, so the two
  // get different answers.
  EXPECT_EQ(w.bob.lastNotice(), "carol is not online");
  w.send("bob", OnlinePages::inviteCommand("zed", 4));
  EXPECT_EQ(w.bob.lastNotice(), "There is no player zed");
}

TEST(OnlinePages, TheLeaderboardPageShowsTheServersRatingsAndOnesOwnPlace) {
  World w;
  EXPECT_EQ(w.alice.leaderboardPage().back().text, "Not yet heard from the server");
  // The winner is named before the loser. Carol wins two, bob wins one and loses one, alice loses
  // two, which gives the order carol, bob, alice.
  w.records.record("g1", 3, "carol", "alice");
  w.records.record("g2", 4, "carol", "bob");
  w.records.record("g3", 3, "bob", "alice");
  w.send("alice", OnlinePages::leaderboardCommand());
  const std::vector<OnlinePages::Row> page = w.alice.leaderboardPage();
  // A heading, three players and one's own place: 1 + 3 + 1 rows, so the players are at 1 to 3.
  ASSERT_EQ(page.size(), 5u);
  // Adding a half before the cast rounds a positive rating to the nearest whole: 1512.6 becomes
  // 1513, 1512.4 becomes 1512.
  const int carol = static_cast<int>(w.records.get("carol").rating + 0.5);
  EXPECT_EQ(page[1].text, "1. carol  " + std::to_string(carol) + "  (3-ball 1-0, 4-ball 1-0)");
  EXPECT_EQ(page[3].text.substr(0, 9), "3. alice ");
  // Only the start is compared, which leaves the rating out; the space after the 3 keeps a place
  // such as 30 from matching.
  EXPECT_EQ(page[4].text.substr(0, 14), "Your place: 3 ");
  // Events that are not the lobby's answers, or are broken, change nothing.
  EXPECT_FALSE(w.alice.onEvent(std::string(20000, '[')));
  EXPECT_FALSE(w.alice.onEvent("{\"command\":\"onsetdata\",\"ret_msg\":\"{\\\"setdatacom\\\":\\\"oppout\\\"}\"}"));
  EXPECT_EQ(w.alice.leaderboardPage().size(), 5u);
}

// One of the lobby's answers as the transport hands it on: `body` inside the event's ret_msg.
std::string lobbyEvent(const std::string& command, const Json::Value& body) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  Json::Value e(Json::objectValue);
  e["command"] = command;
  // The body is written to text first and then stored as a string, so its quotes are escaped by
  // the second write and the reader has to parse twice.
  e["ret_msg"] = Json::writeString(b, body);
  return Json::writeString(b, e);
}

TEST(OnlinePages, EveryTextComesFromTheTablesGivenWithNamesAndNumbersFilledIn) {
  // A table that lacks some keys: those rows keep their English words.
  const std::map<std::string, std::string> table = {
      {"online_invite", "Einladen"},
      {"online_looking", "{name} (sucht ein Spiel)"},
      {"online_invites4", "{name} lädt dich zu Vierball ein"},
      {"invite_decline", "Ablehnen"},
      {"online_declined", "{name} hat abgelehnt"},
      {"online_offline", "{name} ist nicht online"},
      {"online_that_player", "dieser Spieler"},
      {"online_your_place", "Platz {place}"},
      {"online_record", "Dreiband {win3}-{lose3}, Vierball {win4}-{lose4}"},
  };
  OnlinePages pages;
  Json::Value answer(Json::objectValue);
  answer["setdatacom"] = "inviteresult";
  answer["to"] = "bob";
  answer["result"] = "declined";
  ASSERT_TRUE(pages.onEvent(lobbyEvent("onsetdata", answer)));
  // No texts have been set yet, so the built-in English is used.
  EXPECT_EQ(pages.lastNotice(), "bob declined");
  // The answer is worded when it is read, so a table given after it came still words it.
  pages.setTexts([&](const std::string& key, const std::string& fallback) {
    // The table is captured by reference; it is declared before pages and so outlives them. A
    // missing key gives back the fallback.
    const auto it = table.find(key);
    return it == table.end() ? fallback : it->second;
  });
  EXPECT_EQ(pages.lastNotice(), "bob hat abgelehnt");
  // This is not shown as a name: the online_that_player text takes its place and is filled into
  // {name} of online_offline.
  answer["to"] = "not a name!";
  answer["result"] = "offline";
  ASSERT_TRUE(pages.onEvent(lobbyEvent("onsetdata", answer)));
  EXPECT_EQ(pages.lastNotice(), "dieser Spieler ist nicht online");

  Json::Value presence(Json::objectValue);
  presence["setdatacom"] = "presence";
  for (const char* p : {"bob:waiting", "carol:playing", "dan:free"}) {
    const std::string s = p;
    Json::Value player(Json::objectValue);
    // For "bob:waiting" the colon is at 3, so the name is the first 3 characters and the state
    // starts at 4.
    player["name"] = s.substr(0, s.find(':'));
    player["state"] = s.substr(s.find(':') + 1);
    // The first append turns the still null "players" member into an array.
    presence["players"].append(player);
  }
  ASSERT_TRUE(pages.onEvent(lobbyEvent("onsetdata", presence)));
  const std::vector<OnlinePages::Row> players = pages.playersPage();
  EXPECT_NE(World::row(players, "Players online", "Refresh"), nullptr);
  EXPECT_NE(World::row(players, "bob (sucht ein Spiel)", "Einladen"), nullptr);
  EXPECT_NE(World::row(players, "carol (in a match)", ""), nullptr);
  EXPECT_NE(World::row(players, "dan", "Einladen"), nullptr);

  Json::Value invitation(Json::objectValue);
  invitation["from"] = "dan";
  invitation["kind"] = 4;
  // An invitation arrives under a command of its own and carries no setdatacom.
  ASSERT_TRUE(pages.onEvent(lobbyEvent("googleinviteed", invitation)));
  const std::vector<OnlinePages::Row> invitations = pages.invitationsPage();
  // Kind 4 selects online_invites4. The table has no word for Accept but has one for Decline, so
  // the buttons of one invitation come out in two languages.
  EXPECT_NE(World::row(invitations, "dan lädt dich zu Vierball ein", "Accept"), nullptr);
  EXPECT_NE(World::row(invitations, "", "Ablehnen"), nullptr);

  Json::Value board(Json::objectValue);
  board["setdatacom"] = "leaderboard";
  board["place"] = 7;
  board["rating"] = 1480;
  board["win3"] = 2;
  board["lose3"] = 5;
  board["win4"] = 0;
  board["lose4"] = 1;
  ASSERT_TRUE(pages.onEvent(lobbyEvent("onsetdata", board)));
  const std::vector<OnlinePages::Row> standings = pages.leaderboardPage();
  EXPECT_EQ(standings.front().text, "Best ratings on the server");
  // Two templates meet here: online_your_place takes the 7, and online_record turns 2, 5, 0 and 1
  // into "Dreiband 2-5, Vierball 0-1", with the rating between them.
  EXPECT_EQ(standings.back().text, "Platz 7  1480  (Dreiband 2-5, Vierball 0-1)");
}

}  // namespace
