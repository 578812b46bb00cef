// The table of in-game messages, fed arbitrary messages in arbitrary states of the match. The first
// bytes of an input make the facts of the receiving device (its state, who is in turn, the game,
// the flags and its table); the rest, split at newlines, are messages read in turn against them.
// Nothing may crash, throw or hang, and a message the table takes must hold only what a match can
// hold: a possible table, a shot a finger can give, a placement on the cloth, a sane record.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "multiplayer/MessageRules.h"

namespace {

using namespace vantelo::msgrules;

const vantelo::GameSt kStates[] = {
    vantelo::GAMEST_WAIT_INIT, vantelo::GAMEST_OPENING,  vantelo::GAMEST_OPENING_END, vantelo::GAMEST_START_EFFECT,
    vantelo::GAMEST_PAUSE,     vantelo::GAMEST_FREEBALL, vantelo::GAMEST_MOVE_BALL,   vantelo::GAMEST_CHOICE_POCKET,
    vantelo::GAMEST_AIM,       vantelo::GAMEST_SHOT,     vantelo::GAMEST_WAIT_ACK,    vantelo::GAMEST_MATCH_END,
    vantelo::GAMEST_GAME_OVER, vantelo::GAMEST_RESULT,   vantelo::GAMEST_REPLAY,
};

void check(bool ok) {
  if (!ok) std::abort();
}

bool finite(float v) { return std::isfinite(v); }

// What a taken message may hold, whatever the input was.
void checkTaken(const Message& m, const Facts& f) {
  const Rule& rule = ruleOf(m.kind);
  check(rule.kind == m.kind && m.kind != Kind::Unknown);
  check((rule.states & stateBit(f.state)) != 0);
  if (rule.sender == Sender::InTurn) check(f.senderInTurn);
  if (rule.sender == Sender::NotInTurn) check(!f.senderInTurn);
  if (rule.sender == Sender::Host) check(f.senderIsHost);
  switch (m.kind) {
    case Kind::Init:
      check(m.x >= kOpenVelAMin - 0.01f && m.x <= kOpenVelAMax + 0.01f);
      check(m.y >= kOpenVelBMin - 0.01f && m.y <= kOpenVelBMax + 0.01f);
      break;
    case Kind::Control:
      check(finite(m.cueX) && finite(m.cueY) && finite(m.cueAng) && finite(m.spinX) && finite(m.spinY));
      check(std::hypot(m.spinX, m.spinY) <= kMaxSpin + 1.0f);
      check(std::fabs(m.cueAng) <= kMaxAimAngle);
      check(std::hypot(m.cueX, m.cueY) >= kAimLengthMin);
      check(m.power >= 0 && m.power <= kMaxPower);
      break;
    case Kind::TurnEnd:
      check(!f.turnEndKept);
      check(isPossibleTable(m.balls, f.fourBall));
      for (const BallSpot& b : m.balls) check(finite(b.x) && finite(b.y));
      for (int i = 0; i < 4; ++i) check(m.balls[i].alive == (f.fourBall || i < 3));
      break;
    case Kind::TurnEndAck:
      check(f.ackAwaited);
      break;
    case Kind::BallPos:
      check(m.index == f.senderCueBall && isOnCloth(m.x, m.y));
      break;
    case Kind::TargetHole:
      check(m.index >= 0 && m.index <= kMaxPocket);
      break;
    case Kind::SaveData:
      check(m.win3 >= 0 && m.lose3 >= 0 && m.win4 >= 0 && m.lose4 >= 0);
      check(m.country.empty() || m.country.size() == 2 || m.country.size() == 3);
      for (char c : m.country) check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
      break;
    case Kind::MyData:
      check(m.name.size() <= kMaxNameLength && m.realName.size() <= kMaxNameLength && m.id.size() <= kMaxNameLength);
      break;
    case Kind::Retry:
      check(f.gameOver);
      break;
    case Kind::Resume:
      check(f.pausedByPeer);
      break;
    case Kind::Pause:
      check(f.peerPauseLeft);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Facts f;
  f.state = kStates[data[0] % (sizeof kStates / sizeof kStates[0])];
  const uint8_t flags = data[1];
  f.senderInTurn = flags & 1;
  f.senderIsHost = flags & 2;
  f.fourBall = flags & 4;
  f.gameOver = flags & 8;
  f.turnEndKept = flags & 16;
  f.ackAwaited = flags & 32;
  f.pausedByPeer = flags & 64;
  f.peerPauseLeft = flags & 128;
  f.senderCueBall = data[2] % 4;
  // This device's table: the racks' spots, each ball in play as the game has it.
  const float spots[4][2] = {{239, 200}, {206, 611}, {206, 200}, {206, 528}};
  for (int i = 0; i < 4; ++i) {
    f.table[i].x = spots[i][0];
    f.table[i].y = spots[i][1];
    f.table[i].alive = f.fourBall || i < 3;
  }
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
  size_t from = 0;
  while (from <= input.size()) {
    size_t to = input.find('\n', from);
    if (to == std::string::npos) to = input.size();
    Message m;
    const Drop shape = parse(input.substr(from, to - from), m);
    const Drop drop = shape != Drop::None ? shape : admit(m, f);
    if (drop == Drop::None) checkTaken(m, f);
    // A second reading of the same text gives the same answer.
    Message again;
    check(read(input.substr(from, to - from), f, again) == drop);
    from = to + 1;
  }
  return 0;
}
