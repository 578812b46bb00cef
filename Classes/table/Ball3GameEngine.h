#pragma once
// The rules engine of one match: the table's physics world with its cushion loop and four balls,
// the shot and its motion, the record of what the cue ball in turn touched, the scoring rules of
// both games, aim geometry and the bonus targets.
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "table/Ball3GameEngineController.h"
#include "table/Ball3GameEngineListener.h"
#include "table/GameTypes.h"

namespace vantelo {

class B2DebugDraw;
class Ball3GameEngineAppLink;

enum TurnResult : int {
  TURN_BAD_KIND = -100,
  TURN_FOUL = -1,
  TURN_NOSCORE = 0,
  TURN_SCORE = 1,
  TURN_BANK_SCORE = 2,
  TURN_CUSHION_SCORE = 3,
  TURN_WIN = 10,
};

// Hit-list entry for a cushion contact of the cue ball in turn; ball indices are 0..3.
enum { HIT_CUSHION = 4 };

// The engine's record of one ball, attached to its body as user data.
struct BallData {
  int32_t index = 0;
  bool spinPending = false;  // a follow/draw correction is due after the current step
  bool inPlay = true;
  bool touched = false;                   // took part in a contact since the last contact-begin scan
  float savedSpin = 0.0f;                 // angular velocity before the cushion contact is solved, rad/s
  float sideSpin = 0.0f;                  // in ball radii of 14.6
  float followSpin = 0.0f;                // follow > 0, draw < 0, same unit
  b2Vec2 followDir = b2Vec2(0.0f, 0.0f);  // cue ball velocity at its first ball contact, m/s

  void clearSpin() {
    sideSpin = 0.0f;
    followSpin = 0.0f;
    followDir.SetZero();
  }
};

// Per-player shot and score state.
struct PlayerTurnState {
  int32_t firstHitBall = 0;
  int32_t pointsLeft = 0;
  int32_t singleScore = 0;
  int32_t chances = 6;

  void reset() { *this = PlayerTurnState(); }
};

// A bonus target as a table holds it: centre and radius in metres, and the user data its body
// carries (the controller's sprite).
struct PenaltyTarget {
  b2Vec2 pos = b2Vec2(0.0f, 0.0f);
  float radius = 0.0f;
  uintptr_t userData = 0;
};

// Everything a shot depends on besides its inputs: where the balls lie, which are in play, and
// the bonus targets in their list order. Positions in metres, exactly as the bodies hold them.
struct TableLayout {
  b2Vec2 pos[4] = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f)};
  bool inPlay[4] = {false, false, false, false};
  // Only the ball nodes look at a ball's angle (a circle rolls the same at any angle); a shot
  // starts with every angle at 0, as a new engine has them.
  float angle[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<PenaltyTarget> targets;
};

// The start of the last shot, as applyForce left the table before the first step.
struct ShotStart {
  bool valid = false;
  TableLayout table;
  int ball = 0;
  float fx = 0.0f;
  float fy = 0.0f;
  float sideSpin = 0.0f;
  float followSpin = 0.0f;
  int cueBall = 0;          // the cue ball in turn, as the controller named it
  float aimOverlap = 0.0f;  // the controller's aim overlap at the shot
};

class Ball3GameEngine : public b2ContactListener {
 public:
  // The listener is not owned and may be null. The two-argument form finds the controller
  // behind the listener (the match controller implements both); without one the engine plays
  // as a lone single player with cue ball 0 and no aim overlap.
  Ball3GameEngine(unsigned gameKind, Ball3GameEngineListener* listener);
  Ball3GameEngine(unsigned gameKind, Ball3GameEngineListener* listener, Ball3GameEngineController* controller);
  ~Ball3GameEngine() override;
  Ball3GameEngine(const Ball3GameEngine&) = delete;
  Ball3GameEngine& operator=(const Ball3GameEngine&) = delete;

  // b2ContactListener.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

