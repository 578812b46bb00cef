/*
 * Builds the terms screen and decides when the player has accepted. init lays out both boxes
 * through addTermsBox, which fills each scroll view from the dictionary loaded in the constructor.
 * The click handlers pass their own flag and tick mark to toggle, which starts or cancels a short
 * timer depending on both flags. When the timer fires, agreeEndTime stores the acceptance and
 * fades to the consent screen or the logo.
 */
#include "launch/AgreeScene.h"

#include <cstdio>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "launch/GdprScene.h"
#include "menus/Logo.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

namespace {
const char* const kTermsFile = "raw/agree_k.xml";
const char* const kBoxFile = "common/popup.png";
const char* const kCheckBoxFile = "agree/notice_check_00.png";
const char* const kCheckMarkFile = "agree/notice_check_01.png";
const engine::Rect kBoxCenter(21, 21, 6, 6);
const engine::Size kBoxSize(480, 300);
const engine::Size kTextView(438, 258);
const engine::Vec2 kTextViewPos(21, 21);
const engine::Vec2 kCheckBoxPos(240, -50);
const engine::Vec2 kCheckMarkPos(13, 17);
const engine::Color3B kCheckPressedTint(207, 202, 95);
const float kTextSize = 20.0f;

// Entries of the two texts, from the last line up to the first.
const int kServiceLast = 93, kServiceFirst = 0;
// The ranges are inclusive: 94 service entries (0 to 93) and 42 privacy entries (100 to 141).
// Numbers 94 to 99 are not read.
const int kPrivacyLast = 141, kPrivacyFirst = 100;

const float kAcceptDelay = 0.5f;
const float kToConsentFade = 0.5f;
const float kToLogoFade = 1.0f;

// The spelling "cotent" is part of the key and has to match the file: entry 100 is looked up as
// agree_cotent_100.
std::string termsKey(int n) {
  char key[32];
  std::snprintf(key, sizeof(key), "agree_cotent_%d", n);
  return key;
}

// The anchor is the bottom centre, so the y that fillTerms gives a line is its lower edge.
engine::Label* termsLine(const std::string& text) {
  engine::Label* label = engine::Label::create(text, engine::kDefaultFontName, kTextSize,
                                               engine::Size(kTextView.width, 0), engine::TextHAlignment::Left);
  label->setColor(engine::Color3B(0, 0, 0));
  label->setAnchorPoint(engine::Vec2(0.5f, 0));
  return label;
}

// Height of one line of terms text; blank lines keep it so that paragraphs stay apart.
float lineHeight() {
  // Measured once and kept for later calls; a result of 0 is not kept, so the next call measures
  // again.
  static float height = 0;
  if (height <= 0) height = termsLine("가")->getContentSize().height;
  return height;
}
}  // namespace

engine::Scene* AgreeScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (AgreeScene* layer = create()) s->addChild(layer);
  return s;
}

AgreeScene* AgreeScene::create() { return engine::createRef<AgreeScene>(); }

AgreeScene::AgreeScene()
    : m_pAgreeDict(engine::Dictionary::createWithContentsOfFile(kTermsFile)),
      m_bServiceAgreed(false),
      m_bPrivacyAgreed(false),
      m_pServiceBox(nullptr),
      m_pPrivacyBox(nullptr),
      m_pServiceView(nullptr),
      m_pPrivacyView(nullptr),
      m_pServiceCheckBtn(nullptr),
      m_pPrivacyCheckBtn(nullptr),
      m_pServiceCheck(nullptr),
      m_pPrivacyCheck(nullptr) {}

AgreeScene::~AgreeScene() = default;

bool AgreeScene::init() {
  if (!QdLayer::init()) return false;
  setName("AgreeScene");
  setTouchEnabled(true);
  setKeypadEnabled(true);
  m_bServiceAgreed = false;
  m_bPrivacyAgreed = false;

  // With a visible height of 800 the box centres lie at 650 and 250. The boxes are 300 high, so
  // 100 stays free between them, and the service check box hangs in that gap.
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_pServiceBox =
      addTermsBox(engine::Vec2(visible.width / 2, visible.height / 2 + 250), kServiceFirst, kServiceLast,
                  &m_pServiceView, &m_pServiceCheckBtn, &m_pServiceCheck, click_selector(AgreeScene::onClick_Agree));
  m_pPrivacyBox = addTermsBox(engine::Vec2(visible.width / 2, 250), kPrivacyFirst, kPrivacyLast, &m_pPrivacyView,
                              &m_pPrivacyCheckBtn, &m_pPrivacyCheck, click_selector(AgreeScene::onClick_Agree2));

  sendTrackerScreenInfo("AGREE");
  return true;
}

