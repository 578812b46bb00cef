#pragma once
// The main menu: the three ways to play and the table-game choice, the online match start, the
// host service's buttons, links, the options box, the sign-in side menu, the quit question and the
// checks run on entering (version, notice, promotions). The screen is built from parts, one per
// concern (menus/title/); the title holds the main screen, the touch lock and the way out, and
// passes each event to the part it concerns.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Types.h"
#include "multiplayer/QdPlayGameListener.h"
#include "scene/Ball3PlaySceneDef.h"
#include "ui/CCTouchSprite.h"
#include "ui/KeyFocus.h"
#include "ui/QdLayer.h"

namespace engine {
class Sprite;
}  // namespace engine

namespace vantelo {

class TitleChoiceBox;
class TitleEntryChecks;
class TitleOnlineStart;
class TitleOptions;
class TitleQuestions;
class TitleSideMenu;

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
  // What this title handed to the play scene it started; null before it started one.
  const Ball3PlaySceneDef* getPlayDefinition() const { return m_bPlayDefHanded ? &m_playDef : nullptr; }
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

  // The parts.
  TitleChoiceBox* getChoiceBox() const { return m_pChoiceBox.get(); }
  TitleSideMenu* getSideMenu() const { return m_pSideMenu.get(); }
  TitleOptions* getOptions() const { return m_pOptions.get(); }
  TitleQuestions* getQuestions() const { return m_pQuestions.get(); }
  TitleOnlineStart* getOnlineStart() const { return m_pOnlineStart.get(); }

  // The main screen's buttons.
  CCTouchSprite* getSingleButton() const { return m_pSingleButton; }
  CCTouchSprite* getTwoButton() const { return m_pTwoButton; }
  CCTouchSprite* getMultiButton() const { return m_pMultiButton; }
  CCTouchSprite* getQuitButton() const { return m_pQuitButton; }
  CCTouchSprite* getOptionButton() const { return m_pOptionButton; }
  CCTouchSprite* getMoreButton() const { return m_pMoreButton; }
  CCTouchSprite* getMoreSmallButton() const { return m_pMoreSmallButton; }
  CCTouchSprite* getSideMenuButton() const { return m_pSideMenuButton; }
  CCTouchSprite* getFacebookButton() const { return m_pFacebookButton; }
  CCTouchSprite* getVideoButton() const { return m_pVideoButton; }

  // Keyboard focus: the buttons the screen offers now (a popup's when one is on top, the open
  // box's, else the main screen's), in focus order; one host step (KeyFocus::input) applied to them.
  std::vector<CCTouchSprite*> focusButtons() const;
  bool onKey_Focus(const std::string& op);
  const KeyFocus& getKeyFocus() const { return m_keyFocus; }

  // What the parts share. The title is leaving (for a game or the more-games page): nothing acts.
  bool isLeaving() const { return m_bLeaving; }
  void playClick();
  // Touch input off until changeTouchEnable or a sign-in event (a request to the host is out).
  void lockTouches();
  // Touch input back on, the request answered.
  void unlockTouches();
  // Replaces the title by the play scene of def, with a fade.
  void leaveForPlay(const Ball3PlaySceneDef& def);
  // Replaces the title by the more-games page, with a fade.
  void leaveForMore();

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
  // The host's help and settings pages (a desktop host offers them; on a phone the buttons stay hidden).
  bool onClick_HostHelp(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_HostSettings(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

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

 private:
  // The guard of the main-screen buttons: nothing moving, no box open (`needMenuClosed` adds the
  // side menu); true when the ended phase should act, after the click sound.
  bool mainButtonShouldAct(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, bool needMenuClosed, bool* claim);
  // A mode button: the choice box for mode.
  bool openChoice(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, GameMode mode);
  // The achievements or leaderboard button, of the main screen or the side menu.
  bool openHostScreen(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, CCTouchSprite* sideButton,
                      const char* sideName, const char* mainName, const char* command);

  std::unique_ptr<TitleSideMenu> m_pSideMenu;
  std::unique_ptr<TitleChoiceBox> m_pChoiceBox;
  std::unique_ptr<TitleOptions> m_pOptions;
  std::unique_ptr<TitleQuestions> m_pQuestions;
  std::unique_ptr<TitleEntryChecks> m_pEntryChecks;
  std::unique_ptr<TitleOnlineStart> m_pOnlineStart;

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
  KeyFocus m_keyFocus;
  bool m_bLeaving;
  bool m_bTouchLocked;
  Ball3PlaySceneDef m_playDef;  // what the title handed to the play scene it started
  bool m_bPlayDefHanded;
};

}  // namespace vantelo
