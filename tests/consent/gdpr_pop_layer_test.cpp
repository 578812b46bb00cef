// The consent popup on a plain screen: its slots, closing, the back key and the withdrawal flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsentTestEnv.h"
#include "app/GdprPopLayer.h"

namespace {

using consenttest::ConsentTest;
using vantelo::GdprManager;
using vantelo::GdprPopLayer;

// The screen that opens popups: remembers the answers it gets.
class Screen : public QdLayer {
 public:
  static Screen* create() { return engine::createRef<Screen>(); }
  void onYes() { answers.push_back("yes"); }
  void onNo() { answers.push_back("no"); }
  void onOk() { answers.push_back("ok"); }
  void onExtra() { answers.push_back("extra"); }
  void onHide() { answers.push_back("hide"); }
  // Answers stay in the order they arrived, so comparing the whole list also catches an answer
  // given twice or by the wrong slot.
  std::vector<std::string> answers;
};

// Panel origin on screen: the 450 x 460 board centred at (240, 400).
engine::Vec2 onPanel(float x, float y) { return engine::Vec2(15 + x, 170 + y); }

// Puts popups on a bare screen that records their answers. Tests call startScreen() first, since
// fullPopup() and top() work on the screen it leaves in m_pScreen.
class GdprPopLayerTest : public ConsentTest {
 protected:
  Screen* startScreen() {
    beginRun();
    m_pScreen = Screen::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(m_pScreen);
    run(scene);
    return m_pScreen;
  }

  // A popup with every slot filled, stacked modally on the screen.
  GdprPopLayer* fullPopup(bool withNo = true) {
    // Held because the tests still ask the popup whether it is closed after it has left the
    // screen's stack.
    GdprPopLayer* pop = hold(GdprPopLayer::create());
    EXPECT_NE(pop, nullptr);
    m_pYes = pop->addYesBtn("gdpr/bt_yes.webp", 115, 88, m_pScreen, popcallfunc_selector(Screen::onYes));
    // Left out when a test needs a popup without a "no" answer, where the back key turns to the
    // hide slot.
    if (withNo) m_pNo = pop->addNoBtn("gdpr/bt_no.webp", 335, 88, m_pScreen, popcallfunc_selector(Screen::onNo));
    m_pOk = pop->addOkBtn("gdpr/bt_agree_a.webp", 225, 160, m_pScreen, popcallfunc_selector(Screen::onOk));
    m_pExtra = pop->addExtraBtn("gdpr/learnmore.webp", 380, 250, m_pScreen, popcallfunc_selector(Screen::onExtra));
    pop->setHideClickFunc(m_pScreen, popcallfunc_selector(Screen::onHide));
    // Stacked as modal, the popup takes the touch input from the screen until it is removed. Many
    // checks below read the screen's touch state for that reason.
    m_pScreen->addLayer(pop, true, 0);
    frames(1);
    return pop;
  }

  // The popup on top of the screen's stack, if it is a consent popup.
  GdprPopLayer* top() const {
    // back() needs an entry, so an empty stack is answered with null first. Another kind of layer
    // on top gives null too.
    if (m_pScreen->getLayerList()->empty()) return nullptr;
    return dynamic_cast<GdprPopLayer*>(m_pScreen->getLayerList()->back()->layer);
  }
  // Whether a visible picture of that size sits at that place on the popup's panel.
  static bool hasPicture(GdprPopLayer* pop, engine::Size size, engine::Vec2 at) {
    for (engine::Node* n : pop->getBoard()->getChildren())
      if (n->getContentSize() == size && n->getPosition() == at && n->isVisible()) return true;
    return false;
  }

