// The lobby's referee: it plays every shot as the games do, lets through only the table's own turn
// end, and ends the match of a player who sends what its turn and state do not allow.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Lobby.h"
#include "Records.h"
#include "Referee.h"
#include "ShotSeries.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"

namespace {

using lobby::Referee;
using lobby::Verdict;

constexpr float kPpm = 270.0f;
constexpr uint64_t kSeed = 7;

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

Json::Value message(const char* command) {
  Json::Value m(Json::objectValue);
  m["command"] = command;
  return m;
}

// The first two numbers of the series' generator (splitmix64): its first game's opening speeds.
void openingSpeeds(uint64_t seed, float& a, float& b) {
  auto next = [&seed] {
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  };
  const uint32_t r1 = next();
  const uint32_t r2 = next();
  a = static_cast<float>(r1 % 70 + 30) / 10.0f + 0.7f;
  b = static_cast<float>(r2 % 50 + 50) / 10.0f + 0.5f;
}

// The messages of one shot as the shooter's game sends them.
struct ShotMessages {
  int side;
  std::string control;
  Json::Value turnEnd;
  int result;
};

// The series' 4-ball game up to its first win, as the two games of a match would send it: the
// series is the cross-build reference of the table, played apart from the lobby's referee.
std::vector<ShotMessages> firstGame() {
  std::vector<ShotMessages> shots;
  bool done = false;
  shotseries::SeriesOptions options;
  options.seed = kSeed;
  options.shotsPerKind = 150;
  shotseries::playSeries(options, [&](const shotseries::ShotRecord& r) {
    if (done || r.gameKind != 2) return;
    ShotMessages s;
    s.side = r.turnIndex;
    const b2Vec2 aim = shotseries::aimDirection(kPpm * r.before[r.command.cueBall], r.input.target);
    Json::Value c = message("msg_main_control");
    c["cue_x"] = static_cast<double>(aim.x);
    c["cue_y"] = static_cast<double>(aim.y);
    c["cue_ang"] = static_cast<double>(std::atan2(aim.y, aim.x) * 57.29578f);
    c["spin_x"] = static_cast<double>(r.input.spin.x);
    c["spin_y"] = static_cast<double>(r.input.spin.y);
    c["power"] = r.input.power;
    s.control = compact(c);
    Json::Value t = message("msg_main_trunend");
    t["ballcnt"] = 4;
    for (int i = 0; i < 4; ++i) {
      Json::Value b(Json::objectValue);
      b["index"] = i;
      b["ball_x"] = static_cast<double>(r.atRest[i].x * kPpm);
      b["ball_y"] = static_cast<double>(r.atRest[i].y * kPpm);
      b["alive"] = r.inPlay[i];
      t["balllist"].append(b);
    }
    s.turnEnd = t;
    s.result = r.result;
    shots.push_back(s);
    done = r.result == 10;  // the game is won
  });
  return shots;
}

const std::vector<ShotMessages>& game() {
  static const std::vector<ShotMessages> shots = firstGame();
  return shots;
}

// A 4-ball match to the start of shot `upTo`, every message checked on the way.
void playTo(Referee& ref, size_t upTo) {
  float a = 0, b = 0;
  openingSpeeds(kSeed, a, b);
  Json::Value init = message("msg_main_init");
  init["x"] = static_cast<double>(a);
  init["y"] = static_cast<double>(b);
  ref.bothStarted();
  ASSERT_EQ(ref.onMessage(0, compact(init)).kind, Verdict::Forward);
  ASSERT_EQ(ref.onMessage(1, compact(message("msg_main_init_end"))).kind, Verdict::Forward);
  for (size_t i = 0; i < upTo && i < game().size(); ++i) {
    const ShotMessages& s = game()[i];
    ASSERT_EQ(ref.turnSide(), s.side) << "shot " << i;
    ASSERT_EQ(ref.onMessage(s.side, s.control).kind, Verdict::Forward) << "shot " << i;
    const Verdict v = ref.onMessage(s.side, compact(s.turnEnd));
    ASSERT_EQ(v.kind, Verdict::Replace) << "shot " << i;
    ASSERT_EQ(ref.onMessage(s.side ^ 1, compact(message("msg_main_trunend_Ack"))).kind, Verdict::Forward);
    if (s.result == 10) {
      EXPECT_EQ(v.winner, s.side);
      EXPECT_EQ(ref.phase(), Referee::Phase::GameOver);
    } else {
      EXPECT_EQ(v.winner, -1);
    }
  }
}

TEST(LobbyReferee, PlaysAWholeGameAsTheTableReferencePlaysItAndNamesItsWinner) {
  ASSERT_GE(game().size(), 5u);
  ASSERT_EQ(game().back().result, 10) << "the series' first game ends in a win";
  Referee ref(4);
  playTo(ref, game().size());
  EXPECT_EQ(ref.shotsRefereed(), game().size());
  EXPECT_EQ(ref.turnEndsPassed(), game().size());
  // The rematch: both ask, then the host opens again; a shot before that is out of place.
  EXPECT_EQ(ref.onMessage(1, compact(message("msg_main_retry"))).kind, Verdict::Forward);
  EXPECT_EQ(ref.onMessage(0, compact(message("msg_main_retry"))).kind, Verdict::Forward);
  EXPECT_EQ(ref.phase(), Referee::Phase::WaitInit);
  EXPECT_EQ(ref.onMessage(0, game()[0].control).kind, Verdict::Foul);
}

TEST(LobbyReferee, EveryForgedOrMisplacedMessageIsAFoulOfItsSender) {
  const size_t at = 3;  // a shot in the middle of the game
  ASSERT_GT(game().size(), at + 1);
  const ShotMessages& s = game()[at];
  const int other = s.side ^ 1;
  auto turnEndWith = [&](const std::function<void(Json::Value&)>& change) {
    Json::Value t = s.turnEnd;
    change(t);
    return compact(t);
  };
  auto controlWith = [&](const char* key, const Json::Value& value) {
    Json::Value c;
    Referee::readObject(s.control, c);
    c[key] = value;
    return compact(c);
  };
  struct Case {
    const char* what;
    bool shotFirst;  // the shot is played before the case's message
    int side;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a ball one float step off", true, s.side, turnEndWith([](Json::Value& t) {
         const float x = t["balllist"][1]["ball_x"].asFloat();
         t["balllist"][1]["ball_x"] = static_cast<double>(std::nextafter(x, 1e9f));
       })},
      {"a ball outside the table", true, s.side,
       turnEndWith([](Json::Value& t) { t["balllist"][2]["ball_x"] = 3e38; })},
      {"all balls on one point", true, s.side, turnEndWith([](Json::Value& t) {
         for (int i = 0; i < 4; ++i) t["balllist"][i]["ball_x"] = t["balllist"][0]["ball_x"];
         for (int i = 0; i < 4; ++i) t["balllist"][i]["ball_y"] = t["balllist"][0]["ball_y"];
       })},
      {"a ball taken out of play", true, s.side,
       turnEndWith([](Json::Value& t) { t["balllist"][3]["alive"] = false; })},
      {"a huge ball count with an empty list", true, s.side, turnEndWith([](Json::Value& t) {
         t["ballcnt"] = 1000000000;
         t["balllist"] = Json::Value(Json::arrayValue);
       })},
      {"the balls listed out of order", true, s.side,
       turnEndWith([](Json::Value& t) { std::swap(t["balllist"][0], t["balllist"][1]); })},
      {"the other side's turn end", true, other, compact(s.turnEnd)},
      {"a turn end before the shot", false, s.side, compact(s.turnEnd)},
      {"a shot out of turn", false, other, s.control},
      {"a second shot while the first rolls", true, s.side, s.control},
      {"a huge spin", false, s.side, controlWith("spin_x", 3e38)},
      {"a power above what the slider gives", false, s.side, controlWith("power", 101)},
      {"an aim without a direction", false, s.side,
       [&] {
         Json::Value c;
         Referee::readObject(s.control, c);
         c["cue_x"] = 0.0;
         c["cue_y"] = 0.0;
         return compact(c);
       }()},
      {"a time-out out of turn", false, other, compact(message("msg_main_timeover"))},
      {"an opening mid-game", false, s.side,
       [] {
         Json::Value m = message("msg_main_init");
         m["x"] = 5.7;
         m["y"] = 6.5;
         return compact(m);
       }()},
      {"an acknowledgement of nothing", false, other, compact(message("msg_main_trunend_Ack"))},
      {"the lobby's record of a player", false, other,
       [] {
         Json::Value m = message("sendmydata");
         m["id"] = "alice";
         return compact(m);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Referee ref(4);
    playTo(ref, at);
    if (c.shotFirst) {
      ASSERT_EQ(ref.onMessage(s.side, s.control).kind, Verdict::Forward);
    }
    const Verdict v = ref.onMessage(c.side, c.text);
    EXPECT_EQ(v.kind, Verdict::Foul);
    EXPECT_FALSE(v.reason.empty());
    // The side that fouled loses the game under way.
    EXPECT_EQ(ref.onLeave(c.side), c.side ^ 1);
  }
  // Messages no turn sends are held back, and not called fouls; pings always pass.
  Referee ref(4);
  playTo(ref, at);
  EXPECT_EQ(ref.onMessage(other, compact(message("msg_main_pause"))).kind, Verdict::Drop);
  EXPECT_EQ(ref.onMessage(other, std::string(15000, '[')).kind, Verdict::Drop);
  EXPECT_EQ(ref.onMessage(other, compact(message("ping"))).kind, Verdict::Forward);
  EXPECT_EQ(ref.onMessage(s.side, s.control).kind, Verdict::Forward) << "the match goes on";
}

