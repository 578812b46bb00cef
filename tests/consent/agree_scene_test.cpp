// The terms-agreement screen: its two boxes of text, the two check boxes and what accepting does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ConsentTestEnv.h"
#include "engine/actions/TransitionScene.h"
#include "engine/io/Dictionary.h"
#include "engine/render/Label.h"
#include "launch/AgreeScene.h"
#include "launch/AppDelegate.h"
#include "launch/GdprScene.h"

namespace {

using consenttest::ConsentTest;
using vantelo::AgreeScene;

// The same spelling is used to look up the expected lines and to write the gapped file below, so
// it has to match the keys the screen itself asks for. termsKey(7) gives "agree_cotent_7"; the 32
// bytes hold the 13-character prefix and the longest int.
std::string termsKey(int n) {
  char key[32];
  std::snprintf(key, sizeof(key), "agree_cotent_%d", n);
  return key;
}

// Starts the screen through the same steps as a launch and compares a whole box of text with the
// dictionary it came from. The tests call start() first and work on the scene it returns.
class AgreeSceneTest : public ConsentTest {
 protected:
  // A launch that shows the agreement screen; `country` decides whether consent follows it.
  AgreeScene* start(const char* country = "kr") {
    // The country has to be known before checkGdprOn() runs, because that check settles whether
    // consent is due, and accepting the terms later leads to the consent screen or straight to the
    // logo.
    m_host.setCountry(country);
    beginRun();
    vantelo::GdprManager::getInstance()->checkGdprOn();
    run(AgreeScene::scene());
    auto* scene = dynamic_cast<AgreeScene*>(runningLayer());
    // An ASSERT cannot be used in a function that returns a value, so a wrong layer is reported
    // here and comes back as null. Callers stop on it with their own ASSERT_NE.
    EXPECT_NE(scene, nullptr);
    return scene;
  }

  // The lines of one box, in the order they were stacked (the last entry first).
  static std::vector<engine::Label*> lines(engine::ScrollView* view) {
    std::vector<engine::Label*> out;
    // The container's child order is kept and other kinds of node are skipped, so an index into
    // the result is a place in the stack, counted from the bottom.
    for (engine::Node* n : view->getContainer()->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l);
    return out;
  }

  // Checks one box's text against the dictionary: entries last..first upwards from y = 0, each
  // line right on top of the one below (a blank one as tall as `blankHeight`), the first entry
  // ending at the top of the content, which the view opens on.
  static void expectStacked(engine::ScrollView* view, const engine::Dictionary& dict, int first, int last,
                            float blankHeight = 0) {
    const std::vector<engine::Label*> ls = lines(view);
    // Both ends count, so 0..93 needs 94 labels. The check must stop the function: front() and the
    // entry arithmetic below rely on a list of exactly this length.
    ASSERT_EQ(ls.size(), static_cast<size_t>(last - first + 1));
    const float height = view->getContainerSize().height;
    EXPECT_FLOAT_EQ(ls.front()->getPositionY(), 0);
    for (size_t i = 0; i < ls.size(); ++i) {
      // Index and entry run in opposite directions. With last = 93, label 0 is entry 93 at the
      // bottom and label 93 is entry 0 at the top.
      const int entry = last - static_cast<int>(i);
      engine::Label* l = ls[i];
      // A key missing from the dictionary is compared as well: the lookup then has to equal the
      // label's empty text.
      EXPECT_EQ(l->getString(), dict.valueForKey(termsKey(entry))) << entry;
      EXPECT_FLOAT_EQ(l->getFontSize(), 20);
      EXPECT_FLOAT_EQ(l->getDimensions().width, 438);
      // Anchored at the middle of its bottom edge, a line has its y as its lower border, and x =
      // 219 is half the 438 width. The height checks below depend on this anchor.
      EXPECT_EQ(l->getAnchorPoint(), engine::Vec2(0.5f, 0));
      EXPECT_FLOAT_EQ(l->getPositionX(), 219);
      // Where the next label starts is where this one has to end. The topmost label has no
      // successor, so the content height takes that role and no gap may remain above it.
      const float next = i + 1 < ls.size() ? ls[i + 1]->getPositionY() : height;
      if (l->getString().empty())
        EXPECT_FLOAT_EQ(next - l->getPositionY(), blankHeight) << entry;
      else
        EXPECT_FLOAT_EQ(next - l->getPositionY(), l->getContentSize().height) << entry;
    }
    // 258 is the height of the view. With content 1000 high the offset is 258 - 1000 = -742, which
    // brings the top of the content level with the top of the view.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 258 - height);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->minContainerOffset().y);
  }
};

TEST_F(AgreeSceneTest, TwoBoxesOfTermsWithTheFirstEntryOnTop) {
  AgreeScene* scene = start();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getName(), "AgreeScene");
  EXPECT_TRUE(scene->isTouchEnabled());
  EXPECT_TRUE(scene->isKeypadEnabled());
  EXPECT_FALSE(scene->isServiceAgreed());
  EXPECT_FALSE(scene->isPrivacyAgreed());
  EXPECT_EQ(vantelo::AppManager::sharedAppManager()->getMainLayer(), scene);
  // This stops the test unless exactly one call was recorded, since the next line reads the first
  // entry.
  ASSERT_EQ(m_host.countOf("sendTrackerScreenInfo"), 1u);
  EXPECT_EQ(m_host.callsTo("sendTrackerScreenInfo")[0].args[0], "AGREE");

