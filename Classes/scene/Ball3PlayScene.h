#pragma once
// The in-game screen of both table games in all three modes: the drawing layers the controller puts
// its nodes in, the HUD around the table, the announcements and the game-over and result screens,
// touch routing and the shot slider, the pause overlay, the achievement and leaderboard commands,
// the reader of the other device's messages and the ping that measures the link.
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "multiplayer/QdPlayGameListener.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace engine {
class Label;
class Scale9Sprite;
class Sprite;
}  // namespace engine

class CCPopLayer;
class CCTiledSprite;
class ProgressTimerProc;

namespace vantelo {

class Ball3AutoPlayer;
class Ball3GameAppLink;
class Ball3GameManager;
class Ball3PauseLayer;
class Ball3SceneAppLink;

class Ball3PlayScene : public QdLayer, public QdPlayGameListener {
 public:
  // The mode and kind the next scene plays: 0 single, 1 two players, 2 online; 2 or 3 balls.
  static int m_gamemode;
  static int m_gamekind;
  // Two-player play against the computer: the strength of slot 1's computer hand (0 easy, 1 normal,
  // 2 hard; -1 two people), and the seed of its decisions (0: one drawn from the game's generator).
  static int m_computerStrength;
  static uint64_t m_computerSeed;

  // Power slider, in the power gauge's coordinates.
  static constexpr float kShotRestX = 30.0f;
  static constexpr float kShotRestY = 350.0f;
  static constexpr float kShotLowY = 59.0f;
  static constexpr float kDragMinY = 33.0f;
  static constexpr float kDragMaxY = 324.0f;
  static constexpr float kShotFollow = 26.0f;
  static constexpr float kCancelLineX = 240.0f;
  // Seconds between two pings.
  static constexpr float kPingInterval = 5.0f;
  // Seconds an online pause may last.
  static constexpr float kOnlinePauseLimit = 50.0f;
  // Width of a full turn-clock bar.
  static constexpr float kTimeBarWidth = 216.0f;

  static engine::Scene* scene();
  // The link is not owned; null means the application manager and the bridge. When it is also a
  // Ball3SceneAppLink the scene's own settings and registrations go through it as well.
  static Ball3PlayScene* create(Ball3GameAppLink* link = nullptr);
  Ball3PlayScene();
  ~Ball3PlayScene() override;
  bool init() override;
  void update(float dt) override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onPause() override;
  void onResume() override {}
  void keyBackClicked() override;
  void ccTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void ccTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void ccTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void ccTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // Where a finished scene goes; the launch registers the title scene.
  static void setTitleSceneMaker(std::function<engine::Scene*()> maker);

  // HUD.
  void checkDieballInfo();
  void resetDieballInfo() {}
  void setTargetBall(int first, int second);
  void batttle_winlose_reset();
  void checkTimer();
  void timewarnMyCB(float dt);
  void timewarnOppCB(float dt);
  void hideObject(engine::Node* node);
  void removeObject(engine::Node* node);
  void changeCueLineTarget(int ball, float distance);
  void OnFirstBallCollide(int, float, float, float) {}
  void OnDestroyPenaltyBody(int) {}
  void setUnlockAchivement(int) {}

  // Match states, announcements, results.
  void checkGameSt();
  void changeGameSt(float dt);
  void showEffectLayer(int type, int value);
  void hideEffectLayer(float dt);

  // End-of-turn score object.
  void setEndScoreObj(engine::Node* node) { m_pEndScoreObj = node; }
  void moveEndScoreObject(engine::Node* node) { m_pEndScoreObj = node; }
  void checkEndScoreObj();
  void removeEndScoreObj();
  engine::Node* getEndScoreObj() const { return m_pEndScoreObj; }