TEST(LobbyReferee, ATimeOutIsTheZeroForceShotOfTheSideInTurnAndPassesTheTurn) {
  Referee ref(3);
  ref.bothStarted();
  Json::Value init = message("msg_main_init");
  init["x"] = static_cast<double>(static_cast<float>(40) / 10.0f + 0.7f);
  init["y"] = static_cast<double>(static_cast<float>(60) / 10.0f + 0.5f);
  ASSERT_EQ(ref.onMessage(1, compact(init)).kind, Verdict::Forward);  // side 1 hosts and breaks
  ASSERT_EQ(ref.onMessage(1, compact(message("msg_main_init_end"))).kind, Verdict::Foul)
      << "the breaker does not end the opening";
  Referee again(3);
  again.bothStarted();
  ASSERT_EQ(again.onMessage(1, compact(init)).kind, Verdict::Forward);
  ASSERT_EQ(again.onMessage(0, compact(message("msg_main_init_end"))).kind, Verdict::Forward);
  EXPECT_EQ(again.turnSide(), 1);
  ASSERT_EQ(again.onMessage(1, compact(message("msg_main_timeover"))).kind, Verdict::Forward);
  EXPECT_EQ(again.phase(), Referee::Phase::Shot);
}

// The referee steps at 1/60 s; a game's frames may hold several steps, so a few steps more run
// after the last ball stops. Balls at rest (touching ones too) must not move in them.
TEST(LobbyReferee, BallsAtRestStayPutInTheStepsAfterTheLastOneStops) {
  vantelo::Ball3GameEngine engine(vantelo::GAMEKIND_4BALL, nullptr);
  engine.setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  int moved = 0;
  for (const ShotMessages& s : game()) {
    Json::Value c;
    Referee::readObject(s.control, c);
    for (int i = 0; i < 4; ++i) {
      const Json::Value& b = s.turnEnd["balllist"][i];
      engine.setBallPos(i, b["ball_x"].asFloat(), b["ball_y"].asFloat());
    }
    // Two balls touching, as a shot may leave them.
    engine.setBallPos(3, engine.getBallBody(2)->GetPosition().x * kPpm + 29.2f,
                      engine.getBallBody(2)->GetPosition().y * kPpm);
    b2Vec2 n(c["cue_x"].asFloat(), c["cue_y"].asFloat());
    n.Normalize();
    const float p = static_cast<float>(c["power"].asInt());
    engine.applyForce(0, p * n.x, p * n.y, 0.0f, 0.0f);
    for (int f = 0; f < 60 * 120 && engine.isRunning(); ++f) engine.tick(1.0f / 60.0f);
    ASSERT_FALSE(engine.isRunning());
    b2Vec2 rest[4];
    for (int i = 0; i < 4; ++i) rest[i] = engine.getBallBody(i)->GetPosition();
    for (int f = 0; f < 5; ++f) engine.tick(1.0f / 20.0f);  // three steps a frame, as the opening runs
    for (int i = 0; i < 4; ++i) {
      const b2Vec2 now = engine.getBallBody(i)->GetPosition();
      moved += std::memcmp(&now, &rest[i], sizeof now) != 0;
    }
  }
  EXPECT_EQ(moved, 0);
}

