/*
 * Turns the text of a peer's message into a checked Message and decides whether it may act on the
 * match. Everything hangs on one table with a row per Kind, giving command, permitted sender and
 * permitted states. parse needs no knowledge of the match: it finds the row by command and bounds
 * the members that kind carries. admit then holds the result against the receiver's Facts, and
 * read runs the two in that order, the first failed check giving the reason. The only state kept
 * between calls is the grid of drop counters, which is atomic.
 */
#include "multiplayer/MessageRules.h"

#include <json/json.h>

#include <atomic>
#include <cfloat>
#include <cmath>

#include "utils/BoundedJson.h"
#include "utils/utils.h"

namespace vantelo {
namespace msgrules {

namespace {

// State masks with one bit per GameSt value, so that one AND tests membership: GAMEST_AIM is 11
// and gives bit 2048. Ball placing and pocket choice (8 to 10) are in neither mask, so a Control
// or Pause arriving then is dropped as State.
constexpr uint32_t kAtRest = stateBit(GAMEST_OPENING_END) | stateBit(GAMEST_START_EFFECT) | stateBit(GAMEST_AIM);
constexpr uint32_t kRunning = stateBit(GAMEST_OPENING) | kAtRest | stateBit(GAMEST_SHOT) | stateBit(GAMEST_WAIT_ACK);

// In the order of Kind.
const Rule kRules[kKindCount] = {
    {Kind::Init, "msg_main_init", Sender::Host, stateBit(GAMEST_WAIT_INIT)},
    {Kind::InitEnd, "msg_main_init_end", Sender::NotInTurn, stateBit(GAMEST_OPENING)},
    {Kind::Control, "msg_main_control", Sender::InTurn, kAtRest},
    {Kind::TurnEnd, "msg_main_trunend", Sender::InTurn, stateBit(GAMEST_SHOT)},
    {Kind::TurnEndAck, "msg_main_trunend_Ack", Sender::Either, stateBit(GAMEST_WAIT_ACK)},
    {Kind::TimeOver, "msg_main_timeover", Sender::InTurn, stateBit(GAMEST_AIM)},
    {Kind::GiveUp, "msg_main_giveup", Sender::Either, kAnyState},
    {Kind::Retry, "msg_main_retry", Sender::Either, kAnyState},
    {Kind::BallPos, "msg_main_ball", Sender::InTurn, stateBit(GAMEST_FREEBALL) | stateBit(GAMEST_MOVE_BALL)},
    {Kind::TargetHole, "msg_main_targethole", Sender::InTurn, stateBit(GAMEST_CHOICE_POCKET)},
    {Kind::Pause, "msg_main_pause", Sender::Either, kRunning},
    {Kind::Resume, "msg_main_resume", Sender::Either, stateBit(GAMEST_PAUSE)},
    {Kind::End, "msg_main_end", Sender::Either, kAnyState},
    {Kind::Ping, "ping", Sender::Either, kAnyState},
    {Kind::PingAck, "pingack", Sender::Either, kAnyState},
    {Kind::SaveData, "sendsavedata", Sender::Either, kAnyState},
    {Kind::MyData, "sendmydata", Sender::Either, kAnyState},
    {Kind::Unknown, "", Sender::Either, 0u},
};

// Indexed by the value of Drop, so the order here must follow that enum.
const char* const kDropNames[kDropCount] = {"taken",        "not a message", "unknown command", "out of bounds",
                                            "wrong sender", "wrong state",   "repeated"};

// One counter per (kind, reason) pair; static storage starts them all at zero.
std::atomic<long> g_drops[kKindCount][kDropCount];

// Members: a missing one reads as 0, 0.0, false or ""; one of another type is out of bounds.
bool number(const Json::Value& object, const char* key, float& out) {
  // Looking up a missing key in a const value yields a null value and inserts nothing, so an
  // explicit JSON null reads the same as a missing member.
  const Json::Value& v = object[key];
  if (v.isNull()) {
    out = 0.0f;
    return true;
  }
  if (!v.isNumeric()) return false;
  const double d = v.asDouble();
  // The range is checked while the value is still a double, because converting one too large for a
  // float is undefined behaviour.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

bool integer(const Json::Value& object, const char* key, int& out) {
  const Json::Value& v = object[key];
  if (v.isNull()) {
    out = 0;
    return true;
  }
  // A number beyond the int range, such as 3000000000, fails here instead of wrapping.
  if (!v.isInt()) return false;
  out = v.asInt();
  return true;
}

bool boolean(const Json::Value& object, const char* key, bool& out) {
  const Json::Value& v = object[key];
  if (v.isNull()) {
    out = false;
    return true;
  }
  if (!v.isBool()) return false;
  out = v.asBool();
  return true;
}

bool text(const Json::Value& object, const char* key, std::string& out) {
  const Json::Value& v = object[key];
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (!v.isString()) return false;
  out = v.asString();
  // The limit counts bytes, not characters, so a name in a multi-byte encoding reaches it sooner.
  return out.size() <= kMaxNameLength;
}

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

bool count(const Json::Value& object, const char* key, int& out) {
  return integer(object, key, out) && out >= 0 && out <= kMaxRecordCount;
}

// Expects out.kind to be set already, as it selects the members to read. On a failure out may be
// partly filled, so its values count only when the result is None.
Drop parseMembers(const Json::Value& m, Message& out) {
  switch (out.kind) {
    case Kind::Init:
      if (!number(m, "x", out.x) || !number(m, "y", out.y)) return Drop::Bounds;
      // The small margin lets a speed drawn at the very edge survive conversion to text and back.
      // A missing speed reads as 0, which lies below both minimums and is refused.
      if (!within(out.x, kOpenVelAMin - 1e-3f, kOpenVelAMax + 1e-3f)) return Drop::Bounds;
      if (!within(out.y, kOpenVelBMin - 1e-3f, kOpenVelBMax + 1e-3f)) return Drop::Bounds;
      return Drop::None;
    case Kind::Control: {
      if (!number(m, "cue_x", out.cueX) || !number(m, "cue_y", out.cueY) || !number(m, "cue_ang", out.cueAng) ||
          !number(m, "spin_x", out.spinX) || !number(m, "spin_y", out.spinY) || !integer(m, "power", out.power)) {
        return Drop::Bounds;
      }
      const double aim = std::hypot(static_cast<double>(out.cueX), static_cast<double>(out.cueY));
      // Written as a negated range so that a NaN would be refused too. A missing direction has
      // length 0 and fails, while (0.6, 0.8) has length 1 and passes.
      if (!(aim >= kAimLengthMin && aim <= kAimLengthMax)) return Drop::Bounds;
      if (!(std::fabs(out.cueAng) <= kMaxAimAngle)) return Drop::Bounds;
      const double spin = std::hypot(static_cast<double>(out.spinX), static_cast<double>(out.spinY));
      // Half a pixel of slack for rounding: (39, 40) has length about 55.9 and passes, (40, 40)
      // about 56.57 and is refused.
      if (!(spin <= kMaxSpin + 0.5)) return Drop::Bounds;
      if (out.power < 0) return Drop::Bounds;
      // Too much power is capped, not refused: 130 becomes 100, but -1 drops the message.
      if (out.power > kMaxPower) out.power = kMaxPower;
      return Drop::None;
    }
    case Kind::TurnEnd: {
      int balls = 0;
      if (!integer(m, "ballcnt", balls)) return Drop::Bounds;
      const Json::Value& list = m["balllist"];
      // The list has four entries in either game; whether ball 3 may be alive is settled in admit,
      // which knows the game.
      if (balls != 4 || !list.isArray() || list.size() != 4u) return Drop::Bounds;
      for (int i = 0; i < 4; ++i) {
        const Json::Value& ball = list[static_cast<Json::ArrayIndex>(i)];
        int index = -1;
        BallSpot& spot = out.balls[i];
        // A missing index would read as 0 and pass for the first ball, hence the explicit
        // membership test.
        if (!ball.isObject() || !ball.isMember("index") || !integer(ball, "index", index) || index != i)
          return Drop::Bounds;
        if (!number(ball, "ball_x", spot.x) || !number(ball, "ball_y", spot.y) || !boolean(ball, "alive", spot.alive))
          return Drop::Bounds;
      }
      return Drop::None;
    }
    case Kind::BallPos:
      if (!integer(m, "index", out.index) || !number(m, "x", out.x) || !number(m, "y", out.y)) return Drop::Bounds;
      // Any of the four balls passes here; admit checks that it is the sender's cue ball.
      if (out.index < 0 || out.index > 3 || !isOnCloth(out.x, out.y)) return Drop::Bounds;
      return Drop::None;
    case Kind::TargetHole:
      if (!integer(m, "targetHoleIndex", out.index) || out.index < 0 || out.index > kMaxPocket) return Drop::Bounds;
      return Drop::None;
    case Kind::SaveData: {
      std::string country;
      if (!count(m, "win3", out.win3) || !count(m, "lose3", out.lose3) || !count(m, "win4", out.win4) ||
          !count(m, "lose4", out.lose4) || !integer(m, "ver", out.ver)) {
        return Drop::Bounds;
      }
      // A country that is not a code is no country; the record still counts.
      const Json::Value& c = m["country"];
      out.country = c.isString() ? cleanCountry(c.asString()) : std::string();
      return Drop::None;
    }
    case Kind::MyData:
      if (!text(m, "name", out.name) || !text(m, "realname", out.realName) || !text(m, "id", out.id))
        return Drop::Bounds;
      return Drop::None;
    default:
      return Drop::None;  // the messages without members; any extra member is not read
  }
}

}  // namespace

const Rule& ruleOf(Kind kind) {
  const int k = static_cast<int>(kind);
  // The kind is used directly as the row number, so rows and enum must stay in step. A value out
  // of range gets the last row, Unknown.
  return kRules[k >= 0 && k < kKindCount ? k : kKindCount - 1];
}

const Rule& ruleOfCommand(const std::string& command) {
  for (const Rule& r : kRules) {
    if (r.kind != Kind::Unknown && utils::iequals(command, r.command)) return r;
  }
  return kRules[kKindCount - 1];
}

const char* kindName(Kind kind) {
  const Rule& r = ruleOf(kind);
  return r.kind == Kind::Unknown ? "(unknown)" : r.command;
}

const char* dropName(Drop drop) {
  const int d = static_cast<int>(drop);
  return d >= 0 && d < kDropCount ? kDropNames[d] : "?";
}

bool isOnCloth(float x, float y) {
  // A centre may be 14.6 - 3 = 11.6 from a cushion line, so x runs from 60.6 to 351.4 and y from
  // 57.6 to 669.4.
  const float inset = kBallRadius - kRestTolerance;
  return within(x, kClothLeft + inset, kClothRight - inset) && within(y, kClothBottom + inset, kClothTop - inset);
}

bool areApart(float ax, float ay, float bx, float by) {
  const double dx = static_cast<double>(ax) - bx;
  const double dy = static_cast<double>(ay) - by;
  // Two radii less the tolerance, 29.2 - 3 = 26.2. Squares are compared, which saves the root.
  const double gap = 2.0 * kBallRadius - kRestTolerance;
  return dx * dx + dy * dy >= gap * gap;
}

bool isPossibleTable(const BallSpot balls[4], bool fourBall) {
  for (int i = 0; i < 4; ++i) {
    const bool inGame = fourBall || i < 3;
    if (balls[i].alive != inGame) return false;
    if (inGame && !isOnCloth(balls[i].x, balls[i].y)) return false;
  }
  // Each pair is tested once, and pairs with a ball out of play are skipped, so a leftover
  // position of ball 3 cannot spoil a three-cushion table.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      if (balls[i].alive && balls[j].alive && !areApart(balls[i].x, balls[i].y, balls[j].x, balls[j].y)) return false;
    }
  }
  return true;
}

std::string cleanCountry(const std::string& code) { return utils::countryCode(code); }

Drop parse(const std::string& text, Message& out) {
  // Clearing first keeps values of an earlier message out of a reused object. The kind is stored
  // before the members are read, so a Bounds drop can still be noted under its own kind.
  out = Message();
  Json::Value m;
  if (!utils::parseBoundedJson(text, m, utils::kPeerMessageBounds) || !m.isObject()) return Drop::NotJson;
  const Json::Value& c = m["command"];
  out.kind = ruleOfCommand(c.isString() ? c.asString() : std::string()).kind;
  if (out.kind == Kind::Unknown) return Drop::Unknown;
  try {
    return parseMembers(m, out);
  } catch (...) {
    return Drop::Bounds;  // the JSON library throws on conversions it cannot make; none is expected
  }
}

// Expects a message that parse accepted. Sender is checked before state, and the conditions
// special to a kind come last, which fixes the reason reported when several fail.
Drop admit(const Message& message, const Facts& f) {
  const Rule& rule = ruleOf(message.kind);
  if (rule.kind == Kind::Unknown) return Drop::Unknown;
  switch (rule.sender) {
    case Sender::InTurn:
      if (!f.senderInTurn) return Drop::Sender;
      break;
    case Sender::NotInTurn:
      if (f.senderInTurn) return Drop::Sender;
      break;
    case Sender::Host:
      if (!f.senderIsHost) return Drop::Sender;
      break;
    case Sender::Either:
      break;
  }
  if ((rule.states & stateBit(f.state)) == 0) return Drop::State;
  switch (message.kind) {
    case Kind::TurnEnd:
      // Tested before the table, so a second turn end counts as Repeated whatever it carries.
      if (f.turnEndKept) return Drop::Repeated;
      if (!isPossibleTable(message.balls, f.fourBall)) return Drop::Bounds;
      break;
    case Kind::TurnEndAck:
      if (!f.ackAwaited) return Drop::Repeated;
      break;
    case Kind::Retry:
      if (!f.gameOver) return Drop::State;
      break;
    case Kind::Pause:
      if (!f.peerPauseLeft) return Drop::State;
      break;
    case Kind::Resume:
      if (!f.pausedByPeer) return Drop::Sender;
      break;
    case Kind::BallPos: {
      if (message.index != f.senderCueBall || message.index < 0 || message.index > 3) return Drop::Bounds;
      for (int i = 0; i < 4; ++i) {
        const BallSpot& b = f.table[i];
        // The moved ball's own old place is skipped; otherwise a small move would collide with
        // itself.
        if (i != message.index && b.alive && !areApart(message.x, message.y, b.x, b.y)) return Drop::Bounds;
      }
      break;
    }
    default:
      break;
  }
  return Drop::None;
}

Drop read(const std::string& text, const Facts& facts, Message& out) {
  const Drop shape = parse(text, out);
  // When admit refuses, out still holds the parsed values, so callers must go by the result.
  return shape != Drop::None ? shape : admit(out, facts);
}

bool noteDrop(Kind kind, Drop drop) {
  const int k = static_cast<int>(kind);
  const int d = static_cast<int>(drop);
  if (k < 0 || k >= kKindCount || d < 0 || d >= kDropCount) return false;
  // fetch_add returns the count before the addition, so exactly one thread sees 0 for a pair. A
  // pair out of range is not counted and gives false.
  return g_drops[k][d].fetch_add(1) == 0;
}

long dropCount(Kind kind, Drop drop) {
  const int k = static_cast<int>(kind);
  const int d = static_cast<int>(drop);
  if (k < 0 || k >= kKindCount || d < 0 || d >= kDropCount) return 0;
  return g_drops[k][d].load();
}

}  // namespace msgrules
}  // namespace vantelo
