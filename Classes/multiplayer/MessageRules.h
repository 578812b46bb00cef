#pragma once
// The table of in-game messages: for each message, who may send it, the match states in which it
// is read, and the bounds of every value it carries. A message from the other device is first read
// (its shape and its numbers, whatever the match: `parse`), then admitted against what this device
// knows of the match (`admit`). What fails either is dropped and must change nothing.
//
// Plain code: the JSON library and the bounded reader only, no engine and no screen, so that
// anything that referees a match can read messages by the very same table.
#include <cstdint>
#include <string>

#include "multiplayer/MatchState.h"

namespace vantelo {
namespace msgrules {

enum class Kind : int {
  Init,        // msg_main_init: the opening speeds of a new game
  InitEnd,     // msg_main_init_end: the other device's opening has come to rest
  Control,     // msg_main_control: aim, spin and (power above 0) the shot
  TurnEnd,     // msg_main_trunend: the shooter's table at rest
  TurnEndAck,  // msg_main_trunend_Ack
  TimeOver,    // msg_main_timeover: the shooter's aiming time ran out
  GiveUp,      // msg_main_giveup
  Retry,       // msg_main_retry: a rematch asked for
  BallPos,     // msg_main_ball: the ball in hand placed
  TargetHole,  // msg_main_targethole: the pocket nominated
  Pause,       // msg_main_pause
  Resume,      // msg_main_resume
  End,         // msg_main_end: recognised, nothing to do
  Ping,
  PingAck,
  SaveData,  // sendsavedata: the sender's record
  MyData,    // sendmydata: names, from the service
  Unknown,   // any other command, or none
};
constexpr int kKindCount = static_cast<int>(Kind::Unknown) + 1;

// Who may send a message, seen from the device that receives it (the sender is always the other
// device): its player is the one in turn, it is not, either of the two, or it is the match host.
enum class Sender : int { InTurn, NotInTurn, Either, Host };

// Why a message was dropped.
enum class Drop : int {
  None,      // taken
  NotJson,   // not a JSON object within the bounds of a message
  Unknown,   // no command of the table
  Bounds,    // a value of the wrong type or outside its bounds, or an impossible table
  Sender,    // not from the side that may send it
  State,     // not read in the state the match is in
  Repeated,  // already taken once for this turn
};
constexpr int kDropCount = static_cast<int>(Drop::Repeated) + 1;

constexpr uint32_t stateBit(GameSt s) { return 1u << static_cast<unsigned>(s); }
constexpr uint32_t kAnyState = 0xffffffffu;

struct Rule {
  Kind kind;
  const char* command;  // compared without regard to letter case
  Sender sender;
  uint32_t states;  // stateBit of every state in which the message is read
};

// The rule of a kind; the rule of a command (Unknown's when none matches).
const Rule& ruleOf(Kind kind);
const Rule& ruleOfCommand(const std::string& command);
const char* kindName(Kind kind);
const char* dropName(Drop drop);

// ---- Bounds ------------------------------------------------------------------------------------

// The cloth: the inside of the cushion loop, and the balls on it, in pixels.
constexpr float kClothLeft = 49.0f;
constexpr float kClothRight = 363.0f;
constexpr float kClothBottom = 46.0f;
constexpr float kClothTop = 681.0f;
constexpr float kBallRadius = 14.6f;
// A ball at rest may sink this far into a cushion or another ball (the solver's slop and more).
constexpr float kRestTolerance = 3.0f;
// What a finger can give: the spin point's distance from the centre of the spin control, the power.
constexpr float kMaxSpin = 56.0f;
constexpr int kMaxPower = 100;
// The opening speeds the match host draws.
constexpr float kOpenVelAMin = 3.7f, kOpenVelAMax = 10.6f;
constexpr float kOpenVelBMin = 5.5f, kOpenVelBMax = 10.4f;
// The aim direction is a unit vector; the angle is degrees, turned without wrapping.
constexpr float kAimLengthMin = 0.5f, kAimLengthMax = 2.0f;
constexpr float kMaxAimAngle = 100000.0f;
constexpr int kMaxPocket = 5;
constexpr int kMaxRecordCount = 999999999;
constexpr size_t kMaxNameLength = 64;

struct BallSpot {
  float x = 0.0f;
  float y = 0.0f;
  bool alive = false;
};

// A ball centre (pixels) that lies on the cloth.
bool isOnCloth(float x, float y);
// Two ball centres far enough apart for two balls at rest.
bool areApart(float ax, float ay, float bx, float by);
// A table a game can hold: exactly the game's balls in play (ball 3 only in the 4-ball game), each
// on the cloth, no two overlapping. The positions of balls out of play are not looked at.
bool isPossibleTable(const BallSpot balls[4], bool fourBall);
// A country code as the game shows it: two or three ASCII letters, else nothing.
std::string cleanCountry(const std::string& code);

// ---- Messages ----------------------------------------------------------------------------------

// One message as read, its values within their bounds.
struct Message {
  Kind kind = Kind::Unknown;
  // Init: the two opening speeds. BallPos: the place of the ball.
  float x = 0.0f;
  float y = 0.0f;
  // Control. The power is 0..100 (a larger one is taken as 100).
  float cueX = 0.0f, cueY = 0.0f, cueAng = 0.0f, spinX = 0.0f, spinY = 0.0f;
  int power = 0;
  // TurnEnd: balls 0..3 in index order.
  BallSpot balls[4];
  // BallPos: the ball; TargetHole: the pocket.
  int index = 0;
  // SaveData. The country is cleaned (cleanCountry).
  int win3 = 0, lose3 = 0, win4 = 0, lose4 = 0, ver = 0;
  std::string country;
  // MyData.
  std::string name, realName, id;
};

// What the receiving device knows of the match when a message arrives.
struct Facts {
  GameSt state = GAMEST_WAIT_INIT;
  bool senderInTurn = false;  // the other device's player is the one in turn
  bool senderIsHost = false;  // the other device is the match host
  bool fourBall = true;       // the 4-ball game (else three-cushion)
  bool gameOver = false;      // this game has a winner or was given up
  bool turnEndKept = false;   // the turn end of the running shot has come already
  bool ackAwaited = false;    // this device waits for the acknowledgement of its turn end
  bool pausedByPeer = false;  // the pause is the other device's
  bool peerPauseLeft = true;  // the other device's pauses have time left in this game
  int senderCueBall = 1;      // the cue ball of the player in turn
  BallSpot table[4];          // this device's table
};

// Reads text as one message: Drop::None with `out` filled, or why it cannot be one. Never throws.
Drop parse(const std::string& text, Message& out);
// Whether a message read by parse may act now.
Drop admit(const Message& message, const Facts& facts);
// Both.
Drop read(const std::string& text, const Facts& facts, Message& out);

// One line per kind of drop: true the first time a (message, reason) pair is noted in this
// process, false after; every drop is counted. Safe from any thread.
bool noteDrop(Kind kind, Drop drop);
long dropCount(Kind kind, Drop drop);

}  // namespace msgrules
}  // namespace vantelo