// ---- The lobby around the referee, without a broker --------------------------------------------

std::vector<std::string> eventsTo(const std::vector<lobby::Outgoing>& out, const std::string& name) {
  std::vector<std::string> events;
  for (const lobby::Outgoing& o : out) {
    if (o.topic != "carom/down/" + name) continue;
    Json::Value e, inner;
    Referee::readObject(o.payload, e);
    const std::string command = e["command"].asString();
    if (command == "onsetdata" && Referee::readObject(e["ret_msg"].asString(), inner)) {
      events.push_back(inner["setdatacom"].asString());
    } else if (command == "onmessage" && Referee::readObject(e["ret_msg"].asString(), inner)) {
      events.push_back("msg:" + inner["command"].asString());
    } else {
      events.push_back(command);
    }
  }
  return events;
}

std::string up(const Json::Value& frame) { return compact(frame); }

std::string sendFrame(const std::string& text) {
  Json::Value f = message("sendmessage");
  f["ret_msg"] = text;
  return compact(f);
}

struct LobbyFixture {
  lobby::Records records;
  std::vector<std::string> log;
  double clock = 0.0;
  lobby::Lobby l{"carom", 16384, [this](const std::string& line) { log.push_back(line); }};

  LobbyFixture() {
    records.open("");
    l.setRecords(&records);
    l.setClock([this] { return clock; });
  }
  std::vector<lobby::Outgoing> from(const std::string& name, const std::string& frame) {
    return l.onUplink("carom/up/" + name, frame);
  }
  // alice waits, bob comes: alice is side 0. The lobby names exactly one of them the host (alice
  // while the records are equal).
  void pair(const char* kind = "startmatch4ball") {
    from("alice", up(message(kind)));
    const auto out = from("bob", up(message(kind)));
    Json::Value e, my;
    int hosts = 0;
    bool aliceHosts = false;
    for (const lobby::Outgoing& o : out) {
      if (!Referee::readObject(o.payload, e)) continue;
      if (Referee::readObject(e["ret_msg"].asString(), my) && my["setdatacom"] == "setmy") {
        hosts += my["host"].asBool();
        if (o.topic == "carom/down/alice") aliceHosts = my["host"].asBool();
      }
    }
    EXPECT_EQ(hosts, 1);
    if (records.get("alice").rating == records.get("bob").rating) {
      EXPECT_TRUE(aliceHosts);
    }
    from("alice", up(message("gamestart")));
    from("bob", up(message("gamestart")));
  }
  size_t logLines(const std::string& part) const {
    size_t n = 0;
    for (const std::string& line : log) n += line.find(part) != std::string::npos;
    return n;
  }
};

