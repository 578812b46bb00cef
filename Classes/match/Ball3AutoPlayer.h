#pragma once
// A computer hand at the table: when a player it plays is in turn and the controller is aiming, it
// searches a shot on a worker thread, then plays it through the controller's own input operations
// over a number of frames (the cue turns to the aim, the spin is set, the slider pulls back and
// lets go), as a person's touches would. It also serves the hint: the search's shot shown on the
// cue without playing it.
//
// The search never holds up the engine thread. A search no longer wanted (the turn changes, the
// game ends, the scene is left, the application ends) is cancelled and handed to a process-wide
// list that joins it once it has stopped, within milliseconds, at the next search or at the latest
// when the process ends; its result then goes nowhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/Node.h"
#include "table/ai/ShotPlanner.h"

namespace vantelo {

class Ball3GameManager;

class Ball3AutoPlayer : public engine::Node {
 public:
  using Planner = std::function<ai::Plan(const ai::TableSnapshot&, const ai::PlanOptions&)>;

  struct Settings {
    ai::Strength strength = ai::Strength::Strong;
    uint64_t seed = 1;             // each decision uses seed, shot count and turn, so a run repeats
    int threads = 0;               // 0: every core
    bool slot[2] = {false, true};  // the player slots it plays (turn index 0 and 1)
    float pace = 1.0f;             // 1: a person's pace at the table; 4 plays four times as fast
    Planner planner;               // runs on the worker thread; empty: ai::planShot
  };

  static Ball3AutoPlayer* create(Ball3GameManager* manager, const Settings& settings);
  ~Ball3AutoPlayer() override;

  void update(float dt) override;

  const Settings& settings() const { return m_settings; }
  void setSlotPlayed(int slot, bool played);
  bool playsSlot(int slot) const;
  // The player in turn is this autoplayer's, and the controller is in play (not between games).
  bool isPlayingTurn() const;
  // Searches for the player in turn and turns the cue to the shot found, without shooting.
  void showHint();
  // The hint's pull-back and spin marks go (the player takes the cue again); the aim stays.
  void clearHint();
  bool isHintShown() const { return m_bHintShown; }
  // A search is running or a found shot is being played.
  bool isBusy() const;
  // Shots this autoplayer has let go.
  int shotsPlayed() const { return m_nShots; }
  // The seed of the next decision, from the settings' seed, the decisions made, the controller's
  // shot count and the turn.
  uint64_t decisionSeed() const;

  bool isSearching() const;
  // For runs on virtual time (tests, tools), where frames do not wait for the clock: blocks until
  // the search under way has ended, so that the next frame sees its result.
  void waitForSearch();
  // Waits for every search left behind by an autoplayer that went (tests, teardown).
  static void joinAbandonedSearches();
  // Cancels every search under way, of every autoplayer: the first step of the application's end,
  // so that no search uses the cores while the teardown saves. An autoplayer whose search was
  // cancelled so plays nothing for that aim.
  static void cancelAllSearches();

  // Called on the engine thread once a shot is chosen, before it is played (or shown as a hint).
  std::function<void(const ai::Plan&)> onPlanned;

 private:
  struct Search;
  enum class Phase { Idle, Searching, Thinking, Turning, SpinOpen, Spinning, SpinClose, Pulling, Holding };

  Ball3AutoPlayer(Ball3GameManager* manager, const Settings& settings);
  bool init() override;

  bool startSearch(bool hint);
  void abandonSearch();
  void stopAction();
  // The turn the action was started for is still the one at the table.
  bool turnStillOurs() const;
  bool inputHeld() const;
  void advance(float dt);
  void stepTurn();
  void stepSpin();
  void stepPull();
  void showSpinMark(float x, float y);
  void setSlider(float power);
  float seconds(float atPace) const;

  Ball3GameManager* m_pManager;  // not owned; the autoplayer is its child or the scene's
  Settings m_settings;
  std::shared_ptr<Search> m_pSearch;
  std::thread m_thread;  // the search under way, if any
  Phase m_nPhase;
  bool m_bHint;       // the action under way is a hint
  bool m_bHintShown;  // a hint's pull-back and spin marks are on screen
  bool m_bDecided;    // this aim of this turn has had its decision
  int m_nTurn;        // the turn index the decision is for
  int m_nDecisions;   // decisions started
  int m_nShots;
  float m_fElapsed;   // time in the current phase
  float m_fDuration;  // length of the current phase
  ai::Plan m_plan;
  float m_fStartAngle;  // degrees, where the cue pointed when the turn began
  float m_fTurnBy;      // degrees to turn, the short way
  float m_fTurned;      // degrees turned so far
  float m_fSpinFromX;
  float m_fSpinFromY;
};

}  // namespace vantelo
