#pragma once
// The reader of the other device's in-game messages. Each message is one JSON object naming its
// command; what belongs to the match (the opening, the ball in hand, the shot, the turn end and its
// acknowledgement, time-outs, pauses, giving up, rematches) goes to the controller at once, checked
// before it is applied. What the screen answers itself (the ping, the opponent's record, the
// nominated pocket, the opening announcement) comes back to the caller.
#include <string>

namespace vantelo {

class Ball3GameManager;

class Ball3MessageReader {
 public:
  enum class ForScreen {
    Nothing,
    Ping,        // answer with the acknowledgement
    PingAck,     // the round trip of the last ping ends
    OppRecord,   // the opponent's win and loss counts
    TargetHole,  // the pocket the shooter nominated
    Opening,     // the opening was set: the screen follows the match state
  };
  struct Result {
    bool parsed = false;  // the text was a JSON object
    ForScreen what = ForScreen::Nothing;
    int win3 = 0, lose3 = 0, win4 = 0, lose4 = 0;  // OppRecord
    int targetHole = 0;                            // TargetHole
  };

  // Reads one message for the match `m`.
  static Result read(const std::string& text, Ball3GameManager& m);
};

}  // namespace vantelo