TEST(LobbyReferee, ACheaterLosesTheMatchTheVictimWinsItOnceAndPlaysItsNextMatch) {
  LobbyFixture f;
  f.pair();
  float a = 0, b = 0;
  openingSpeeds(kSeed, a, b);
  Json::Value init = message("msg_main_init");
  init["x"] = static_cast<double>(a);
  init["y"] = static_cast<double>(b);
  EXPECT_EQ(eventsTo(f.from("alice", sendFrame(compact(init))), "bob"), std::vector<std::string>{"msg:msg_main_init"});
  f.from("bob", sendFrame(compact(message("msg_main_init_end"))));
  const ShotMessages& s = game()[0];
  ASSERT_EQ(s.side, 0);
  f.from("alice", sendFrame(s.control));
  const auto ok = f.from("alice", sendFrame(compact(s.turnEnd)));
  EXPECT_EQ(eventsTo(ok, "bob"), std::vector<std::string>{"msg:msg_main_trunend"});
  f.from("bob", sendFrame(compact(message("msg_main_trunend_Ack"))));

  // Bob, now or later in turn, claims a table of his own making.
  const ShotMessages& next = game()[1];
  const std::string cheater = next.side == 1 ? "bob" : "alice";
  const std::string victim = next.side == 1 ? "alice" : "bob";
  f.from(cheater, sendFrame(next.control));
  Json::Value forged = next.turnEnd;
  forged["balllist"][0]["ball_x"] = 100.0;
  const auto out = f.from(cheater, sendFrame(compact(forged)));
  EXPECT_EQ(eventsTo(out, victim), std::vector<std::string>{"oppout"});
  EXPECT_EQ(eventsTo(out, cheater), (std::vector<std::string>{"onerror", "disconroom"}));
  EXPECT_EQ(f.logLines("referee: ended the match of " + cheater), 1u);
  EXPECT_EQ(f.l.roomCount(), 0u);
  EXPECT_EQ(f.records.get(victim).win4, 1);
  EXPECT_EQ(f.records.get(cheater).lose4, 1);
  EXPECT_GT(f.records.get(victim).rating, lobby::Records::kInitialRating);
  EXPECT_EQ(f.records.gameCount(), 1);
  // The cheater's leave after the match changes nothing more.
  f.from(cheater, up(message("leavematch")));
  EXPECT_EQ(f.records.gameCount(), 1);

  // The next match: the records travel with the pairing, and the victim's claim of its own
  // record is replaced by the server's.
  f.from(victim, up(message("startmatch4ball")));
  const auto paired = f.from("carol", up(message("startmatch4ball")));
  bool sawRecord = false;
  for (const lobby::Outgoing& o : paired) {
    Json::Value e, r;
    if (o.topic == "carom/down/carol" && Referee::readObject(o.payload, e) &&
        Referee::readObject(e["ret_msg"].asString(), r) && r["setdatacom"] == "setopp") {
      EXPECT_EQ(r["name"].asString(), victim);
      EXPECT_EQ(r["win4"].asInt(), 1);
      sawRecord = true;
    }
  }
  EXPECT_TRUE(sawRecord);
  Json::Value claim = message("sendsavedata");
  claim["win4"] = 99;
  claim["ver"] = 2;
  claim["country"] = "../../outside";
  const auto relayed = f.from(victim, sendFrame(compact(claim)));
  ASSERT_EQ(relayed.size(), 1u);
  Json::Value e, got;
  ASSERT_TRUE(Referee::readObject(relayed[0].payload, e));
  ASSERT_TRUE(Referee::readObject(e["ret_msg"].asString(), got));
  EXPECT_EQ(got["win4"].asInt(), 1);
  EXPECT_EQ(got["ver"].asInt(), 2);
  EXPECT_EQ(got["country"].asString(), "");
}

