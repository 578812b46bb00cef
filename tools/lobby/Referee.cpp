#include "Referee.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/Ball3GameEngineController.h"

namespace lobby {

using vantelo::Ball3GameEngine;

namespace {

constexpr float kPpm = vantelo::b2table::PTM_RATIO;
constexpr float kSpinScale = 14.6f / 66.0f;  // spin control pixels to the engine's spin unit
constexpr float kFrame = 1.0f / 60.0f;       // a headless frame, as the games step their tables
// A shot rests within seconds; a table that never rests is a fault of the shot, not a long shot.
constexpr int kMaxFrames = 60 * 120;
constexpr int kPointsToWin = 5;
// What a finger can give: the spin point stays within 56 px of the control's centre (a drag out of
// the dead zone may add up to 11 more); the aim is a unit vector; power 0 (aim only) to 100.
constexpr float kMaxSpin = 70.0f;
constexpr float kMinAim = 1e-3f;
constexpr float kMaxAim = 1e3f;
constexpr double kMaxAngle = 1e6;

const b2Vec2 kRack4Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
const b2Vec2 kRack3Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 528), b2Vec2(206, 200), b2Vec2(206, 1528)};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

uint32_t bitsOf(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A JSON number as the games read it: a double converted to float. Missing or not a number: false.
bool readFloat(const Json::Value& v, float& out) {
  if (!v.isNumeric()) return false;
  const double d = v.asDouble();
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
  out = static_cast<float>(d);
  return std::isfinite(out);
}

// The opening speeds the match host can draw: (r mod span + base) / 10 + add.
bool isOpeningSpeed(float v, int span, int base, float add) {
  for (int k = 0; k < span; ++k) {
    if (bitsOf(static_cast<float>(k + base) / 10.0f + add) == bitsOf(v)) return true;
  }
  return false;
}

bool isScoring(int engineKind, int result) {
  if (result == vantelo::TURN_BANK_SCORE || result == vantelo::TURN_CUSHION_SCORE) return true;
  return engineKind == vantelo::GAMEKIND_4BALL && result == vantelo::TURN_SCORE;
}

}  // namespace

// The match controller as the engine reads it in an online match: the cue ball of the player in
// turn, the aim overlap of that player's cue; no bonus targets in a match of two.
class RefereeTable final : public vantelo::Ball3GameEngineController {
 public:
  explicit RefereeTable(unsigned engineKind) : engine(engineKind, nullptr, this) {
    engine.setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  }

  int getTurnCueBall() const override { return cueBall; }
  float getTurnAimOverlap() const override { return overlap; }
  vantelo::GameMode getGameMode() const override { return vantelo::GAMEMODE_ONLINE; }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}

  // Steps at the games' frame until every ball rests; false when the table never rests.
  bool runToRest(float dt) {
    for (int frames = 0; engine.isRunning(); ++frames) {
      if (frames >= kMaxFrames) return false;
      engine.tick(dt);
    }
    return true;
  }

  Ball3GameEngine engine;
  int cueBall = 0;
  float overlap = 0.0f;
  // Each side's cue: the aim and spin of its last message this turn.
  b2Vec2 spin[2] = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f)};
  // The turn end the shooter must send, as this table has it.
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
  bool alive[4] = {false, false, false, false};
  int result = 0;
};

Referee::Referee(int kind, bool rebuilt)
    : m_nKind(kind == 4 ? 4 : 3), m_phase(rebuilt ? Phase::Unknown : Phase::PreGame) {}

Referee::~Referee() = default;

bool Referee::readObject(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder b;
  b["allowComments"] = false;
  b["strictRoot"] = true;
  b["stackLimit"] = 16;
  b["failIfExtra"] = true;
  b["rejectDupKeys"] = true;
  b["allowSpecialFloats"] = false;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) return false;
  } catch (const std::exception&) {  // the depth limit throws
    return false;
  }
  return out.isObject();
}

bool Referee::gameUnderWay() const {
  return m_phase == Phase::Opening || m_phase == Phase::Aim || m_phase == Phase::Shot;
}

void Referee::bothStarted() {
  if (m_phase == Phase::PreGame) m_phase = Phase::WaitInit;
}

