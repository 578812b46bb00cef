#pragma once
// The search's view of one simulated shot: the outcome, plus how close a shot that failed came to
// scoring, so that the search can refine the near misses. Private to the shot search.
#include "table/ai/CancelToken.h"
#include "table/ai/ShotPlanner.h"

namespace vantelo {
namespace ai {

struct SimulatedShot {
  ShotOutcome outcome;
  // 0 for a scoring shot; otherwise grows with the part of the task left undone (no ball struck,
  // one ball struck, too few cushions) and with the closest the cue ball came to the ball it still
  // needed. Only the order matters.
  float shortfall = 0.0f;
  bool finished = false;   // played to rest (false: stopped once the result could no longer score)
  bool cancelled = false;  // stopped because the search was cancelled; the outcome means nothing
  ShotDifficulty difficulty;
};

enum class SimulationDepth {
  ToRest,     // every step until all balls rest, exactly as the live engine plays the shot
  UntilKnown  // stops once the shot can no longer score; a scoring shot still runs to rest
};

// Plays the shot from the snapshot in a fresh engine on the calling thread. A cancelled token stops
// it within a few dozen steps.
SimulatedShot simulate(const TableSnapshot& table, const Shot& shot, SimulationDepth depth,
                       const CancelToken* cancel = nullptr);

}  // namespace ai
}  // namespace vantelo
