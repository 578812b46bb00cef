#pragma once
// The in-game screen of both table games in all three modes: the drawing layers the controller puts
// its nodes in, touch routing, the pause overlay, the achievement and leaderboard commands and the
// room events. It is the match's view (Ball3MatchView). Its parts (scene/parts) each keep one
// concern with its widgets: the HUD around the table, the announcements, the game-over and result
// screens, the shot controls, the replay buttons, the link quality and the reader of the other
// device's messages.
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "match/Ball3MatchView.h"
#include "multiplayer/QdPlayGameListener.h"
#include "scene/Ball3PlaySceneDef.h"
#include "scene/parts/Ball3Announcements.h"
#include "scene/parts/Ball3Hud.h"
#include "scene/parts/Ball3LinkQuality.h"
#include "scene/parts/Ball3ReplayControls.h"
#include "scene/parts/Ball3ResultScreens.h"
#include "scene/parts/Ball3ShotControls.h"
#include "ui/CCTouchSprite.h"
#include "ui/KeyFocus.h"
#include "ui/QdLayer.h"

namespace engine {
class Dictionary;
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

class Ball3PlayScene : public QdLayer, public QdPlayGameListener, public Ball3MatchView {
 public:
  // Power slider, in the power gauge's coordinates.
  static constexpr float kShotRestX = Ball3ShotControls::kShotRestX;
  static constexpr float kShotRestY = Ball3ShotControls::kShotRestY;
  static constexpr float kShotLowY = Ball3ShotControls::kShotLowY;
  static constexpr float kDragMinY = Ball3ShotControls::kDragMinY;
  static constexpr float kDragMaxY = Ball3ShotControls::kDragMaxY;
  static constexpr float kShotFollow = Ball3ShotControls::kShotFollow;
  static constexpr float kCancelLineX = 240.0f;
  // Seconds between two pings.
  static constexpr float kPingInterval = 5.0f;
  // Seconds an online pause may last.
  static constexpr float kOnlinePauseLimit = 50.0f;
  // Width of a full turn-clock bar.
  static constexpr float kTimeBarWidth = Ball3Hud::kTimeBarWidth;

  // A scene holding a play scene that plays def.
  static engine::Scene* scene(const Ball3PlaySceneDef& def);
  // The link is not owned; null means the application manager and the bridge. When it is also a
  // Ball3SceneAppLink the scene's own settings and registrations go through it as well.
  static Ball3PlayScene* create(const Ball3PlaySceneDef& def, Ball3GameAppLink* link = nullptr);
  // What this scene plays, as it was made.
  const Ball3PlaySceneDef& getDefinition() const { return m_def; }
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
  void checkDieballInfo() override;
  void resetDieballInfo() override {}
  void setTargetBall(int first, int second) override;
  void batttle_winlose_reset();
  void checkTimer() override;
  void timewarnMyCB(float dt);
  void timewarnOppCB(float dt);
  void hideObject(engine::Node* node);
  void removeObject(engine::Node* node);
  void changeCueLineTarget(int ball, float distance) override;
  void OnFirstBallCollide(int, float, float, float) {}
  void OnDestroyPenaltyBody(int) override {}
  void setUnlockAchivement(int) {}

  // Match states, announcements, results.
  void checkGameSt() override;
  void changeGameSt(float dt);
  void showEffectLayer(int type, int value);
  void hideEffectLayer(float dt);

  // End-of-turn score object.
  void setEndScoreObj(engine::Node* node) override { m_pEndScoreObj = node; }
  void moveEndScoreObject(engine::Node* node) override { m_pEndScoreObj = node; }
  void checkEndScoreObj() override;
  void removeEndScoreObj() override;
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
  void showSpinControl(bool show) override;
  void OnClick_SpinEnd() override;
  void OnClick_Freeball_OKkEnd() override;
  bool isSpinControlShown() const override;
  // The power of a drag point's height on the slider, before the controller's clamp.
  static int powerForDragY(float dragY);

