// Invitations, presence and the leaderboard as the lobby answers them, without a broker.
#include <gtest/gtest.h>
#include <json/json.h>

#include <set>
#include <string>
#include <vector>

#include "Lobby.h"
#include "Records.h"
#include "Referee.h"

namespace {

using lobby::Referee;

// An empty indentation makes jsoncpp write the whole value on one line.
std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// The events to one player: room events by name with their members, other events by command.
struct Heard {
  std::string what;
  Json::Value body;
};

// Unwraps two layers of JSON: the payload is an object whose "ret_msg" is itself a string of JSON,
// parsed into the body. An "onsetdata" event takes its name from the inner "setdatacom"; for
// example, one holding "setmy" is listed as "setmy", while "onmessage" keeps its outer command.
// Order of sending is kept.
std::vector<Heard> heardBy(const std::vector<lobby::Outgoing>& out, const std::string& name) {
  std::vector<Heard> heard;
  for (const lobby::Outgoing& o : out) {
    Json::Value e, inner;
    // The topic must match in full, so events to other players are skipped here and a test has to
    // look for them separately.
    if (o.topic != "carom/down/" + name || !Referee::readObject(o.payload, e)) continue;
    Referee::readObject(e["ret_msg"].asString(), inner);
    if (e["command"] == "onsetdata") {
      heard.push_back({inner["setdatacom"].asString(), inner});
    } else {
      heard.push_back({e["command"].asString(), inner});
    }
  }
  return heard;
}

std::vector<std::string> names(const std::vector<Heard>& heard) {
  std::vector<std::string> n;
  for (const Heard& h : heard) n.push_back(h.what);
  return n;
}

// A lobby with five accounts, four of them online: erin is known but never set present, which
// gives the tests their "offline" case. The records are declared before the lobby, which holds a
// pointer to them, so they are destroyed after it.
struct Fixture {
  lobby::Records records;
  lobby::Lobby l;
  Fixture() {
    records.open("");
    l.setRecords(&records);
    l.setAccounts({"alice", "bob", "carol", "dave", "erin"});
    for (const char* n : {"alice", "bob", "carol", "dave"}) l.setPresence(n, true);
  }
  std::vector<lobby::Outgoing> from(const std::string& name, const Json::Value& frame) {
    return l.onUplink("carom/up/" + name, compact(frame));
  }
  // A key must come with a value, since jsoncpp cannot build a string from a null pointer. Values
  // are strings only; a number such as "kind" is set by the caller.
  static Json::Value frame(const char* command, const char* key = nullptr, const char* value = nullptr) {
    Json::Value f(Json::objectValue);
    f["command"] = command;
    if (key) f[key] = value;
    return f;
  }
};

TEST(LobbyInvites, AnInvitationReachesTheInvitedAndAcceptingPairsTheTwo) {
  Fixture f;
  Json::Value ask = Fixture::frame("invite", "to", "bob");
  ask["kind"] = 4;
  auto out = f.from("alice", ask);
  ASSERT_EQ(heardBy(out, "alice").size(), 1u);
  EXPECT_EQ(heardBy(out, "alice")[0].body["result"].asString(), "sent");
  const std::vector<Heard> bob = heardBy(out, "bob");
  ASSERT_EQ(bob.size(), 1u);
  EXPECT_EQ(bob[0].what, "googleinviteed") << "the invitation event the game knows";
  EXPECT_EQ(bob[0].body["from"].asString(), "alice");
  EXPECT_EQ(bob[0].body["kind"].asInt(), 4);

  out = f.from("bob", Fixture::frame("acceptinvite", "from", "alice"));
  // The lists are compared in order: the inviter hears the answer to the invitation first, then
  // the same three pairing events as the invited.
  EXPECT_EQ(names(heardBy(out, "alice")), (std::vector<std::string>{"inviteresult", "setmy", "setopp", "onmessage"}));
  EXPECT_EQ(names(heardBy(out, "bob")), (std::vector<std::string>{"setmy", "setopp", "onmessage"}));
  EXPECT_EQ(f.l.roomCount(), 1u);
  // Stops the test here if bob has no room, as the next line dereferences the pointer.
  ASSERT_NE(f.l.refereeOf("bob"), nullptr);
  EXPECT_EQ(f.l.refereeOf("bob")->kind(), 4);
  // Accepting again finds nothing; and now both are busy for anyone else.
  EXPECT_EQ(heardBy(f.from("bob", Fixture::frame("acceptinvite", "from", "alice")), "bob")[0].body["result"], "gone");
  EXPECT_EQ(heardBy(f.from("carol", Fixture::frame("invite", "to", "alice")), "carol")[0].body["result"], "busy");
}

TEST(LobbyInvites, OfflineUnknownSelfAndDeclinedInvitationsGetAClearAnswer) {
  Fixture f;
  struct Case {
    const char* to;
    const char* result;
  };
  // Being absent from the account list gives "unknown", being listed but not present gives
  // "offline", and alice gets "self" although she is both listed and online.
  for (const Case& c : {Case{"erin", "offline"}, Case{"zed", "unknown"}, Case{"alice", "self"},
                        Case{"lobby", "unknown"}, Case{"../bob", "unknown"}}) {
    const auto out = f.from("alice", Fixture::frame("invite", "to", c.to));
    ASSERT_EQ(heardBy(out, "alice").size(), 1u) << c.to;
    EXPECT_EQ(heardBy(out, "alice")[0].body["result"].asString(), c.result) << c.to;
    // Looks at every outgoing message, not just those to alice, so a stray event to the invited
    // name would fail.
    for (const lobby::Outgoing& o : out) EXPECT_EQ(o.topic, "carom/down/alice") << "nobody else hears of it";
  }
  f.from("alice", Fixture::frame("invite", "to", "carol"));
  auto out = f.from("carol", Fixture::frame("declineinvite", "from", "alice"));
  ASSERT_EQ(heardBy(out, "alice").size(), 1u);
  EXPECT_EQ(heardBy(out, "alice")[0].body["result"].asString(), "declined");
  EXPECT_EQ(f.l.roomCount(), 0u);
  // An invitation withdrawn (the inviter's "leavematch": its wait cancelled) cannot be accepted.
  f.from("alice", Fixture::frame("invite", "to", "carol"));
  f.from("alice", Fixture::frame("leavematch"));
  out = f.from("carol", Fixture::frame("acceptinvite", "from", "alice"));
  EXPECT_EQ(heardBy(out, "carol")[0].body["result"].asString(), "gone");
  EXPECT_TRUE(heardBy(out, "alice").empty()) << "alice hears of nothing";
  EXPECT_EQ(f.l.roomCount(), 0u);
  // An inviter who went offline cannot be joined.
  f.from("dave", Fixture::frame("invite", "to", "carol"));
  f.from("dave", Fixture::frame("offline"));
  out = f.from("carol", Fixture::frame("acceptinvite", "from", "dave"));
  EXPECT_EQ(heardBy(out, "carol")[0].body["result"].asString(), "gone");
  EXPECT_EQ(f.l.roomCount(), 0u);
}

TEST(LobbyInvites, PresenceListsWhoIsOnlineAndTheLeaderboardTheBestRatingsAndOnesPlace) {
  Fixture f;
  // With nobody to pair with, carol stays waiting, which the presence list must show apart from
  // "free".
  f.from("carol", Fixture::frame("startmatch"));
  auto out = f.from("alice", Fixture::frame("presence"));
  const Json::Value players = heardBy(out, "alice")[0].body["players"];
  // A set, so the order of the list does not matter. The asker alice and the absent erin must not
  // appear.
  std::set<std::string> seen;
  for (const Json::Value& p : players) seen.insert(p["name"].asString() + ":" + p["state"].asString());
  EXPECT_EQ(seen, (std::set<std::string>{"bob:free", "carol:waiting", "dave:free"}));

  // The winner is named before the loser. Bob wins twice, dave loses one and wins one, and alice
  // loses twice, so the order is bob, dave, alice.
  f.records.record("g1", 3, "bob", "alice");
  f.records.record("g2", 3, "bob", "dave");
  f.records.record("g3", 4, "dave", "alice");
  out = f.from("alice", Fixture::frame("leaderboard"));
  const Json::Value board = heardBy(out, "alice")[0].body;
  // Carol is online but has no recorded game, so three entries are expected, not four.
  ASSERT_EQ(board["top"].size(), 3u);
  EXPECT_EQ(board["top"][0]["name"].asString(), "bob");
  EXPECT_EQ(board["top"][0]["win3"].asInt(), 2);
  EXPECT_GT(board["top"][0]["rating"].asInt(), board["top"][1]["rating"].asInt());
  // Places count from 1. The asker's own place and counts stand beside "top", not inside it: alice
  // lost g1 as kind 3 and g3 as kind 4.
  EXPECT_EQ(board["place"].asInt(), 3);
  EXPECT_EQ(board["lose3"].asInt(), 1);
  EXPECT_EQ(board["lose4"].asInt(), 1);
}

}  // namespace
