#include "menus/TitleScene.h"

#include <json/json.h>

#include <cstring>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/GdprPopLayer.h"
#include "app/ImageDownloader.h"
#include "app/MoreManager.h"
#include "menus/MoreScene.h"
#include "app/VarList.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlayScene.h"
#include "ui/CCPopLayer.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

constexpr float kToPlayFade = 0.5f;
constexpr float kToMoreFade = 0.5f;
constexpr int kStoreKind = 4;
constexpr float kButtonLine = 65.0f;
constexpr float kSideFollow = 0.3f;
constexpr float kSideFollowMin = 21.0f;
const engine::Rect kPopupCentre(21, 21, 6, 6);
const char* const kSocialPageUrl = "https://social.quandor.com/ferrolin";
const char* const kVersionText = "Ver 1.3.0";
const char* const kBuildCode = "AGGF";
// The last two-player choice: -1 two people, 0..2 the computer's strength.
const char* const kComputerChoiceKey = "title_vs_computer";

std::string withBreaks(std::string text) {
  utils::ReplaceString(text, "|", "\n");
  return text;
}

AppManager* app() { return AppManager::sharedAppManager(); }

void track(const char* category, const char* action, const char* label, const char* name) {
  sendTrackerInfo(category, action, label, name, 0);
}

void sendCommand(const char* command) {
  Json::Value c(Json::objectValue);
  c["command"] = command;
  qdPlayGameMessage(c);
}

// A black full-screen touch sprite that takes every touch given to it.
CCTouchSprite* makeDimmer(engine::Ref* target, SEL_ClickHandler callback) {
  engine::Sprite* black = engine::Sprite::create();
  black->setTextureRect(engine::Rect(0, 0, 480, 800));
  black->setColor(engine::Color3B(0, 0, 0));
  CCTouchSprite* dimmer = engine::createRef<CCTouchSprite>();
  if (!dimmer || !dimmer->initWithNormalSprite(black, nullptr, nullptr, target, callback)) return nullptr;
  dimmer->setPosition(240, 400);
  dimmer->setOpacity(96);
  black->setOpacity(96);
  return dimmer;
}

CCTouchSprite* makeButton(const char* file, engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* b = CCTouchSprite::create(file, nullptr, nullptr, target, callback);
  if (b) b->setSelectedImageAutoCreate();
  return b;
}

// Greyed-out image of a side-menu button, shown while its service needs sign-in.
void setGreyedImage(CCTouchSprite* button) {
  engine::Sprite* normal = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
  if (!normal) return;
  engine::Sprite* grey = engine::Sprite::createWithTexture(normal->getTexture());
  if (!grey) return;
  grey->setOpacity(128);
  grey->setColor(engine::Color3B(120, 120, 120));
  button->setDisabledImage(grey);
}

// Whether the touch lies on the node (shown, with all its ancestors).
bool touchOn(engine::Node* node, engine::Touch* touch) {
  if (!node || !touch || !getIsParentVisible(node)) return false;
  const engine::Vec2 p = node->convertTouchToNodeSpace(touch);
  const engine::Size& size = node->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

engine::Scene* TitleScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (TitleScene* layer = create()) {
    s->addChild(layer);
    app()->addQdPlayGameListener(layer);
    app()->m_bTitleShown = true;
  }
  return s;
}

TitleScene* TitleScene::create() { return engine::createRef<TitleScene>(); }

bool TitleScene::strCompareLeftBig(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[i]);
  return true;
}

TitleScene::TitleScene()
    : m_pBackground(nullptr),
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
      m_pSideDimmer(nullptr),
      m_pSidePanel(nullptr),
      m_pSideMulti(nullptr),
      m_pSideAchieve(nullptr),
      m_pSideLeader(nullptr),
      m_pSideSignIn(nullptr),
      m_pSideSignOut(nullptr),
      m_swipeStartMs(0),
      m_swipeEndMs(0),
      m_pChoiceDimmer(nullptr),
      m_pChoicePopup(nullptr),
      m_pChoiceClose(nullptr),
      m_pChoice3Ball(nullptr),
      m_pChoice4Ball(nullptr),
      m_pComputerPanel(nullptr),
      m_pComputerToggle(nullptr),
      m_pComputerTick(),
      m_pLevelButton(),
      m_bVsComputer(false),
      m_nComputerLevel(1),
      m_pOptionPopup(nullptr),
      m_pOptionClose(nullptr),
      m_pSoundOnButton(nullptr),
      m_pSoundOffButton(nullptr),
      m_pGdprButton(nullptr),
      m_bSideMenuOpen(false),
      m_bSideMenuMoving(false),
      m_bOptionOpen(false),
      m_bChoiceOpen(false),
      m_bQuitOpen(false),
      m_nSelectMode(0),
      m_nSelectKind(0),
      m_pNoticeList(new std::list<TitleNotice>()),
      m_pLastPopup(nullptr),
      m_pQuitPopup(nullptr),
      m_bLeaving(false),
      m_bTouchLocked(false) {}

TitleScene::~TitleScene() {
  // A title dropped without leaving (the process ends) must not stay a listener.
  if (AppManager* a = AppManager::existingAppManager()) a->removeQdPlayGameListener(this);
  hideMidAd();
  unschedule(&TitleScene::changeTouchEnable);
  delete m_pNoticeList;
}