  // One row for each box, so both go through the same checks and differ only in their centre. With
  // a height of 300, the service box covers y 500..800 and the privacy box 100..400.
  struct Box {
    engine::Node* box;
    engine::ScrollView* view;
    CCTouchSprite* button;
    engine::Sprite* check;
    engine::Vec2 centre;
  } boxes[] = {
      {scene->getServiceBox(),
       scene->getServiceView(),
       scene->getServiceCheckBtn(),
       scene->getServiceCheck(),
       {240, 650}},
      {scene->getPrivacyBox(),
       scene->getPrivacyView(),
       scene->getPrivacyCheckBtn(),
       scene->getPrivacyCheck(),
       {240, 250}},
  };
  for (const Box& b : boxes) {
    ASSERT_NE(b.box, nullptr);
    EXPECT_EQ(b.box->getContentSize(), engine::Size(480, 300));
    EXPECT_EQ(b.box->getPosition(), b.centre);
    auto* frame = dynamic_cast<engine::Scale9Sprite*>(b.box);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getCapInsets(), engine::Rect(21, 21, 6, 6));
    EXPECT_EQ(b.view->getParent(), b.box);
    // The view leaves the 21-unit frame border free on all sides: 480 - 2 * 21 = 438 wide and 300
    // - 2 * 21 = 258 high, placed at (21, 21).
    EXPECT_EQ(b.view->getViewSize(), engine::Size(438, 258));
    EXPECT_EQ(b.view->getPosition(), engine::Vec2(21, 21));
    EXPECT_EQ(b.button->getParent(), b.box);
    // The place is relative to the box, so the button hangs below it. For the privacy box, whose
    // lower edge is at y = 100, that is y = 50 on screen.
    EXPECT_EQ(b.button->getPosition(), engine::Vec2(240, -50));
    EXPECT_EQ(b.button->getContentSize(), engine::Size(320, 36));
    auto* pressed = dynamic_cast<engine::Sprite*>(b.button->getSelectedImage());
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->getColor(), engine::Color3B(207, 202, 95));
    EXPECT_EQ(pressed->getOpacity(), 200);
    EXPECT_FLOAT_EQ(pressed->getScale(), 1.01f);
    EXPECT_EQ(b.check->getParent(), b.button);
    EXPECT_EQ(b.check->getPosition(), engine::Vec2(13, 17));
    EXPECT_FALSE(b.check->isVisible());
  }

  // The generated terms: every entry present, so every line carries text.
  engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile("raw/agree_k.xml");
  ASSERT_NE(dict, nullptr);
  // The two sets of terms share one dictionary and are told apart by number: 0..93 makes 94 lines
  // and 100..141 makes 42.
  expectStacked(scene->getServiceView(), *dict, 0, 93);
  expectStacked(scene->getPrivacyView(), *dict, 100, 141);
  // Two empty texts would compare equal in expectStacked(), so this makes sure the first line
  // really has words.
  EXPECT_FALSE(lines(scene->getServiceView()).back()->getString().empty());
}