  // Balls and racks; positions in pixels.
  b2Body* getBallBody(int index) const;
  static BallData* getBallData(b2Body* body);
  void setBallPos(int index, float x, float y);
  void stopAllBalls();
  void ballRemove(int index);
  void setBall(float x, float y);
  void setInitScore(int player0Points, int player1Points);

  // Shot and motion. Every shot starts in a freshly built world (see rebuildWorld), so that
  // its motion depends on the table and the inputs only, never on the shots before it.
  void applyForce(int ballIndex, float fx, float fy, float sideSpin, float followSpin);
  void tick(float dt);
  const ShotStart& getLastShotStart() const { return m_lastShot; }
  void setLastShotStart(const ShotStart& start) { m_lastShot = start; }

  // The table as it lies now, and a table laid out anew: a fresh world built as a new engine
  // builds it, the balls at rest at the given spots with the given flags, the targets in order.
  // A body held across either call is gone; look balls up by index. Targets the layout leaves
  // out vanish without an event: their user data stays with whoever keeps the layout.
  TableLayout getTableLayout() const;
  void setTableLayout(const TableLayout& layout);

  // Shot record and rules.
  void procTurnHoleBall();
  TurnResult checkTurnResult();
  TurnResult checkEndFoulResult_4Ball();
  TurnResult checkTurnScore(TurnResult result);
  // The classification of one shot from its record, for either game.
  static TurnResult classifyShot(unsigned gameKind, int cueBall, int firstHitBall, const std::vector<int>& hitList);
  int getTargetBall() const;

  // Aim geometry. Positions in metres except where a function says pixels.
  static float getDistance(float x1, float y1, float x2, float y2);
  static float check_LineCollide(b2Vec2 dir, b2Body* cueBody, b2Body* targetBody, b2Vec2& contact);
  // The ball in play that the aim line from the cue ball meets, the nearest by centre distance
  // when it meets several: its index (-1 for none), the signed overlap in pixels and the contact
  // point in metres. The guide line, the computer's search and the shot series all aim by it.
  struct AimContact {
    int ball = -1;
    float overlapPx = 0.0f;
    b2Vec2 contact = b2Vec2(0.0f, 0.0f);
  };
  AimContact findAimContact(int cueBall, const b2Vec2& aimDir) const;
  static float calcPointLineLength(float px, float py, float ax, float ay, float bx, float by, float D, b2Vec2& out);
  static void intersection(float cx, float cy, float R, float x1, float y1, float x2, float y2, b2Vec2& out);
  static void closestpointonline(float px, float py, float x1, float y1, float x2, float y2, float radius,
                                 float distance, b2Vec2& out);
  static bool getCollidePoint(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3, const b2Vec2& p4, b2Vec2& out);
  static bool givenPosInTable(float x, float y);
  static bool givenPosInTable(float x, float y, float halfW, float halfH);
  bool givenPosCollide(int ballIndex, float x, float y) const;
  bool givenPosCollide(b2Body* ignore, float x, float y, float halfW, float halfH) const;

  // Bonus targets; pixels.
  b2Body* addPenaltyCircleBody(float x, float y, float r);
  bool isContainsPenaltyBody(b2Body* body) const;
  void removePenaltyBody(b2Body* body, bool collected);
  void removeAllPenaltyBody();

  // The application side the engine touches; null restores the silent link.
  void setAppLink(Ball3GameEngineAppLink* link);
  // Who hears the engine's events and answers its questions; either may be null (no events; a
  // lone single player with cue ball 0). The replay lends them to itself while it runs.
  Ball3GameEngineListener* getListener() const { return m_listener; }
  void setListener(Ball3GameEngineListener* listener) { m_listener = listener; }
  Ball3GameEngineController* getController() const { return m_controller; }
  void setController(Ball3GameEngineController* controller) { m_controller = controller; }

