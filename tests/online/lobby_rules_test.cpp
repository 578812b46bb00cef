// The lobby's rebuild from its records, where a broker cannot easily be made to hold odd ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lobby.h"

namespace {

// Events by downlink topic, in order, as "setdatacom" names or "msg:" plus the message text.
std::vector<std::string> eventsTo(const std::vector<lobby::Outgoing>& out, const std::string& name) {
  std::vector<std::string> events;
  for (const lobby::Outgoing& o : out) {
    if (o.topic != "carom/down/" + name) continue;
    const size_t at = o.payload.find("setdatacom");
    if (at == std::string::npos) {
      events.push_back("msg");
      continue;
    }
    const size_t start = o.payload.find(":\\\"", at) + 3;
    events.push_back(o.payload.substr(start, o.payload.find("\\\"", start) - start));
  }
  return events;
}

TEST(LobbyRebuild, KeepsWholeRoomsEndsHalfRoomsAndLinesUpTheWaitingInTheirOldOrder) {
  std::vector<std::string> log;
  lobby::Lobby l("carom", 16384, [&](const std::string& line) { log.push_back(line); });
  l.restore("carom/lobby/room/alice", R"({"kind":3,"seq":4,"opp":"bob","started":true})");
  l.restore("carom/lobby/room/bob", R"({"kind":3,"seq":5,"opp":"alice","started":false})");
  l.restore("carom/lobby/room/carol", R"({"kind":4,"seq":2,"opp":"gone","started":false})");  // half a room
  l.restore("carom/lobby/room/dave", R"({"kind":4,"seq":9})");
  l.restore("carom/lobby/room/erin", R"({"kind":4,"seq":7})");
  l.restore("carom/lobby/room/frank", R"({"kind":3,"seq":8})");
  l.restore("carom/lobby/room/gina", "not a record");
  l.restore("carom/lobby/room/hal", R"({"kind":5,"seq":1})");
  const std::vector<lobby::Outgoing> out = l.finishRestore();

  EXPECT_EQ(eventsTo(out, "carol"), std::vector<std::string>{"disconroom"});
  // Two 4-ball players left waiting by the old lobby are paired now.
  EXPECT_EQ(eventsTo(out, "erin"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_EQ(eventsTo(out, "dave"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_TRUE(eventsTo(out, "alice").empty());
  EXPECT_TRUE(eventsTo(out, "gina").empty());
  EXPECT_EQ(l.roomCount(), 2u);
  EXPECT_EQ(l.waitingCount(), 1u);  // frank
  bool carolCleared = false;
  for (const lobby::Outgoing& o : out) carolCleared |= o.topic == "carom/lobby/room/carol" && o.payload.empty();
  EXPECT_TRUE(carolCleared);

  // The rebuilt rooms work: alice's message goes to bob, bob's game start completes alice's.
  auto next = l.onUplink("carom/up/alice", R"({"command":"sendmessage","ret_msg":"hi"})");
  EXPECT_EQ(eventsTo(next, "bob"), std::vector<std::string>{"msg"});
  next = l.onUplink("carom/up/bob", R"({"command":"gamestart"})");
  EXPECT_EQ(eventsTo(next, "alice"), std::vector<std::string>{"gamestart"});
  // New arrivals line up behind those rebuilt, numbered after every old place.
  next = l.onUplink("carom/up/ivan", R"({"command":"startmatch"})");
  EXPECT_EQ(eventsTo(next, "frank"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  long long ivanSeq = -1;
  for (const lobby::Outgoing& o : next)
    if (o.retain && o.topic == "carom/lobby/room/ivan")
      ivanSeq = std::stoll(o.payload.substr(o.payload.find("\"seq\":") + 6));
  EXPECT_GT(ivanSeq, 9);
}

// The order of the line is the order of arrival, whatever the names: three waiting 4-ball players
// whose names sort the other way round.
TEST(LobbyRebuild, TheLineIsRebuiltInArrivalOrderNotByName) {
  lobby::Lobby l("carom");
  l.restore("carom/lobby/room/zed", R"({"kind":4,"seq":1})");
  l.restore("carom/lobby/room/amy", R"({"kind":4,"seq":5})");
  l.restore("carom/lobby/room/mia", R"({"kind":4,"seq":3})");
  const std::vector<lobby::Outgoing> out = l.finishRestore();
  EXPECT_EQ(eventsTo(out, "zed"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_EQ(eventsTo(out, "mia"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_TRUE(eventsTo(out, "amy").empty()) << "the last to come waits";
  EXPECT_EQ(l.roomCount(), 1u);
  EXPECT_EQ(l.waitingCount(), 1u);
  const std::vector<lobby::Outgoing> next = l.onUplink("carom/up/bob", R"({"command":"startmatch4ball"})");
  EXPECT_EQ(eventsTo(next, "amy"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
}

// Asking for a match again while waiting keeps one place in the line: the player is never paired
// with themselves, and the next to come gets them.
TEST(LobbyLine, AWaitingPlayerWhoAsksAgainKeepsOnePlace) {
  lobby::Lobby l("carom");
  std::vector<lobby::Outgoing> out = l.onUplink("carom/up/alice", R"({"command":"startmatch"})");
  out = l.onUplink("carom/up/alice", R"({"command":"startmatch"})");
  for (const std::string& e : eventsTo(out, "alice")) EXPECT_NE(e, "setopp") << "paired with herself";
  EXPECT_EQ(l.roomCount(), 0u);
  EXPECT_EQ(l.waitingCount(), 1u);
  out = l.onUplink("carom/up/bob", R"({"command":"startmatch"})");
  EXPECT_EQ(eventsTo(out, "alice"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_EQ(eventsTo(out, "bob"), (std::vector<std::string>{"setmy", "setopp", "msg"}));
  EXPECT_EQ(l.roomCount(), 1u);
  EXPECT_EQ(l.waitingCount(), 0u);
}

// The room's "gamestart" goes out once, to both, when the second of the two has sent theirs; a
// player who repeats it changes nothing.
TEST(LobbyRoom, GameStartGoesOutOnceWhateverIsRepeated) {
  lobby::Lobby l("carom");
  l.onUplink("carom/up/alice", R"({"command":"startmatch"})");
  l.onUplink("carom/up/bob", R"({"command":"startmatch"})");
  ASSERT_EQ(l.roomCount(), 1u);
  auto gameStarts = [](const std::vector<lobby::Outgoing>& out, const std::string& name) {
    int n = 0;
    for (const std::string& e : eventsTo(out, name)) n += e == "gamestart";
    return n;
  };
  const char* start = R"({"command":"gamestart"})";
  std::vector<lobby::Outgoing> out = l.onUplink("carom/up/alice", start);
  EXPECT_EQ(gameStarts(out, "alice") + gameStarts(out, "bob"), 0);
  out = l.onUplink("carom/up/alice", start);
  EXPECT_EQ(gameStarts(out, "alice") + gameStarts(out, "bob"), 0) << "one side repeating is not both";
  out = l.onUplink("carom/up/bob", start);
  EXPECT_EQ(gameStarts(out, "alice"), 1);
  EXPECT_EQ(gameStarts(out, "bob"), 1);
  for (const char* who : {"carom/up/bob", "carom/up/alice"}) {
    out = l.onUplink(who, start);
    EXPECT_EQ(gameStarts(out, "alice") + gameStarts(out, "bob"), 0) << who;
  }
}

}  // namespace
