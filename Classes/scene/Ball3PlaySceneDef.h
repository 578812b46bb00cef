#pragma once
// What a play scene plays, handed to it when it is made: the mode, the game, who holds the second
// slot in two-player play, and the computer's strength and seed. Fill one from
// defaultPlaySceneDef() and change what differs.
#include <cstdint>

#include "table/GameTypes.h"
#include "table/ai/ShotPlanner.h"

namespace vantelo {

enum PlayOpponent : int {
  OPPONENT_PERSON = 0,    // a person: on this device, or on the other one online
  OPPONENT_COMPUTER = 1,  // two-player play only: the computer hand plays slot 1
};

struct Ball3PlaySceneDef {
  GameMode mode = GAMEMODE_SINGLE;
  GameKind kind = GAMEKIND_4BALL;
  PlayOpponent opponent = OPPONENT_PERSON;
  // The computer's strength and the seed of its decisions (0: one drawn from the game's generator).
  ai::Strength strength = ai::Strength::Easy;
  uint64_t seed = 0;

  // The computer plays slot 1.
  bool vsComputer() const { return mode == GAMEMODE_TWO_PLAYERS && opponent == OPPONENT_COMPUTER; }
};

// Single play of the 4-ball game.
inline Ball3PlaySceneDef defaultPlaySceneDef() { return Ball3PlaySceneDef(); }

}  // namespace vantelo
