// The table of in-game messages on its own: the bounded reader under it, the bounds of every value,
// and who may send each message in which state of the match.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "multiplayer/MessageRules.h"
#include "utils/BoundedJson.h"

namespace {

using namespace vantelo;
using namespace vantelo::msgrules;

// Builds depth opening brackets followed by as many closing ones, so nested(2) is "[[]]": valid
// JSON nested exactly that deep. The depth must not be negative, since the cast would turn it into
// a huge length.
std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(depth, ']'); }

// The cases pin the depth limit for peer messages between 8 and 9 levels. The 15000 brackets are
// fewer than 20 * 1024 characters, so depth has to refuse them, while the padded "{}" is valid
// JSON of 20482 characters and has to fail on size alone.
TEST(BoundedJson, TextPastItsDepthOrSizeIsRefusedUnreadAndNothingThrows) {
  struct Case {
    std::string text;
    // The expected return value of the parser; false also means that the output value must be left
    // as it was.
    bool ok;
  } cases[] = {
      {nested(8), true},
      {nested(9), false},
      {std::string(15000, '['), false},  // the parser's own limit would throw here
      {std::string(200000, '{'), false},
      {"[\"[[[[[[[[[[[[[[[[[[[[\"]", true},  // brackets inside a string do not nest
      {"[\"\\\"[[[[[[[[[[[[[\"]", true},     // nor after an escaped quote
      {"{\"a\":1}", true},
      {"{\"a\":", false},
      {std::string(20 * 1024, ' ') + "{}", false},  // over the size of a message
  };
  for (const Case& c : cases) {
    // The trace keeps the first 40 characters, as some of the texts run to many thousands.
    SCOPED_TRACE(c.text.substr(0, 40));
    // Starts from a value that none of the texts produces, so a reader that clears or partly fills
    // its output before failing is caught by the comparison below.
    Json::Value v(7);
    EXPECT_EQ(utils::parseBoundedJson(c.text, v, utils::kPeerMessageBounds), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v, Json::Value(7)) << "untouched on failure";
    }
  }
  // Documents allow comments and deeper nesting.
  Json::Value v;
  EXPECT_TRUE(utils::parseBoundedJson("// kept\n" + nested(150), v, utils::kDocumentBounds));
  // Together with the line above, this places the document depth limit somewhere from 150 to 200
  // levels, well over that of peer messages.
  EXPECT_FALSE(utils::parseBoundedJson(nested(201), v, utils::kDocumentBounds));
}

TEST(MessageRules, EveryCommandHasItsRuleAndCaseDoesNotMatter) {
  // The loop stops one short of kKindCount, so the last value of Kind is not asked for a command
  // of its own.
  for (int k = 0; k < kKindCount - 1; ++k) {
    const Rule& r = ruleOf(static_cast<Kind>(k));
    // Looking a rule up by its kind must give back the same kind, so a rule table that falls out
    // of order with the Kind enum fails here.
    EXPECT_EQ(static_cast<int>(r.kind), k);
    std::string upper = r.command;
    // std::toupper is undefined for negative values other than EOF, and plain char may be signed,
    // hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Finding the rule by its upper-case command must lead back to the same kind. Two rules
    // sharing one command would fail here too, because the lookup can return just one of them.
    EXPECT_EQ(ruleOfCommand(upper).kind, r.kind) << r.command;
  }
  // The trailing space is enough to make the command unknown: names are matched whole, without
  // trimming.
  EXPECT_EQ(ruleOfCommand("msg_main_giveup ").kind, Kind::Unknown);
  EXPECT_EQ(ruleOfCommand("").kind, Kind::Unknown);
}