  Screen* m_pScreen = nullptr;
  CCTouchSprite* m_pYes = nullptr;
  CCTouchSprite* m_pNo = nullptr;
  CCTouchSprite* m_pOk = nullptr;
  CCTouchSprite* m_pExtra = nullptr;
};

TEST_F(GdprPopLayerTest, AFreshPopupDimsTheScreenAndHidesItsCloseButton) {
  startScreen();
  GdprPopLayer* pop = GdprPopLayer::create();
  ASSERT_NE(pop, nullptr);
  EXPECT_TRUE(pop->isTouchEnabled());
  EXPECT_TRUE(pop->isKeypadEnabled());
  EXPECT_FALSE(pop->isClosed());
  EXPECT_EQ(pop->getYesCallBack(), nullptr);
  EXPECT_EQ(pop->getNoCallBack(), nullptr);
  EXPECT_EQ(pop->getOkCallBack(), nullptr);
  EXPECT_EQ(pop->getExtraCallBack(), nullptr);
  EXPECT_EQ(pop->getHideCallBack(), nullptr);

  EXPECT_EQ(pop->getDimmer()->getContentSize(), engine::Size(480, 800));
  EXPECT_EQ(pop->getDimmer()->getPosition(), engine::Vec2(240, 400));
  EXPECT_EQ(pop->getDimmer()->getColor(), engine::Color3B(0, 0, 0));
  // An opacity of 196 out of 255 lets the screen show through dimly.
  EXPECT_EQ(pop->getDimmer()->getOpacity(), 196);
  EXPECT_EQ(pop->getOpacity(), 0);  // the layer's own colour stays clear
  EXPECT_EQ(pop->getBoard()->getPosition(), engine::Vec2(240, 400));
  EXPECT_EQ(pop->getBoard()->getContentSize(), engine::Size(450, 460));

  EXPECT_EQ(pop->getCloseBtn()->getParent(), pop->getBoard());
  EXPECT_EQ(pop->getCloseBtn()->getPosition(), engine::Vec2(410, 412));
  EXPECT_EQ(pop->getCloseBtn()->getZOrder(), 100);
  EXPECT_FALSE(pop->getCloseBtn()->isVisible());
  ASSERT_NE(pop->getCloseBtn()->getSelectedImage(), nullptr);
  EXPECT_EQ(pop->getCloseBtn()->getSelectedImage()->getOpacity(), 200);

  CCTouchSprite* yes = pop->addYesBtn("gdpr/bt_yes.webp", 115, 88, m_pScreen, popcallfunc_selector(Screen::onYes));
  ASSERT_NE(yes, nullptr);
  EXPECT_EQ(yes->getParent(), pop->getBoard());
  EXPECT_EQ(yes->getPosition(), engine::Vec2(115, 88));
  auto* pressed = dynamic_cast<engine::Sprite*>(yes->getSelectedImage());
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->getColor(), engine::Color3B(125, 147, 185));
  EXPECT_EQ(pressed->getOpacity(), 200);
  // The picture is 190 wide, so the pressed one is drawn 189 wide, a single unit narrower.
  EXPECT_FLOAT_EQ(pressed->getScale(), 189.0f / 190.0f);
  // Both states share one texture: the pressed look comes from the tint, opacity and scale and
  // needs no second picture.
  EXPECT_EQ(pressed->getTexture(), dynamic_cast<engine::Sprite*>(yes->getNormalImage())->getTexture());
}

TEST_F(GdprPopLayerTest, EachSlotAnswersAndAllButTheExtraOneClose) {
  // The places are panel coordinates, which onPanel() turns into screen ones: "yes" at (115, 88)
  // is touched at (130, 258).
  struct Case {
    const char* answer;
    engine::Vec2 at;  // on the panel
    bool closes;
  } cases[] = {
      {"yes", {115, 88}, true},
      {"no", {335, 88}, true},
      {"ok", {225, 160}, true},
      {"extra", {380, 250}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    startScreen();
    GdprPopLayer* pop = fullPopup();
    // The screen must be locked to begin with, or finding it enabled after the answer would not
    // show that closing released it.
    ASSERT_FALSE(m_pScreen->isTouchEnabled());
    // Pressed, but released off the button: no answer.
    touch(0, onPanel(c.at.x, c.at.y));
    // (5, 5) is outside the panel, which starts at (15, 170), so the release hits no button.
    touch(2, engine::Vec2(5, 5));
    frames(1);
    EXPECT_TRUE(m_pScreen->answers.empty());

    tap(onPanel(c.at.x, c.at.y));
    EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{c.answer});
    // One click for the completed tap; the press released elsewhere made no sound.
    EXPECT_EQ(playedCount("btn_click.wav"), 1);
    EXPECT_EQ(pop->isClosed(), c.closes);
    // The extra button answers but leaves the popup stacked, and with it the screen locked.
    EXPECT_EQ(onStack(m_pScreen, pop), !c.closes);
    EXPECT_EQ(m_pScreen->isTouchEnabled(), c.closes);
    endRun();
  }
}

TEST_F(GdprPopLayerTest, AnEmptySlotStillCloses) {
  startScreen();
  GdprPopLayer* pop = hold(GdprPopLayer::create());
  // No target and no callback: tapping such a button has nobody to tell, yet it must still close
  // the popup and hand the input back.
  pop->addNoBtn("gdpr/bt_no.webp", 335, 88, nullptr, nullptr);
  m_pScreen->addLayer(pop, true, 0);
  frames(1);
  tap(onPanel(335, 88));
  EXPECT_TRUE(pop->isClosed());
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
}