bool TitleScene::init() {
  if (!QdLayer::init()) return false;
  setName("TitleScene");
  m_bSideMenuOpen = m_bSideMenuMoving = m_bOptionOpen = m_bChoiceOpen = m_bQuitOpen = false;
  m_nSelectMode = 0;
  {
    const int last = engine::UserDefault::getInstance()->getIntegerForKey(kComputerChoiceKey, -1);
    m_bVsComputer = last >= 0 && last <= 2;
    m_nComputerLevel = m_bVsComputer ? last : 1;
  }
  setTouchEnabled(true);
  setKeypadEnabled(true);

  m_pBackground = engine::Sprite::create("bg/main_bg.png");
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
    if (!*b.slot) return false;
    (*b.slot)->setPosition(b.x, b.y);
    addChild(*b.slot);
  }
  // The social page and the video channel take turns from one visit to the next.
  const bool video = app()->getYoutubeShowOn();
  m_pVideoButton->setVisible(video);
  m_pFacebookButton->setVisible(!video);
  app()->setYoutubeShowOn(!video);

  // Side menu.
  m_pSideDimmer = makeDimmer(this, click_selector(TitleScene::onClick_GplusBlackBack));
  if (!m_pSideDimmer) return false;
  addChild(m_pSideDimmer);
  m_pSidePanel =
      CCTouchSprite::create("title/sub_bg.png", nullptr, nullptr, this, click_selector(TitleScene::onClick_GplusBack));
  if (!m_pSidePanel) return false;
  m_pSidePanel->setAnchorPoint(engine::Vec2(0, 0));
  m_pSidePanel->setPosition(kSideRestX, kSideY);
  addChild(m_pSidePanel);
  const ButtonSpec side[] = {
      {&m_pSideMulti, "title/sub_multi.png", 170, 533, click_selector(TitleScene::onClick_MultiPlayer)},
      {&m_pSideAchieve, "title/sub_achieve.png", 170, 443, click_selector(TitleScene::onClick_GameAchiv)},
      {&m_pSideLeader, "title/sub_leader.png", 170, 353, click_selector(TitleScene::onClick_GameLeader)},
      {&m_pSideSignIn, "title/sub_signin000.png", 170, 60, click_selector(TitleScene::onClick_GooLogin)},
      {&m_pSideSignOut, "title/sub_signout000.png", 170, 60, click_selector(TitleScene::onClick_GooLogout)},
  };
  for (const ButtonSpec& b : side) {
    *b.slot = makeButton(b.file, this, b.callback);
    if (!*b.slot) return false;
    (*b.slot)->setPosition(b.x, b.y);
    m_pSidePanel->addChild(*b.slot);
  }
  setGreyedImage(m_pSideMulti);
  setGreyedImage(m_pSideAchieve);
  setGreyedImage(m_pSideLeader);

  // Choice box.
  m_pChoiceDimmer = makeDimmer(this, click_selector(TitleScene::onClick_Choice34BlackBack));
  if (!m_pChoiceDimmer) return false;
  addChild(m_pChoiceDimmer);
  m_pChoicePopup = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pChoicePopup) return false;
  m_pChoicePopup->setContentSize(engine::Size(400, 200));
  m_pChoicePopup->setPosition(240, 200);
  addChild(m_pChoicePopup);
  {
    const engine::Size box = m_pChoicePopup->getContentSize();
    m_pChoiceClose = makeButton("common/popup_close.png", this, click_selector(TitleScene::onClick_Choice34Exit));
    m_pChoice3Ball = makeButton("title/select_3ball.png", this, click_selector(TitleScene::onClick_Choice3Ball));
    m_pChoice4Ball = makeButton("title/select_4ball.png", this, click_selector(TitleScene::onClick_Choice4Ball));
    if (!m_pChoiceClose || !m_pChoice3Ball || !m_pChoice4Ball) return false;
    m_pChoiceClose->setAnchorPoint(engine::Vec2(0, 0));
    m_pChoiceClose->setPosition(box.width - 26, box.height - 26);
    m_pChoice3Ball->setPosition(110, 95);
    m_pChoice4Ball->setPosition(297, 95);
    m_pChoicePopup->addChild(m_pChoiceClose);
    m_pChoicePopup->addChild(m_pChoice3Ball);
    m_pChoicePopup->addChild(m_pChoice4Ball);
  }
  // The vs-computer choice: a tick box with its words, and the three strengths below it.
  m_pComputerPanel = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pComputerPanel) return false;
  m_pComputerPanel->setContentSize(engine::Size(400, 110));
  m_pComputerPanel->setPosition(240, 365);
  addChild(m_pComputerPanel);
  {
    m_pComputerToggle = makeButton("title/select_cpu.png", this, click_selector(TitleScene::onClick_VsComputer));
    if (!m_pComputerToggle) return false;
    m_pComputerToggle->setPosition(200, 78);
    m_pComputerPanel->addChild(m_pComputerToggle);
    const engine::Size bar = m_pComputerToggle->getContentSize();
    const char* const ticks[2] = {"title/select_tick000.png", "title/select_tick001.png"};
    for (int i = 0; i < 2; ++i) {
      m_pComputerTick[i] = engine::Sprite::create(ticks[i]);
      if (!m_pComputerTick[i]) return false;
      m_pComputerTick[i]->setPosition(26, bar.height * 0.5f + 1);
      m_pComputerToggle->addChild(m_pComputerTick[i], 1);
    }
    engine::Label* words = engine::Label::create(app()->getstringData("vscomputer"), engine::kDefaultFontName, 18);
    words->setAnchorPoint(engine::Vec2(0, 0.5f));
    words->setPosition(50, bar.height * 0.5f + 1);
    if (words->getContentSize().width > bar.width - 60)
      words->setScale((bar.width - 60) / words->getContentSize().width);
    m_pComputerToggle->addChild(words, 1);
    const char* const levels[3] = {"cpu_easy", "cpu_normal", "cpu_hard"};
    for (int i = 0; i < 3; ++i) {
      CCTouchSprite* b = makeButton("title/select_level.png", this, click_selector(TitleScene::onClick_ComputerLevel));
      if (!b) return false;
      b->setTag(i);
      b->setPosition(80 + 120 * i, 30);
      m_pComputerPanel->addChild(b);
      engine::Label* name = engine::Label::create(app()->getstringData(levels[i]), engine::kDefaultFontName, 16);
      const engine::Size size = b->getContentSize();
      name->setPosition(size.width * 0.5f, size.height * 0.5f + 1);
      if (name->getContentSize().width > size.width - 12)
        name->setScale((size.width - 12) / name->getContentSize().width);
      b->addChild(name, 1);
      m_pLevelButton[i] = b;
    }
  }

  // Options box.
  m_pOptionPopup = engine::Scale9Sprite::create("common/popup.png", engine::Rect(), kPopupCentre);
  if (!m_pOptionPopup) return false;
  m_pOptionPopup->setContentSize(engine::Size(400, 450));
  m_pOptionPopup->setPosition(240, 400);
  addChild(m_pOptionPopup);
  {
    const engine::Size box = m_pOptionPopup->getContentSize();
    m_pOptionClose = makeButton("common/popup_close.png", this, click_selector(TitleScene::onClick_OptionExit));
    m_pSoundOnButton = makeButton("title/bar_soundon.png", this, click_selector(TitleScene::onClick_Sound));
    m_pSoundOffButton = makeButton("title/bar_soundoff.png", this, click_selector(TitleScene::onClick_Sound));
    m_pGdprButton = makeButton("gdpr/bt_option_gdpr.webp", this, click_selector(TitleScene::onClick_Gdpr));
    if (!m_pOptionClose || !m_pSoundOnButton || !m_pSoundOffButton || !m_pGdprButton) return false;
    m_pOptionClose->setAnchorPoint(engine::Vec2(0, 0));
    m_pOptionClose->setPosition(box.width - 26, box.height - 26);
    m_pSoundOnButton->setPosition(200, 380);
    m_pSoundOffButton->setPosition(200, 380);
    m_pGdprButton->setPosition(200, 80);
    m_pGdprButton->setVisible(GdprManager::getInstance()->m_bConsentApplies);
    m_pOptionPopup->addChild(m_pOptionClose);
    m_pOptionPopup->addChild(m_pSoundOnButton);
    m_pOptionPopup->addChild(m_pSoundOffButton);
    m_pOptionPopup->addChild(m_pGdprButton);
    std::string version = kVersionText;
    version.append(kBuildCode + 1, 2);
    engine::Label* label = engine::Label::create(version, engine::kDefaultFontName, 18);
    label->setColor(engine::Color3B(0, 0, 0));
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(21, 21);
    m_pOptionPopup->addChild(label);
  }

  const bool soundOn = app()->getSoundOn();
  m_pSoundOnButton->setVisible(soundOn);
  m_pSoundOffButton->setVisible(!soundOn);
  hide34Choice();
  hideOption();
  hideGplusEnd();
  checkGoogleLogin();

  // Promotions: the server's cross links, taken once per run.
  VarList* vars = VarList::getInstance();
  if (vars->getCrossOn() && !vars->getCross_Svr_OK()) {
    std::vector<CrossPromotion> list;
    for (int n = 0; n < 8; ++n) {
      const std::string link = vars->getCross_Link(n);
      if (link.empty()) break;
      list.push_back(CrossPromotion{vars->getCross_ImgUrl(n), link});
    }
    CrossManager::getInstance()->setPromotions(std::move(list));
    vars->setCross_Svr_OK(true);
  }
  track("TITLE", "GQUANDORLINK", "VIEW", "title/moregames.png");

  checkGoogleLogin();
  sendTrackerScreenInfo("TITLE");
  return true;
}