Verdict Referee::onMessage(int side, const std::string& text) {
  side = side ? 1 : 0;
  Verdict v;
  Json::Value m;
  if (!readObject(text, m)) {
    // Text that is not an object is no message of the game, which drops it; text that opens like
    // JSON and does not parse within the bounds is not let through to a reader at all.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) v.kind = Verdict::Drop;
    return v;
  }
  const std::string cmd = m["command"].isString() ? lower(m["command"].asString()) : std::string();
  if (cmd == "ping" || cmd == "pingack") return v;
  if (cmd == "sendmydata") {
    v.kind = Verdict::Foul;
    v.reason = "sent the lobby's own record of a player";
    return v;
  }
  if (cmd == "sendsavedata") return v;  // the lobby puts its own record in (Lobby::sendMessage)
  if (m_phase == Phase::Unknown) {
    if (cmd == "msg_main_init") {
      m_nHost = side;
      m_nBreaker = -1;  // learnt from the opening's end
      m_phase = Phase::WaitInit;
      return onInit(side, m);
    }
    return v;
  }
  if (m_phase == Phase::PreGame) {
    if (cmd == "msg_main_init") {
      m_phase = Phase::WaitInit;
      return onInit(side, m);
    }
    return v;  // before the match starts nothing here reaches a table
  }
  if (cmd == "msg_main_init") return onInit(side, m);
  if (cmd == "msg_main_init_end") {
    if (m_phase != Phase::Opening || (m_nBreaker >= 0 && side == m_nBreaker)) {
      v.kind = Verdict::Foul;
      v.reason = "ended an opening it could not end";
      return v;
    }
    if (m_nBreaker < 0) m_nBreaker = side ^ 1;
    m_nTurnSide = m_nBreaker;
    m_pTable->engine.setTurnIndex(m_nTurnSide);
    m_phase = Phase::Aim;
    return v;
  }
  if (cmd == "msg_main_control") return onControl(side, m);
  if (cmd == "msg_main_timeover") return onTimeOver(side);
  if (cmd == "msg_main_trunend") return onTurnEnd(side, m);
  if (cmd == "msg_main_trunend_ack") {
    if (!m_bAckDue || side != m_nAckFrom) {
      v.kind = Verdict::Foul;
      v.reason = "acknowledged a turn end it was not sent";
      return v;
    }
    m_bAckDue = false;
    return v;
  }
  if (cmd == "msg_main_giveup") {
    if (m_phase == Phase::Opening || m_phase == Phase::Aim || m_phase == Phase::Shot) return decide(v, side ^ 1);
    return v;  // after the game: the other game leaves for its title
  }
  if (cmd == "msg_main_retry") {
    if (m_phase != Phase::GameOver) return v;  // kept by the other game; it counts once the game is over
    m_bRetry[side] = true;
    if (m_bRetry[0] && m_bRetry[1]) m_phase = Phase::WaitInit;
    return v;
  }
  // Pause, resume, ball in hand and pocket choice: no turn of these games sends them; the end
  // message does nothing. None reaches the other table.
  v.kind = Verdict::Drop;
  return v;
}

Verdict Referee::onInit(int side, const Json::Value& m) {
  Verdict v;
  if (m_phase == Phase::Opening && m_nGames == 1 && side != m_nHost) {
    // Both games took the host's part: their records told them different stories. Not a cheat.
    v.kind = Verdict::NoContest;
    v.reason = "both games opened the first game";
    return v;
  }
  if (m_phase != Phase::WaitInit || (m_nHost >= 0 && side != m_nHost)) {
    v.kind = Verdict::Foul;
    v.reason = "sent an opening out of its place";
    return v;
  }
  float a = 0.0f, b = 0.0f;
  if (!readFloat(m["x"], a) || !readFloat(m["y"], b) || !isOpeningSpeed(a, 70, 30, 0.7f) ||
      !isOpeningSpeed(b, 50, 50, 0.5f)) {
    v.kind = Verdict::Foul;
    v.reason = "sent opening speeds no game draws";
    return v;
  }
  if (m_nHost < 0) {
    m_nHost = side;
    m_nBreaker = side;  // the match host breaks the first game
  }
  newGame(a, b);
  ++m_nGames;
  m_phase = Phase::Opening;
  return v;
}

