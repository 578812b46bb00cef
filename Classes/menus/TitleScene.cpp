/*
 * Builds the title screen and routes its buttons, back key, focus keys and host events to helper
 * parts: side menu, choice box, options, questions, entry checks and online start. The scene owns
 * the parts, and each holds a pointer back to it. Clicks on the main screen pass through
 * mainButtonShouldAct(), which refuses them while a box is open, the menu moves or the scene is
 * leaving; handlers for a part's own widgets are forwarded unchecked. Three flags steer input:
 * m_bActive spans the time between the two transitions, m_bTouchLocked marks a pending lock, and
 * m_bLeaving marks a scene change under way.
 */
#include "menus/TitleScene.h"

#include <cstdio>

#include "app/AppManager.h"
#include "app/MoreManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Sprite.h"
#include "menus/MoreScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleEntryChecks.h"
#include "menus/title/TitleOnlineStart.h"
#include "menus/title/TitleOptions.h"
#include "menus/title/TitleQuestions.h"
#include "menus/title/TitleSideMenu.h"
#include "menus/title/TitleWidgets.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlayScene.h"

namespace vantelo {

using namespace titleparts;

namespace {

constexpr float kToPlayFade = 0.5f;
constexpr float kToMoreFade = 0.5f;
const char* const kSocialPageUrl = "https://social.quandor.com/ferrolin";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

engine::Scene* TitleScene::scene() {
  // The layer becomes a play-game listener and the title counts as shown only when the layer was
  // created. onExitTransitionDidStart() takes both back, so a change to one side needs the same
  // change to the other. A layer made through create() alone is not registered.
  engine::Scene* s = engine::Scene::create();
  if (TitleScene* layer = create()) {
    s->addChild(layer);
    app()->addQdPlayGameListener(layer);
    app()->setTitleShown(true);
  }
  return s;
}

TitleScene* TitleScene::create() { return engine::createRef<TitleScene>(); }

bool TitleScene::strCompareLeftBig(const std::string& a, const std::string& b) {
  return TitleOnlineStart::strCompareLeftBig(a, b);
}

// The parts are constructed with a pointer to a scene that has no widgets yet. The widgets of the
// side menu, choice box and options are built later, when init() calls their own init().
TitleScene::TitleScene()
    : m_pSideMenu(std::make_unique<TitleSideMenu>(this)),
      m_pChoiceBox(std::make_unique<TitleChoiceBox>(this)),
      m_pOptions(std::make_unique<TitleOptions>(this)),
      m_pQuestions(std::make_unique<TitleQuestions>(this)),
      m_pEntryChecks(std::make_unique<TitleEntryChecks>(this)),
      m_pOnlineStart(std::make_unique<TitleOnlineStart>(this)),
      m_pBackground(nullptr),
      m_pSingleButton(nullptr),
      m_pTwoButton(nullptr),
      m_pMultiButton(nullptr),
      m_pLeaderButton(nullptr),
      m_pAchieveButton(nullptr),
      m_pSignInButton(nullptr),
      m_pMoreButton(nullptr),
      m_pQuitButton(nullptr),
      m_pOptionButton(nullptr),
      m_pMoreSmallButton(nullptr),
      m_pSideMenuButton(nullptr),
      m_pShareButton(nullptr),
      m_pFacebookButton(nullptr),
      m_pVideoButton(nullptr),
      m_bLeaving(false),
      m_bTouchLocked(false),
      m_bPlayDefHanded(false) {}

TitleScene::~TitleScene() {
  // A title dropped without leaving (the process ends) must not stay a listener.
  if (AppManager* a = AppManager::existingAppManager()) a->removeQdPlayGameListener(this);
  hideMidAd();
  unschedule(&TitleScene::changeTouchEnable);
}

bool TitleScene::init() {
  if (!QdLayer::init()) return false;
  setName("TitleScene");
  setTouchEnabled(true);
  setKeypadEnabled(true);

  m_pBackground = engine::Sprite::create("bg/main_bg.png");
  // The background is required because the bottom strip is attached to it. The strip and the title
  // logo are optional: without their images the screen is built without them.
  if (!m_pBackground) return false;
  m_pBackground->setPosition(240, 400);
  addChild(m_pBackground);
  if (engine::Sprite* bottom = engine::Sprite::create("bg/main_bottom.png")) {
    bottom->setAnchorPoint(engine::Vec2(0.5f, 0));
    bottom->setPosition(240, 0);
    m_pBackground->addChild(bottom);
  }
  if (engine::Sprite* logo = engine::Sprite::create("title/title.png")) {
    logo->setPosition(240, 600);
    addChild(logo);
  }
  // Each row names the member that receives the button, so one loop creates, stores, places and
  // adds them all. Some rows share a position on purpose: sign-in and more-games both sit at (240,
  // 137), where checkGoogleLogin() hides the sign-in button, and the social and video buttons both
  // sit at (311, 30), where one of them is hidden below.
  struct ButtonSpec {
    CCTouchSprite** slot;
    const char* file;
    float x, y;
    SEL_ClickHandler callback;
  };
  const ButtonSpec buttons[] = {
      {&m_pSingleButton, "title/main_single.png", 240, 427, click_selector(TitleScene::onClick_Single)},
      {&m_pTwoButton, "title/main_two.png", 240, 337, click_selector(TitleScene::onClick_TwoPlayer)},
      {&m_pMultiButton, "title/main_multi.png", 240, 247, click_selector(TitleScene::onClick_MultiPlayer)},
      {&m_pLeaderButton, "title/leader.png", 395, 137, click_selector(TitleScene::onClick_GameLeader)},
      {&m_pAchieveButton, "title/achieve.png", 85, 137, click_selector(TitleScene::onClick_GameAchiv)},
      {&m_pSignInButton, "title/sub_signin000.png", 240, 137, click_selector(TitleScene::onClick_GooLogin)},
      {&m_pMoreButton, "title/moregames.png", 240, 137, click_selector(TitleScene::onClick_More)},
      {&m_pQuitButton, "common/main_back.png", 45, 701, click_selector(TitleScene::onClick_Back)},
      {&m_pOptionButton, "title/main_option.png", 437, 701, click_selector(TitleScene::onClick_Option)},
      {&m_pMoreSmallButton, "title/more_btn.png", 40, 30, click_selector(TitleScene::onClick_More)},
      {&m_pSideMenuButton, "title/main_control.png", 445, 30, click_selector(TitleScene::onClick_Gplus)},
      {&m_pShareButton, "title/main_share.png", 176, 30, click_selector(TitleScene::onClick_GoShare)},
      {&m_pFacebookButton, "title/facebook_btn.png", 311, 30, click_selector(TitleScene::onClick_GoFaceUrl)},
      {&m_pVideoButton, "title/youtube_btn.png", 311, 30, click_selector(TitleScene::onClick_GoYoutube)},
  };
  for (const ButtonSpec& b : buttons) {
    *b.slot = makeButton(b.file, this, b.callback);
    // One missing button fails the whole scene. Later code relies on this and uses the button
    // members without a null check.
    if (!*b.slot) return false;
    (*b.slot)->setPosition(b.x, b.y);
    addChild(*b.slot);
  }
  // The social page and the video channel take turns from one visit to the next.
  const bool video = app()->getYoutubeShowOn();
  // If the stored flag is true, this visit shows the video button and stores false, so the next
  // visit shows the social page button instead.
  m_pVideoButton->setVisible(video);
  m_pFacebookButton->setVisible(!video);
  app()->setYoutubeShowOn(!video);

  // The parts, in drawing order: the side menu, the choice box, the options box.
  if (!m_pSideMenu->init() || !m_pChoiceBox->init() || !m_pOptions->init()) return false;
  // Closing the boxes has to wait until the parts' init() calls above have succeeded, as these
  // wrappers forward straight to the parts.
  hide34Choice();
  hideOption();
  hideGplusEnd();
  checkGoogleLogin();

  // Promotions are taken here, while the screen is being built; the version check follows in
  // onEnter() and the popups only after the entry transition has finished.
  m_pEntryChecks->takePromotions();
  track("TITLE", "GQUANDORLINK", "VIEW", "title/moregames.png");

  checkGoogleLogin();
  sendTrackerScreenInfo("TITLE");
  return true;
}

void TitleScene::update(float dt) { engine::Node::update(dt); }

void TitleScene::onEnter() {
  QdLayer::onEnter();
  // The lambda captures this, so the observer must not outlive the scene; onExit() removes it
  // under the same notification name.
  engine::NotificationCenter::getInstance()->addObserver(
      this, KeyFocus::kNotification, [this](engine::Ref* object) { onKey_Focus(KeyFocus::opOf(object)); });
  checkVarVersion();
  showAd(0);
  // Stays false until the entry transition has finished, so the back key and focus keys do nothing
  // while the screen is still moving in.
  m_bActive = false;
}

void TitleScene::onEnterTransitionDidFinish() {
  QdLayer::onEnterTransitionDidFinish();
  // A transition still running when the game ends finishes in the teardown, after the manager.
  if (!AppManager::sharedAppManager()) return;
  // Set before the popup check, so the scene already accepts keys when that check puts a popup on
  // the screen.
  m_bActive = true;
  checkPopUpProcess();
  app()->setMainLayer(this);
}

void TitleScene::onExit() {
  engine::NotificationCenter::getInstance()->removeObserver(this, KeyFocus::kNotification);
  m_keyFocus.clear();
  QdLayer::onExit();
}

// Lists the buttons the focus keys may reach, taken from the frontmost thing that is open: a popup
// layer first, then the choice box, the options, the side menu and last the main screen. Returning
// at the first match keeps the focus from reaching buttons that lie underneath. The order inside
// each offer() call is the order handed to KeyFocus.
std::vector<CCTouchSprite*> TitleScene::focusButtons() const {
  std::vector<CCTouchSprite*> out;
  auto offer = [&out](std::initializer_list<CCTouchSprite*> buttons) {
    // The loop filters through KeyFocus::isOffered(), so a list may name buttons that are not on
    // offer at the moment, such as both the social and the video button.
    for (CCTouchSprite* b : buttons)
      if (KeyFocus::isOffered(b)) out.push_back(b);
  };
  if (QdLayer* top = getTopLayer()) return KeyFocus::layerButtons(top);
  if (m_pChoiceBox && m_pChoiceBox->isOpen()) {
    TitleChoiceBox* box = m_pChoiceBox.get();
    offer({box->getChoice3Ball(), box->getChoice4Ball(), box->getComputerToggle()});
    for (int level = 0; level < ai::kStrengthCount; ++level) offer({box->getLevelButton(level)});
    offer({box->getChoiceClose()});
    return out;
  }
  if (m_pOptions && m_pOptions->isOpen()) {
    TitleOptions* o = m_pOptions.get();
    offer({o->getSoundOnButton(), o->getSoundOffButton(), o->getGdprButton(), o->getHelpButton(),
           o->getSettingsButton(), o->getOptionClose()});
    return out;
  }
  if (m_pSideMenu && m_pSideMenu->isOpen()) {
    TitleSideMenu* side = m_pSideMenu.get();
    offer({side->getSideMulti(), side->getSideAchieve(), side->getSideLeader(), side->getSideSignIn(),
           side->getSideSignOut()});
    return out;
  }
  offer({m_pSingleButton, m_pTwoButton, m_pMultiButton, m_pAchieveButton, m_pSignInButton, m_pMoreButton,
         m_pLeaderButton, m_pQuitButton, m_pOptionButton, m_pMoreSmallButton, m_pShareButton, m_pFacebookButton,
         m_pVideoButton, m_pSideMenuButton});
  return out;
}

bool TitleScene::onKey_Focus(const std::string& op) {
  if (m_bLeaving || !m_bActive) return false;
  // The list is rebuilt for each key, because a box may have opened or closed since the last one.
  m_keyFocus.setButtons(focusButtons());
  return m_keyFocus.input(op);
}

// Undoes the registrations as soon as the exit transition starts, not when the scene is destroyed,
// so that listener events no longer reach a title that is on its way out.
void TitleScene::onExitTransitionDidStart() {
  QdLayer::onExitTransitionDidStart();
  m_bActive = false;
  AppManager* a = AppManager::existingAppManager();
  if (!a) return;
  a->removeQdPlayGameListener(this);
  a->setTitleShown(false);
  // The main layer is cleared only if it is still this scene; a layer that has registered itself
  // since then stays.
  if (a->getMainLayer() == this) a->setMainLayer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// What the parts share

void TitleScene::playClick() { app()->playSoundEffect("BTN_CLICK"); }

// Common gate for the main screen's buttons; the click sound plays only when it returns true. With
// needMenuClosed the open side menu refuses the click outright. Without it, a button held by the
// menu still works: the menu's multiplayer button passes while the one on the main screen behind
// it is refused.
bool TitleScene::mainButtonShouldAct(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, bool needMenuClosed,
                                     bool* claim) {
  *claim = false;
  if (m_pSideMenu->isMoving() || m_pOptions->isOpen() || m_pChoiceBox->isOpen() || m_bLeaving) return false;
  if (needMenuClosed && m_pSideMenu->isOpen()) return false;
  // The open menu covers the main screen: only its own buttons take touches.
  if (m_pSideMenu->isOpen() && !m_pSideMenu->holds(dynamic_cast<engine::Node*>(sender))) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, claim)) return false;
  playClick();
  return true;
}

void TitleScene::leaveForPlay(const Ball3PlaySceneDef& def) {
  // The flag goes up before anything else, because checkGoogleLogin() and removeLayer() look at it
  // and would otherwise give touches back during the fade.
  m_bLeaving = true;
  setTouchEnabled(false);
  // A copy of the definition stays in the scene, and m_bPlayDefHanded records that m_playDef holds
  // a real one.
  m_playDef = def;
  m_bPlayDefHanded = true;
  engine::Director::getInstance()->replaceScene(
      engine::TransitionFade::create(kToPlayFade, Ball3PlayScene::scene(def)));
}

void TitleScene::leaveForMore() {
  m_bLeaving = true;
  setTouchEnabled(false);
  engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kToMoreFade, MoreScene::scene()));
}