void TitleScene::update(float dt) { engine::Node::update(dt); }

void TitleScene::onEnter() {
  QdLayer::onEnter();
  checkVarVersion();
  showAd(0);
  m_bActive = false;
}

void TitleScene::onEnterTransitionDidFinish() {
  QdLayer::onEnterTransitionDidFinish();
  m_bActive = true;
  checkPopUpProcess();
  app()->setMainLayer(this);
}

void TitleScene::onExit() { QdLayer::onExit(); }

void TitleScene::onExitTransitionDidStart() {
  QdLayer::onExitTransitionDidStart();
  m_bActive = false;
  AppManager* a = AppManager::existingAppManager();
  if (!a) return;
  a->removeQdPlayGameListener(this);
  a->m_bTitleShown = false;
  if (a->getMainLayer() == this) a->setMainLayer(nullptr);
}

void TitleScene::playClick() { app()->playSoundEffect("BTN_CLICK"); }

bool TitleScene::mainButtonShouldAct(engine::Ref* sender, tagCLICK_EVENT_ID phase, bool inside, bool needMenuClosed,
                                     bool* claim) {
  *claim = false;
  if (m_bSideMenuMoving || m_bOptionOpen || m_bChoiceOpen || m_bLeaving) return false;
  if (needMenuClosed && m_bSideMenuOpen) return false;
  // The open menu covers the main screen: only its own buttons take touches.
  const engine::Node* button = dynamic_cast<engine::Node*>(sender);
  if (m_bSideMenuOpen && (!button || button->getParent() != m_pSidePanel)) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, claim)) return false;
  playClick();
  return true;
}

