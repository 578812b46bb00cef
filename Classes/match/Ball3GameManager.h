#pragma once
// The match controller: runs one match of either table game in single, two-player or online play.
// It owns the rules engine, the players with their cues and the ball nodes, steps the engine once
// per frame, keeps the match state, decides after every shot whether the turn passes, runs the turn
// clock, ends and restarts games, and online keeps the two devices in step through the in-game
// messages.
#include <json/json.h>

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Node.h"
#include "match/Ball3CushionSound.h"
#include "match/Ball3GameBallController.h"
#include "multiplayer/MatchState.h"
#include "multiplayer/MessageRules.h"
#include "table/Ball3GameEngineController.h"
#include "table/Ball3GameEngineListener.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

namespace vantelo {

class Ball3GameAppLink;
class Ball3GameBall;
class Ball3GameEngine;
class Ball3GamePlayer;
class Ball3MatchView;
class PlayerDataInfo;

enum TIMEOVERKIND : int {
  TIMEOVER_AIM = 0,
  TIMEOVER_MOVEBALL = 1,
  TIMEOVER_POCKET = 2,
};

struct ShotReplay;

// How the last replay went: frames it ran, whether it ran to the shot's end, and whether it left
// the balls bit for bit where the shot itself did (metres).
struct ReplayReport {
  int frames = 0;
  bool finished = false;
  bool exact = false;
  bool skipped = false;  // played out at once (skipReplay)
  b2Vec2 end[4] = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f)};
};

