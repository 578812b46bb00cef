#pragma once
// The two things every part of the game asks of a match: how it is played and which game it is.
// The numbers are the ones stored in the save data, sent to the other device and passed to the
// host; they never change.

namespace vantelo {

enum GameMode : int {
  GAMEMODE_SINGLE = 0,       // one player against the table's chances
  GAMEMODE_TWO_PLAYERS = 1,  // two players on one device (or one against the computer)
  GAMEMODE_ONLINE = 2,       // two devices through the host's multiplayer service
};

enum GameKind : unsigned {
  GAMEKIND_4BALL = 2,
  GAMEKIND_3BALL = 3,  // three-cushion
};

// The mode a stored or received number names; single play for any other number.
inline GameMode gameModeFromNumber(int number) {
  return number == GAMEMODE_TWO_PLAYERS || number == GAMEMODE_ONLINE ? static_cast<GameMode>(number) : GAMEMODE_SINGLE;
}

// The kind a stored or received number names; the 4-ball game for any other number.
inline GameKind gameKindFromNumber(int number) { return number == GAMEKIND_3BALL ? GAMEKIND_3BALL : GAMEKIND_4BALL; }

}  // namespace vantelo