// A turn end that passes both the value bounds and the table check of a four-ball match. The
// adjacent literals join into one JSON text. The closest pair, balls 0 and 1, is about 70.7 apart,
// and ball 3 is alive, which is what makes the same text fail in three-cushion further down.
const char kGoodTurnEnd4[] =
    R"({"command":"msg_main_trunend","ballcnt":4,"balllist":[)"
    R"({"index":0,"ball_x":100,"ball_y":200,"alive":true},{"index":1,"ball_x":150,"ball_y":250,"alive":true},)"
    R"({"index":2,"ball_x":300,"ball_y":600,"alive":true},{"index":3,"ball_x":206,"ball_y":528,"alive":true}]})";

// The shape and the bounds of every value, whatever the match.
TEST(MessageRules, ValuesOutsideTheirBoundsDropTheWholeMessage) {
  // Some rows differ by one property. A spin of (30, -40) has length 50 and passes, while (45, 45)
  // has length about 63.6 and is dropped. The number 3e38 still fits in a float and 1e39 does not,
  // so both a huge finite value and one that would overflow are covered.
  struct Case {
    const char* text;
    // Drop::None is the result for an accepted message; the other values give the reason for
    // refusing it.
    Drop drop;
  } cases[] = {
      {"not json", Drop::NotJson},
      {"[1]", Drop::NotJson},
      {R"({"command":"msg_main_nothing"})", Drop::Unknown},
      {R"({"command":7})", Drop::Unknown},
      {R"({"command":"msg_main_init","x":5.5,"y":6.5})", Drop::None},
      {R"({"command":"msg_main_init","x":50,"y":6.5})", Drop::Bounds},
      {R"({"command":"msg_main_init","x":5.5})", Drop::Bounds},  // a missing speed reads 0
      {R"({"command":"msg_main_control","cue_x":0.6,"cue_y":0.8,"cue_ang":53,"spin_x":30,"spin_y":-40,"power":100})",
       Drop::None},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90})", Drop::None},              // aim only
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":150})", Drop::None},  // taken as 100
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"spin_x":3e38})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"spin_x":45,"spin_y":45})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"spin_y":1e39})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":0,"cue_ang":90,"power":50})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":1e30,"cue_y":0,"cue_ang":90})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":1e30})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":-1})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":"50"})", Drop::Bounds},
      {R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":40.5})", Drop::Bounds},
      {kGoodTurnEnd4, Drop::None},
      {R"({"command":"msg_main_trunend","ballcnt":1000000000,"balllist":[]})", Drop::Bounds},
      {R"({"command":"msg_main_trunend","ballcnt":4})", Drop::Bounds},
      {R"({"command":"msg_main_ball","index":1,"x":120,"y":300})", Drop::None},
      {R"({"command":"msg_main_ball","index":4,"x":120,"y":300})", Drop::Bounds},
      {R"({"command":"msg_main_ball","index":1,"x":3e38,"y":300})", Drop::Bounds},
      {R"({"command":"msg_main_ball","index":1,"x":120,"y":700})", Drop::Bounds},  // past the top cushion
      {R"({"command":"msg_main_targethole","targetHoleIndex":9})", Drop::Bounds},
      {R"({"command":"sendsavedata","win3":1,"lose3":2,"win4":3,"lose4":4,"ver":2,"country":"fr"})", Drop::None},
      {R"({"command":"sendsavedata","win3":-1,"ver":2})", Drop::Bounds},
      {R"({"command":"sendsavedata","win3":1e12,"ver":2})", Drop::Bounds},
      {R"({"command":"sendmydata","name":"bob","id":"bob"})", Drop::None},
      {R"({"command":"sendmydata","name":["bob"]})", Drop::Bounds},
      {R"({"command":"msg_main_giveup","extra":[1,2,3]})", Drop::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Message m;
    // The second parse sits in the failure message, which gtest evaluates only when the comparison
    // fails.
    EXPECT_EQ(parse(c.text, m), c.drop) << dropName(parse(c.text, m));
  }
  // The table above shows only that a power of 150 is accepted; this checks that the stored value
  // is capped at kMaxPower. Too much power is capped, whereas the negative power above drops the
  // message.
  Message m;
  ASSERT_EQ(parse(R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":150})", m), Drop::None);
  EXPECT_EQ(m.power, kMaxPower);
}