// Holds touches back while a request is pending. The scheduled changeTouchEnable() releases them
// after kTouchLock, so a request that gets no answer cannot leave the title dead; an answer may
// release them earlier through unlockTouches().
void TitleScene::lockTouches() {
  m_bTouchLocked = true;
  setTouchEnabled(false);
  scheduleOnce(&TitleScene::changeTouchEnable, kTouchLock);
}

void TitleScene::unlockTouches() {
  m_bTouchLocked = false;
  setTouchEnabled(true);
}

void TitleScene::changeTouchEnable(float) {
  unschedule(&TitleScene::changeTouchEnable);
  unlockTouches();
}

// A popup that closes gives the touches back, but not while a request to the host holds them.
bool TitleScene::removeLayer(QdLayer* layer) {
  const bool removed = QdLayer::removeLayer(layer);
  // This must come after the base call, which may have switched touches on again. The lock and the
  // scene change both take precedence over the closing popup.
  if (m_bTouchLocked || m_bLeaving) setTouchEnabled(false);
  return removed;
}

// Passes the sign-in state to the side menu and hides the main screen's sign-in button whatever
// that state is. It needs both to exist, so init() calls it only after building them.
void TitleScene::checkGoogleLogin() {
  m_pSignInButton->setVisible(false);
  m_pSideMenu->refreshSignIn(app()->isSignedIn());
  // Touches stay as they are while a modal layer lies on top or the scene is leaving. Otherwise
  // this also ends a lock set by lockTouches().
  if (!isUpLayerExistAndModal() && !m_bLeaving) unlockTouches();
}