TEST_F(GdprPopLayerTest, BackKeyAnswersNoOrElseHideAndClosesOnce) {
  // The hide slot is filled in both rounds. With a "no" button the key gives just "no"; without
  // one it falls back to "hide". The two are not both called.
  struct Case {
    bool withNo;
    std::vector<std::string> answers;
  } cases[] = {{true, {"no"}}, {false, {"hide"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withNo);
    startScreen();
    GdprPopLayer* pop = fullPopup(c.withNo);
    backKey();
    EXPECT_EQ(m_pScreen->answers, c.answers);
    EXPECT_TRUE(pop->isClosed());
    EXPECT_TRUE(m_pScreen->getLayerList()->empty());
    backKey();  // the popup is gone: nothing more
    EXPECT_EQ(m_pScreen->answers, c.answers);
    endRun();
  }
}

TEST_F(GdprPopLayerTest, APopupCoveredByAnotherModalLayerIgnoresTouchesAndTheBackKey) {
  startScreen();
  GdprPopLayer* pop = fullPopup();
  // The cover is given no buttons, so any answer that arrives must have come from the popup under
  // it.
  GdprPopLayer* cover = hold(GdprPopLayer::create());
  m_pScreen->addLayer(cover, true, 0);
  frames(1);
  ASSERT_FALSE(pop->isTouchEnabled());
  // The cover has no answers; only the covered popup's buttons lie under the touch.
  tap(onPanel(115, 88));
  EXPECT_TRUE(m_pScreen->answers.empty());
  EXPECT_FALSE(pop->isClosed());

  backKey();  // answered by the cover alone (no slots: it just closes)
  EXPECT_TRUE(cover->isClosed());
  EXPECT_TRUE(m_pScreen->answers.empty());
  EXPECT_FALSE(pop->isClosed());
  // Once the cover has gone, the popup below gets its input back, and the tap that follows shows
  // its buttons work again.
  EXPECT_TRUE(pop->isTouchEnabled());
  tap(onPanel(115, 88));
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"yes"});
}

TEST_F(GdprPopLayerTest, ClosingTwiceTakesThePopupOffTheStackOnce) {
  startScreen();
  GdprPopLayer* below = fullPopup();
  GdprPopLayer* pop = GdprPopLayer::create();
  m_pScreen->addLayer(pop, true, 0);
  frames(1);
  // Leaving the stack drops the stack's hold on the popup. This extra reference keeps it alive for
  // the checks below and is given back by release().
  pop->retain();
  pop->OnClick_Hide_End();
  // The second call must find the popup already closed and leave the stack alone, so that `below`
  // is still there.
  pop->OnClick_Hide_End();
  EXPECT_TRUE(pop->isClosed());
  ASSERT_EQ(m_pScreen->getLayerList()->size(), 1u);
  EXPECT_EQ(m_pScreen->getLayerList()->front()->layer, below);
  EXPECT_TRUE(below->isTouchEnabled());
  // The popup underneath is modal too, so the screen stays locked though the upper one is gone.
  EXPECT_FALSE(m_pScreen->isTouchEnabled());

  // Put back on the stack, a closed popup does not leave it again.
  m_pScreen->addLayer(pop, true, 0);
  // Being closed is remembered by the popup itself and is not reset by stacking it again, so the
  // removal below has to be done by hand.
  pop->OnClick_Hide_End();
  EXPECT_TRUE(onStack(m_pScreen, pop));
  m_pScreen->removeLayer(pop);
  pop->release();

  // Never stacked: only marked closed.
  GdprPopLayer* loose = GdprPopLayer::create();
  // There is no stack to leave here, and the screen's one remaining popup must not be touched.
  loose->OnClick_Hide_End();
  EXPECT_TRUE(loose->isClosed());
  EXPECT_EQ(m_pScreen->getLayerList()->size(), 1u);
}

TEST_F(GdprPopLayerTest, TheCloseButtonWhenShownAnswersHide) {
  startScreen();
  GdprPopLayer* pop = fullPopup();
  // The button starts hidden, so the test shows it by hand before tapping it.
  pop->getCloseBtn()->setVisible(true);
  tap(onPanel(410, 412));
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"hide"});
  EXPECT_TRUE(pop->isClosed());
}

