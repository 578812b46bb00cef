/*
 * Checks the picture button and the tiled sprite. A button keeps its normal, selected and disabled
 * pictures as children and switches their visibility with its state. Touches that hit it go to the
 * target's callback with phase, tag and an inside flag, and the answer to the first phase decides
 * whether the button claims the touch; a claimed touch does not reach buttons registered later.
 * The tiled sprite holds a list of frames and falls back to the first when an index is out of
 * range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestEnv.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "ui/CCTiledSprite.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace {

using uitest::UiTest;

struct Click {
  tagCLICK_EVENT_ID phase;
  int tag;
  bool inside;
};

// Owner of buttons: records every click and claims as told.
class ClickLog : public engine::Ref {
 public:
  bool onClick(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside) {
    senders.push_back(sender);
    clicks.push_back({phase, tag, inside});
    return claim;
  }
  std::vector<Click> clicks;
  // Used only for comparing addresses; the log holds no references.
  std::vector<engine::Ref*> senders;
  // Returned for each phase. False at the start leaves the touch unclaimed, so the button is not
  // pressed and hears no more of it.
  bool claim = true;
};

class TouchSpriteTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    picture("btn/normal.png", 60, 40);
    picture("btn/pressed.png", 60, 40);
    picture("btn/off.png", 60, 40);
  }
  // A 60 x 40 button centred at (100, 100) on a running layer.
  CCTouchSprite* button(ClickLog* log, const char* selected = "btn/pressed.png", const char* disabled = nullptr) {
    // A null log yields a button with neither target nor selector, which starts with touch
    // switched off.
    CCTouchSprite* b = CCTouchSprite::create("btn/normal.png", selected, disabled, log,
                                             log ? click_selector(ClickLog::onClick) : nullptr);
    EXPECT_NE(b, nullptr);
    // At 60 x 40 the button covers (70..130, 80..120), the edges the drag test crosses.
    b->setPosition(100, 100);
    b->setTag(7);
    m_pRoot->addChild(b);
    return b;
  }
  void start() { runWith(m_pRoot); }

  // A plain pointer without a reference of its own; once start() has run, the scene keeps the node
  // alive.
  engine::Node* m_pRoot = engine::Node::create();
};

struct Shown {
  bool normal, selected, disabled;
};
void expectShown(CCTouchSprite* b, Shown s) {
  EXPECT_EQ(b->getNormalImage()->isVisible(), s.normal) << "normal";
  // Optional pictures are compared only when present, so the expectation for an absent one has no
  // effect.
  if (b->getSelectedImage()) {
    EXPECT_EQ(b->getSelectedImage()->isVisible(), s.selected) << "selected";
  }
  if (b->getDisabledImage()) {
    EXPECT_EQ(b->getDisabledImage()->isVisible(), s.disabled) << "disabled";
  }
}

TEST_F(TouchSpriteTest, BuildsItsImagesAsChildren) {
  ClickLog log;
  CCTouchSprite* b = button(&log, "btn/pressed.png", "btn/off.png");
  start();
  EXPECT_EQ(b->getContentSize(), engine::Size(60, 40));
  EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(b->isSelected());
  EXPECT_TRUE(b->getTouchEnable());
  // The negative z orders put all three pictures behind any child added at order 0, with the
  // disabled one in front of the others.
  const struct {
    engine::Node* image;
    int z, tag;
    bool visible;
  } expected[] = {{b->getNormalImage(), -30, 10, true},
                  {b->getSelectedImage(), -20, 20, false},
                  {b->getDisabledImage(), -10, 30, false}};
  for (const auto& e : expected) {
    ASSERT_NE(e.image, nullptr);
    EXPECT_EQ(e.image->getParent(), b);
    EXPECT_EQ(e.image->getZOrder(), e.z);
    EXPECT_EQ(e.image->getTag(), e.tag);
    EXPECT_EQ(e.image->isVisible(), e.visible);
    EXPECT_EQ(e.image->getAnchorPoint(), engine::Vec2(0, 0));
  }
}

TEST_F(TouchSpriteTest, ButtonWithoutTargetNeverClaimsUntilGivenOne) {
  CCTouchSprite* deaf = button(nullptr);
  ClickLog below;
  CCTouchSprite* other = button(&below);  // same place, registered after: sees what the first lets by
  start();
  EXPECT_FALSE(deaf->getTouchEnable());

  tap(100, 100);
  EXPECT_FALSE(deaf->isSelected());
  // One tap makes two calls, for the start and the end of the touch.
  ASSERT_EQ(below.clicks.size(), 2u);
  EXPECT_EQ(below.senders[0], other);

  ClickLog log;
  // Giving the button a target also switches its touch input on, with no separate call.
  deaf->setCallBack(&log, click_selector(ClickLog::onClick));
  EXPECT_TRUE(deaf->getTouchEnable());
  tap(100, 100);
  EXPECT_EQ(log.clicks.size(), 2u);
  EXPECT_EQ(below.clicks.size(), 2u);  // swallowed by the first button now
}

TEST_F(TouchSpriteTest, HiddenAncestorOrFlagsBlockTouches) {
  ClickLog log;
  engine::Node* parent = engine::Node::create();
  m_pRoot->addChild(parent);
  CCTouchSprite* b = CCTouchSprite::create("btn/normal.png", nullptr, nullptr, &log, click_selector(ClickLog::onClick));
  b->setPosition(100, 100);
  parent->addChild(b);
  start();

  m_pRoot->setVisible(false);  // the grandparent
  tap(100, 100);
  // The button's own flag is still set; the hidden grandparent alone blocks the touch.
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(log.clicks.empty());
  m_pRoot->setVisible(true);

  // The two flags are tried one at a time, each with the other on, so either must be enough to
  // block.
  b->setEnabled(false);
  tap(100, 100);
  b->setEnabled(true);
  b->setTouchEnable(false);
  tap(100, 100);
  EXPECT_TRUE(log.clicks.empty());
  b->setTouchEnable(true);

  tap(100, 100);
  // Nothing was logged by the blocked taps, so these two clicks belong to the last one.
  ASSERT_EQ(log.clicks.size(), 2u);
  EXPECT_EQ(log.clicks[0].phase, CLICK_EVENT_BEGAN);
  EXPECT_EQ(log.clicks[1].phase, CLICK_EVENT_ENDED);
}

TEST_F(TouchSpriteTest, DisabledLooks) {
  struct Case {
    const char* name;
    bool withDisabledImage;
    bool autoDisabled;
    Shown whenDisabled;
  } cases[] = {
      {"no disabled image", false, false, {true, false, false}},
      {"disabled image", true, false, {false, false, true}},
      {"automatic disabled image", false, true, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickLog log;
    CCTouchSprite* b = button(&log, "btn/pressed.png", c.withDisabledImage ? "btn/off.png" : nullptr);
    if (c.autoDisabled) {
      b->setDisabledImageAutoCreate();
      ASSERT_NE(b->getDisabledImage(), nullptr);
      EXPECT_EQ(b->getDisabledImage()->getColor(), engine::Color3B(55, 55, 55));
      EXPECT_EQ(b->getDisabledImage()->getOpacity(), 196);
    }
    b->setEnabled(false);
    expectShown(b, c.whenDisabled);
    // Ending a press must not bring the normal picture back while the button is disabled.
    b->unselected();
    expectShown(b, c.whenDisabled);
    b->setEnabled(true);
    expectShown(b, {true, false, false});
    // The button's target is this row's log, which goes out of scope here, so the button is taken
    // off the tree first.
    b->removeFromParent();
  }
}

TEST_F(TouchSpriteTest, PressDragOutAndReleaseOutside) {
  ClickLog log;
  CCTouchSprite* b = button(&log);
  start();

  touchAt(0, 110, 105);
  EXPECT_TRUE(b->isSelected());
  expectShown(b, {false, true, false});
  // Leaving the button releases its look but not the touch: moves keep arriving, and coming back
  // at (95, 90) presses it again.
  touchAt(1, 200, 105);
  EXPECT_FALSE(b->isSelected());
  expectShown(b, {true, false, false});
  touchAt(1, 95, 90);
  expectShown(b, {false, true, false});
  touchAt(1, 131, 100);  // just beyond the right edge at x = 130
  touchAt(2, 131, 100);
  expectShown(b, {true, false, false});

  ASSERT_EQ(log.clicks.size(), 5u);
  // In order: start at (110, 105), out to x 200, back to (95, 90), out to x 131, release there.
  // The flag tells the target that this release should not count as a click.
  const bool inside[] = {true, false, true, false, false};
  const tagCLICK_EVENT_ID phase[] = {CLICK_EVENT_BEGAN, CLICK_EVENT_MOVED, CLICK_EVENT_MOVED, CLICK_EVENT_MOVED,
                                     CLICK_EVENT_ENDED};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log.clicks[i].inside, inside[i]) << i;
    EXPECT_EQ(log.clicks[i].phase, phase[i]) << i;
    EXPECT_EQ(log.clicks[i].tag, 7);
  }
}

TEST_F(TouchSpriteTest, WithoutSelectedImageThePressedButtonKeepsItsNormalLook) {
  ClickLog log;
  CCTouchSprite* b = button(&log, nullptr);
  start();
  touchAt(0, 100, 100);
  // The pressed state does not depend on a picture; with nothing to swap in, the normal one stays
  // visible.
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(b->getNormalImage()->isVisible());
  touchAt(2, 100, 100);
  EXPECT_FALSE(b->isSelected());
}

TEST_F(TouchSpriteTest, RefusedOrCancelledTouches) {
  ClickLog log;
  log.claim = false;
  CCTouchSprite* b = button(&log);
  start();
  touchAt(0, 100, 100);
  EXPECT_FALSE(b->isSelected());
  touchAt(1, 101, 100);
  touchAt(2, 101, 100);
  ASSERT_EQ(log.clicks.size(), 1u);  // an unclaimed touch gets no later phases

  log.claim = true;
  // A new touch under another id, claimed this time, so that a cancel has a pressed button to
  // release.
  touchAt(0, 100, 100, 3);
  EXPECT_TRUE(b->isSelected());
  touchAt(3, 100, 100, 3);
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(log.clicks.size(), 2u);  // a cancel reports nothing
}

TEST_F(TouchSpriteTest, ReplacingImages) {
  ClickLog log;
  CCTouchSprite* b = button(&log);
  engine::Node* oldSelected = b->getSelectedImage();
  // Keeps the old picture readable after the button has replaced it.
  oldSelected->retain();

  engine::Sprite* bigger = engine::Sprite::create("btn/pressed.png");
  // Cropped to half the size, so the check shows that the button's own size follows its normal
  // picture.
  bigger->setTextureRect(engine::Rect(0, 0, 30, 20));
  b->setNormalImage(bigger);
  EXPECT_EQ(b->getNormalImage(), bigger);
  EXPECT_EQ(b->getContentSize(), engine::Size(30, 20));
  EXPECT_EQ(bigger->getTag(), 10);

  b->setSelectedImage(bigger);  // the normal image is refused
  // One node cannot fill both roles, so the refused call leaves the previous picture in place.
  EXPECT_EQ(b->getSelectedImage(), oldSelected);
  b->setSelectedImageAutoCreate();
  ASSERT_NE(b->getSelectedImage(), nullptr);
  EXPECT_NE(b->getSelectedImage(), oldSelected);
  EXPECT_EQ(oldSelected->getParent(), nullptr);
  EXPECT_EQ(b->getSelectedImage()->getOpacity(), 200);
  // One point narrower than the normal picture, measured on the current width of 30, not the
  // original 60.
  EXPECT_FLOAT_EQ(b->getSelectedImage()->getScale(), 29.0f / 30.0f);
  b->setSelectedImage(nullptr);
  EXPECT_EQ(b->getSelectedImage(), nullptr);
  oldSelected->release();
}

class TiledSpriteTest : public UiTest {};

TEST_F(TiledSpriteTest, OutOfRangeIndicesShowTheFirstFrame) {
  picture("tile/a.png", 10, 8);
  picture("tile/b.png", 20, 8);
  picture("tile/c.png", 30, 8);
  // The null ends the list of names; given alone, as further down, it makes a sprite without
  // frames.
  CCTiledSprite* t = CCTiledSprite::create("tile/a.png", "tile/missing.png", "tile/b.png", "tile/c.png", nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->getTileCount(), 3);  // the missing picture adds no frame
  EXPECT_TRUE(t->isFrameDisplayed(t->getFrame(0)));

  const struct {
    int index, shown;
    float width;
  } cases[] = {{2, 2, 30}, {-1, 0, 10}, {1, 1, 20}, {3, 0, 10}, {2, 2, 30}, {8, 0, 10}};
  // The indices -1, 3 and 8 all show frame 0. A valid index before each of the three moves the
  // display away first where needed, so that the return to frame 0 is a visible change in width.
  for (const auto& c : cases) {
    t->setTileIndex(c.index);
    EXPECT_EQ(t->getTileIndex(), c.shown) << c.index;
    EXPECT_TRUE(t->isFrameDisplayed(t->getFrame(c.shown))) << c.index;
    EXPECT_FLOAT_EQ(t->getContentSize().width, c.width) << c.index;
  }
  // The last row left frame 0 showing, 10 x 8 and centred on the origin, which puts the corner at
  // (-5, -4).
  EXPECT_EQ(t->rect(), engine::Rect(-5, -4, 10, 8));

  CCTiledSprite* empty = CCTiledSprite::create(nullptr);
  ASSERT_NE(empty, nullptr);
  empty->setTileIndex(2);
  // With no frames the index stays 0 instead of taking the requested 2.
  EXPECT_EQ(empty->getTileIndex(), 0);
  // A null frame is ignored and does not take up an index.
  empty->addFrame(nullptr);
  EXPECT_EQ(empty->getTileCount(), 0);
  empty->addFrame(t->getFrame(2));
  // Index 0 was current all along, yet setting it again must leave the newly added frame on show,
  // with the width of 30 it has in the other sprite.
  empty->setTileIndex(0);
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 30);
}

}  // namespace
