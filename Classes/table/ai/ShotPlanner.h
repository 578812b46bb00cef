#pragma once
// The computer's shot search. A table position is copied into fresh rules engines (no scene, no
// sound, no application), candidate shots are played out to rest on those copies, each is scored
// by the rules of the game in play and by how it leaves the balls, and the best is chosen.
//
// Everything here is free of the scene graph and the application manager, so candidates run on
// worker threads. For a given seed the chosen shot does not depend on the number of threads.
//
// A level is a search budget and a model of a person's execution error: the shot the search
// intends is played with its aim, power and spin disturbed, and the disturbance grows with what
// makes the shot hard (a thin cut, a long way to the first ball, cushions before it). The search
// knows its own error and prefers the shots it is likely to make; when none is likely enough, the
// stronger levels play safe.
#include <cstdint>
#include <vector>

#include "table/ai/CancelToken.h"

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

// The levels, weakest first. Calibrated on whole games of the computer against itself, in points
// per inning of three-cushion: Easy a beginner's (about 0.3), Medium a club player's (0.8), Strong
// a master's (1.5), Champion beyond the best players' (2.5).
enum class Strength { Easy = 0, Medium = 1, Strong = 2, Champion = 3 };
constexpr int kStrengthCount = 4;

// "easy", "medium", "strong", "champion".
const char* strengthName(Strength strength);
// The level for a stored number; out of range gives the easiest.
Strength strengthFromIndex(int index);

// What made a played shot hard, as its simulation saw it.
struct ShotDifficulty {
  float cutDeg = 0.0f;    // the cut at the first ball struck: 0 full, 90 the thinnest
  float distance = 0.0f;  // pixels the cue ball travelled to the first ball (cushions on the way)
  int cushions = 0;       // cushions the cue ball met before the first ball
};

// The spread of a person's execution of one shot: standard deviations of the aim's turn
// (degrees), of the power (share of the power) and of each spin offset (control pixels).
struct ExecutionError {
  float aimDeg = 0.0f;
  float power = 0.0f;
  float spin = 0.0f;
};

// The execution error of a level on a shot of this difficulty; `scale` multiplies it.
ExecutionError executionErrorFor(Strength strength, unsigned gameKind, const ShotDifficulty& difficulty,
                                 float scale = 1.0f);

class WorkerPool;

struct PlanOptions {
  Strength strength = Strength::Strong;
  uint64_t seed = 1;
  int threads = 0;  // 0: every core; ignored when a pool is given
  // Whether the levels that play safe may do so.
  bool safety = true;
  // The opponent's level, for judging what a safety leaves (-1: the same as this search's).
  int opponent = -1;
  // Multiplies the level's execution error, both the one the search plans with and the one the
  // chosen shot is played with (1: the level as it is).
  float errorScale = 1.0f;
  // Stops the search within a few milliseconds once cancelled; the plan then says so.
  const CancelToken* cancel = nullptr;
  // Workers to run the candidates on; null: the search keeps its own for the decision.
  WorkerPool* pool = nullptr;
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
  long steps = 0;      // engine steps those shots took, the decision's work
  // The chance that the intended shot scores under the level's own execution error: the share of
  // its disturbed copies that scored (for a safety the search had not checked as a finalist, of
  // the few copies played to judge its leaves).
  float robustness = 0.0f;
  // The intended shot as its simulation saw it; the execution error grew with this.
  ShotDifficulty difficulty;
  // A safety: scoring was unlikely, so among the shots with a chance the search took the one that
  // leaves the opponent the hardest table.
  bool safety = false;
  // For a safety, the opponent's best chance on the table a miss of the chosen shot leaves, as the
  // search at the opponent's level sees it; -1 when no safety was weighed.
  float opponentChance = -1.0f;
  // The search was cancelled before it ended; the shot is not a decision.
  bool cancelled = false;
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

// Searches the shot for the player in turn. Safe to call on any thread, and from several at once
// (each with its own pool, if any). A table whose shooter has no cue ball in play gives an empty
// plan (no candidates).
Plan planShot(const TableSnapshot& table, const PlanOptions& options);

// The table the other player faces once this shot's outcome has come to rest: the balls where
// they stopped, the other cue ball in turn.
TableSnapshot tableAfterMiss(const TableSnapshot& table, const ShotOutcome& outcome);

}  // namespace ai
}  // namespace vantelo
