#pragma once
// A seeded series of whole shots on the table, played the way an online match plays them: from the
// opening rack and its scatter, each shot aimed at a point with spin and power, converted into the
// engine's shot as the match controller converts the cue's state, stepped to rest, judged, and the
// balls put where the shooter's turn-end message puts them on both devices. Every shot's end state
// is written as exact hex floats, so two builds of the series can be compared line by line.
#include <cstdint>
#include <functional>
#include <string>

#include <box2d/box2d.h>

namespace vantelo {
class Ball3GameEngine;
}

namespace shotseries {

// What the player chose: the point aimed at (pixels), the spin point's offset on the spin control
// (pixels, at most 56 from its centre) and the power, 1..100.
struct ShotInput {
  b2Vec2 target;
  b2Vec2 spin;
  int power;
};

// What the engine is given for one shot, and the aim overlap it reads while the shot runs.
struct ShotCommand {
  int cueBall;
  float fx;
  float fy;
  float sideSpin;
  float followSpin;
  float overlap;
};

// The cue's unit aim direction from the cue ball's centre towards a point, both in pixels.
b2Vec2 aimDirection(const b2Vec2& cueCentrePx, const b2Vec2& targetPx);

// The overlap in pixels the guide line reports for this aim: how far off centre the aim meets the
// nearest in-play ball ahead, 0 when no ball is ahead.
float aimOverlap(vantelo::Ball3GameEngine& engine, int cueBall, const b2Vec2& aimDir);

// The engine's shot from the cue's aim direction, spin offset and power.
ShotCommand shotCommand(int cueBall, const b2Vec2& aimDir, const b2Vec2& spin, int power, float overlap);

// One shot as played, for checks that replay it elsewhere.
struct ShotRecord {
  int index;          // 0-based count of shots in the series
  unsigned gameKind;  // 2 or 3
  int turnIndex;      // the shooter's player slot on the match host's device
  b2Vec2 before[4];   // ball positions in metres when the shot was aimed
  bool inPlay[4];
  ShotInput input;
  ShotCommand command;
  b2Vec2 atRest[4];  // ball positions in metres when the last ball stopped
  int result;        // the turn result
};

struct SeriesOptions {
  uint64_t seed = 1;
  int shotsPerKind = 300;  // shots of each game, the 4-ball game first
  // Every shot from balls laid out at random, not where the shot before left them: each shot then
  // shows on its own whether two builds agree, instead of every later one differing after the first.
  bool freshTable = false;
};

// Plays the series and returns its text: one line per opening and per shot, then the shot count
// and a digest of all lines. `observer`, when set, sees every shot as it ends.
std::string playSeries(const SeriesOptions& options, const std::function<void(const ShotRecord&)>& observer = {});

}  // namespace shotseries