CCPopLayer* TitleScene::makePopup(const std::string& message) {
  CCPopLayer* popup = CCPopLayer::create();
  if (!popup) return nullptr;
  popup->hide_Back_Btn();
  popup->setMessage(withBreaks(message));
  m_pLastPopup = popup;
  return popup;
}

void TitleScene::showOkPopup(const std::string& message) {
  CCPopLayer* popup = makePopup(message);
  if (!popup) return;
  popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, nullptr, nullptr);
  addLayer(popup, true, 0);
  app()->playSoundEffect("POP_WARN");
}

// ---------------------------------------------------------------------------------------------
// Mode buttons and the choice box

bool TitleScene::onClick_Single(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  hideAd();
  m_nSelectMode = 0;
  show34Choice();
  return claim;
}

bool TitleScene::onClick_TwoPlayer(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  hideAd();
  m_nSelectMode = 1;
  show34Choice();
  return claim;
}

bool TitleScene::onClick_MultiPlayer(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  if (!app()->m_bSignedIn) {
    showGoogleLoginPopup();
    return claim;
  }
  // From the side menu the choice box replaces the menu.
  if (m_bSideMenuOpen) hideGplusEnd();
  hideAd();
  m_nSelectMode = 2;
  show34Choice();
  return claim;
}

void TitleScene::show34Choice() {
  showMidAd(0);
  m_bChoiceOpen = true;
  m_pChoiceDimmer->setVisible(true);
  m_pChoicePopup->setOpacity(255);
  m_pChoicePopup->setVisible(true);
  if (m_pComputerPanel) m_pComputerPanel->setVisible(m_nSelectMode == 1);
  refreshComputerChoice();
}

void TitleScene::hide34Choice() {
  hideMidAd();
  m_bChoiceOpen = false;
  m_pChoiceDimmer->setVisible(false);
  m_pChoicePopup->setOpacity(0);
  m_pChoicePopup->setVisible(false);
  if (m_pComputerPanel) m_pComputerPanel->setVisible(false);
}

bool TitleScene::onClick_Choice3Ball(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bChoiceOpen || m_bSideMenuMoving || m_bOptionOpen || m_bLeaving) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  hide34Choice();
  const bool threeBall = sender == m_pChoice3Ball;
  switch (m_nSelectMode) {
    case 0:
    case 1:
      track("TITLE", "MAINMENU", "SELECT", m_nSelectMode == 0 ? "MAIN_GAME_SINGLE" : "MAIN_GAME_2PLAYER");
      Ball3PlayScene::m_gamemode = m_nSelectMode;
      Ball3PlayScene::m_gamekind = threeBall ? 3 : 2;
      Ball3PlayScene::m_computerStrength = m_nSelectMode == 1 && m_bVsComputer ? m_nComputerLevel : -1;
      Ball3PlayScene::m_computerSeed = 0;
      if (m_nSelectMode == 1) {
        // The next visit offers the same choice.
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setIntegerForKey(kComputerChoiceKey, Ball3PlayScene::m_computerStrength);
        if (!settings->flush()) engine::log("title: the vs-computer choice is not kept");
      }
      leaveForPlay();
      break;
    case 2:
      track("TITLE", "MAINMENU", "SELECT", "MAIN_MULTIPLAY");
      m_nSelectKind = threeBall ? 0 : 1;
      lockTouches();
      sendCommand(threeBall ? "startmatch" : "startmatch4ball");
      break;
    default:
      break;
  }
  return claim;
}

bool TitleScene::onClick_Choice4Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                     bool inside) {
  return onClick_Choice3Ball(sender, touch, phase, tag, inside);
}

bool TitleScene::onClick_Choice34Exit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bChoiceOpen) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  hide34Choice();
  showAd(0);
  return claim;
}

// Swallows touches around the box, so nothing behind it reacts; the box's own buttons, which
// come after the dimmer, get theirs.
bool TitleScene::onClick_Choice34BlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID, int, bool inside) {
  return m_bChoiceOpen && inside && !touchOn(m_pChoicePopup, touch) && !touchOn(m_pComputerPanel, touch);
}

bool TitleScene::onClick_VsComputer(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bChoiceOpen || m_nSelectMode != 1 || m_bSideMenuMoving || m_bOptionOpen || m_bLeaving) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  m_bVsComputer = !m_bVsComputer;
  refreshComputerChoice();
  return claim;
}

// Choosing a strength also chooses to play the computer.
bool TitleScene::onClick_ComputerLevel(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bChoiceOpen || m_nSelectMode != 1 || m_bSideMenuMoving || m_bOptionOpen || m_bLeaving) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  const engine::Node* button = dynamic_cast<engine::Node*>(sender);
  if (!button || button->getTag() < 0 || button->getTag() > 2) return claim;
  playClick();
  m_nComputerLevel = button->getTag();
  m_bVsComputer = true;
  refreshComputerChoice();
  return claim;
}

void TitleScene::refreshComputerChoice() {
  if (m_pComputerTick[0]) m_pComputerTick[0]->setVisible(!m_bVsComputer);
  if (m_pComputerTick[1]) m_pComputerTick[1]->setVisible(m_bVsComputer);
  for (int i = 0; i < 3; ++i) {
    CCTouchSprite* b = m_pLevelButton[i];
    if (!b) continue;
    // The chosen strength stands out; all three stay greyed while two people play.
    const bool chosen = m_bVsComputer && i == m_nComputerLevel;
    const engine::Color3B colour = chosen ? engine::Color3B(255, 255, 255) : engine::Color3B(120, 120, 120);
    if (auto* face = dynamic_cast<engine::Sprite*>(b->getNormalImage())) face->setColor(colour);
    b->setScale(chosen ? 1.08f : 1.0f);
  }
}