void Referee::newGame(float velA, float velB) {
  // The table (a physics world of its own) is made with the room's first opening: a room that never
  // plays costs nothing.
  if (!m_pTable)
    m_pTable = std::make_unique<RefereeTable>(m_nKind == 4 ? vantelo::GAMEKIND_4BALL : vantelo::GAMEKIND_3BALL);
  RefereeTable& t = *m_pTable;
  Ball3GameEngine& e = t.engine;
  const bool threeBall = m_nKind == 3;
  e.setBall(velA, velB);
  e.setInitScore(kPointsToWin, kPointsToWin);
  // Engine slots are sides; ball 0 is the breaker's.
  e.setTurnIndex(m_nBreaker >= 0 ? m_nBreaker : 0);
  t.cueBall = 0;
  t.overlap = 0.0f;
  const b2Vec2* rack = threeBall ? kRack3Ball : kRack4Ball;
  for (int i = 0; i < 4; ++i) e.setBallPos(i, rack[i].x, rack[i].y);
  if (threeBall) e.ballRemove(3);
  e.applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
  const b2Vec2 vel[4] = {b2Vec2(velA, velB), b2Vec2(velB, velA), b2Vec2(-velA, velB), b2Vec2(-velB, velA)};
  for (int i = 0; i < (threeBall ? 3 : 4); ++i) {
    if (b2Body* body = e.getBallBody(i)) body->SetLinearVelocity(vel[i]);
  }
  t.runToRest(3.0f * kFrame);  // the opening runs at triple speed
  e.procTurnHoleBall();
  m_bRetry[0] = m_bRetry[1] = false;
  m_bAckDue = false;
}

Verdict Referee::onControl(int side, const Json::Value& m) {
  Verdict v;
  // The shooter's game still sends spin changes (power 0) while its shot rolls; they only set its cue.
  const bool aimDuringShot =
      m_phase == Phase::Shot && side == m_nTurnSide && m["power"].isInt() && m["power"].asInt() == 0;
  if ((m_phase != Phase::Aim && !aimDuringShot) || side != m_nTurnSide) {
    v.kind = Verdict::Foul;
    v.reason =
        m_phase == Phase::Aim || m_phase == Phase::Shot ? "aimed or shot out of turn" : "aimed or shot outside a turn";
    return v;
  }
  float cx = 0, cy = 0, sx = 0, sy = 0, ang = 0;
  const Json::Value& power = m["power"];
  const bool numbers = readFloat(m["cue_x"], cx) && readFloat(m["cue_y"], cy) && readFloat(m["cue_ang"], ang) &&
                       readFloat(m["spin_x"], sx) && readFloat(m["spin_y"], sy) && (power.isNull() || power.isInt());
  const float aim = b2Vec2(cx, cy).Length();
  const int p = power.isInt() ? power.asInt() : 0;
  if (!numbers || !(aim >= kMinAim && aim <= kMaxAim) || std::fabs(ang) > kMaxAngle ||
      !(b2Vec2(sx, sy).Length() <= kMaxSpin) || p < 0 || p > 100) {
    v.kind = Verdict::Foul;
    v.reason = "sent an aim, spin or power no cue gives";
    return v;
  }
  RefereeTable& t = *m_pTable;
  t.spin[side].Set(sx, sy);
  if (p == 0) return v;

  // The shot as the receiving game replays it: the cue takes the aim as sent, its guide line
  // finds the overlap, and the force is the power along the normalized aim.
  Ball3GameEngine& e = t.engine;
  const int cueBall = side == m_nBreaker ? 0 : 1;
  const b2Vec2 dir(cx, cy);
  t.cueBall = cueBall;
  t.overlap = std::fabs(e.findAimContact(cueBall, dir).overlapPx);
  b2Vec2 n = dir;
  n.Normalize();
  const float fp = static_cast<float>(p);
  e.applyForce(cueBall, fp * n.x, fp * n.y, sx * kSpinScale, sy * kSpinScale);
  t.spin[side].SetZero();
  return playToRest();
}

// The shot just applied, played to rest: its turn result and where the balls lie, which the
// shooter's turn end must match. A shot that never rests is a foul.
Verdict Referee::playToRest() {
  Verdict v;
  RefereeTable& t = *m_pTable;
  Ball3GameEngine& e = t.engine;
  ++m_nShots;
  if (!t.runToRest(kFrame)) {
    v.kind = Verdict::Foul;
    v.reason = "played a shot that never rests";
    return v;
  }
  m_phase = Phase::Shot;
  t.result = static_cast<int>(e.checkTurnResult());
  for (int i = 0; i < 4; ++i) {
    b2Body* body = e.getBallBody(i);
    t.x[i] = body ? body->GetPosition().x * kPpm : 0.0f;
    t.y[i] = body ? body->GetPosition().y * kPpm : 0.0f;
    t.alive[i] = body && Ball3GameEngine::getBallData(body)->inPlay;
  }
  for (int i = 0; i < 4; ++i) e.setBallPos(i, t.x[i], t.y[i]);
  return v;
}

