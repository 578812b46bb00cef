#pragma once
// What the match needs of the screen it plays on: the drawing layers its nodes go in, whether game
// touches reach it, the HUD, the end-of-turn score object, the spin control and the shot slider,
// the host's achievement and leaderboard commands, and the way out. The play scene implements it;
// the controller, the cues and the computer hand hold it, never the scene itself.

namespace engine {
class Node;
}  // namespace engine

namespace vantelo {

class Ball3AutoPlayer;

class Ball3MatchView {
 public:
  virtual ~Ball3MatchView() = default;

  // Drawing layers: the table picture, and the layers of the shadows, the balls and the cues.
  virtual engine::Node* getTableNode() const = 0;
  virtual engine::Node* getShadowLayer() const = 0;
  virtual engine::Node* getBallLayer() const = 0;
  virtual engine::Node* getCueLayer() const = 0;

  // Game touches reach the controller: no modal layer above, the screen not leaving, no computer turn.
  virtual bool isGameTouchEnabled() const = 0;
  // The screen takes no touches at all, or a modal layer (a question, the pause overlay) lies above it.
  virtual bool isTouchBlocked() const = 0;
  // The screen is on its way out.
  virtual bool isLeaving() const = 0;
  // The computer hand of the screen (the computer's slot, or the hint), or null.
  virtual Ball3AutoPlayer* getAutoPlayer() const = 0;

  // HUD.
  virtual void checkGameSt() = 0;
  virtual void checkDieballInfo() = 0;
  virtual void resetDieballInfo() = 0;
  virtual void checkTimer() = 0;
  virtual void setTargetBall(int first, int second) = 0;
  virtual void changeCueLineTarget(int ball, float distance) = 0;
  virtual void OnDestroyPenaltyBody(int kind) = 0;

  // End-of-turn score object (a node of the ball layer flying to the score).
  virtual void setEndScoreObj(engine::Node* node) = 0;
  virtual void moveEndScoreObject(engine::Node* node) = 0;
  virtual void checkEndScoreObj() = 0;
  virtual void removeEndScoreObj() = 0;

  // Spin control: the overlay with the spin ball, and the mark of the spin on it (offset from its centre).
  virtual void showSpinControl(bool show) = 0;
  virtual bool isSpinControlShown() const = 0;
  virtual void OnClick_SpinEnd() = 0;
  virtual void setSpinMark(float x, float y) = 0;
  virtual bool isSpinLayerVisible() const = 0;
  virtual void setSpinLayerVisible(bool visible) = 0;
  // Ball in hand placed: the aim resumes.
  virtual void OnClick_Freeball_OKkEnd() = 0;

  // Shot slider: back at rest; at a height of the power gauge; showing a pull of `power` (0..100,
  // at rest when 0 or less) the way a drag leaves it.
  virtual void resetShotSlider() = 0;
  virtual void setShotSliderY(float y) = 0;
  virtual void showShotPull(float power) = 0;

  // Achievements and leaderboards, as commands to the host.
  virtual void sendSingleAchievement() = 0;
  virtual void sendSingleScoreAchievements() = 0;
  virtual void sendLeaderBoardScore(int board) = 0;
  virtual void sendMultiScoreAchievement(int count) = 0;
  virtual void sendSpinScoreAchievement(int count) = 0;
  virtual void sendAngleScoreAchievement(int count) = 0;

  // The way out: the error popup's end, and the title after a fade of the given length.
  virtual void onErrorEndClicked() = 0;
  virtual void goTitle(float fadeSeconds) = 0;
};

}  // namespace vantelo
