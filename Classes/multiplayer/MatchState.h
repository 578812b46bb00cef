#pragma once
// The states of a match, as the controller keeps them. Plain values with no other dependency: the
// table of in-game messages names them too.

namespace vantelo {

enum GameSt : int {
  GAMEST_WAIT_INIT = 0,
  GAMEST_OPENING = 1,
  GAMEST_OPENING_END = 2,
  GAMEST_START_EFFECT = 3,
  GAMEST_PAUSE = 5,
  GAMEST_FREEBALL = 8,
  GAMEST_MOVE_BALL = 9,
  GAMEST_CHOICE_POCKET = 10,
  GAMEST_AIM = 11,
  GAMEST_SHOT = 12,
  GAMEST_WAIT_ACK = 13,
  GAMEST_MATCH_END = 14,
  GAMEST_GAME_OVER = 15,
  GAMEST_RESULT = 16,
  GAMEST_REPLAY = 17,  // the last shot plays again; the aiming state it left comes back after
};

}  // namespace vantelo
