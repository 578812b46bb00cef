#pragma once
// The main menu: the three ways to play and the table-game choice, the online match start, the
// host service's buttons, links, the options box, the sign-in side menu, the quit question and the
// checks run on entering (version, notice, promotions).
#include <cstdint>
#include <list>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Types.h"
#include "multiplayer/QdPlayGameListener.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

class CCPopLayer;

namespace vantelo {

// One notice record of the title.
struct TitleNotice {
  std::string m_strText;
  std::string m_strLink;
};

class TitleScene : public QdLayer, public QdPlayGameListener {
 public:
  static constexpr float kSideRestX = 480.0f;
  static constexpr float kSideOpenX = 131.0f;
  static constexpr float kSideY = 60.0f;
  static constexpr float kSideSlide = 0.25f;
  static constexpr float kSideFlickMs = 500.0f;
  static constexpr float kSideFlickPx = 70.0f;
  static constexpr float kTouchLock = 3.0f;

  static engine::Scene* scene();
  static TitleScene* create();
  // The id comparison of the host election: at the first differing character, true when
  // a's is the larger; true when none differs up to the shorter length.
  static bool strCompareLeftBig(const std::string& a, const std::string& b);

  TitleScene();
  ~TitleScene() override;
  bool init() override;
  void update(float dt) override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onExitTransitionDidStart() override;
  void onPause() override {}
  void onResume() override {}
  void keyBackClicked() override;
  void ccTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) override {}
  void ccTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) override {}
  void ccTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) override {}
  void ccTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) override {}

  // Choice box and mode buttons.
  void show34Choice();
  void hide34Choice();
  bool onClick_Single(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_TwoPlayer(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_MultiPlayer(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Choice3Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Choice4Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Choice34Exit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Choice34BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                 bool inside);
  // Two players: the computer takes the second player's place, at the strength chosen.
  bool onClick_VsComputer(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_ComputerLevel(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void refreshComputerChoice();
  void changeTouchEnable(float dt);
  bool removeLayer(QdLayer* layer) override;
  void checkGoogleLogin();
  void checkFacebook() {}

  // Host service and links.
  bool onClick_GameAchiv(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_GameLeader(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_GoShare(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_GoFaceUrl(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_GoYoutube(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_More(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void onClick_MoreQuit();
  // The quit question's more-games button (it lives on the question's panel).
  bool onClick_MoreQuitButton(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // Quit question.
  bool onClick_Back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void showQuitPopup();
  void OnClick_Quit_End();
  void OnClick_Quit_Cancel();

  // Side menu.
  bool onClick_Gplus(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void showGplus();
  void showGplusEnd();
  void hideGplus();
  void hideGplusEnd();
  bool onClick_GplusBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // Sign-in.
  bool onClick_GooLogin(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void OnClick_GooLogin_End();
  void OnClick_GooLogin_Cancel();
  bool onClick_GooLogout(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void showGoogleLoginPopup();

  // Options.
  bool onClick_Option(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void showOption();
  void hideOption();
  bool onClick_OptionExit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Gdpr(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // Entering the title.
  void checkVarVersion();
  void versionErrorOk();
  void versionErrorCancel();
  void optionUpdateOk();
  void optionUpdateCancel();
  void notifyClicked();
  void checkPopUpProcess();
  void onClick_CrossYes();
  void onClick_CrossNo();

  // Multiplayer events.
  void onLoginSuccess() override { checkGoogleLogin(); }
  void onLoginFail() override { checkGoogleLogin(); }
  void onLogoutSuccess() override { checkGoogleLogin(); }
  void onLogoutFail() override { checkGoogleLogin(); }
  void onLoginInvited() override {}
  void onInvited() override {}
  void onError(std::string text) override;
  void onMessage(std::string text) override;
  void onSetData(std::string text) override;

  engine::Sprite* m_pBackground;
  CCTouchSprite* m_pSingleButton;
  CCTouchSprite* m_pTwoButton;
  CCTouchSprite* m_pMultiButton;
  CCTouchSprite* m_pLeaderButton;
  CCTouchSprite* m_pAchieveButton;
  CCTouchSprite* m_pSignInButton;
  CCTouchSprite* m_pMoreButton;
  CCTouchSprite* m_pQuitButton;
  CCTouchSprite* m_pOptionButton;
  CCTouchSprite* m_pMoreSmallButton;
  CCTouchSprite* m_pSideMenuButton;
  CCTouchSprite* m_pShareButton;
  CCTouchSprite* m_pFacebookButton;
  CCTouchSprite* m_pVideoButton;

  CCTouchSprite* m_pSideDimmer;
  CCTouchSprite* m_pSidePanel;
  CCTouchSprite* m_pSideMulti;
  CCTouchSprite* m_pSideAchieve;
  CCTouchSprite* m_pSideLeader;
  CCTouchSprite* m_pSideSignIn;
  CCTouchSprite* m_pSideSignOut;
  engine::Vec2 m_swipeStart, m_swipeCur, m_swipeEnd;
  int64_t m_swipeStartMs, m_swipeEndMs;

  CCTouchSprite* m_pChoiceDimmer;
  engine::Scale9Sprite* m_pChoicePopup;
  CCTouchSprite* m_pChoiceClose;
  CCTouchSprite* m_pChoice3Ball;
  CCTouchSprite* m_pChoice4Ball;
  // The vs-computer choice, above the box while two-player play is being chosen.
  engine::Scale9Sprite* m_pComputerPanel;
  CCTouchSprite* m_pComputerToggle;
  engine::Sprite* m_pComputerTick[2];  // empty, ticked
  CCTouchSprite* m_pLevelButton[3];    // easy, normal, hard
  bool m_bVsComputer;
  int m_nComputerLevel;  // 0 easy, 1 normal, 2 hard

  engine::Scale9Sprite* m_pOptionPopup;
  CCTouchSprite* m_pOptionClose;
  CCTouchSprite* m_pSoundOnButton;
  CCTouchSprite* m_pSoundOffButton;
  CCTouchSprite* m_pGdprButton;

  bool m_bSideMenuOpen;
  bool m_bSideMenuMoving;
  bool m_bOptionOpen;
  bool m_bChoiceOpen;
  bool m_bQuitOpen;
  int m_nSelectMode;
  int m_nSelectKind;
  std::list<TitleNotice>* m_pNoticeList;
  // The popups the entry checks and the last question opened; not owned (the stack holds them).
  CCPopLayer* m_pLastPopup;
  CCPopLayer* m_pQuitPopup;
  std::string m_strCrossStoreId;
  bool m_bLeaving;
  bool m_bTouchLocked;

 private:
  // The guard of the main-screen buttons: nothing moving, no box open (`needMenuClosed` adds the
  // side menu); true when the ended phase should act, after the click sound.
  bool mainButtonShouldAct(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, bool needMenuClosed, bool* claim);
  // Touch input off until changeTouchEnable or a sign-in event (a request to the host is out).
  void lockTouches();
  CCPopLayer* makePopup(const std::string& message);
  void showOkPopup(const std::string& message);
  void leaveForPlay();
  void playClick();
};

}  // namespace vantelo