void TitleScene::leaveForPlay() {
  m_bLeaving = true;
  setTouchEnabled(false);
  engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kToPlayFade, Ball3PlayScene::scene()));
}

void TitleScene::lockTouches() {
  m_bTouchLocked = true;
  setTouchEnabled(false);
  scheduleOnce(&TitleScene::changeTouchEnable, kTouchLock);
}

void TitleScene::changeTouchEnable(float) {
  unschedule(&TitleScene::changeTouchEnable);
  m_bTouchLocked = false;
  setTouchEnabled(true);
}

// A popup that closes gives the touches back, but not while a request to the host holds them.
bool TitleScene::removeLayer(QdLayer* layer) {
  const bool removed = QdLayer::removeLayer(layer);
  if (m_bTouchLocked || m_bLeaving) setTouchEnabled(false);
  return removed;
}

void TitleScene::checkGoogleLogin() {
  m_pSignInButton->setVisible(false);
  const bool signedIn = app()->m_bSignedIn;
  m_pSideSignIn->setVisible(!signedIn);
  m_pSideSignOut->setVisible(signedIn);
  m_pSideMulti->setEnabled(signedIn);
  m_pSideAchieve->setEnabled(signedIn);
  m_pSideLeader->setEnabled(signedIn);
  if (!isUpLayerExistAndModal() && !m_bLeaving) {
    m_bTouchLocked = false;
    setTouchEnabled(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Host service buttons and links

bool TitleScene::onClick_GameAchiv(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  if (!app()->m_bSignedIn) {
    showGoogleLoginPopup();
    return claim;
  }
  const bool side = sender == m_pSideAchieve;
  track("TITLE", side ? "SIDEBAR" : "MAINMENU", "SELECT", side ? "SIDE_ACHIEVEMENTS" : "MAIN_ACHIEVEMENTS");
  sendCommand("googleachivement");
  return claim;
}

bool TitleScene::onClick_GameLeader(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, false, &claim)) return claim;
  if (!app()->m_bSignedIn) {
    showGoogleLoginPopup();
    return claim;
  }
  const bool side = sender == m_pSideLeader;
  track("TITLE", side ? "SIDEBAR" : "MAINMENU", "SELECT", side ? "SIDE_LEADERBOARDS" : "MAIN_LEADERBOARDS");
  sendCommand("googleleaderboard");
  return claim;
}

bool TitleScene::onClick_GoShare(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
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
  if (MoreManager::getInstance()->isMoreViewOk()) {
    m_bLeaving = true;
    setTouchEnabled(false);
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kToMoreFade, MoreScene::scene()));
  } else {
    goGoogleQuandor();
  }
  return claim;
}

void TitleScene::onClick_MoreQuit() {
  m_bQuitOpen = false;
  track("TITLE", "MAINMENU", "SELECT", "END_CALLSHOP");
  if (MoreManager::getInstance()->isMoreViewOk()) {
    m_bLeaving = true;
    setTouchEnabled(false);
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kToMoreFade, MoreScene::scene()));
  } else {
    hideMidAd();
    showAd(0);
    goGoogleQuandor();
  }
}

bool TitleScene::onClick_MoreQuitButton(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  CCPopLayer* popup = m_pQuitPopup;
  if (!popup || !clickShouldAct(popup->isTouchEnabled(), phase, inside, &claim)) return claim;
  m_pQuitPopup = nullptr;
  answerPopup(popup, this, popcallfunc_selector(TitleScene::onClick_MoreQuit));
  popup->OnClick_Hide_End();
  return claim;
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
  if (!isTouchEnabled() || !m_bActive || m_bSideMenuMoving || m_bQuitOpen || m_bLeaving) return;
  if (m_bChoiceOpen) {
    hide34Choice();
    showAd(0);
  } else if (m_bSideMenuOpen) {
    hideGplus();
  } else if (m_bOptionOpen) {
    hideOption();
  } else {
    showQuitPopup();
  }
}

void TitleScene::showQuitPopup() {
  CCPopLayer* popup = makePopup(app()->getstringData("quitMessage"));
  if (!popup) return;
  showMidAd(0);
  hideAd();
  m_bQuitOpen = true;
  popup->setPopSize(popup->getPopSize().width + 50, popup->getPopSize().height);
  const float w = popup->getPopSize().width;
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3 + 45, kButtonLine, this,
                   popcallfunc_selector(TitleScene::OnClick_Quit_End));
  popup->addNoBtn("common/button_no.png", w * 0.25f - 45, kButtonLine, this,
                  popcallfunc_selector(TitleScene::OnClick_Quit_Cancel));
  popup->setMessagePositionY(0.65f);
  popup->m_pBackImg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  popup->m_pBackImg->setPosition(240, 200);
  if (CCTouchSprite* more =
          makeButton("title/more_quit.png", this, click_selector(TitleScene::onClick_MoreQuitButton))) {
    more->setPosition(w * 0.5f, kButtonLine);
    popup->m_pBackImg->addChild(more, 20);
  }
  m_pQuitPopup = popup;
  addLayer(popup, true, 0);
  app()->playSoundEffect("POP_WARN");
}

void TitleScene::OnClick_Quit_End() {
  m_bQuitOpen = false;
  m_pQuitPopup = nullptr;
  engine::Director::getInstance()->end();
}

void TitleScene::OnClick_Quit_Cancel() {
  m_bQuitOpen = false;
  m_pQuitPopup = nullptr;
  hideMidAd();
  showAd(0);
}