TEST_F(GdprPopLayerTest, WithdrawingConsentTakesTwoPopupsAndEndsTheApplication) {
  m_host.setCountry("fr");
  startScreen();
  GdprManager* gdpr = GdprManager::getInstance();
  // Consent is given first; otherwise "keep" and "withdraw" would end in the same state.
  gdpr->setAgree();
  // Both answers have this size, so hasPicture() tells them apart by their place alone.
  const engine::Size button(190, 58);

  // First popup: the consent texts, "keep" and "withdraw".
  GdprPopLayer* first = hold(GdprPopLayer::showWithdrawPopup(m_pScreen));
  ASSERT_NE(first, nullptr);
  frames(1);
  EXPECT_EQ(playedCount("pop_warn.wav"), 1);
  EXPECT_TRUE(m_pScreen->getLayerList()->back()->modal);
  EXPECT_FALSE(first->getCloseBtn()->isVisible());
  EXPECT_TRUE(hasPicture(first, {340, 50}, {215, 412}));
  EXPECT_TRUE(hasPicture(first, {400, 180}, {225, 280}));
  EXPECT_TRUE(hasPicture(first, {120, 30}, {380, 185}));
  EXPECT_TRUE(hasPicture(first, button, {115, 88}));
  EXPECT_TRUE(hasPicture(first, button, {335, 88}));

  // "Learn more" leaves it open; "keep" closes it and changes nothing.
  tap(onPanel(380, 185));
  EXPECT_EQ(m_host.countOf("gdpr_openUrl"), 1u);
  EXPECT_EQ(top(), first);
  tap(onPanel(115, 88));
  EXPECT_TRUE(first->isClosed());
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  EXPECT_TRUE(gdpr->getGdprAgree());

  // Withdraw, then decline on the confirmation.
  GdprPopLayer::showWithdrawPopup(m_pScreen);
  frames(1);
  tap(onPanel(335, 88));
  // The first popup has closed and its answer has stacked the confirmation, so there is one entry
  // again, but a different popup.
  ASSERT_EQ(m_pScreen->getLayerList()->size(), 1u);
  GdprPopLayer* second = hold(top());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(m_pScreen->getLayerList()->back()->modal);
  // The screen must not become usable in the change from one popup to the next.
  EXPECT_FALSE(m_pScreen->isTouchEnabled());
  EXPECT_TRUE(second->isTouchEnabled());
  EXPECT_FALSE(second->getCloseBtn()->isVisible());
  EXPECT_TRUE(hasPicture(second, {340, 50}, {225, 412}));
  EXPECT_TRUE(hasPicture(second, {400, 180}, {225, 280}));
  EXPECT_TRUE(hasPicture(second, {120, 30}, {380, 185}));
  tap(onPanel(380, 185));
  EXPECT_EQ(m_host.countOf("gdpr_openUrl"), 2u);
  EXPECT_EQ(top(), second);
  // The sides swap meaning between the popups. On the first, left keeps and right withdraws; on
  // the confirmation, left confirms and right declines.
  tap(onPanel(335, 88));
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  EXPECT_TRUE(gdpr->getGdprAgree());
  EXPECT_TRUE(m_pScreen->isTouchEnabled());

  // Withdraw and confirm.
  GdprPopLayer::showWithdrawPopup(m_pScreen);
  frames(1);
  tap(onPanel(335, 88));
  tap(onPanel(115, 88));
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  EXPECT_FALSE(gdpr->getGdprAgree());
  // Withdrawing also turns the check back on, so the question is due again, unlike after agreeing.
  EXPECT_TRUE(gdpr->getGdprCheckOn());
  EXPECT_FALSE(gdpr->getConsentApplies());
  // The second argument is the opposite of the expected value, so a setting that was not written
  // would not pass unnoticed.
  EXPECT_FALSE(storedBool("GDPR_AGREE", true));
  EXPECT_TRUE(storedBool("GDPR_CHECK_ON", false));

  // 0.02 s later the screen is locked; 0.3 s after that the application ends.
  frames(2);
  EXPECT_FALSE(m_pScreen->isTouchEnabled());
  EXPECT_FALSE(m_pScreen->isKeypadEnabled());
  EXPECT_FALSE(m_pScreen->isActive());
  // 0.25 s stays inside the 0.3 s wait and the next 0.1 s goes beyond it, so the end is pinned
  // from both sides.
  seconds(0.25f);
  EXPECT_FALSE(director()->isEnded());
  seconds(0.1f);
  EXPECT_TRUE(director()->isEnded());
}

TEST_F(GdprPopLayerTest, BackKeyOnTheWithdrawalPopupsKeepsConsent) {
  m_host.setCountry("fr");
  startScreen();
  GdprManager* gdpr = GdprManager::getInstance();
  gdpr->setAgree();
  GdprPopLayer::showWithdrawPopup(m_pScreen);
  frames(1);
  backKey();
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  GdprPopLayer::showWithdrawPopup(m_pScreen);
  frames(1);
  // Goes on to the confirmation, so that the back key is tried on the second popup as well.
  tap(onPanel(335, 88));
  ASSERT_NE(top(), nullptr);
  backKey();
  EXPECT_TRUE(m_pScreen->getLayerList()->empty());
  // Longer than the 0.02 s and 0.3 s of a real withdrawal together, so one started by mistake
  // would have ended the application by now.
  seconds(0.5f);
  EXPECT_TRUE(gdpr->getGdprAgree());
  EXPECT_FALSE(director()->isEnded());
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
}

}  // namespace
