#pragma once
// The referee of one room: it keeps the room's table in a rules engine of its own, reads every
// in-game message of both players against who may send it and when, plays every shot from the shot
// message as both games do, and lets a turn end through only when it is the referee's own result
// bit for bit. Sides are 0 and 1, as the room names its two players.
#include <cstdint>
#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace lobby {

class RefereeTable;

struct Verdict {
  enum Kind {
    Forward,   // pass the text on unchanged
    Replace,   // pass `text` on instead
    Drop,      // pass nothing on; not a fault (a message no game needs)
    Foul,      // the sender broke the rules: the match ends for it
    NoContest  // the two games disagree on who hosts: the match ends, nobody wins
  };
  Kind kind = Forward;
  std::string text;    // Replace: what goes to the opponent
  std::string reason;  // Foul: what the sender did, for the log and the notice
  // This message decided a game: the side that won it (0 or 1), else -1.
  int winner = -1;
};

class Referee {
 public:
  enum class Phase {
    Unknown,   // the lobby restarted during the match: nothing is judged until the next opening
    PreGame,   // paired; neither the opening nor both game starts yet
    WaitInit,  // a game is due: the match host's opening message
    Opening,   // the opening scatter has rested here; the side that does not break ends it
    Aim,       // the side in turn aims and shoots
    Shot,      // the shot is played here; its turn end is due from the shooter
    GameOver   // the game is decided; rematch requests
  };

  // kind: 3 or 4 (balls). A referee made for a room rebuilt after a restart starts in Unknown.
  explicit Referee(int kind, bool rebuilt = false);
  ~Referee();
  Referee(const Referee&) = delete;
  Referee& operator=(const Referee&) = delete;

  // Both players said "gamestart": the first game is due.
  void bothStarted();
  // One in-game message text from a side.
  Verdict onMessage(int side, const std::string& text);
  // The side leaves the room (left, lost its link, or fouled): the winner of the game under way,
  // or -1 when no game was under way.
  int onLeave(int side);

  Phase phase() const { return m_phase; }
  int kind() const { return m_nKind; }
  // The side in turn (meaningful in Aim and Shot).
  int turnSide() const { return m_nTurnSide; }
  uint64_t shotsRefereed() const { return m_nShots; }
  uint64_t turnEndsPassed() const { return m_nTurnEnds; }
  // In Shot: the turn end the shooter must send, as this table has it (what is let through).
  std::string expectedTurnEnd() const;
  // A game under way (opening, aim or shot), that a leave or a foul now decides.
  bool gameUnderWay() const;

  // The in-game message's command and members are within the bounds of what a game sends (finite
  // numbers, aim, spin and power a finger can give, ball lists of the table's four balls). Public
  // for the tests and the bench.
  static bool readObject(const std::string& text, Json::Value& out);

 private:
  Verdict onInit(int side, const Json::Value& m);
  Verdict onControl(int side, const Json::Value& m);
  Verdict onTimeOver(int side);
  Verdict playToRest();
  Verdict onTurnEnd(int side, const Json::Value& m);
  Verdict decide(Verdict v, int winner);
  std::string turnEndText() const;
  void newGame(float velA, float velB);

  int m_nKind;
  Phase m_phase;
  std::unique_ptr<RefereeTable> m_pTable;
  int m_nHost = -1;     // the side that sends the openings
  int m_nBreaker = -1;  // the side on ball 0 this game; -1 until known
  int m_nTurnSide = 0;
  bool m_bStarted[2] = {false, false};
  bool m_bRetry[2] = {false, false};
  bool m_bAckDue = false;
  int m_nAckFrom = -1;
  int m_nGames = 0;  // openings played
  uint64_t m_nShots = 0;
  uint64_t m_nTurnEnds = 0;
};

}  // namespace lobby