class Ball3GameManager : public engine::Node,
                         public Ball3GameEngineListener,
                         public Ball3GameEngineController,
                         public Ball3GameBallController {
 public:
  // Seconds of every turn clock.
  static constexpr float kTurnSeconds = 50.0f;
  // Seconds the shooter waits for the turn-end acknowledgement.
  static constexpr float kAckWaitSeconds = 60.0f;
  // Seconds the device that does not host waits for the host's opening of a game.
  static constexpr float kInitWaitSeconds = 60.0f;
  // Seconds the other device's pauses may hold this game in all; the local pause's own limit.
  static constexpr float kPeerPauseSeconds = 50.0f;

  // The link is not owned; null means the application manager and the bridge.
  static Ball3GameManager* create(Ball3MatchView* view, GameMode mode, GameKind kind, Ball3GameAppLink* link = nullptr);
  Ball3GameManager(Ball3MatchView* view, GameMode mode, GameKind kind, Ball3GameAppLink* link = nullptr);
  ~Ball3GameManager() override;

  // engine::Node
  bool init() override;
  void update(float dt) override;

  // Engine listener.
  void OnBallDie(int index) override;
  void OnFirstBallCollide(int index, float x, float y, float speed) override;
  void onBlockBodyCollide(b2Body* target) override;
  void OnDestroyPenaltyBody(b2Body* target, bool collected) override;
  void Step(float dt) override;
  void StepEnd(float dt) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void Turn_Run_start() override;
  void Turn_Run_end() override;
  void Hole_TurnEvent(int a, int b) override;
  void Hole_Event(int a, int b, bool c) override;
  void Hole_EventEnd() override;
  void OnTargetBallDetermined(TargetBallKind first, TargetBallKind second) override;

  // Engine and ball-node controller: what the rules engine and the ball nodes read and write.
  int getTurnCueBall() const override;
  float getTurnAimOverlap() const override;
  GameMode getGameMode() const override { return m_nGameMode; }
  bool getBonusHit() const override { return m_bBonusHit; }
  float getMultiplier() const override { return m_fMultiplier; }
  BonusTargetInfo* getBonusTargetInfo(b2Body* target) override;
  void setSingleGameOver() override { m_bSingleGameOver = true; }
  void setTurnScore(int score) override { m_nTurnScore = score; }
  void sendSingleScoreAchievements() override;
  Ball3GameEngine* getGameEngine() const override { return m_pEngine; }
  bool isGameTouchEnabled() const override;
  bool isLocalTurn() const override { return !isRemoteTurn(); }
  bool isAimState() const override { return m_nState == GAMEST_AIM; }
  bool isSpinControlShown() const override;
  void toggleSpinControl() override;
  void aimCueAtBall(Ball3GameBall* ball) override;

  // Table input in the scene's coordinates.
  bool MouseDown(engine::Touch* touch, engine::Event* event, const b2Vec2& point) override;
  void MouseMove(engine::Touch* touch, engine::Event* event, const b2Vec2& point) override;
  virtual void MouseUp(engine::Touch* touch, engine::Event* event, const b2Vec2& point);
  void setSpin(float x, float y);
  void setPower(int power);

  // Games.
  void readyWaitGame();
  void initGame();
  void startGame() { initGame(); }
  void setFirstTurn();
  void setGame();
  // The other device's opening has come to rest (online, on the device that breaks). This
  // device's opening ends with it, or once its own balls are at rest when they still roll.
  void setOpeningEnd();
  void initGameBall();
  void singleContGame();
  void stopGame();
  void checkTurn();
  void changeTurn(bool pass, bool freeBall);
  void setTimeOver(TIMEOVERKIND kind);
  void checkGameTime(float dt);
  void checkTurnEndAck(float dt);
  void checkRetry(float dt);
  void setPause();
  void setResume();
  void setMyRetry(bool retry);
  void setOppRetry(bool retry);
  void setMyGiveup();
  void setGiveup(bool giveup);
  void setResult(bool result);
  void initGameTime();
  void resetGameTime(float seconds);
  void addOppUser(bool online);

  // Players and balls.
  Ball3GamePlayer* getCurrentTurnPlayer() const;
  Ball3GamePlayer* getMyPlayer() const;
  Ball3GamePlayer* getOppPlayer() const;
  bool getOppUserIn() const { return m_pPlayers.size() >= 2; }
  bool getIsRoomOwner() const;
  Ball3GameBall* getBall(int index) const;
  Ball3GameBall* getTargetBall() const;
  void setTurnIndex(int index);
  void setBall(int index);
  void init_ball();

  // Bonus targets.
  bool addPenaltyCircleBody(int kind, int multiplier, float x, float y, float radius);
  void removeAllPenaltyBody();
  // A target's picture with its multiplier label, sized to the radius (pixels).
  static engine::Node* createBonusTargetSprite(int kind, int multiplier, float radius);

  // Replay of the last shot (Ball3GameManagerReplay.cpp). A replay is offered once the shot has
  // come to rest and the table waits for the next shot by a local player. It plays the shot again
  // from its recorded start with the controller kept out (nothing of the match changes and
  // nothing is sent), then puts the table back as it was.
  bool canReplay() const;
  bool startReplay(bool halfSpeed);
  // Ends a running replay at once and puts the table back; nothing when none runs.
  void endReplay();
  // Skips a running replay to its end: the rest of the shot is played out at once and silently, and
  // the table is left as the shot left it. False when no replay runs.
  bool skipReplay();

  // The knock of a ball on the cushion, from the contacts of the table (the match's shots and the
  // replay's): a contact that begins, and a step of the table gone.
  void noteCushionContact(b2Contact* contact);
  void noteTableStep() { m_cushionSound.step(); }
  bool isReplaying() const;
  const ReplayReport& getReplayReport() const;

  // Guide-line prediction for the cue of the player in turn; writes the predicted contact.
  void setCueTargetBall(b2Vec2& point);

  // The opponent's shot as it arrives from the other device.
  // Each returns false and changes nothing when its values are not finite numbers or the aim has
  // no direction. setControlMsg checks the whole control message before applying any of it.
  bool setCueRotate(float cueX, float cueY, float cueAng);
  bool setSpinMsg(float spinX, float spinY);
  bool setPowerMsg(int power);
  bool setControlMsg(float cueX, float cueY, float cueAng, float spinX, float spinY, int power);

  // Outgoing in-game messages.
  void sendMsg_initGame(int unused, float x, float y);
  void sendMsg_initGameEnd();
  void sendMsg_Control(float cueX, float cueY, float cueAng, float spinX, float spinY, int power);
  void sendMsg_TurnEnd(const float* x, const float* y, const bool* alive);
  void sendMsg_TurnEnd_ACk();
  // Logs whether the shooter's turn end differs from this device's own table, before it is applied.
  void logTurnEndCorrection() const;
  void sendMsg_TimeOver();
  void sendMsg_Giveup();
  void sendMsg_Retry();
  void sendMsg_BallPos(int index, float x, float y);
  void sendMsg_TargetHole(int index);
  void checkAndSendPause();
  void checkAndSendResume();

  Ball3GameAppLink* getAppLink() const { return m_pAppLink; }
  Ball3MatchView* getView() const { return m_pView; }
  // The screen goes: the controller calls it no more.
  void detachView() { m_pView = nullptr; }
  // Online play on the opponent's turn: local input is ignored.
  bool isRemoteTurn() const { return m_nGameMode == GAMEMODE_ONLINE && m_nTurnIndex == 1; }

  // Match state, for the screen, the computer hand, the demo and the tests.
  GameSt getState() const { return m_nState; }
  void setState(GameSt state) { m_nState = state; }
  // The state an online shot's turn end waits to go back to, and the one the ball in hand resumes.
  GameSt getSavedState() const { return m_nSavedState; }
  void setSavedState(GameSt state) { m_nSavedState = state; }
  GameSt getResumeState() const { return m_nResumeState; }
  GameSt getPauseState() const { return m_nPauseState; }
  GameKind getGameKind() const { return m_nGameKind; }
  int getTurnIndex() const { return m_nTurnIndex; }
  int getFirstTurn() const { return m_nFirstTurn; }
  // Input of the player in turn: 0 the cue, 1 the spin control.
  int getInputMode() const { return m_nInputMode; }
  // The spin control opens (input mode 1, and the turn counts as one that used spin) or closes.
  void setSpinInput(bool shown);
  bool isCoarseAim() const { return m_bCoarseAim; }
  void setCoarseAim(bool coarse) { m_bCoarseAim = coarse; }
  // The aim button: coarse and fine aim change places, and the turn counts as one that used it.
  void toggleCoarseAim();
  bool isSpinUsed() const { return m_bSpinUsed; }
  bool isAngleUsed() const { return m_bAngleUsed; }
  int getShotCount() const { return m_nShotCount; }
  void setShotCount(int count) { m_nShotCount = count; }
  int getStreak() const { return m_nStreak; }
  void setStreak(int streak) { m_nStreak = streak; }
  int getTurnScore() const { return m_nTurnScore; }
  bool isStreakTurn() const { return m_bStreakTurn; }
  void setStreakTurn(bool streak) { m_bStreakTurn = streak; }
  bool isPlayedOnce() const { return m_bPlayedOnce; }
  bool isPlaying() const { return m_bPlaying; }
  void setPlaying(bool playing) { m_bPlaying = playing; }
  bool isGameOver() const { return m_bGameOver; }
  bool getIWon() const { return m_bIWon; }
  void setIWon(bool won) { m_bIWon = won; }
  bool isNewBest() const { return m_bNewBest; }
  void setNewBest(bool best) { m_bNewBest = best; }
  bool isSingleGameOver() const { return m_bSingleGameOver; }
  bool isMyRetry() const { return m_bMyRetry; }
  bool isOppRetry() const { return m_bOppRetry; }
  bool isOppGiveup() const { return m_bOppGiveup; }
  const std::vector<Ball3GamePlayer*>& getPlayers() const { return m_pPlayers; }
  const std::vector<Ball3GameBall*>& getBalls() const { return m_pBalls; }
  // Computer hand: a name for a two-player slot played by the computer (empty: "1Player"/"2Player").
  const std::string& getSlotName(int slot) const { return m_strSlotName[slot]; }
  void setSlotName(int slot, const std::string& name) { m_strSlotName[slot] = name; }
  // Against the computer: the whole turn announcement of a two-player slot ("Your turn"); empty,
  // the slot's name with the "turn" text.
  const std::string& getSlotTurnText(int slot) const { return m_strSlotTurnText[slot]; }
  void setSlotTurnText(int slot, const std::string& text) { m_strSlotTurnText[slot] = text; }
  // The turn announcement of a slot, as the toast shows it.
  std::string turnToastText(int turnIndex) const;

  // The drawing layers and the table picture, as the screen gave them (null without one).
  engine::Node* getTableNode() const { return m_pTable; }
  engine::Node* getShadowLayer() const { return m_pShadowLayer; }
  engine::Node* getBallLayer() const { return m_pBallLayer; }
  engine::Node* getCueLayer() const { return m_pCueLayer; }

  // Online opening: the velocities of the break, and whether this device's opening roll started.
  float getOpenVelA() const { return m_fOpenVelA; }
  float getOpenVelB() const { return m_fOpenVelB; }
  bool isOpeningStarted() const { return m_bOpeningStarted; }
  // The other device's opening with its break velocities: the game is set and the opening runs.
  void receiveOpening(float velA, float velB);
  // The opening announcement is gone: the balls of the opening start rolling.
  void startOpeningRoll();
  // The other device placed the cue ball in hand: the aim begins at it.
  void receiveBallPos(int index, float x, float y);
  // The shooter's turn end as it arrives: the balls' positions (pixels) and whether they stay on the table.
  float getRecvX(int index) const { return m_fRecvX[index]; }
  float getRecvY(int index) const { return m_fRecvY[index]; }
  bool getRecvAlive(int index) const { return m_bRecvAlive[index]; }
  void setRecvBall(int index, float x, float y, bool alive);
  bool isTurnEndReceived() const { return m_bTurnEndReceived; }
  void setTurnEndReceived(bool received) { m_bTurnEndReceived = received; }
  // The acknowledgement of this device's turn end, and the seconds it has been awaited.
  bool isAckReceived() const { return m_bAckReceived; }
  void setAckReceived(bool received) { m_bAckReceived = received; }
  void receiveTurnEndAck();
  float getAckWait() const { return m_fAckWait; }
  // The other device's pause and resume. Its pauses hold this game for kPeerPauseSeconds at most
  // in all; then the game goes on by itself and later pauses of that game are not taken.
  void receivePeerPause();
  void receivePeerResume();
  bool isPausedByPeer() const { return m_bPeerPaused; }
  float getPeerPauseSeconds() const { return m_fPeerPauseSeconds; }
  // What this device knows of the match, for the table of in-game messages.
  msgrules::Facts messageFacts() const;
  // Ball in hand placed: the state it interrupted resumes, the cue at the target. False when there
  // is nothing to resume.
  bool resumeAfterBallInHand();

 private:
  using engine::Node::init;

  int m_nShotCount;
  int m_nStreak;
  int m_nTurnScore;
  bool m_bSpinUsed;
  bool m_bAngleUsed;
  bool m_bBonusHit;
  bool m_bStreakTurn;
  float m_fMultiplier;
  GameMode m_nGameMode;
  GameKind m_nGameKind;
  int m_nFirstTurn;
  int m_nAimBall;
  int m_nTurnIndex;
  bool m_bPlayedOnce;
  bool m_bIWon;
  bool m_bPlaying;
  bool m_bGameOver;
  bool m_bTurnEndReceived;
  bool m_bOppGiveup;
  bool m_bMyRetry;
  bool m_bOppRetry;
  engine::Node* m_pCueLayer;
  engine::Node* m_pShadowLayer;
  engine::Node* m_pBallLayer;
  engine::Node* m_pTable;
  Ball3MatchView* m_pView;  // not owned; null: no screen (tests, benchmarks)
  float m_fOpenVelA;
  float m_fOpenVelB;
  Ball3GameEngine* m_pEngine;
  std::vector<Ball3GamePlayer*> m_pPlayers;
  std::vector<Ball3GameBall*> m_pBalls;
  float m_fRecvX[4];
  float m_fRecvY[4];
  bool m_bRecvAlive[4];
  bool m_bCoarseAim;
  b2Vec2 m_lastTouch;
  b2Vec2 m_curTouch;
  b2Vec2 m_upTouch;
  bool m_bOpeningStarted;
  bool m_bOpeningEndReceived;  // the other device's opening end came while this opening still ran
  GameSt m_nState;
  int m_nInputMode;
  GameSt m_nSavedState;
  bool m_bAckReceived;
  float m_fAckWait;
  GameSt m_nResumeState;
  GameSt m_nPauseState;
  bool m_bSingleGameOver;
  bool m_bNewBest;
  bool m_bPeerPaused;         // the pause is the other device's
  float m_fPeerPauseSeconds;  // this game's time paused by the other device
  float m_fInitWait;          // seconds waited for the host's opening
  char m_peerPauseClock;      // the scheduler target of the clock that runs while the match is paused
  // Computer hand: a name for a two-player slot played by the computer (empty: "1Player"/"2Player").
  std::string m_strSlotName[2];
  std::string m_strSlotTurnText[2];
  Ball3CushionSound m_cushionSound;

  void clearTurnValues();
  // The replay's record of the shot just given, of its end, and of nothing (a new game).
  void recordShot();
  void noteShotEnd();
  void clearShotRecord();
  void updateReplay(float dt);
  // `endEngine` holds the replay's end when another engine than the match's own played it out.
  void finishReplay(bool finished, Ball3GameEngine* endEngine = nullptr);
  void clearPlayers();
  void clearBalls();
  void placeBonusTarget();
  void aimCurrentCueAtTarget();
  void shoot(int power);
  void sendMessage(const Json::Value& message);
  void peerPauseTick(float dt);
  void endPeerPause();
  std::string playerName(int turnIndex) const;
  void showTurnToast();

  Ball3GameAppLink* m_pAppLink;     // not owned
  PlayerDataInfo* m_pOwnMyProfile;  // owned; stands in when the application keeps no profile
  PlayerDataInfo* m_pOppProfile;    // owned: the profile of slot 1
  ShotReplay* m_pShotReplay;        // owned; made with the first shot
};

}  // namespace vantelo