Verdict Referee::onTimeOver(int side) {
  Verdict v;
  if (m_phase != Phase::Aim || side != m_nTurnSide) {
    v.kind = Verdict::Foul;
    v.reason = "ran out of time out of turn";
    return v;
  }
  // The zero-force shot of a time-out: ball 0 with the cue's spin, judged for the cue ball in turn.
  RefereeTable& t = *m_pTable;
  Ball3GameEngine& e = t.engine;
  t.cueBall = side == m_nBreaker ? 0 : 1;
  e.applyForce(0, 0.0f, 0.0f, t.spin[side].x * kSpinScale, t.spin[side].y * kSpinScale);
  t.spin[side].SetZero();
  return playToRest();
}

Verdict Referee::onTurnEnd(int side, const Json::Value& m) {
  Verdict v;
  if (m_phase != Phase::Shot || side != m_nTurnSide) {
    v.kind = Verdict::Foul;
    v.reason = "sent a turn end out of its place";
    return v;
  }
  RefereeTable& t = *m_pTable;
  const Json::Value& list = m["balllist"];
  bool same = m["ballcnt"].isInt() && m["ballcnt"].asInt() == 4 && list.isArray() && list.size() == 4;
  for (Json::ArrayIndex i = 0; same && i < 4; ++i) {
    const Json::Value& ball = list[i];
    float bx = 0, by = 0;
    same = ball.isObject() && ball["index"].isInt() && ball["index"].asInt() == static_cast<int>(i) &&
           readFloat(ball["ball_x"], bx) && readFloat(ball["ball_y"], by) && ball["alive"].isBool() &&
           ball["alive"].asBool() == t.alive[i] && bitsOf(bx) == bitsOf(t.x[i]) && bitsOf(by) == bitsOf(t.y[i]);
  }
  if (!same) {
    v.kind = Verdict::Foul;
    v.reason = "sent a turn end that is not the table's";
    return v;
  }
  ++m_nTurnEnds;
  // What reaches the other game is this table's turn end, nothing more.
  v.kind = Verdict::Replace;
  v.text = turnEndText();
  m_bAckDue = true;
  m_nAckFrom = side ^ 1;
  const unsigned engineKind = m_nKind == 4 ? vantelo::GAMEKIND_4BALL : vantelo::GAMEKIND_3BALL;
  if (t.result == vantelo::TURN_WIN) return decide(v, side);
  if (t.result != vantelo::TURN_BAD_KIND && !isScoring(static_cast<int>(engineKind), t.result)) {
    m_nTurnSide ^= 1;
    t.engine.setTurnIndex(m_nTurnSide);
  }
  m_phase = Phase::Aim;
  return v;
}

std::string Referee::expectedTurnEnd() const { return m_phase == Phase::Shot ? turnEndText() : std::string(); }

std::string Referee::turnEndText() const {
  const RefereeTable& t = *m_pTable;
  Json::Value out(Json::objectValue);
  out["command"] = "msg_main_trunend";
  out["ballcnt"] = 4;
  Json::Value balls(Json::arrayValue);
  for (int i = 0; i < 4; ++i) {
    Json::Value b(Json::objectValue);
    b["index"] = i;
    b["ball_x"] = static_cast<double>(t.x[i]);
    b["ball_y"] = static_cast<double>(t.y[i]);
    b["alive"] = t.alive[i];
    balls.append(b);
  }
  out["balllist"] = balls;
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  return Json::writeString(w, out);
}

Verdict Referee::decide(Verdict v, int winner) {
  v.winner = winner;
  m_phase = Phase::GameOver;
  m_nBreaker = winner;  // the winner breaks the next game
  m_bRetry[0] = m_bRetry[1] = false;
  return v;
}

int Referee::onLeave(int side) {
  if (!gameUnderWay()) return -1;
  m_phase = Phase::GameOver;
  return (side ? 1 : 0) ^ 1;
}

}  // namespace lobby