// ---------------------------------------------------------------------------------------------
// Side menu

bool TitleScene::onClick_Gplus(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  track("TITLE", "MAINMENU", "SELECT", "GOOGLEGAME");
  showGplus();
  return claim;
}

void TitleScene::showGplus() {
  m_bSideMenuMoving = true;
  m_swipeStart = m_swipeCur = m_swipeEnd = engine::Vec2();
  m_swipeStartMs = m_swipeEndMs = 0;
  m_pSideDimmer->setVisible(true);
  m_pSidePanel->setOpacity(255);
  m_pSidePanel->setVisible(true);
  m_pSidePanel->setPosition(kSideRestX, kSideY);
  m_pSidePanel->stopAllActions();
  m_pSidePanel->runAction(engine::Sequence::create(engine::MoveTo::create(kSideSlide, engine::Vec2(kSideOpenX, kSideY)),
                                                   engine::DelayTime::create(0.01f),
                                                   engine::CallFunc::create(this, &TitleScene::showGplusEnd)));
}

void TitleScene::showGplusEnd() {
  m_bSideMenuMoving = false;
  m_bSideMenuOpen = true;
}

void TitleScene::hideGplus() {
  m_bSideMenuMoving = true;
  m_pSidePanel->setOpacity(255);
  m_pSidePanel->setVisible(true);
  m_pSidePanel->setPosition(kSideOpenX, kSideY);
  m_pSidePanel->stopAllActions();
  m_pSidePanel->runAction(engine::Sequence::create(engine::MoveTo::create(kSideSlide, engine::Vec2(kSideRestX, kSideY)),
                                                   engine::DelayTime::create(0.01f),
                                                   engine::CallFunc::create(this, &TitleScene::hideGplusEnd)));
}

void TitleScene::hideGplusEnd() {
  // The dimmer stays while the options box, which shares it, is open.
  if (!m_bOptionOpen) m_pSideDimmer->setVisible(false);
  m_pSidePanel->setOpacity(0);
  m_pSidePanel->setVisible(false);
  m_pSidePanel->setPosition(kSideRestX, kSideY);
  m_bSideMenuOpen = false;
  m_bSideMenuMoving = false;
}

bool TitleScene::onClick_GplusBlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!(m_bSideMenuOpen || m_bOptionOpen) || m_bChoiceOpen || m_bSideMenuMoving) return false;
  // Touches on the panel or the options box are theirs.
  if (touchOn(m_pSidePanel, touch) || touchOn(m_pOptionPopup, touch)) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  if (m_bSideMenuOpen) hideGplus();
  return claim;
}

bool TitleScene::onClick_GplusBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside) {
  if (!m_bSideMenuOpen || m_bSideMenuMoving || m_bOptionOpen || m_bChoiceOpen || !isTouchEnabled()) return false;
  if (!inside) {
    m_pSidePanel->setPositionX(kSideOpenX);
    return false;
  }
  const engine::Vec2 at = touch ? touch->getLocation() : engine::Vec2();
  switch (phase) {
    case CLICK_EVENT_BEGAN:
      // A touch on one of the panel's buttons belongs to the button.
      for (engine::Node* child : m_pSidePanel->getChildren())
        if (dynamic_cast<CCTouchSprite*>(child) && touchOn(child, touch)) return false;
      m_swipeStartMs = app()->getSvrTimeMs();
      m_swipeStart = at;
      return true;
    case CLICK_EVENT_MOVED: {
      m_swipeCur = at;
      const float d = (m_swipeCur.x - m_swipeStart.x) * kSideFollow;
      if (d > kSideFollowMin) m_pSidePanel->setPositionX(kSideOpenX + d);
      return true;
    }
    case CLICK_EVENT_ENDED:
      m_swipeEndMs = app()->getSvrTimeMs();
      m_swipeEnd = at;
      if (static_cast<float>(m_swipeEndMs - m_swipeStartMs) < kSideFlickMs &&
          m_swipeEnd.x - m_swipeStart.x > kSideFlickPx)
        hideGplus();
      else
        m_pSidePanel->setPositionX(kSideOpenX);
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Sign-in

bool TitleScene::onClick_GooLogin(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (m_bSideMenuMoving || m_bOptionOpen || m_bChoiceOpen || m_bLeaving) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  OnClick_GooLogin_End();
  return claim;
}

void TitleScene::OnClick_GooLogin_End() {
  hideMidAd();
  showAd(0);
  lockTouches();
  sendCommand("googlelogin");
}

void TitleScene::OnClick_GooLogin_Cancel() {
  hideMidAd();
  showAd(0);
}

bool TitleScene::onClick_GooLogout(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bSideMenuOpen || m_bSideMenuMoving || m_bOptionOpen || m_bChoiceOpen) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  lockTouches();
  sendCommand("googlelogout");
  return claim;
}

void TitleScene::showGoogleLoginPopup() {
  hideAd();
  showMidAd(0);
  CCPopLayer* popup = makePopup(app()->getstringData("nogooglelogin"));
  if (!popup) return;
  // This question may be closed without an answer (its close button and the back key).
  popup->m_pCloseBtn->setVisible(true);
  popup->addOkBtn("title/sub_signin000.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, this,
                  popcallfunc_selector(TitleScene::OnClick_GooLogin_End));
  popup->setHideClickFunc(this, popcallfunc_selector(TitleScene::OnClick_GooLogin_Cancel));
  popup->m_pBackImg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  popup->m_pBackImg->setPosition(240, 200);
  addLayer(popup, true, 0);
  app()->playSoundEffect("POP_WARN");
}

// ---------------------------------------------------------------------------------------------
// Options

bool TitleScene::onClick_Option(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!mainButtonShouldAct(sender, phase, inside, true, &claim)) return claim;
  showOption();
  return claim;
}

