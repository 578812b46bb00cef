/*
 * Runs popups on a screen's layer stack and checks their layout, their answers and how they hand
 * touch input back. An answer arrives as a tap through the view, as the back key or as a direct
 * close call; it reaches the screen's callbacks, which log it in order, and the popup leaves the
 * stack. Most tests start from question(), which builds the screen, starts it and pushes a modal
 * yes/no popup. Others assemble the popup themselves to vary its buttons and callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestEnv.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "ui/CCPopLayer.h"
#include "ui/QdLayer.h"

namespace {

using uitest::UiTest;

// The screen that opens popups: counts the answers it gets.
class Screen : public QdLayer {
 public:
  // The handlers below append instead of setting flags, so a test sees both the order of answers
  // and any repeated one.
  static Screen* create() { return engine::createRef<Screen>(); }
  void onYes() { answers.push_back("yes"); }
  void onNo() { answers.push_back("no"); }
  void onOk() { answers.push_back("ok"); }
  void onHide() { answers.push_back("hide"); }
  std::vector<std::string> answers;
};

class PopLayerTest : public UiTest {
 protected:
  // The pictures must exist before a popup loads them. The 120 x 50 buttons also fix the numbers
  // used later: the touch areas of yes and no, and the selected image's scale of 119/120.
  void SetUp() override {
    UiTest::SetUp();
    picture("common/popup.png", 48, 48);
    picture("common/popup_close.png", 40, 40);
    picture("common/button_yes.png", 120, 50);
    picture("common/button_no.png", 120, 50);
    picture("common/button_ok.png", 120, 50);
  }

  // A screen running with a yes/no question on its stack, as the game's screens build them.
  CCPopLayer* question(bool hideClose = true) {
    // The screen comes first because the buttons take it as the target of their callbacks. On the
    // 400 wide panel, yes lands at x = 300 and no at x = 100. The panel is centred at (240, 400),
    // so its origin is (40, 260) and the buttons are centred at (340, 325) and (140, 325) in
    // design points.
    m_pScreen = Screen::create();
    runWith(m_pScreen);
    CCPopLayer* pop = CCPopLayer::create();
    EXPECT_NE(pop, nullptr);
    if (hideClose) pop->hide_Back_Btn();
    pop->setMessage("Leave the game?");
    const float w = pop->getPopSize().width;
    m_pYes = pop->addYesBtn("common/button_yes.png", 0.75f * w, 65, m_pScreen, popcallfunc_selector(Screen::onYes));
    m_pNo = pop->addNoBtn("common/button_no.png", 0.25f * w, 65, m_pScreen, popcallfunc_selector(Screen::onNo));
    m_pScreen->addLayer(pop, true, 0);
    frames();
    return pop;
  }
  // Compares pointers only and never looks into the popup, so it can be asked about one that has
  // already been closed. m_pScreen must be set before the call.
  bool onStack(CCPopLayer* pop) const {
    for (_LayerData* d : *m_pScreen->getLayerList())
      if (d->layer == pop) return true;
    return false;
  }

  // Plain pointers that hold no reference. They are filled by question(), and the buttons are
  // usable only as long as their popup lives.
  Screen* m_pScreen = nullptr;
  CCTouchSprite* m_pYes = nullptr;
  CCTouchSprite* m_pNo = nullptr;
};

TEST_F(PopLayerTest, LayoutOfAFreshPopup) {
  CCPopLayer* pop = CCPopLayer::create();
  ASSERT_NE(pop, nullptr);
  EXPECT_FALSE(pop->isBackBtnHidden());
  EXPECT_EQ(pop->getPopSize(), engine::Size(400, 280));
  EXPECT_EQ(pop->getBackImg()->getContentSize(), engine::Size(400, 280));
  EXPECT_EQ(pop->getBackImg()->getPosition(), engine::Vec2(240, 400));
  EXPECT_EQ(pop->getBackImg()->getParent(), pop);
  EXPECT_EQ(pop->getColor(), engine::Color3B(0, 0, 0));
  EXPECT_EQ(pop->getOpacity(), 100);
  EXPECT_TRUE(pop->isTouchEnabled());
  EXPECT_TRUE(pop->isKeypadEnabled());

  EXPECT_EQ(pop->getCloseBtn()->getParent(), pop->getBackImg());
  EXPECT_EQ(pop->getCloseBtn()->getZOrder(), 100);
  EXPECT_EQ(pop->getCloseBtn()->getAnchorPoint(), engine::Vec2(0, 0));
  // The corner keeps 26 points from the right and top edges: 400 - 26 = 374 and 280 - 26 = 254.
  // After the resize below the same margin gives (274, 174).
  EXPECT_EQ(pop->getCloseBtn()->getPosition(), engine::Vec2(374, 254));
  EXPECT_NE(pop->getCloseBtn()->getSelectedImage(), nullptr);

  EXPECT_EQ(pop->getMessageLabel()->getZOrder(), 7);
  // The message sits 40 points above the middle of the panel, 280 / 2 + 40 = 180, and its width is
  // the panel's less 42. Both rules hold again at 300 x 200, giving y = 140 and width 258.
  EXPECT_EQ(pop->getMessageLabel()->getPosition(), engine::Vec2(200, 180));
  EXPECT_FLOAT_EQ(pop->getMessageLabel()->getDimensions().width, 358);
  EXPECT_EQ(pop->getMessageLabel()->getColor(), engine::Color3B(0, 0, 0));

  // Resizing must move the close button and the message that already exist, not only affect
  // children added later.
  pop->setPopSize(300, 200);
  EXPECT_EQ(pop->getBackImg()->getContentSize(), engine::Size(300, 200));
  EXPECT_EQ(pop->getCloseBtn()->getPosition(), engine::Vec2(274, 174));
  EXPECT_EQ(pop->getMessageLabel()->getPosition(), engine::Vec2(150, 140));
  EXPECT_FLOAT_EQ(pop->getMessageLabel()->getDimensions().width, 258);

  CCTouchSprite* yes = pop->addYesBtn("common/button_yes.png", 225, 65, nullptr, nullptr);
  ASSERT_NE(yes, nullptr);
  EXPECT_EQ(yes->getZOrder(), 20);
  EXPECT_EQ(yes->getPosition(), engine::Vec2(225, 65));
  ASSERT_NE(yes->getSelectedImage(), nullptr);
  EXPECT_EQ(yes->getSelectedImage()->getOpacity(), 200);
  EXPECT_EQ(yes->getSelectedImage()->getColor(), engine::Color3B(200, 200, 200));
  // Pressed, the 120 wide picture shrinks by one point in width, hence 119/120.
  EXPECT_FLOAT_EQ(yes->getSelectedImage()->getScale(), 119.0f / 120.0f);
  EXPECT_EQ(pop->addNoBtn("common/button_no.png", 75, 65, nullptr, nullptr)->getZOrder(), 30);
  EXPECT_EQ(pop->addOkBtn("common/button_ok.png", 150, 65, nullptr, nullptr)->getZOrder(), 40);

  engine::Node* art = engine::Node::create();
  // The two numbers are fractions of the panel's size, not points: 0.5 * 300 = 150 and 0.25 * 200
  // = 50.
  pop->setBackground(art, 0.5f, 0.25f);
  EXPECT_EQ(art->getParent(), pop->getBackImg());
  EXPECT_EQ(art->getZOrder(), 5);
  EXPECT_EQ(art->getPosition(), engine::Vec2(150, 50));
}

TEST_F(PopLayerTest, MessagePositionIsClamped) {
  CCPopLayer* pop = CCPopLayer::create();
  // On the 280 high panel, 0 to 1 runs linearly from y = 31 to y = 269, so 0.5 gives 31 + 0.5 *
  // 238 = 150. Values outside that range, such as -1 and 5, stop at the ends.
  const struct { float t, y; } cases[] = {{-1, 31}, {0, 31}, {0.5f, 150}, {1, 269}, {5, 269}};
  for (const auto& c : cases) {
    pop->setMessagePositionY(c.t);
    EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPositionY(), c.y) << c.t;
    EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPositionX(), 200) << c.t;
  }
  pop->setMessage("two|lines");
  // The label returns the text with its bar unchanged.
  EXPECT_EQ(pop->getMessageLabel()->getString(), "two|lines");
}

TEST_F(PopLayerTest, ModalPopupTakesTouchInputFromTheScreenUntilAnswered) {
  CCPopLayer* pop = question();
  EXPECT_FALSE(m_pScreen->isTouchEnabled());
  EXPECT_TRUE(pop->isTouchEnabled());
  EXPECT_EQ(pop->getParentLayer(), m_pScreen);

  tap(340, 325);  // the yes button: panel origin (40, 260) plus (300, 65)
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"yes"});
  EXPECT_FALSE(onStack(pop));
  EXPECT_EQ(m_pScreen->getChildrenCount(), 0u);
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
  EXPECT_EQ(playedCount("BTN_CLICK.wav"), 1);
  frames(2);  // the popup goes with the frame's pool
  // The same spot is tapped again once the popup is gone: no button may be left there to answer a
  // second time.
  tap(340, 325);
  EXPECT_EQ(m_pScreen->answers.size(), 1u);
}

TEST_F(PopLayerTest, AnAnswerAfterTheManagerIsPurgedIsSilentAndStillAnswers) {
  CCPopLayer* pop = question();
  // The manager plays the click, so purging it removes the sound. The callback and the closing
  // must not depend on it.
  vantelo::AppManager::purgeSharedAppManager();
  tap(340, 325);
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"yes"});
  EXPECT_FALSE(onStack(pop));
  EXPECT_EQ(playedCount("BTN_CLICK.wav"), 0);
}

TEST_F(PopLayerTest, DraggingOffAnAnswerDoesNothing) {
  CCPopLayer* pop = question();
  touchAt(0, 140, 325);
  EXPECT_TRUE(m_pNo->isSelected());
  // y = 380 is above the button's top edge at 350. The move alone already drops the selection, so
  // the release that follows finds nothing to answer.
  touchAt(1, 140, 380);
  EXPECT_FALSE(m_pNo->isSelected());
  touchAt(2, 140, 380);
  EXPECT_TRUE(m_pScreen->answers.empty());
  EXPECT_TRUE(onStack(pop));
  EXPECT_EQ(playedCount("BTN_CLICK.wav"), 0);
}

TEST_F(PopLayerTest, BackKeyOnAQuestionWithHiddenCloseAnswersNoOnce) {
  CCPopLayer* pop = question(true);
  // Set only to show that it stays unused: with the close button hidden, the back key runs the no
  // callback and not the hide callback.
  pop->setHideClickFunc(m_pScreen, popcallfunc_selector(Screen::onHide));
  view()->handleBackKey();
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"no"});
  EXPECT_FALSE(onStack(pop));
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
  // Pressed once in the same frame as the answer and once after a frame has passed; neither press
  // may add a second "no".
  view()->handleBackKey();
  frames();
  view()->handleBackKey();
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"no"});
}

TEST_F(PopLayerTest, BackKeyAnswers) {
  // With the close button hidden, the key acts as the ok button. With it shown, the key closes the
  // popup through the hide callback, skipping ok, but a question still reports "no" before "hide".
  // With no callbacks set it closes silently.
  struct Case {
    const char* name;
    bool closeVisible, no, ok, hide;
    std::vector<std::string> answers;
  } cases[] = {
      {"message with ok, close hidden", false, false, true, true, {"ok"}},
      {"message with ok, close shown", true, false, true, true, {"hide"}},
      {"question, close shown", true, true, false, true, {"no", "hide"}},
      {"nothing set", true, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen* screen = Screen::create();
    runWith(screen);
    CCPopLayer* pop = CCPopLayer::create();
    if (!c.closeVisible) pop->hide_Back_Btn();
    if (c.no) pop->addNoBtn("common/button_no.png", 100, 65, screen, popcallfunc_selector(Screen::onNo));
    if (c.ok) pop->addOkBtn("common/button_ok.png", 200, 65, screen, popcallfunc_selector(Screen::onOk));
    if (c.hide) pop->setHideClickFunc(screen, popcallfunc_selector(Screen::onHide));
    screen->addLayer(pop, true, 0);
    frames();
    view()->handleBackKey();
    EXPECT_EQ(screen->answers, c.answers);
    // In every row the popup must leave the stack, even when no callback was there to run.
    EXPECT_TRUE(screen->getLayerList()->empty());
    // Drops the running screen before the next row. The new director has no view yet, so setFrame
    // has to come second.
    engine::Director::destroyInstance();
    setFrame(480, 800);
  }
}

TEST_F(PopLayerTest, BackKeyWaitsWhileAnotherModalLayerCoversThePopup) {
  CCPopLayer* pop = question();
  CCPopLayer* over = CCPopLayer::create();
  over->hide_Back_Btn();
  over->addOkBtn("common/button_ok.png", 200, 65, m_pScreen, popcallfunc_selector(Screen::onOk));
  // Both popups are pushed on the same screen, and the later modal one takes touch input from the
  // question below it.
  m_pScreen->addLayer(over, true, 0);
  frames();
  EXPECT_FALSE(pop->isTouchEnabled());
  // One press answers only the upper popup, although closing it uncovers the question during that
  // same press. The question has its touch input back at once and takes the next press as "no".
  view()->handleBackKey();
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"ok"});
  EXPECT_TRUE(onStack(pop));
  EXPECT_TRUE(pop->isTouchEnabled());
  view()->handleBackKey();
  EXPECT_EQ(m_pScreen->answers, (std::vector<std::string>{"ok", "no"}));
}

TEST_F(PopLayerTest, AnswerWithoutCallbackStillCloses) {
  m_pScreen = Screen::create();
  runWith(m_pScreen);
  CCPopLayer* pop = CCPopLayer::create();
  pop->hide_Back_Btn();
  pop->addOkBtn("common/button_ok.png", 200, 65, nullptr, nullptr);
  m_pScreen->addLayer(pop, true, 0);
  frames();
  // The ok button at (200, 65) on the panel lies at (240, 325) in design points. The click still
  // sounds although there is no callback to run.
  tap(240, 325);
  EXPECT_FALSE(onStack(pop));
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
  EXPECT_EQ(playedCount("BTN_CLICK.wav"), 1);
}

TEST_F(PopLayerTest, CloseButtonCallsTheHideCallback) {
  CCPopLayer* pop = question(false);
  pop->setHideClickFunc(m_pScreen, popcallfunc_selector(Screen::onHide));
  // The close button's corner sits at (374, 254) on the panel: (414, 514) on the screen.
  tap(420, 520);
  // Unlike the back key on such a question, the close button does not report "no" first.
  EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{"hide"});
  EXPECT_FALSE(onStack(pop));
}

TEST_F(PopLayerTest, ClosingWithoutAParentOnlyMarksHidden) {
  CCPopLayer* pop = CCPopLayer::create();
  // This popup was never pushed, so there is no stack to leave; the call has to cope with the
  // missing parent and still set the hidden flag.
  pop->OnClick_Hide_End();
  EXPECT_TRUE(pop->isBackBtnHidden());
  EXPECT_EQ(pop->getParent(), nullptr);

  CCPopLayer* stacked = question();
  stacked->OnClick_Hide_End();
  // A second close in the same frame must change nothing. The popup can still be read afterwards
  // because no frame has run since it left the stack.
  stacked->OnClick_Hide_End();
  EXPECT_TRUE(stacked->isBackBtnHidden());
  EXPECT_FALSE(onStack(stacked));
  EXPECT_TRUE(m_pScreen->isTouchEnabled());
}

// Touches arrive in screen pixels (origin top-left); the show-all view letterboxes the 480 x 800
// design area. The yes button spans (280..400, 300..350) in design points, the no button
// (80..200, 300..350).
TEST_F(PopLayerTest, ScreenPixelsReachTheRightButtonOnEveryFrame) {
  struct Case {
    float fw, fh;  // frame
    float sx, sy;  // screen pixels
    const char* expected;
  } cases[] = {
      {480, 800, 340, 475, "yes"},        {480, 800, 140, 475, "no"},
      {1080, 1920, 765, 1128.75f, "yes"},                               // scale 2.25, bands of 60 px above and below
      {1080, 1920, 315, 1128.75f, "no"},  {1080, 1920, 765, 1240, ""},  // design y 275: below both buttons
      {1200, 1920, 840, 1140, "yes"},                                   // scale 2.4, bands of 24 px left and right
      {1200, 1920, 360, 1140, "no"},      {1200, 1920, 996, 1140, ""},  // design x 405: right of the yes button
      {1200, 1920, 10, 1140, ""},                                       // in the left band
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.fw)) + "x" + std::to_string(int(c.fh)) + " at " + std::to_string(c.sx) + "," +
                 std::to_string(c.sy));
    // The view is tied to the director, so each row replaces both before question() builds a new
    // screen and popup on the new frame.
    engine::Director::destroyInstance();
    setFrame(c.fw, c.fh);
    CCPopLayer* pop = question();
    // Traced for 1080 x 1920 at (765, 1128.75): the scale is the smaller of 1080 / 480 = 2.25 and
    // 1920 / 800 = 2.4. Then x = 765 / 2.25 = 340 and y = (1920 - 1128.75 - 60) / 2.25 = 325, the
    // middle of the yes button.
    screenTouch(0, c.sx, c.sy);
    screenTouch(2, c.sx, c.sy);
    if (*c.expected) {
      EXPECT_EQ(m_pScreen->answers, std::vector<std::string>{c.expected});
      EXPECT_FALSE(onStack(pop));
    } else {
      EXPECT_TRUE(m_pScreen->answers.empty());
      EXPECT_TRUE(onStack(pop));
    }
  }
}

}  // namespace