  // Buttons of the screens.
  bool OnClick_gameover_continue_yes(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                     bool inside);
  bool OnClick_gameover_continue_no(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                    bool inside);
  bool OnClick_playerresult_menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                 bool inside);
  bool OnClick_playerresult_retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                  bool inside);
  bool onClick_GoShare(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void onClick_GameReviewEnd();
  void OnClick_Quit_End();
  void OnClick_Quit_Cancel();

  // Input: shot slider, spin and aim buttons, ball in hand.
  bool onClick_Shot(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_SpinChange(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_AngChange(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Pause(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void showSpinControl(bool show);
  void OnClick_SpinEnd();
  void OnClick_Freeball_OKkEnd();
  bool isSpinControlShown() const;
  // The power of a drag point's height on the slider, before the controller's clamp.
  static int powerForDragY(float dragY);

  // The hint of single play: the search's shot shown on the cue.
  bool onClick_Hint(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // The computer hand of this scene (the computer's slot, or the hint), or null.
  Ball3AutoPlayer* getAutoPlayer() const { return m_pAutoPlayer; }
  // Makes `player` this scene's computer hand (a child of the scene); the one before goes.
  void setAutoPlayer(Ball3AutoPlayer* player);
  // The player in turn is played by the computer: the table and the controls ignore touches.
  bool isComputerTurn() const;

  // Replay of the last shot (Ball3PlaySceneReplay.cpp): two buttons on the bottom rail, shown
  // while the controller can replay, for normal and for half speed.
  bool onClick_Replay(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_ReplayHalf(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void updateReplayButtons();
  CCTouchSprite* m_pReplayButton = nullptr;
  CCTouchSprite* m_pReplayHalfButton = nullptr;

  // Pause.
  void setPaues(bool pause);

  // Game touches reach the controller: no modal layer above and the scene not leaving.
  bool isGameTouchEnabled() const;

  // Achievements and leaderboards, as commands to the host.
  void sendSingleAchievement();
  void sendSingleScoreAchievement(int unused);
  void sendMultiAchievement();
  void sendMultiScoreProgressAchievement(int unused);
  void sendMultiSpinHoleInProgressAchievement(int unused);
  void sendMultiAngleHoleInPorgressAchievement(int unused);
  void sendMultiWinProgressAchievement(int unused);
  void sendLeaderBoardScore(int board);
  // What the controller reports.
  void sendMultiScoreAchievement(int count) { sendMultiScoreProgressAchievement(count); }
  void sendSpinScoreAchievement(int count) { sendMultiSpinHoleInProgressAchievement(count); }
  void sendAngleScoreAchievement(int count) { sendMultiAngleHoleInPorgressAchievement(count); }
  void sendSingleScoreAchievements();

  // Multiplayer listener.
  void onInvited() override { m_bInvited = true; }
  void onError(std::string text) override;
  void onMessage(std::string text) override;
  void onSetData(std::string text) override;
  void onErrorEndClicked();
  void onPingErrorEndYesClicked();
  void onPingErrorEndNoClicked();
  void sendRetry();
  void sendGiveup();

  // Ping.
  void pingTick(float dt);
  void sendPingMessage();
  void sendPingAckMessage();
  void checkPingAckMessage();

  // Leaves for the title with a fade of the given length, once.
  void goTitle(float fadeSeconds);

  Ball3GameManager* getGameManager() const { return m_pGameManager; }
  Ball3PauseLayer* getPauseLayer() const { return m_pPauseLayer; }
  Ball3SceneAppLink* getSceneLink() const { return m_pSceneLink; }
  Ball3GameAppLink* getAppLink() const { return m_pAppLink; }

  bool m_bLeaving;
  bool m_bMyOutEnd;
  bool m_bOppOut;
  bool m_bInvited;
  engine::Node* m_layers[7];
  engine::Sprite* m_pTextGame;
  engine::Sprite* m_pTextStart;
  engine::Sprite* m_pTextFoul;
  engine::Node* m_pGameOverLayer;
  engine::Sprite* m_pOverTitle;
  engine::Sprite* m_pOverText;
  engine::Sprite* m_pNewRecord;
  engine::Node* m_pContinuePopup;
  engine::Sprite* m_pContinueBox;
  engine::Label* m_pContinueBest;
  engine::Label* m_pContinueScore;
  CCTouchSprite* m_pContinueNo;
  CCTouchSprite* m_pContinueYes;
  engine::Node* m_pResultLayer;
  CCTiledSprite* m_pResultWho;
  CCTiledSprite* m_pResultWinLose;
  CCTouchSprite* m_pResultMenu;
  CCTouchSprite* m_pResultRetry;
  CCTouchSprite* m_pShareButton;
  CCTiledSprite* m_pPingIcon;
  int m_nPingTile;
  int m_nPingMiss;
  bool m_bPingAcked;
  int64_t m_pingSentTime;
  Ball3PauseLayer* m_pPauseLayer;
  Ball3GameManager* m_pGameManager;
  engine::Node* m_pTable;
  engine::Sprite* m_pLifePanel;
  engine::Sprite* m_pScorePanel;
  engine::Sprite* m_pBestPanel;
  engine::Sprite* m_pInfoPanel[2];
  engine::Sprite* m_pPlayerText[2];
  engine::Label* m_pNameLabel[2];
  engine::Sprite* m_pWinIcon[2];
  engine::Label* m_pWinLabel[2];
  engine::Sprite* m_pLoseIcon[2];
  engine::Label* m_pLoseLabel[2];
  engine::Sprite* m_pTimeFrame[2];
  engine::Sprite* m_pTimeBar[2];
  CCTiledSprite* m_pHeart[3];
  engine::Label* m_pBestLabel;
  engine::Label* m_pScoreLabel;
  CCTiledSprite* m_pPointIcon[2][5];
  engine::Sprite* m_pFlag[2];
  bool m_bMyTimeWarn;
  bool m_bOppTimeWarn;
  unsigned m_nMyWarnSound;
  unsigned m_nOppWarnSound;
  engine::Sprite* m_pPowerGauge;
  CCTouchSprite* m_pShotButton;
  engine::Sprite* m_pPowerFill;
  engine::Sprite* m_pSpinBall;
  engine::Sprite* m_pSpinPoint;
  CCTouchSprite* m_pPauseButton;
  CCTouchSprite* m_pAngleButton;
  CCTouchSprite* m_pSpinButton;
  CCTouchSprite* m_pHintButton;     // single play
  engine::Label* m_pComputerLabel;  // two players against the computer: slot 1's name
  engine::Sprite* m_pAngleGlow;
  engine::Sprite* m_pSpinGlow;
  engine::Node* m_pEndScoreObj;
  ProgressTimerProc* m_pProgressTimer;

  // The controller's layers by role (entries of m_layers).
  engine::Node* m_pShadowLayer;  // 1
  engine::Node* m_pBallLayer;    // 2
  engine::Node* m_pCueLayer;     // 3
  engine::Node* m_pSpinLayer;    // 4

  // What the screen shows, kept for whoever looks at it.
  float m_fGauge[2];          // the turn-clock bars, as fractions of a full clock
  int m_nResultKind;          // the result screen shown (-1 none): 0/1 first/second won, 2/3 online won/lost
  bool m_bGameOverShown;      // the single-play game-over screen is up
  int m_nLeaderBoardReports;  // leaderboard scores submitted
  int m_nTargetHole;          // the pocket the player in turn nominated

 private:
  using QdLayer::init;
  void buildCommonNodes();
  void buildInfoPanels();
  void buildOnlineHud();
  void buildTwoPlayerHud();
  void buildGauges();
  void buildSingleHud();
  void buildComputerHand();
  void buildScreens();
  void buildReplayButtons();
  bool replayClicked(tagCLICK_EVENT_ID phase, bool inside, bool halfSpeed);
  void showGameOver();
  void showResult(int value);
  void countOnlineResult(bool won);
  void checkTimerSide(int side, float fraction);
  void routeTouch(const std::vector<engine::Touch*>& touches, int phase);
  void moveShotButton(float dragY);
  // A command for the host's service, and an in-game message for the other device.
  void sendCommand(const Json::Value& command);
  void sendInGameMessage(const Json::Value& message);
  // The mode and kind of this scene's match (the statics may already name the next one).
  int mode() const;
  int kind() const;
  void sendUnlock(const char* id, int count);
  int onlineWins() const;
  // A popup without back button, with the message of `key` ("|" as line breaks), announced.
  CCPopLayer* makePopup(const std::string& message);
  bool ownButtonGuard(tagCLICK_EVENT_ID phase, bool inside, bool* claim) const;

  Ball3GameAppLink* m_pAppLink;
  Ball3SceneAppLink* m_pSceneLink;
  Ball3AutoPlayer* m_pAutoPlayer;  // a child of the scene
};

}  // namespace vantelo