  // The hint of single play: the search's shot shown on the cue.
  bool onClick_Hint(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // The computer hand of this scene (the computer's slot, or the hint), or null.
  Ball3AutoPlayer* getAutoPlayer() const override { return m_pAutoPlayer; }
  // Makes `player` this scene's computer hand (a child of the scene); the one before goes.
  void setAutoPlayer(Ball3AutoPlayer* player);
  // The player in turn is played by the computer: the table and the controls ignore touches.
  bool isComputerTurn() const;

  // Replay of the last shot (Ball3PlaySceneReplay.cpp): two buttons on the bottom rail, shown
  // while the controller can replay, for normal and for half speed; while a replay runs, a banner
  // says so and a skip button takes it to its end.
  bool onClick_Replay(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_ReplayHalf(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_ReplaySkip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // The running replay skipped to its end, the table left as the shot left it (the skip button,
  // or a key of the host); false when no replay runs.
  bool skipReplay();
  void updateReplayButtons();

  // Pause.
  void setPaues(bool pause);

  // Game touches reach the controller: no modal layer above and the scene not leaving.
  bool isGameTouchEnabled() const override;

  // Achievements and leaderboards, as commands to the host.
  void sendSingleAchievement() override;
  void sendSingleScoreAchievement(int unused);
  void sendMultiAchievement();
  void sendMultiScoreProgressAchievement(int unused);
  void sendMultiSpinHoleInProgressAchievement(int unused);
  void sendMultiAngleHoleInPorgressAchievement(int unused);
  void sendMultiWinProgressAchievement(int unused);
  void sendLeaderBoardScore(int board) override;
  // What the controller reports.
  void sendMultiScoreAchievement(int count) override { sendMultiScoreProgressAchievement(count); }
  void sendSpinScoreAchievement(int count) override { sendMultiSpinHoleInProgressAchievement(count); }
  void sendAngleScoreAchievement(int count) override { sendMultiAngleHoleInPorgressAchievement(count); }
  void sendSingleScoreAchievements() override;

  // Multiplayer listener.
  void onInvited() override { m_bInvited = true; }
  void onError(std::string text) override;
  void onMessage(std::string text) override;
  void onSetData(std::string text) override;
  void onErrorEndClicked() override;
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
  void goTitle(float fadeSeconds) override;

  Ball3GameManager* getGameManager() const { return m_pGameManager; }
  Ball3PauseLayer* getPauseLayer() const { return m_pPauseLayer; }
  Ball3SceneAppLink* getSceneLink() const { return m_pSceneLink; }
  Ball3GameAppLink* getAppLink() const { return m_pAppLink; }

  // The controller's drawing layers and the table picture (Ball3MatchView).
  engine::Node* getTableNode() const override { return m_pTable; }
  engine::Node* getShadowLayer() const override { return m_pShadowLayer; }
  engine::Node* getBallLayer() const override { return m_pBallLayer; }
  engine::Node* getCueLayer() const override { return m_pCueLayer; }
  bool isTouchBlocked() const override;
  bool isLeaving() const override { return m_bLeaving; }
  // The spin mark, the spin overlay and the shot slider, as the controller and the computer hand move them.
  void setSpinMark(float x, float y) override;
  bool isSpinLayerVisible() const override;
  void setSpinLayerVisible(bool visible) override;
  void resetShotSlider() override;
  void setShotSliderY(float y) override;
  void showShotPull(float power) override;

  // The screen's widgets and what it shows, for whoever looks at it.
  bool isMyOutEnd() const { return m_bMyOutEnd; }
  bool isOppOut() const { return m_bOppOut; }
  engine::Node* getLayer(int i) const { return m_layers[i]; }
  engine::Sprite* getTextGame() const { return m_announcements.getTextGame(); }
  engine::Sprite* getTextStart() const { return m_announcements.getTextStart(); }
  engine::Sprite* getTextFoul() const { return m_announcements.getTextFoul(); }
  engine::Node* getGameOverLayer() const { return m_results.getGameOverLayer(); }
  engine::Sprite* getNewRecord() const { return m_results.getNewRecord(); }
  CCTouchSprite* getContinueNo() const { return m_results.getContinueNo(); }
  CCTouchSprite* getContinueYes() const { return m_results.getContinueYes(); }
  engine::Node* getResultLayer() const { return m_results.getResultLayer(); }
  CCTiledSprite* getResultWho() const { return m_results.getResultWho(); }
  CCTiledSprite* getResultWinLose() const { return m_results.getResultWinLose(); }
  engine::Label* getResultWords() const { return m_results.getResultWords(); }
  CCTouchSprite* getResultMenu() const { return m_results.getResultMenu(); }
  CCTouchSprite* getResultRetry() const { return m_results.getResultRetry(); }
  CCTouchSprite* getShareButton() const { return m_results.getShareButton(); }
  CCTiledSprite* getPingIcon() const { return m_link.getIcon(); }
  int getPingTile() const { return m_link.getStep(); }
  int getPingMiss() const { return m_link.getMisses(); }
  bool isPingAcked() const { return m_link.isAcked(); }
  engine::Label* getWinLabel(int i) const { return m_hud.getWinLabel(i); }
  engine::Label* getLoseLabel(int i) const { return m_hud.getLoseLabel(i); }
  engine::Sprite* getTimeBar(int i) const { return m_hud.getTimeBar(i); }
  CCTiledSprite* getHeart(int i) const { return m_hud.getHeart(i); }
  engine::Label* getBestLabel() const { return m_hud.getBestLabel(); }
  engine::Label* getScoreLabel() const { return m_hud.getScoreLabel(); }
  CCTiledSprite* getPointIcon(int i, int j) const { return m_hud.getPointIcon(i, j); }
  bool isMyTimeWarn() const { return m_bMyTimeWarn; }
  bool isOppTimeWarn() const { return m_bOppTimeWarn; }
  unsigned getMyWarnSound() const { return m_nMyWarnSound; }
  engine::Sprite* getPowerGauge() const { return m_shot.getPowerGauge(); }
  CCTouchSprite* getShotButton() const { return m_shot.getShotButton(); }
  engine::Sprite* getSpinPoint() const { return m_shot.getSpinPoint(); }
  CCTouchSprite* getPauseButton() const { return m_pPauseButton; }
  CCTouchSprite* getAngleButton() const { return m_shot.getAngleButton(); }
  CCTouchSprite* getSpinButton() const { return m_shot.getSpinButton(); }
  bool isFineAimShown() const { return m_shot.isFineAimShown(); }
  CCTouchSprite* getHintButton() const { return m_pHintButton; }
  engine::Label* getComputerLabel() const { return m_hud.getComputerLabel(); }
  engine::Sprite* getSpinGlow() const { return m_shot.getSpinGlow(); }
  engine::Node* getSpinLayer() const { return m_shot.getSpinLayer(); }
  float getGauge(int i) const { return m_hud.getGauge(i); }
  int getResultKind() const { return m_results.getResultKind(); }
  bool isGameOverShown() const { return m_results.isGameOverShown(); }
  int getLeaderBoardReports() const { return m_nLeaderBoardReports; }
  CCTouchSprite* getReplayButton() const { return m_replay.getReplayButton(); }
  CCTouchSprite* getReplayHalfButton() const { return m_replay.getHalfButton(); }
  CCTouchSprite* getReplaySkipButton() const { return m_replay.getSkipButton(); }
  engine::Node* getReplayBanner() const { return m_replay.getBanner(); }
  engine::Label* getReplayBannerLabel() const { return m_replay.getBannerLabel(); }

  // ---- Keys and the wheel --------------------------------------------------------------------
  // A host with a keyboard posts its play input as this notification, with an engine::Dictionary
  // whose "op" names one step; the scene takes it while it is the running play scene. Every step
  // goes the way a touch goes: the cloth's steps to the controller as a table touch, the shot
  // slider's and the buttons' as touches given to the touch dispatcher at the slider or button.
  //   "arrows" x y   the arrow keys held for a frame, x +1 right, y +1 up, scaled to design points:
  //                  the aim turns (right: clockwise), or the spin point moves while the spin
  //                  control is open; "arrows-end" lets the keys' finger go
  //   "pull" power   the shot slider pulled to show that power (0 to 100); "pull-release" lets go
  //                  (the shot, with the power shown); "pull-cancel" slides off to the left
  //   "button" name  a tap on spin, angle (fine aim), hint, replay, replay-half or pause
  //   "wheel" x y steps  the wheel at design point (x, y): over the table the aim turns by a fine
  //                  step a notch (steps > 0 clockwise)
  static constexpr const char* kPlayInputNotification = "play.input";
  // Design points the keys' finger moves for one "wheel" notch, and where the wheel turns the aim:
  // the table with its rails.
  static constexpr float kWheelStep = 1.0f;
  static constexpr float kTableLeft = 10.0f, kTableRight = 402.0f, kTableBottom = 5.0f, kTableTop = 720.0f;
  bool playInput(const engine::Dictionary& input);
  // The focus keys (KeyFocus::kNotification) among the buttons of a popup on top, the game-over
  // screen or the result screen; nothing while none of them is up.
  bool onKey_Focus(const std::string& op);
  const KeyFocus& getKeyFocus() const { return m_keyFocus; }
  // The keys' finger on the cloth: pressed at the cue ball, moved by (dx, dy) design points;
  // false when the table takes no touch now.
  bool moveKeyFinger(float dx, float dy);
  void liftKeyFinger();
  bool isKeyFingerDown() const { return m_bKeyFinger; }
  // The keys' finger on the shot slider: pulled to show `power`, let go, or slid off to cancel.
  bool pullShotTo(int power);
  bool releaseShotPull();
  bool cancelShotPull();
  bool isShotPulled() const { return m_pKeyPull != nullptr; }
  // The drag point on the power gauge that shows `power` (powerForDragY of it gives it back).
  static float dragYForPower(int power);
  // A tap on a button by name (as "button" above); false when there is no such button on screen
  // or a modal layer lies above the table.
  bool tapButton(const std::string& name);
  bool turnAimByWheel(const engine::Vec2& point, int steps);

 private:
  bool m_bLeaving;
  bool m_bMyOutEnd;
  bool m_bOppOut;
  bool m_bInvited;
  engine::Node* m_layers[7];
  Ball3PauseLayer* m_pPauseLayer;
  Ball3GameManager* m_pGameManager;
  engine::Node* m_pTable;
  bool m_bMyTimeWarn;
  bool m_bOppTimeWarn;
  unsigned m_nMyWarnSound;
  unsigned m_nOppWarnSound;
  CCTouchSprite* m_pPauseButton;
  CCTouchSprite* m_pHintButton;  // single play
  engine::Node* m_pEndScoreObj;
  ProgressTimerProc* m_pProgressTimer;

  // The controller's layers by role (entries of m_layers).
  engine::Node* m_pShadowLayer;  // 1
  engine::Node* m_pBallLayer;    // 2
  engine::Node* m_pCueLayer;     // 3

  // What the screen shows, kept for whoever looks at it.
  int m_nLeaderBoardReports;  // leaderboard scores submitted
  int m_nTargetHole;          // the pocket the player in turn nominated

  Ball3PlaySceneDef m_def;
  Ball3LinkQuality m_link;             // online: the ping and its icon
  Ball3ShotControls m_shot;            // the power gauge with the shot slider, and the spin ball
  Ball3Announcements m_announcements;  // game start, foul
  Ball3Hud m_hud;                      // the panels around the table
  Ball3ResultScreens m_results;        // game over and result
  Ball3ReplayControls m_replay;        // the replay buttons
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
  // An online game still running when the scene goes is lost: counted once, whatever the way out.
  void countLeftOnlineGame();
  void checkTimerSide(int side, float fraction);
  void routeTouch(const std::vector<engine::Touch*>& touches, int phase);
  // A table touch at `point` (scene space) in `phase` (0 began, 1 moved, 2 ended), to the controller.
  void routeTablePoint(int phase, const engine::Vec2& point);
  void listenForPlayInput(bool listen);
  void giveKeyPull(engine::TouchPhase phase, const engine::Vec2& gaugePoint);
  KeyFocus m_keyFocus;                  // the focus keys' place on the screens over the table
  bool m_bKeyFinger = false;            // the keys' finger on the cloth
  engine::Vec2 m_keyFinger;             // where it is (scene space)
  engine::Touch* m_pKeyPull = nullptr;  // the keys' finger on the shot slider (owned)
  engine::Vec2 m_keyPullPoint;          // where it is (gauge space)
  // A command for the host's service, and an in-game message for the other device.
  void sendCommand(const Json::Value& command);
  void sendInGameMessage(const Json::Value& message);
  // The mode and kind of this scene's match.
  GameMode mode() const;
  GameKind kind() const;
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