  // The state of the table between and during shots.
  unsigned getGameKind() const { return m_gameKind; }
  b2World* getWorld() const { return m_world; }
  // A shot is under way (from applyForce until every ball rests), and a ball still moves.
  bool isRunning() const { return m_bRun; }
  bool isMoving() const { return m_bMoving; }
  // The next shot is a game's opening.
  bool isOpeningShot() const { return m_bOpeningShot; }
  void setOpeningShot(bool opening) { m_bOpeningShot = opening; }
  // The player in turn (0 or 1), whose turn state the rules read and write.
  int getTurnIndex() const { return m_turnIndex; }
  void setTurnIndex(int index) { m_turnIndex = index; }
  const PlayerTurnState& getTurnState(int player) const { return m_turnState[player == 1 ? 1 : 0]; }
  void setTurnState(int player, const PlayerTurnState& state) { m_turnState[player == 1 ? 1 : 0] = state; }
  // Changes one player's turn state in place: change(PlayerTurnState&).
  template <typename Change>
  void changeTurnState(int player, Change change) {
    change(m_turnState[player == 1 ? 1 : 0]);
  }
  // The cue ball's story of the current shot (Ball3GameEngine.cpp: BeginContact).
  const std::vector<int>& getHitList() const { return m_hitList; }
  void setHitList(std::vector<int> hits) { m_hitList = std::move(hits); }
  // The bonus targets on the table, in the order they were placed.
  const std::list<b2Body*>& getPenaltyList() const { return m_penaltyList; }
  // A target exactly where it was, even over a ball at rest (addPenaltyCircleBody refuses an
  // occupied spot); null when the body cannot be made.
  b2Body* restorePenaltyCircleBody(float x, float y, float r);
  // Time carried over to the next fixed step.
  float getStepRemainder() const { return m_stepRemainder; }
  size_t getBallCount() const { return m_ballMap.size(); }

  // The rules' record besides the table: the hit list, both turn states, the player in turn, the
  // opening flag and the step remainder. The replay sets it aside and puts it back; putting it
  // back ends any shot under way.
  struct RulesRecord {
    std::vector<int> hitList;
    PlayerTurnState turnState[2];
    int turnIndex = 0;
    bool openingShot = false;
    float stepRemainder = 0.0f;
  };
  RulesRecord getRulesRecord() const;
  void setRulesRecord(const RulesRecord& record);

  struct StepSettings {
    float hz = 60.0f;
    int velocityIterations = 120;
    int positionIterations = 120;
    bool warmStarting = true;
    bool continuousPhysics = true;
    bool subStepping = false;
  };

 private:
  Ball3GameEngineListener* m_listener;
  Ball3GameEngineController* m_controller;
  b2World* m_world;
  B2DebugDraw* m_debugDraw;
  StepSettings m_stepSettings;
  float m_stepRemainder;
  b2Body* m_tableBody;
  b2Fixture* m_tableFixture;
  std::map<int, b2Body*> m_ballMap;
  std::vector<int> m_hitList;
  std::list<b2Body*> m_penaltyList;
  std::list<b2Body*> m_hitPenaltyList;
  unsigned m_gameKind;
  int m_turnIndex;
  PlayerTurnState m_turnState[2];
  bool m_bRun;
  bool m_bMoving;
  bool m_bOpeningShot;

  PlayerTurnState& currentTurnState();
  Ball3GameEngineController& controller() const;
  BallData* ballOf(b2Body* body) const;
  void createWorld();
  void rebuildWorld(const TableLayout& layout);
  void collectPenaltyBody(b2Body* target, b2Body* ball);
  void contactBeginScan();
  void postStepPass();
  void settlePass();
  void applyFollowCorrection(b2Body* body, BallData* data);
  b2Body* cushionBallOf(b2Contact* contact) const;

  Ball3GameEngineAppLink* m_pAppLink;
  ShotStart m_lastShot;
};

}  // namespace vantelo