// ---------------------------------------------------------------------------------------------
// Mode buttons and the choice box

bool TitleScene::openChoice(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, GameMode mode) {
  bool claim;
  // The menu may be open here, because the side menu has a multiplayer button of its own.
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  if (mode == GAMEMODE_ONLINE) {
    // Only the online mode needs an account. Without one the sign-in question appears and the
    // choice box stays closed, so the player has to press the button again after signing in.
    if (!app()->isSignedIn()) {
      showGoogleLoginPopup();
      return claim;
    }
    // From the side menu the choice box replaces the menu.
    if (m_pSideMenu->isOpen()) hideGplusEnd();
  }
  // The ad makes room for the choice box; keyBackClicked() shows it again when the back key closes
  // the box.
  hideAd();
  m_pChoiceBox->open(mode);
  return claim;
}

bool TitleScene::onClick_Single(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return openChoice(sender, phase, inside, GAMEMODE_SINGLE);
}

bool TitleScene::onClick_TwoPlayer(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return openChoice(sender, phase, inside, GAMEMODE_TWO_PLAYERS);
}

bool TitleScene::onClick_MultiPlayer(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return openChoice(sender, phase, inside, GAMEMODE_ONLINE);
}

void TitleScene::show34Choice() { m_pChoiceBox->show(); }
void TitleScene::hide34Choice() { m_pChoiceBox->hide(); }

