// The title's keyboard focus: the host's focus steps (the ui.input notification a desktop window
// posts for Tab, Shift+Tab, the arrows and Return) move a tint among the buttons the screen offers,
// wrap at both ends, follow the choice box and the quit question, and press the focused button as
// a touch at its centre does.
#include <algorithm>

#include "TitleTestEnv.h"
#include "engine/core/NotificationCenter.h"
#include "engine/io/Dictionary.h"
#include "scene/Ball3PlayScene.h"
#include "ui/KeyFocus.h"

namespace titletest {
namespace {

using vantelo::KeyFocus;
using vantelo::TitleScene;

class TitleKeysTest : public TitleTest {
 protected:
  // One focus step as the window posts it, then a frame.
  static void key(const char* op) {
    engine::Dictionary* input = engine::Dictionary::create();
    input->setObject(engine::PlistValue::string(op), "op");
    engine::NotificationCenter::getInstance()->postNotification(KeyFocus::kNotification, input);
    frames(1);
  }
};

bool tinted(const CCTouchSprite* b) {
  return b->getColor() == KeyFocus::kTint ||
         (b->getNormalImage() && b->getNormalImage()->getColor() == KeyFocus::kTint);
}

bool isUnder(const engine::Node* node, const engine::Node* ancestor) {
  for (const engine::Node* n = node; n; n = n->getParent())
    if (n == ancestor) return true;
  return false;
}

TEST_F(TitleKeysTest, TheFocusKeysWalkTheMainButtonsAndWrapBothWays) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  const std::vector<CCTouchSprite*> offered = t->focusButtons();
  ASSERT_GE(offered.size(), 5u);
  EXPECT_EQ(offered.front(), t->getSingleButton());
  EXPECT_EQ(offered[1], t->getTwoButton());
  for (CCTouchSprite* b : offered) EXPECT_TRUE(b->isVisible() && b->getTouchEnable());
  EXPECT_EQ(t->getKeyFocus().getFocused(), nullptr);
  EXPECT_FALSE(tinted(t->getSingleButton()));

  key("next");
  ASSERT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());
  EXPECT_TRUE(tinted(t->getSingleButton()));
  key("down");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getTwoButton());
  EXPECT_FALSE(tinted(t->getSingleButton())) << "the tint goes with the focus";
  EXPECT_TRUE(tinted(t->getTwoButton()));
  // Back past the first lands on the last; on past the last, the first again.
  key("up");
  key("previous");
  EXPECT_EQ(t->getKeyFocus().getFocused(), offered.back());
  key("right");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());
  for (size_t i = 0; i < offered.size(); ++i) key("next");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());
  // Moving the focus pressed nothing.
  EXPECT_FALSE(t->getChoiceBox()->isOpen());
  EXPECT_FALSE(t->getOptions()->isOpen());
  EXPECT_EQ(t->getPlayDefinition(), nullptr);
}

TEST_F(TitleKeysTest, ReturnPressesTheFocusedButtonAndTheFocusFollowsTheChoiceBoxIntoTheGame) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  key("next");
  key("activate");  // single play
  ASSERT_TRUE(t->getChoiceBox()->isOpen());
  EXPECT_FALSE(tinted(t->getSingleButton()));
  EXPECT_EQ(t->getKeyFocus().getFocused(), nullptr);
  // Now only the box's choices are offered: the 3-ball game first, its close button last; the
  // main buttons behind it are not.
  const std::vector<CCTouchSprite*> offered = t->focusButtons();
  ASSERT_GE(offered.size(), 3u);
  EXPECT_EQ(offered.front(), t->getChoiceBox()->getChoice3Ball());
  EXPECT_EQ(offered[1], t->getChoiceBox()->getChoice4Ball());
  EXPECT_EQ(offered.back(), t->getChoiceBox()->getChoiceClose());
  EXPECT_EQ(std::count(offered.begin(), offered.end(), t->getOptionButton()), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), t->getChoiceBox()->getComputerToggle()), 0)
      << "single play has no computer row";

  // The close button closes the box; the main screen's buttons are offered again.
  key("previous");
  ASSERT_EQ(t->getKeyFocus().getFocused(), t->getChoiceBox()->getChoiceClose());
  key("activate");
  EXPECT_FALSE(t->getChoiceBox()->isOpen());
  key("next");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());

  // Return with no focus takes the first button; again, it presses it. Then the 3-ball game.
  key("previous");
  key("next");
  key("activate");
  ASSERT_TRUE(t->getChoiceBox()->isOpen());
  key("activate");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getChoiceBox()->getChoice3Ball());
  EXPECT_EQ(t->getPlayDefinition(), nullptr);
  key("activate");
  ASSERT_NE(t->getPlayDefinition(), nullptr);
  EXPECT_EQ(t->getPlayDefinition()->mode, vantelo::GAMEMODE_SINGLE);
  EXPECT_EQ(t->getPlayDefinition()->kind, vantelo::GAMEKIND_3BALL);
  // The title is leaving: further keys do nothing.
  EXPECT_FALSE(t->onKey_Focus("next"));
  seconds(0.7f);
  EXPECT_NE(dynamic_cast<vantelo::Ball3PlayScene*>(runningLayer()), nullptr);
}

TEST_F(TitleKeysTest, TheQuitQuestionTakesTheFocusAndItsNoAnswerClosesIt) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  key("next");
  backKey();
  ASSERT_TRUE(t->getQuestions()->isQuitOpen());
  CCPopLayer* popup = topPopup(t);
  ASSERT_NE(popup, nullptr);
  // The question's buttons only, left to right (no, more games, yes), the close button last.
  const std::vector<CCTouchSprite*> offered = t->focusButtons();
  ASSERT_GE(offered.size(), 2u);
  for (CCTouchSprite* b : offered) EXPECT_TRUE(isUnder(b, popup));
  if (popup->getCloseBtn() && popup->getCloseBtn()->isVisible()) {
    EXPECT_EQ(offered.back(), popup->getCloseBtn());
  }
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());
  key("next");
  EXPECT_EQ(t->getKeyFocus().getFocused(), offered.front()) << "the focus left the buttons behind the question";
  EXPECT_FALSE(tinted(t->getSingleButton()));
  key("activate");  // no
  EXPECT_FALSE(t->getQuestions()->isQuitOpen());
  EXPECT_EQ(topPopup(t), nullptr);
  EXPECT_TRUE(t->isRunning());
  key("next");
  EXPECT_EQ(t->getKeyFocus().getFocused(), t->getSingleButton());
}

}  // namespace
}  // namespace titletest
