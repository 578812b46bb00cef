#pragma once
// The computer's shot search. A table position is copied into fresh rules engines (no scene, no
// sound, no application), candidate shots are played out to rest on those copies, each is scored
// by the rules of the game in play and by how it leaves the balls, and the best is chosen.
//
// Everything here is free of the scene graph and the application manager, so candidates run on
// worker threads. For a given seed the chosen shot does not depend on the number of threads.
#include <cstdint>
#include <vector>

namespace vantelo {

class Ball3GameEngine;

namespace ai {

// What a bonus target means to the search (single play); pixels.
struct BonusCircle {
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  float multiplier = 1.0f;
};

// A table at rest, as the player in turn sees it. Positions in pixels, as the engine's setBallPos
// takes them.
struct TableSnapshot {
  unsigned gameKind = 0;  // GAMEKIND_4BALL or GAMEKIND_3BALL
  int gameMode = 0;       // 0 single, 1 two players, 2 online
  int cueBall = 0;        // the shooter's cue ball
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
  bool inPlay[4] = {false, false, false, false};
  std::vector<BonusCircle> bonus;
};

// A shot as the controller's input makes it: the cue's aim direction (any length but zero), the
// power of the shot slider (1..100) and the spin control's offset (the cue's m_spin, within the
// control's limit).
struct Shot {
  float aimX = 1.0f;
  float aimY = 0.0f;
  int power = 50;
  float spinX = 0.0f;  // side spin
  float spinY = 0.0f;  // follow (+) / draw (-)
};

// The spin control: the point stays within this distance of the centre, and once it has left the
// centre it never rests closer than the dead zone (it snaps back to the centre instead).
constexpr float kSpinLimit = 56.0f;
constexpr float kSpinDeadZone = 11.0f;

enum class Strength { Easy = 0, Medium = 1, Strong = 2 };

struct PlanOptions {
  Strength strength = Strength::Strong;
  uint64_t seed = 1;
  int threads = 0;  // 0: every core
};

// The outcome of one shot played out to rest.
struct ShotOutcome {
  int turnResult = 0;  // the engine's TurnResult for the shot
  bool scored = false;
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
  bool inPlay[4] = {false, false, false, false};
  int steps = 0;  // engine steps until every ball was at rest
  // Ball 0 collected a bonus target during the shot, and the largest multiplier it collected.
  bool bonusHit = false;
  float multiplier = 1.0f;
};

struct Plan {
  Shot shot;           // the shot to play, execution noise of the strength included
  Shot intended;       // the shot the search chose, before the noise
  float value = 0.0f;  // the search's score of the intended shot
  bool expectsScore = false;
  int candidates = 0;  // shots simulated
  // Share of slightly disturbed copies of the intended shot that still score; a strength that
  // checks none gives 1 for a scoring shot and 0 otherwise.
  float robustness = 0.0f;
};

// The table the engine holds now, for the shooter with this cue ball. Reads the live world: call
// it on the engine's thread, between shots.
TableSnapshot snapshotOf(const Ball3GameEngine& engine, int cueBall, int gameMode);

// Plays one shot from the snapshot to rest in a fresh engine, exactly as the controller's shot
// plays it on the live table. Safe to call on any thread.
ShotOutcome simulateShot(const TableSnapshot& table, const Shot& shot);

// The aim overlap (pixels) that the cue's guide line keeps for this aim on this table: how full the
// predicted first ball hit is, 0 when the aim line meets no ball. The engine's follow/draw
// correction reads it, so the simulation uses it as the cue would hold it at the shot.
float aimOverlapOf(const TableSnapshot& table, const Shot& shot);

// The shot moved into the range the controls can produce: a power of 1..100, a spin offset of 0
// or between the dead zone and the limit, an aim of unit length.
Shot withinControls(const Shot& shot);

// The search's seed mixer (splitmix64's finaliser), for callers deriving per-decision seeds.
uint64_t mixSeed(uint64_t x);

// Searches the shot for the player in turn. Safe to call on any thread, and from several at once.
// A table whose shooter has no cue ball in play gives an empty plan (no candidates).
Plan planShot(const TableSnapshot& table, const PlanOptions& options);

}  // namespace ai
}  // namespace vantelo