bool TitleScene::onClick_Choice3Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                     bool inside) {
  // Forwarded without mainButtonShouldAct(), which refuses clicks while the choice box is open and
  // would therefore block the box's own buttons.
  return m_pChoiceBox->onClick_Choice(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Choice4Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                     bool inside) {
  return m_pChoiceBox->onClick_Choice(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Choice34Exit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                      bool inside) {
  return m_pChoiceBox->onClick_Exit(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Choice34BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                           bool inside) {
  return m_pChoiceBox->onClick_BlackBack(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_VsComputer(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                    bool inside) {
  return m_pChoiceBox->onClick_VsComputer(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_ComputerLevel(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                       bool inside) {
  return m_pChoiceBox->onClick_ComputerLevel(sender, touch, phase, tag, inside);
}

void TitleScene::refreshComputerChoice() { m_pChoiceBox->refreshComputerChoice(); }

// ---------------------------------------------------------------------------------------------
// Host service buttons and links

bool TitleScene::openHostScreen(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, CCTouchSprite* sideButton,
                                const char* sideName, const char* mainName, const char* command) {
  bool claim;
  // An open side menu is allowed because the achievements and leaderboard buttons exist both there
  // and on the main screen.
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  if (!app()->isSignedIn()) {
    showGoogleLoginPopup();
    return claim;
  }
  // The sender decides only how the click is tracked. Achievements pressed in the menu are logged
  // as SIDEBAR, SIDE_ACHIEVEMENTS and on the main screen as MAINMENU, MAIN_ACHIEVEMENTS; both send
  // the same command.
  const bool side = sender == sideButton;
  track("TITLE", side ? "SIDEBAR" : "MAINMENU", "SELECT", side ? sideName : mainName);
  sendCommand(command);
  return claim;
}

bool TitleScene::onClick_GameAchiv(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return openHostScreen(sender, phase, inside, m_pSideMenu->getSideAchieve(), "SIDE_ACHIEVEMENTS", "MAIN_ACHIEVEMENTS",
                        "googleachivement");
}

bool TitleScene::onClick_GameLeader(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return openHostScreen(sender, phase, inside, m_pSideMenu->getSideLeader(), "SIDE_LEADERBOARDS", "MAIN_LEADERBOARDS",
                        "googleleaderboard");
}

bool TitleScene::onClick_GoShare(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  // Passing true means the button works only with the side menu closed, as for the other buttons
  // that have no counterpart in the menu.
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  track("TITLE", "MAINMENU", "SELECT", "SHARED");
  goshare();
  return claim;
}

bool TitleScene::onClick_GoFaceUrl(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  track("TITLE", "MAINMENU", "SELECT", "FACEBOOK");
  openUrl(kSocialPageUrl);
  return claim;
}

bool TitleScene::onClick_GoYoutube(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  goQuandorYouTube();
  return claim;
}

bool TitleScene::onClick_More(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  track("TITLE", "MAINMENU", "SELECT", "MAIN_CALLSHOP");
  // Both more-games buttons end up here. The scene is left only when the manager has a page to
  // show; otherwise goGoogleQuandor() is called and no transition starts.
  if (MoreManager::getInstance()->isMoreViewOk())
    leaveForMore();
  else
    goGoogleQuandor();
  return claim;
}

void TitleScene::onClick_MoreQuit() { m_pQuestions->moreQuit(); }

bool TitleScene::onClick_MoreQuitButton(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                        bool inside) {
  return m_pQuestions->onClick_MoreQuitButton(sender, touch, phase, tag, inside);
}

// ---------------------------------------------------------------------------------------------
// Quit question

bool TitleScene::onClick_Back(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  showQuitPopup();
  return claim;
}

void TitleScene::keyBackClicked() {
  // The back key does nothing while touches are off, a transition runs, the menu is moving or the
  // quit question is already open, so repeated presses cannot stack quit popups.
  if (!isTouchEnabled() || !m_bActive || m_pSideMenu->isMoving() || m_pQuestions->isQuitOpen() || m_bLeaving) return;
  // Back closes one thing at a time and asks about quitting only when the choice box, the side
  // menu and the options are all closed.
  if (m_pChoiceBox->isOpen()) {
    hide34Choice();
    showAd(0);
  } else if (m_pSideMenu->isOpen()) {
    hideGplus();
  } else if (m_pOptions->isOpen()) {
    hideOption();
  } else {
    showQuitPopup();
  }
}

void TitleScene::showQuitPopup() { m_pQuestions->showQuitPopup(); }
void TitleScene::OnClick_Quit_End() { m_pQuestions->quitEnd(); }
void TitleScene::OnClick_Quit_Cancel() { m_pQuestions->quitCancel(); }

// ---------------------------------------------------------------------------------------------
// Side menu

bool TitleScene::onClick_Gplus(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  track("TITLE", "MAINMENU", "SELECT", "GOOGLEGAME");
  showGplus();
  return claim;
}

void TitleScene::showGplus() { m_pSideMenu->show(); }
void TitleScene::showGplusEnd() { m_pSideMenu->showEnd(); }
void TitleScene::hideGplus() { m_pSideMenu->hide(); }
void TitleScene::hideGplusEnd() { m_pSideMenu->hideEnd(); }

bool TitleScene::onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                        bool inside) {
  return m_pSideMenu->onClick_BlackBack(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_GplusBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                   bool inside) {
  return m_pSideMenu->onClick_Back(sender, touch, phase, tag, inside);
}

// ---------------------------------------------------------------------------------------------
// Sign-in

bool TitleScene::onClick_GooLogin(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                  bool inside) {
  // The main screen's sign-in button uses the side menu's handler, so the sign-in logic lives in
  // one place.
  return m_pSideMenu->onClick_SignIn(sender, touch, phase, tag, inside);
}

// The answers to the sign-in question go to different parts: yes starts the sign-in in the side
// menu, while cancel returns to the questions part that asked.
void TitleScene::OnClick_GooLogin_End() { m_pSideMenu->signIn(); }
void TitleScene::OnClick_GooLogin_Cancel() { m_pQuestions->googleLoginCancel(); }

bool TitleScene::onClick_GooLogout(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                   bool inside) {
  return m_pSideMenu->onClick_SignOut(sender, touch, phase, tag, inside);
}

void TitleScene::showGoogleLoginPopup() { m_pQuestions->showGoogleLoginPopup(); }

// ---------------------------------------------------------------------------------------------
// Options

bool TitleScene::onClick_Option(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  showOption();
  return claim;
}

void TitleScene::showOption() { m_pOptions->show(); }
void TitleScene::hideOption() { m_pOptions->hide(); }

bool TitleScene::onClick_OptionExit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                    bool inside) {
  return m_pOptions->onClick_Exit(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                               bool inside) {
  return m_pOptions->onClick_Sound(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Gdpr(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                              bool inside) {
  return m_pOptions->onClick_Gdpr(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_HostHelp(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                  bool inside) {
  // Help and settings share one handler in the options part, so the sender and tag must be passed
  // on unchanged: nothing else tells the two buttons apart.
  return m_pOptions->onClick_HostPage(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_HostSettings(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                      bool inside) {
  return m_pOptions->onClick_HostPage(sender, touch, phase, tag, inside);
}

// ---------------------------------------------------------------------------------------------
// Entering the title: version, notice, promotions

void TitleScene::checkVarVersion() { m_pEntryChecks->checkVarVersion(); }
void TitleScene::versionErrorOk() { m_pEntryChecks->versionErrorOk(); }
void TitleScene::versionErrorCancel() { m_pEntryChecks->versionErrorCancel(); }
void TitleScene::optionUpdateOk() { m_pEntryChecks->optionUpdateOk(); }
void TitleScene::optionUpdateCancel() { m_pEntryChecks->optionUpdateCancel(); }
void TitleScene::notifyClicked() { m_pEntryChecks->notifyClicked(); }
void TitleScene::checkPopUpProcess() { m_pEntryChecks->checkPopUpProcess(); }
void TitleScene::onClick_CrossYes() { m_pEntryChecks->crossYes(); }
void TitleScene::onClick_CrossNo() { m_pEntryChecks->crossNo(); }

// ---------------------------------------------------------------------------------------------
// Multiplayer events

void TitleScene::onError(std::string text) {
  // Touches are released before the popup opens, since the failed request may still hold the lock
  // and removeLayer() would then keep them off when the popup closes.
  unlockTouches();
  char message[1024];
  // snprintf() cuts a text that does not fit the 1024 bytes and still terminates it, so a long
  // host error is shortened and cannot overrun the buffer.
  std::snprintf(message, sizeof message, "%s|[%s]", "", text.c_str());
  m_pQuestions->showOkPopup(message);
}

void TitleScene::onMessage(std::string text) { m_pOnlineStart->onMessage(text); }

void TitleScene::onSetData(std::string text) { m_pOnlineStart->onSetData(text); }

}  // namespace vantelo