void TitleScene::showOption() {
  m_bOptionOpen = true;
  m_pGdprButton->setVisible(GdprManager::getInstance()->m_bConsentApplies);
  m_pSideDimmer->setVisible(true);
  m_pOptionPopup->setOpacity(255);
  m_pOptionPopup->setVisible(true);
}

void TitleScene::hideOption() {
  m_bOptionOpen = false;
  if (!m_bSideMenuOpen && !m_bSideMenuMoving) m_pSideDimmer->setVisible(false);
  m_pOptionPopup->setOpacity(0);
  m_pOptionPopup->setVisible(false);
}

bool TitleScene::onClick_OptionExit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bOptionOpen || m_bSideMenuOpen || m_bSideMenuMoving || m_bChoiceOpen) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  hideOption();
  return claim;
}

bool TitleScene::onClick_Sound(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bOptionOpen || m_bSideMenuOpen || m_bSideMenuMoving || m_bChoiceOpen) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  AppManager* a = app();
  if (a->getSoundOn() && sender == m_pSoundOnButton) {
    a->setSoundOn(false);
    a->setMusicOn(false);
    m_pSoundOnButton->setVisible(false);
    m_pSoundOffButton->setVisible(true);
  } else if (!a->getSoundOn() && sender == m_pSoundOffButton) {
    a->setSoundOn(true);
    a->setMusicOn(true);
    m_pSoundOnButton->setVisible(true);
    m_pSoundOffButton->setVisible(false);
    playClick();
  }
  return claim;
}

bool TitleScene::onClick_Gdpr(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim = false;
  if (!m_bOptionOpen || m_bSideMenuOpen || m_bSideMenuMoving) return false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;
  playClick();
  hideOption();
  GdprPopLayer::showWithdrawPopup(this);
  return claim;
}

// ---------------------------------------------------------------------------------------------
// Entering the title: version, notice, promotions

void TitleScene::checkVarVersion() {
  VarList* vars = VarList::getInstance();
  if (vars->m_bVersionChecked) return;
  vars->m_bVersionChecked = true;
  vars->checkVarList();
  if (!vars->m_bVersionOk) {
    CCPopLayer* popup = makePopup(app()->getstringData("versionerror_update"));
    if (!popup) return;
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, this,
                     popcallfunc_selector(TitleScene::versionErrorOk));
    popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, this,
                    popcallfunc_selector(TitleScene::versionErrorCancel));
    addLayer(popup, true, 0);
    app()->playSoundEffect("POP_WARN");
    return;
  }
  if (!vars->m_bOptionUpdate) {
    optionUpdateCancel();
    return;
  }
  std::string text = vars->getSVR_VAR_Option_Update_VALUE();
  if (text.empty()) text = app()->getstringData("optionupdatecheck");
  CCPopLayer* popup = makePopup(text);
  if (!popup) return;
  const float w = popup->getPopSize().width;
  popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, this,
                   popcallfunc_selector(TitleScene::optionUpdateOk));
  popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, this,
                  popcallfunc_selector(TitleScene::optionUpdateCancel));
  addLayer(popup, true, 0);
  app()->playSoundEffect("POP_WARN");
}

// The game may not be played in a version the server no longer accepts: the question comes back
// until the player updates or quits.
void TitleScene::versionErrorOk() {
  VarList* vars = VarList::getInstance();
  goUpdate(kStoreKind, vars->getSVR_VAR_AID());
  vars->m_bVersionChecked = false;
  checkVarVersion();
}

void TitleScene::versionErrorCancel() { engine::Director::getInstance()->end(); }

void TitleScene::optionUpdateOk() { goUpdate(kStoreKind, VarList::getInstance()->getSVR_VAR_Option_Update_AID()); }

void TitleScene::optionUpdateCancel() {
  VarList* vars = VarList::getInstance();
  const std::string link = vars->getSVR_VAR_Notify_Link();
  SEL_PopCallFunc ok = link.empty() ? nullptr : popcallfunc_selector(TitleScene::notifyClicked);
  if (vars->m_bNotifyTxt) {
    m_pNoticeList->push_back(TitleNotice{vars->getSVR_VAR_Notify_TxtValue(), link});
    CCPopLayer* popup = makePopup(vars->getSVR_VAR_Notify_TxtValue());
    if (popup) {
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, ok ? this : nullptr,
                      ok);
      addLayer(popup, true, 0);
      app()->playSoundEffect("POP_WARN");
    }
  } else if (vars->m_bNotifyImg) {
    const std::string url = vars->getSVR_VAR_Notify_ImgValue();
    const std::string name = vars->notifyImageFileName();
    CCPopLayer* popup = name.empty() ? nullptr : CCPopLayer::create();
    if (popup) {
      m_pLastPopup = popup;
      popup->hide_Back_Btn();
      popup->setPopSize(460, 700);
      engine::Sprite* picture = engine::Sprite::create();
      picture->setName("noticePicture");
      popup->setBackground(picture, 0.5f, 0.5f);
      if (!ImageDownloader::showDownloaded(name, picture)) ImageDownloader::download(url, name, picture);
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.25f * 2, kButtonLine, ok ? this : nullptr,
                      ok);
      addLayer(popup, true, 0);
      app()->playSoundEffect("POP_WARN");
    }
  }
  app()->m_bLoginInvited = false;
}