TEST_F(AgreeSceneTest, AMissingEntryIsAnEmptyLineThatKeepsItsPlace) {
  // Terms with gaps: entries 1 and 92..93 of the service terms and all but 100 of the other.
  std::string body;
  for (int n = 0; n <= 91; ++n)
    if (n != 1) body += "<key>" + termsKey(n) + "</key><string>약관 " + std::to_string(n) + "</string>\n";
  body += "<key>" + termsKey(100) + "</key><string>개인정보 첫 줄</string>\n";
  // The file has to be in place before start(), because the lines are checked as soon as the
  // screen is up.
  writeRes("raw/agree_k.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + body + "</dict></plist>\n");

  AgreeScene* scene = start();
  ASSERT_NE(scene, nullptr);
  engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile("raw/agree_k.xml");
  ASSERT_NE(dict, nullptr);
  // Confirms that the gap is really there; otherwise the blank line checked below would prove
  // nothing.
  ASSERT_FALSE(dict->hasKey(termsKey(1)));
  const std::vector<engine::Label*> service = lines(scene->getServiceView());
  ASSERT_EQ(service.size(), 94u);
  EXPECT_EQ(service[93]->getString(), "약관 0");
  EXPECT_EQ(service[92]->getString(), "");  // entry 1
  EXPECT_EQ(service[0]->getString(), "");   // entry 93
  // Blank lines are as tall as one line of the terms.
  const float oneLine = service[93]->getContentSize().height;
  ASSERT_GT(oneLine, 0);
  expectStacked(scene->getServiceView(), *dict, 0, 93, oneLine);
  // Here 41 of the 42 lines are blank, so nearly the whole content height comes from the blank
  // lines.
  expectStacked(scene->getPrivacyView(), *dict, 100, 141, oneLine);
  EXPECT_EQ(lines(scene->getPrivacyView()).back()->getString(), "개인정보 첫 줄");
}

TEST_F(AgreeSceneTest, TickingBothBoxesAcceptsOnceAfterHalfASecond) {
  enum Step { Service, Privacy };
  // Each tap flips its box, so what counts is the state after the last one. Service, Service,
  // Privacy leaves the service box clear and accepts nothing; Service, then Privacy three times,
  // goes on, off, on and accepts.
  struct Case {
    const char* name;
    std::vector<Step> taps;
    bool accepts;
  } cases[] = {
      {"both", {Service, Privacy}, true},
      {"other order", {Privacy, Service}, true},
      {"one ticked twice, then the other", {Service, Service, Privacy}, false},
      {"one box only", {Privacy}, false},
      {"both, one cleared and ticked again", {Service, Privacy, Privacy, Privacy}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgreeScene* scene = start();
    ASSERT_NE(scene, nullptr);
    int clicks = 0;
    for (Step s : c.taps) {
      tap(s == Service ? scene->getServiceCheckBtn() : scene->getPrivacyCheckBtn());
      ++clicks;
    }
    // The expected count starts from 0 in each case, so the record of sounds has to start afresh
    // with each run.
    EXPECT_EQ(playedCount("btn_click.wav"), clicks);
    EXPECT_EQ(scene->getServiceCheck()->isVisible(), scene->isServiceAgreed());
    EXPECT_EQ(scene->getPrivacyCheck()->isVisible(), scene->isPrivacyAgreed());
    // The wait is started by the tap that leaves both boxes ticked, so it is already pending
    // before any time passes.
    EXPECT_EQ(scene->isScheduled(&AgreeScene::agreeEndTime), c.accepts);

    // 0.4 s lies inside the half second and the 0.2 s below goes past it, to 0.6 s. Until then
    // nothing is accepted and the boxes still take touches.
    seconds(0.4f);
    EXPECT_FALSE(vantelo::AppManager::sharedAppManager()->getAgree());
    EXPECT_TRUE(scene->isTouchEnabled());
    seconds(0.2f);
    EXPECT_EQ(vantelo::AppManager::sharedAppManager()->getAgree(), c.accepts);
    EXPECT_EQ(storedBool("agree", false), c.accepts);
    EXPECT_EQ(scene->isTouchEnabled(), !c.accepts);
    // False in all cases: where the terms were accepted the callback has run and must not repeat,
    // and in the others it is not pending.
    EXPECT_FALSE(scene->isScheduled(&AgreeScene::agreeEndTime));
    EXPECT_EQ(director()->getRunningScene()->isTransition(), c.accepts);
    // Long enough for the one-second fade to the logo to finish, so the running scene is the new
    // screen and no longer the transition.
    seconds(1.5f);
    EXPECT_EQ(runningName(), c.accepts ? "Logo" : "AgreeScene");
    endRun();
  }
}

TEST_F(AgreeSceneTest, ClearingABoxDuringTheWaitWithdrawsTheAcceptance) {
  AgreeScene* scene = start();
  ASSERT_NE(scene, nullptr);
  tap(scene->getServiceCheckBtn());
  tap(scene->getPrivacyCheckBtn());
  seconds(0.2f);
  // This tap comes 0.2 s into the wait. The full second that follows would have let a wait that
  // was still running end.
  tap(scene->getServiceCheckBtn());
  seconds(1.0f);
  EXPECT_FALSE(vantelo::AppManager::sharedAppManager()->getAgree());
  EXPECT_EQ(runningName(), "AgreeScene");
  EXPECT_TRUE(scene->isTouchEnabled());
}

TEST_F(AgreeSceneTest, OnlyAReleaseInsideTheBoxTicksIt) {
  AgreeScene* scene = start();
  ASSERT_NE(scene, nullptr);
  // Pressed, dragged off the box and released below it.
  touch(0, centreOf(scene->getPrivacyCheckBtn()));
  // The button is 36 high around y = 50 and so covers 32..68; y = 5 lies below it.
  touch(1, engine::Vec2(240, 5));
  touch(2, engine::Vec2(240, 5));
  frames(1);
  EXPECT_FALSE(scene->isPrivacyAgreed());
  // Just outside the box's right edge (the box spans x 80..400).
  tap(engine::Vec2(402, 50));
  EXPECT_FALSE(scene->isPrivacyAgreed());
  // The button is 320 wide around x = 240, so its right edge is at 400: 402 misses and 398 hits.
  tap(engine::Vec2(398, 50));
  EXPECT_TRUE(scene->isPrivacyAgreed());
  // The two failed attempts must not click either, so one sound stands for the single tap that
  // counted.
  EXPECT_EQ(playedCount("btn_click.wav"), 1);
}

TEST_F(AgreeSceneTest, AcceptingLeadsToTheConsentScreenWhenConsentIsDue) {
  struct Case {
    const char* country;
    const char* next;
    float fade;
  } cases[] = {{"DE", "GdprScene", 0.5f}, {"kr", "Logo", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    AgreeScene* scene = start(c.country);
    ASSERT_NE(scene, nullptr);
    tap(scene->getServiceCheckBtn());
    tap(scene->getPrivacyCheckBtn());
    // Just past the half-second wait and still early in either fade, so the running scene is the
    // transition and its length and target can be read.
    seconds(0.55f);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
    ASSERT_FALSE(fade->getInScene()->getChildren().empty());
    EXPECT_EQ(fade->getInScene()->getChildren().front()->getName(), c.next);
    const std::string appname = vantelo::AppManager::sharedAppManager()->getstringData("appname");
    // Without this, two empty names would satisfy the comparison below.
    EXPECT_FALSE(appname.empty());
    EXPECT_EQ(vantelo::CrossManager::getInstance()->getKoreanAppname(), appname);
    seconds(c.fade + 0.1f);
    EXPECT_EQ(runningName(), c.next);
    endRun();
  }
}

TEST_F(AgreeSceneTest, BackKeyEndsTheApplicationOnlyWhenTheScreenHasTheInput) {
  enum Block { None, ModalLayer, Inactive };
  for (Block block : {None, ModalLayer, Inactive}) {
    SCOPED_TRACE(block);
    AgreeScene* scene = start();
    ASSERT_NE(scene, nullptr);
    // A modal layer takes the keys away from the screen beneath it, so the back key must not end
    // the application here.
    if (block == ModalLayer) scene->addLayer(QdLayer::create(), true, 0);
    if (block == Inactive) scene->setActive(false);
    backKey();
    EXPECT_EQ(director()->isEnded(), block == None);
    EXPECT_FALSE(vantelo::AppManager::sharedAppManager()->getAgree());
    endRun();
  }
}

TEST_F(AgreeSceneTest, TheManagersScheduledCheckRunsTheAgreementScreen) {
  beginRun();
  // This global flag holds the check back. Cleared first, it lets the 0.1 s check come round
  // several times within 0.3 s without putting up a scene.
  continueAndroidAgree = false;
  vantelo::AppManager* app = vantelo::AppManager::sharedAppManager();
  app->scheduleAndroidAgreeCheck(0.1f);
  seconds(0.3f);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  continueAndroidAgree = true;
  seconds(0.3f);
  EXPECT_EQ(runningName(), "AgreeScene");
  // The flag outlives the test, so it is put back for whatever runs next in the same process.
  continueAndroidAgree = false;
}

}  // namespace
