#pragma once
// The in-game screen as the match controller sees it: the table layers, the state hand-overs of the
// announcements, the turn-clock gauges, the end-of-turn score object, the spin control, the guide
// target and the way out to the title. The HUD, the effect and result layers, the pause overlay
// and the achievement reports are built on top of this.
#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "ui/QdLayer.h"

namespace engine {
class Sprite;
}

namespace vantelo {

class Ball3GameAppLink;
class Ball3GameManager;

class Ball3PlayScene : public QdLayer {
 public:
  // The mode and kind the next scene plays: 0 single, 1 two players, 2 online; 2 or 3 balls.
  static int m_gamemode;
  static int m_gamekind;

  static engine::Scene* scene();
  // The link is not owned; null means the application manager and the bridge.
  static Ball3PlayScene* create(Ball3GameAppLink* link = nullptr);
  Ball3PlayScene();
  ~Ball3PlayScene() override;
  bool init() override;
  void update(float dt) override;

  // Where a finished scene goes; the launch registers the title scene.
  static void setTitleSceneMaker(std::function<engine::Scene*()> maker);

  // Match states as the screen answers them.
  void checkGameSt();
  void changeGameSt(float dt);
  void checkTimer();
  void checkDieballInfo();
  void resetDieballInfo() {}
  void setTargetBall(int first, int second);
  void changeCueLineTarget(int ball, float distance);
  void OnDestroyPenaltyBody(int unused);

  // End-of-turn score object.
  void setEndScoreObj(engine::Node* node) { m_pEndScoreObj = node; }
  void moveEndScoreObject(engine::Node* node) { m_pEndScoreObj = node; }
  void checkEndScoreObj();
  void removeEndScoreObj();
  engine::Node* getEndScoreObj() const { return m_pEndScoreObj; }

  // Spin control and ball in hand.
  void showSpinControl(bool show);
  void OnClick_SpinEnd();
  void OnClick_Freeball_OKkEnd();
  bool isSpinControlShown() const;

  // Game touches reach the controller: no modal layer above and the scene not leaving.
  bool isGameTouchEnabled() const;

  // Achievement and leaderboard reports of the controller.
  void sendMultiScoreAchievement(int count);
  void sendSpinScoreAchievement(int count);
  void sendAngleScoreAchievement(int count);
  void sendSingleAchievement();
  void sendSingleScoreAchievements();
  void sendLeaderBoardScore(int board);

  // In-game messages from the other device.
  void onMessage(const std::string& text);

  void onErrorEndClicked();
  // Leaves for the title with a fade of the given length, once.
  void goTitle(float fadeSeconds);

  Ball3GameManager* getGameManager() const { return m_pGameManager; }

  Ball3GameManager* m_pGameManager;  // a child of this layer
  engine::Node* m_pTable;
  engine::Node* m_pShadowLayer;  // layer 1
  engine::Node* m_pBallLayer;    // layer 2
  engine::Node* m_pCueLayer;     // layer 3
  engine::Node* m_pSpinLayer;    // layer 4
  engine::Sprite* m_pSpinPoint;
  engine::Sprite* m_pShotButton;
  engine::Node* m_pEndScoreObj;
  bool m_bLeaving;
  // Remaining fraction of each player's clock and the warning edge, as the gauges show them.
  float m_fGauge[2];
  bool m_bTimeWarning;
  // The last result screen asked for (-1 none): 0/1 first/second player won, 2/3 online won/lost.
  int m_nResultKind;
  bool m_bGameOverShown;
  int m_nAchievementReports;
  int m_nLeaderBoardReports;

 private:
  using QdLayer::init;
  Ball3GameAppLink* m_pAppLink;
};

}  // namespace vantelo