void TitleScene::notifyClicked() { openUrl(VarList::getInstance()->getSVR_VAR_Notify_Link()); }

void TitleScene::checkPopUpProcess() {
  CrossManager* cross = CrossManager::getInstance();
  CrossPromotion next;
  if (app()->getPlayCnt() >= 2 && cross->nextPromotion(&next)) {
    m_strCrossStoreId = next.m_strStoreId;
    CCPopLayer* popup = makePopup(std::string());
    if (!popup) return;
    const std::string name = CrossManager::imageFileName(next.m_strImageUrl);
    if (!name.empty()) {
      popup->setPopSize(460, 700);
      engine::Sprite* picture = engine::Sprite::create();
      picture->setName("promotionPicture");
      popup->setBackground(picture, 0.5f, 0.5f);
      if (!ImageDownloader::showDownloaded(name, picture) && cross->isCrossCDNEnable())
        ImageDownloader::download(next.m_strImageUrl, name, picture);
    }
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/button_yes.png", w * 0.25f * 3, kButtonLine, this,
                     popcallfunc_selector(TitleScene::onClick_CrossYes));
    popup->addNoBtn("common/button_no.png", w * 0.25f, kButtonLine, this,
                    popcallfunc_selector(TitleScene::onClick_CrossNo));
    addLayer(popup, true, 0);
    app()->playSoundEffect("POP_WARN");
    return;
  }
  cross->setCrossCDNEnable(false);
  showAd(0);
}

void TitleScene::onClick_CrossYes() {
  goMarketApp(kStoreKind, m_strCrossStoreId);
  checkPopUpProcess();
}

void TitleScene::onClick_CrossNo() { checkPopUpProcess(); }

// ---------------------------------------------------------------------------------------------
// Multiplayer events

void TitleScene::onError(std::string text) {
  m_bTouchLocked = false;
  setTouchEnabled(true);
  char message[1024];
  std::snprintf(message, sizeof message, "%s|[%s]", "", text.c_str());
  showOkPopup(message);
}

void TitleScene::onMessage(std::string text) {
  AppManager* a = app();
  if (!a->m_bTitleShown || m_bLeaving) return;
  Json::Value msg;
  Json::Reader reader;
  if (!reader.parse(text, msg) || !msg.isObject()) return;
  const std::string command = msg.get("command", "").isString() ? msg.get("command", "").asString() : "";
  auto readInt = [&msg](const char* key) { return msg[key].isInt() ? msg[key].asInt() : 0; };
  if (utils::iequals(command, "sendsavedata")) {
    const int ver = readInt("ver");
    if (ver == 2) {
      PlayerDataInfo* opp = a->m_pOppInfo;
      PlayerDataInfo* me = a->m_pMyInfo;
      if (!opp || !me) return;
      opp->m_nWin3 = readInt("win3");
      opp->m_nLose3 = readInt("lose3");
      opp->m_nWin4 = readInt("win4");
      opp->m_nLose4 = readInt("lose4");
      opp->m_strCountry = msg["country"].isString() ? msg["country"].asString() : "";
      const bool fourBall = m_nSelectKind == 1;
      const int w = fourBall ? me->m_nWin4 : me->m_nWin3;
      const int l = fourBall ? me->m_nLose4 : me->m_nLose3;
      const int ow = fourBall ? opp->m_nWin4 : opp->m_nWin3;
      const int ol = fourBall ? opp->m_nLose4 : opp->m_nLose3;
      bool host;
      if (ow < w)
        host = false;
      else if (w < ow)
        host = true;
      else if (ol < l)
        host = true;
      else if (ol > l)
        host = false;
      else {
        const std::string& mine = me->m_strId;
        const std::string& theirs = opp->m_strId;
        const size_t n = std::min(mine.size(), theirs.size());
        // One id a prefix of the other: the shorter one hosts, so exactly one device does.
        if (mine.compare(0, n, theirs, 0, n) == 0)
          host = mine.size() < theirs.size();
        else
          host = !strCompareLeftBig(mine, theirs);
      }
      if (a->m_pMatchHost) *a->m_pMatchHost = host ? 1 : 0;
      setTouchEnabled(false);
      Ball3PlayScene::m_gamemode = 2;
      Ball3PlayScene::m_gamekind = fourBall ? 2 : 3;
      leaveForPlay();
      sendCommand("gamestart");
    } else if (ver < 2) {
      sendCommand("leavematch");
      m_bTouchLocked = false;
      setTouchEnabled(true);
      CCPopLayer* popup = makePopup(a->getstringData("gameprotocolversionerror"));
      if (!popup) return;
      popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.5f, kButtonLine, nullptr, nullptr);
      addLayer(popup, true, 0);
      a->playSoundEffect("POP_WARN");
    }
  } else if (utils::iequals(command, "facebook_in") || utils::iequals(command, "facebook_out")) {
    const std::string code = msg["ret_code"].isString() ? msg["ret_code"].asString() : "";
    if (utils::iequals(code, "success") || utils::iequals(code, "1")) checkFacebook();
  }
}

void TitleScene::onSetData(std::string text) {
  if (!app()->m_bTitleShown) return;
  Json::Value msg;
  Json::Reader reader;
  if (!reader.parse(text, msg) || !msg.isObject()) return;
  const std::string event = msg["setdatacom"].isString() ? msg["setdatacom"].asString() : "";
  if (utils::iequals(event, "disconroom"))
    showOkPopup(app()->getstringData("roomdisconnected"));
  else if (utils::iequals(event, "oppout"))
    showOkPopup(app()->getstringData("oppout"));
}

}  // namespace vantelo