// An unusable country costs only the country: the message itself is still accepted, and the field
// reads as empty. Accepted letters keep their case, as "USA" shows. The last row is three bytes
// long, a "d" and a two-byte UTF-8 letter, so counting bytes without checking for ASCII letters
// would let it through.
TEST(MessageRules, TheCountryIsTwoOrThreeLettersOrNothing) {
  struct Case {
    const char* given;
    const char* kept;
  } cases[] = {{"fr", "fr"},          {"USA", "USA"}, {"", ""},     {"f", ""},
               {"../../outside", ""}, {"f/", ""},     {"abcd", ""}, {"d\xc3\xa9", ""}};
  for (const Case& c : cases) {
    Message m;
    // The given text is pasted between the quotes without escaping, so a new case must not contain
    // a quote or a backslash.
    ASSERT_EQ(parse(std::string(R"({"command":"sendsavedata","ver":2,"country":")") + c.given + "\"}", m), Drop::None);
    EXPECT_EQ(m.country, c.kept) << c.given;
  }
  Message m;
  // A value of the wrong type is treated like an unusable text, not as a reason to drop the
  // message.
  ASSERT_EQ(parse(R"({"command":"sendsavedata","ver":2,"country":{"a":1}})", m), Drop::None);
  EXPECT_EQ(m.country, "");
}

// The second argument tells whether the game is four-ball, and ball 3 must be in play exactly when
// it is. Touching is allowed and overlap is not. With the left cushion at 49 and a ball radius of
// 14.6, a centre at x 63.6 touches and one at 59 is inside. Two centres 29.2 apart touch, and 20
// apart overlap.
TEST(MessageRules, OnlyTheGamesBallsOnTheClothAndApartMakeATable) {
  const BallSpot four[4] = {{100, 200, true}, {150, 250, true}, {300, 600, true}, {206, 528, true}};
  EXPECT_TRUE(isPossibleTable(four, true));
  EXPECT_FALSE(isPossibleTable(four, false)) << "ball 3 in play in three-cushion";
  BallSpot three[4] = {{100, 200, true}, {150, 250, true}, {300, 600, true}, {206, 1528, false}};
  EXPECT_TRUE(isPossibleTable(three, false)) << "the position of a ball out of play is not looked at";
  EXPECT_FALSE(isPossibleTable(three, true));
  struct Case {
    const char* what;
    int ball;
    BallSpot spot;
    bool ok;
  } cases[] = {
      {"touching the left cushion", 0, {49 + 14.6f, 400, true}, true},
      {"into the left cushion", 0, {49 + 10.0f, 400, true}, false},
      {"past the bottom cushion", 1, {200, 20, true}, false},
      {"far outside", 2, {3e38f, 400, true}, false},
      {"touching ball 0", 1, {100 + 29.2f, 200, true}, true},
      {"into ball 0", 1, {100 + 20.0f, 200, true}, false},
      {"on ball 0", 2, {100, 200, true}, false},
  };
  for (const Case& c : cases) {
    // Each case moves one ball on a fresh copy of the good table, so a refusal can come only from
    // that ball's new spot.
    BallSpot t[4] = {four[0], four[1], four[2], four[3]};
    t[c.ball] = c.spot;
    EXPECT_EQ(isPossibleTable(t, true), c.ok) << c.what;
  }
  // Every centre lies on the cloth here, so only the distance between the balls can refuse this
  // table.
  const BallSpot onePoint[4] = {{200, 300, true}, {200, 300, true}, {200, 300, true}, {200, 300, true}};
  EXPECT_FALSE(isPossibleTable(onePoint, true));
}