engine::Node* AgreeScene::addTermsBox(const engine::Vec2& centre, int first, int last, engine::ScrollView** view,
                                      CCTouchSprite** button, engine::Sprite** check, SEL_ClickHandler handler) {
  // Without its frame picture the box is still laid out, so the terms can be read and accepted.
  engine::Node* box = engine::Scale9Sprite::create(kBoxFile, engine::Rect(), kBoxCenter);
  if (!box) {
    box = engine::Node::create();
    // Needed because the position set below is meant as the box's middle.
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  }
  box->setContentSize(kBoxSize);
  box->setPosition(centre);
  addChild(box);

  *view = engine::ScrollView::create(kTextView);
  (*view)->setPosition(kTextViewPos);
  box->addChild(*view);
  fillTerms(*view, first, last);

  *button = CCTouchSprite::create(kCheckBoxFile, nullptr, nullptr, this, handler);
  if (engine::Sprite* pressed = engine::Sprite::create(kCheckBoxFile)) {
    pressed->setColor(kCheckPressedTint);
    pressed->setOpacity(200);
    pressed->setScale(1.01f);
    (*button)->setSelectedImage(pressed);
  }
  (*button)->setPosition(kCheckBoxPos);
  box->addChild(*button);

  *check = engine::Sprite::create(kCheckMarkFile);
  if (!*check) *check = engine::Sprite::create();  // keeps the flag's mark in step even without the picture
  (*check)->setPosition(kCheckMarkPos);
  (*check)->setVisible(false);
  (*button)->addChild(*check);
  return box;
}

// Stacks from the bottom up, since y grows upwards: the last entry goes to y 0 and the first ends
// on top. With heights of 24 (last), 24 (blank) and 48 (first), the entries sit at 0, 24 and 48,
// and the content is 96 high.
void AgreeScene::fillTerms(engine::ScrollView* view, int first, int last) {
  float y = 0;
  for (int n = last; n >= first; --n) {
    // A missing dictionary gives empty text for each entry, so the box is filled with blank lines.
    const std::string text = m_pAgreeDict ? m_pAgreeDict->valueForKey(termsKey(n)) : std::string();
    engine::Label* line = termsLine(text);
    line->setPosition(kTextView.width / 2, y);
    view->addChild(line);
    y += text.empty() ? lineHeight() : line->getContentSize().height;
  }
  view->setContentSize(engine::Size(kTextView.width, y));
  view->scrollToTop();
}

// Shared by both check boxes. When clickShouldAct says that this touch phase is not a click to act
// on, its claim value goes back to the button and no flag changes.
bool AgreeScene::toggle(tagCLICK_EVENT_ID phase, bool inside, bool* flag, engine::Sprite* check) {
  bool claim = false;
  if (!clickShouldAct(isTouchEnabled(), phase, inside, &claim)) return claim;

  AppManager* app = AppManager::sharedAppManager();
  if (app) app->playSoundEffect("BTN_CLICK");
  *flag = !*flag;
  check->setVisible(*flag);
  // Clearing a box and ticking it again within the half second starts a new full wait, as the
  // pending timer is dropped in between.
  const bool pending = isScheduled(&AgreeScene::agreeEndTime);
  if (m_bServiceAgreed && m_bPrivacyAgreed) {
    if (!pending) scheduleOnce(&AgreeScene::agreeEndTime, kAcceptDelay);
  } else if (pending) {
    // A box was cleared during the short wait: the terms are no longer accepted.
    unschedule(&AgreeScene::agreeEndTime);
  }
  return true;
}

bool AgreeScene::onClick_Agree(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return toggle(phase, inside, &m_bServiceAgreed, m_pServiceCheck);
}

bool AgreeScene::onClick_Agree2(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return toggle(phase, inside, &m_bPrivacyAgreed, m_pPrivacyCheck);
}

// Touches go off first so that no tick can be cleared during the fade; keyBackClicked checks the
// same switch and ignores the back key from here on.
void AgreeScene::agreeEndTime(float) {
  setTouchEnabled(false);
  unschedule(&AgreeScene::agreeEndTime);
  AppManager* app = AppManager::sharedAppManager();
  if (app) app->setAgree(true);

  engine::Director* director = engine::Director::getInstance();
  if (GdprManager::getInstance()->getShowConsent())
    director->replaceScene(engine::TransitionFade::create(kToConsentFade, GdprScene::scene()));
  else
    director->replaceScene(engine::TransitionFade::create(kToLogoFade, Logo::scene()));
  // The launch code makes this call itself when it skips this screen; here it waits until the
  // terms are accepted.
  if (app) CrossManager::getInstance()->setNotiOnKoreanAppname(app->getstringData("appname"));
}

void AgreeScene::keyBackClicked() {
  // Leaving this way stores no acceptance, so the launch check on getAgree still finds the terms
  // open.
  if (!isTouchEnabled() || !m_bActive) return;
  engine::Director::getInstance()->end();
}

}  // namespace vantelo