TEST(LobbyReferee, AGiveUpOrALeaveDuringAGameCountsOnceAndAPairedRoomBeforeItsGameCountsNothing) {
  LobbyFixture f;
  f.pair("startmatch");
  f.from("bob", up(message("leavematch")));  // no opening yet
  EXPECT_EQ(f.records.gameCount(), 0);

  f.pair("startmatch");
  Json::Value init = message("msg_main_init");
  init["x"] = static_cast<double>(static_cast<float>(30) / 10.0f + 0.7f);
  init["y"] = static_cast<double>(static_cast<float>(50) / 10.0f + 0.5f);
  f.from("alice", sendFrame(compact(init)));
  f.from("bob", sendFrame(compact(message("msg_main_init_end"))));
  f.from("bob", sendFrame(compact(message("msg_main_giveup"))));
  EXPECT_EQ(f.records.get("alice").win3, 1);
  f.from("bob", sendFrame(compact(message("msg_main_giveup"))));  // after the game: nothing more
  f.from("bob", up(message("leavematch")));
  EXPECT_EQ(f.records.gameCount(), 1);
  EXPECT_EQ(f.records.get("bob").lose3, 1);

  // Two games that both think they host open the first game each: nobody cheated, nobody wins.
  f.pair("startmatch");
  f.from("alice", sendFrame(compact(init)));
  const auto out = f.from("bob", sendFrame(compact(init)));
  EXPECT_EQ(eventsTo(out, "alice"), std::vector<std::string>{"disconroom"});
  EXPECT_EQ(eventsTo(out, "bob"), std::vector<std::string>{"disconroom"});
  EXPECT_EQ(f.l.roomCount(), 0u);
  EXPECT_EQ(f.records.gameCount(), 1);
  EXPECT_EQ(f.logLines("referee: no contest between bob and alice"), 1u);
}

TEST(LobbyService, RepeatedFramesAreDroppedAndOneAccountsFloodDoesNotTouchAnother) {
  LobbyFixture f;
  f.l.setRateLimits(50, 10, 5);
  f.pair("startmatch");
  // Sequence numbers: a frame seen before is not delivered twice; older ones neither.
  auto numbered = [](const std::string& text, uint64_t seq) {
    Json::Value v = message("sendmessage");
    v["ret_msg"] = text;
    v["seq"] = Json::UInt64(seq);
    return compact(v);
  };
  EXPECT_EQ(eventsTo(f.from("alice", numbered("one", 10)), "bob").size(), 1u);
  EXPECT_TRUE(eventsTo(f.from("alice", numbered("one", 10)), "bob").empty());
  EXPECT_TRUE(eventsTo(f.from("alice", numbered("zero", 9)), "bob").empty());
  EXPECT_EQ(eventsTo(f.from("alice", numbered("two", 11)), "bob").size(), 1u);

  // mallory floods while bob and alice talk: past its burst mallory's frames are dropped unread,
  // and its refusals are logged only up to their own burst.
  size_t delivered = 0;
  for (int i = 0; i < 2000; ++i) {
    f.from("mallory", "garbage");
    if (i % 100 == 0) delivered += eventsTo(f.from("bob", sendFrame("hi")), "alice").size();
    f.clock += 0.001;
  }
  EXPECT_EQ(delivered, 20u);
  EXPECT_LE(f.logLines("refused a frame from mallory"), 8u);
  EXPECT_GE(f.logLines("refused a frame from mallory"), 5u);
  EXPECT_EQ(f.logLines("dropping frames from mallory"), 1u);
  // Its own rate comes back with time.
  f.clock += 10.0;
  f.from("mallory", "garbage");
  EXPECT_GE(f.logLines("refused a frame from mallory"), 6u);
}

}  // namespace