// Facts for a four-ball match with a valid rack on the table. The fields not set here keep their
// defaults, and the tests below rely on those, changing single facts to show what each one
// decides. Changing a default in Facts can therefore change the expected results.
Facts factsFor(GameSt state, bool senderInTurn) {
  Facts f;
  f.state = state;
  f.senderInTurn = senderInTurn;
  f.fourBall = true;
  // The placement cases are measured against these spots: (239, 210) is 10 away from ball 0 and
  // overlaps it, while (120, 300) is clear of all the balls.
  const BallSpot rack[4] = {{239, 200, true}, {206, 611, true}, {206, 200, true}, {206, 528, true}};
  for (int i = 0; i < 4; ++i) f.table[i] = rack[i];
  return f;
}

// Who sends which message in which state: each message is taken where a match sends it and
// dropped elsewhere.
TEST(MessageRules, EachMessageIsTakenOnlyFromItsSenderInItsStates) {
  const std::string shot = R"({"command":"msg_main_control","cue_x":0,"cue_y":1,"cue_ang":90,"power":40})";
  struct Case {
    const char* what;
    std::string text;
    GameSt state;
    // Whether the message comes from the player whose turn it is, not whether this device is in
    // turn.
    bool senderInTurn;
    Drop drop;
  } cases[] = {
      {"a shot in the sender's aim", shot, GAMEST_AIM, true, Drop::None},
      {"a shot on the other's turn", shot, GAMEST_AIM, false, Drop::Sender},
      {"a shot during a running shot", shot, GAMEST_SHOT, true, Drop::State},
      {"a shot while the shooter waits", shot, GAMEST_WAIT_ACK, true, Drop::State},
      {"a shot on the result screen", shot, GAMEST_RESULT, true, Drop::State},
      {"a shot during a replay", shot, GAMEST_REPLAY, true, Drop::State},
      {"the turn end of the sender's shot", kGoodTurnEnd4, GAMEST_SHOT, true, Drop::None},
      {"a turn end before any shot", kGoodTurnEnd4, GAMEST_AIM, true, Drop::State},
      {"a turn end of the other's shot", kGoodTurnEnd4, GAMEST_SHOT, false, Drop::Sender},
      {"a time-over while aiming", R"({"command":"msg_main_timeover"})", GAMEST_AIM, true, Drop::None},
      {"a time-over on the other's turn", R"({"command":"msg_main_timeover"})", GAMEST_AIM, false, Drop::Sender},
      {"a time-over during a shot", R"({"command":"msg_main_timeover"})", GAMEST_SHOT, true, Drop::State},
      {"an opening end while breaking", R"({"command":"msg_main_init_end"})", GAMEST_OPENING, false, Drop::None},
      {"an opening end mid-game", R"({"command":"msg_main_init_end"})", GAMEST_AIM, false, Drop::State},
      {"an opening from the breaker's side", R"({"command":"msg_main_init_end"})", GAMEST_OPENING, true, Drop::Sender},
      {"a ball in hand placed before a shot", R"({"command":"msg_main_ball","index":1,"x":120,"y":300})", GAMEST_AIM,
       true, Drop::State},
      {"a ball in hand placed", R"({"command":"msg_main_ball","index":1,"x":120,"y":300})", GAMEST_MOVE_BALL, true,
       Drop::None},
      {"another ball than the cue ball placed", R"({"command":"msg_main_ball","index":2,"x":120,"y":300})",
       GAMEST_MOVE_BALL, true, Drop::Bounds},
      {"a ball placed onto another", R"({"command":"msg_main_ball","index":1,"x":239,"y":210})", GAMEST_MOVE_BALL, true,
       Drop::Bounds},
      {"a pocket outside the choice", R"({"command":"msg_main_targethole","targetHoleIndex":1})", GAMEST_AIM, true,
       Drop::State},
      {"a give-up in any state", R"({"command":"msg_main_giveup"})", GAMEST_RESULT, false, Drop::None},
      {"a retry before the game is over", R"({"command":"msg_main_retry"})", GAMEST_AIM, false, Drop::State},
      {"a pause during the shot", R"({"command":"msg_main_pause"})", GAMEST_SHOT, false, Drop::None},
      {"a pause while paused", R"({"command":"msg_main_pause"})", GAMEST_PAUSE, false, Drop::State},
      {"a pause on the result screen", R"({"command":"msg_main_pause"})", GAMEST_RESULT, false, Drop::State},
      {"a resume of a pause of this device's own", R"({"command":"msg_main_resume"})", GAMEST_PAUSE, false,
       Drop::Sender},
      {"a ping in any state", R"({"command":"ping"})", GAMEST_WAIT_INIT, false, Drop::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The facts are rebuilt for each case, so no case depends on the order of the rows.
    Facts f = factsFor(c.state, c.senderInTurn);
    Message m;
    // Unlike parse, read also weighs the match facts, so a well-formed message can still be
    // dropped for its state or its sender.
    EXPECT_EQ(read(c.text, f, m), c.drop) << dropName(read(c.text, f, m));
  }

  // What the match knows decides too.
  Message m;
  Facts f = factsFor(GAMEST_WAIT_INIT, false);
  const std::string opening = R"({"command":"msg_main_init","x":5.5,"y":6.5})";
  EXPECT_EQ(read(opening, f, m), Drop::Sender) << "this device hosts";
  f.senderIsHost = true;
  EXPECT_EQ(read(opening, f, m), Drop::None);
  // The sender stays the host here, so the changed state alone turns the accepted opening into a
  // refused one.
  f.state = GAMEST_AIM;
  EXPECT_EQ(read(opening, f, m), Drop::State) << "a replayed opening mid-game";

  f = factsFor(GAMEST_SHOT, true);
  f.turnEndKept = true;
  EXPECT_EQ(read(kGoodTurnEnd4, f, m), Drop::Repeated);
  // Cleared again so that the next check reaches the table rule instead of stopping at the repeat.
  f.turnEndKept = false;
  f.fourBall = false;
  EXPECT_EQ(read(kGoodTurnEnd4, f, m), Drop::Bounds) << "ball 3 in play in three-cushion";

  const std::string ack = R"({"command":"msg_main_trunend_Ack"})";
  f = factsFor(GAMEST_WAIT_ACK, false);
  EXPECT_EQ(read(ack, f, m), Drop::Repeated) << "none awaited";
  f.ackAwaited = true;
  EXPECT_EQ(read(ack, f, m), Drop::None);
  // The acknowledgement is still marked as awaited, so this refusal comes from the state alone.
  f.state = GAMEST_RESULT;
  EXPECT_EQ(read(ack, f, m), Drop::State) << "after the result";

  f = factsFor(GAMEST_RESULT, false);
  f.gameOver = true;
  EXPECT_EQ(read(R"({"command":"msg_main_retry"})", f, m), Drop::None);
  f = factsFor(GAMEST_AIM, false);
  f.peerPauseLeft = false;
  EXPECT_EQ(read(R"({"command":"msg_main_pause"})", f, m), Drop::State) << "the pauses' time is used up";
  f = factsFor(GAMEST_PAUSE, false);
  // A resume is taken from the peer only when the pause was the peer's; the same message with this
  // unset is dropped for its sender in the table above.
  f.pausedByPeer = true;
  EXPECT_EQ(read(R"({"command":"msg_main_resume"})", f, m), Drop::None);
}

TEST(MessageRules, EachKindOfDropIsReportedOnceAndCountedAlways) {
  // The counters outlive a single test run, so the test measures from the count it finds. On a
  // first run the count is 0 and the first note reports true; if the test is repeated in the same
  // process, the count is already above 0 and false is expected.
  const long before = dropCount(Kind::Pause, Drop::Repeated);
  const bool first = noteDrop(Kind::Pause, Drop::Repeated);
  EXPECT_EQ(first, before == 0);
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(noteDrop(Kind::Pause, Drop::Repeated));
  // One first note plus 1000 repeats make 1001: the notes that return false are still counted.
  EXPECT_EQ(dropCount(Kind::Pause, Drop::Repeated), before + 1001);
}

}  // namespace
