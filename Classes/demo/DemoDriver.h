#pragma once
// Scripted players for the desktop demo: they go from the title into games and back through the
// same touches and keys a person gives (GLView touches on the buttons, drags on the table and on
// the shot slider, the back key), play both sides, pause and resume now and then, answer the
// result screens and cycle through a list of modes. Seeded, so that a run repeats.
//
// The table log is kept apart from the players: after every turn has settled it writes the ball
// positions as exact hex floats, so that two devices' logs can be compared bit for bit.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "table/GameTypes.h"

class CCPopLayer;

namespace vantelo {

class Ball3AutoPlayer;
class Ball3PlayScene;
class TitleScene;

// One entry of the demo's list: a mode and a game.
struct DemoGame {
  GameMode m_nMode = GAMEMODE_SINGLE;
  GameKind m_nKind = GAMEKIND_3BALL;
  // Online, without asking for a match: the title is left alone until the service makes one (an
  // invitation answered on the host's pages), which is then played.
  bool m_bWaits = false;
};

struct DemoSettings {
  std::vector<DemoGame> m_games;  // cycled; empty: single 3, single 4, two-player 3, two-player 4
  int m_nCount = 0;               // games to finish before the demo ends; 0: no end
  uint64_t m_nSeed = 1;
  int m_nRematches = -1;  // results answered with a rematch before leaving; -1: a seeded choice
  int m_nGiveUpGame = 0;  // this game (counted from 1) is given up mid-game; 0: none
  int m_nGiveUpShot = 2;  // after this many of the demo's own shots in it
  int m_nCloseGame = 0;   // mid-game of this game the demo asks the host to close; 0: never
  int m_nCloseShot = 2;
  bool m_bPauses = true;  // pause and resume now and then
  // The shots: the computer hand plays every side the demo plays (Easy or Medium, seeded per
  // game); with m_bDrags the demo's own seeded drags on the cloth and on the shot slider do.
  bool m_bDrags = false;
  int m_nStrength = -1;  // the computer hand: 0 Easy, 1 Medium, 2 Strong; -1 Easy or Medium by game
  float m_fPace = 2.0f;  // the computer hand's pace (1: a person's)
  // Frames run on virtual time: a running search is waited for, so that a run repeats.
  bool m_bVirtualTime = false;
};

// Writes one line per settled turn: "game G shot S turn T kind K" and, for balls 0..3, "x y in".
class TableLog {
 public:
  TableLog() = default;
  ~TableLog();
  TableLog(const TableLog&) = delete;
  TableLog& operator=(const TableLog&) = delete;

  bool open(const std::string& path);
  bool isOpen() const { return m_pFile != nullptr; }
  // Looks at the play scene on screen (may be null) after a frame.
  void watch(Ball3PlayScene* scene);
  int linesWritten() const { return m_nLines; }

 private:
  FILE* m_pFile = nullptr;
  const void* m_pScene = nullptr;  // the scene last watched; a new one starts the count again
  int m_nLastState = -1;
  bool m_bInShot = false;
  bool m_bInGame = false;
  int m_nGame = 0;
  int m_nShot = 0;
  int m_nLines = 0;
};

class DemoDriver {
 public:
  // "s3,s4,t3,t4,o3,o4": s single, t two players, o online; 3 the 3-ball game, 4 the 4-ball game.
  static bool parseGames(const std::string& text, std::vector<DemoGame>& out, std::string& error);

  explicit DemoDriver(const DemoSettings& settings);

  // Runs before each frame, on the engine thread, with the frame's time step.
  void tick(float dt);

  // Every game asked for is played and the demo is back on the title.
  bool isFinished() const { return m_bFinished; }
  // The demo reached the point where it closes the window (m_nCloseGame).
  bool wantsClose() const { return m_bWantsClose; }
  int gamesFinished() const { return m_nGamesFinished; }
  int shotsPlayed() const { return m_nShots; }

 private:
  struct Step {
    enum Kind { Down, Move, Up, Back } kind;
    engine::Vec2 point;  // design coordinates
    float delay;         // seconds to wait before this step
  };

  void onTitle(TitleScene* title);
  void onPlay(Ball3PlayScene* play);
  // Answers the popup on top of the play scene as a player who wants to play on.
  void answerPopup(CCPopLayer* popup);
  // Times an aim of the demo's own side; one that goes on long without a shot is logged, with
  // what keeps the demo from playing it.
  void watchOwnAim(float dt);
  std::string whyNoShot(Ball3PlayScene* play) const;
  void planShot(Ball3PlayScene* play);
  void seatComputerHand(Ball3PlayScene* play);
  void queueClick(const engine::Vec2& design, float delay);
  void queueDrag(const engine::Vec2& from, const engine::Vec2& to, int moves, float delay);
  void runSteps(float dt);
  void touch(Step::Kind kind, const engine::Vec2& design);
  int uniform(int lo, int hi);  // lo ... hi, both included
  const DemoGame& currentGame() const;
  bool wantRematch();

  DemoSettings m_settings;
  std::mt19937_64 m_rng;
  std::vector<Step> m_steps;
  size_t m_nNextStep = 0;
  float m_fWait = 0;  // time since the last step, or the time something on screen has been settled
  float m_fIdle = 0;  // time the current screen has been waited on
  const void* m_pLastScreen = nullptr;
  const void* m_pLastTop = nullptr;  // the layer last seen on top of the play scene's stack
  int m_nEntry = 0;                  // index into the game list of the mode being played
  int m_nGamesFinished = 0;          // results reached, and games left before one
  int m_nGameNumber = 0;             // the game being played, counted from 1
  int m_nShotsThisGame = 0;
  int m_nShots = 0;
  int m_nRematchesThisVisit = 0;
  int m_nLastState = -1;
  bool m_bPausedThisGame = false;
  bool m_bResultCounted = false;
  bool m_bGivingUp = false;
  bool m_bCameFromPlay = false;        // the last screen shown (transitions aside) was a game
  bool m_bInGame = false;              // a game of the scene on screen is under way
  bool m_bGameOpen = false;            // the game last started has not been counted as finished
  Ball3AutoPlayer* m_pHand = nullptr;  // the computer hand seated at the scene; not owned
  int m_nHandShots = 0;                // its shots counted so far
  float m_fOwnAim = 0;                 // time the demo's own side has been aiming, on one scene
  float m_fOwnAimLogged = 0;
  const void* m_pAimScene = nullptr;
  bool m_bAskedSignIn = false;
  bool m_bFinished = false;
  bool m_bWantsClose = false;
  bool m_bTouchDown = false;
};

}  // namespace vantelo
