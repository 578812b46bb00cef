/*
 * Drives the engine one frame at a time and checks what the director, its view and the
 * notification centre let game code see. Scenes, layers and callbacks are set up first, then
 * frames(n) or mainLoop moves time on, and counters captured by reference show what ran. The
 * director and notification centre are process-wide singletons, so the tests lean on the shared
 * fixture for a usable starting state. Raw touches enter through the view and come out at the
 * layers in design units.
 */
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/GLView.h"

using namespace engine;

namespace {

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, PauseStopsVirtualTimeAndEndPurgesOnTheNextFrame) {
  Director* d = Director::getInstance();
  Scene* s = Scene::create();
  int fired = 0;
  s->schedule([&](float) { ++fired; }, "t", 0.0f);
  d->runWithScene(s);
  frames(2);
  // Two frames give one call even with an interval of 0, so the later counts build on 1, not 2.
  EXPECT_EQ(fired, 1);
  d->pause();
  frames(3);
  EXPECT_EQ(fired, 1);
  d->resume();
  frames(1);
  EXPECT_EQ(fired, 2);

  d->end();
  // end() just records the request. The purge waits for the next frame, so code still running in
  // the current one keeps a live director and scene.
  EXPECT_FALSE(d->isEnded());
  frames(1);
  EXPECT_TRUE(d->isEnded());
  EXPECT_EQ(d->getRunningScene(), nullptr);
  frames(2);
  EXPECT_EQ(fired, 2);
}

TEST_F(DirectorTest, ShowAllKeepsTheDesignAreaWithBorders) {
  struct Case {
    float fw, fh;
    float scale;
    Rect viewport;
  } cases[] = {
      {480, 800, 1.0f, Rect(0, 0, 480, 800)},
      {1080, 1920, 2.25f, Rect(0, 60, 1080, 1800)},  // taller screen: bands top and bottom
      {1200, 1920, 2.4f, Rect(24, 0, 1152, 1920)},   // wider screen: bands left and right
  };
  // ShowAll takes the smaller of the two ratios. For 1080 x 1920 these are 1080/480 = 2.25 and
  // 1920/800 = 2.4, so the scale is 2.25, the picture is 800 * 2.25 = 1800 high, and the spare 120
  // pixels split into two bands of 60.
  for (const Case& c : cases) {
    GLView* v = GLView::create();
    v->setFrameSize(c.fw, c.fh);
    v->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
    EXPECT_FLOAT_EQ(v->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(v->getScaleY(), c.scale);
    const Rect vp = v->getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3) << c.fw << "x" << c.fh;
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3) << c.fw << "x" << c.fh;
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3) << c.fw << "x" << c.fh;
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3) << c.fw << "x" << c.fh;
    EXPECT_EQ(v->getVisibleSize(), Size(480, 800));
    // The design area's top-left and bottom-right corners, in screen pixels (y down).
    const Vec2 tl = v->screenToDesign(c.viewport.origin.x, c.fh - c.viewport.getMaxY());
    // The viewport rectangle counts y upwards while touches count it downwards, hence the
    // subtraction from the frame height. At 1080 x 1920 the viewport's lower edge 60 becomes
    // screen y 1860, which is design y 0.
    const Vec2 br = v->screenToDesign(c.viewport.getMaxX(), c.fh - c.viewport.origin.y);
    EXPECT_NEAR(tl.x, 0, 1e-3);
    EXPECT_NEAR(tl.y, 800, 1e-3);
    EXPECT_NEAR(br.x, 480, 1e-3);
    EXPECT_NEAR(br.y, 0, 1e-3);
  }
}

class TouchLayer : public Layer {
 public:
  bool ccTouchBegan(Touch* t, Event*) override {
    // The position is stored before the claim is decided, so it shows that the call came even when
    // the touch is turned down.
    began = t->getLocation();
    return claim;
  }
  void ccTouchEnded(Touch*, Event*) override { ++ended; }
  void ccTouchesBegan(const std::vector<Touch*>& ts, Event*) override { standard += static_cast<int>(ts.size()); }
  void keyBackClicked() override { ++back; }
  bool claim = true;
  Vec2 began;
  int ended = 0;
  int standard = 0;
  int back = 0;
};

TEST_F(DirectorTest, TouchesAndBackKeyReachRunningLayersInDesignCoordinates) {
  Director* d = Director::getInstance();
  GLView* v = GLView::create();
  v->setFrameSize(1080, 1920);
  v->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
  d->setOpenGLView(v);
  Scene* s = Scene::create();
  TouchLayer* targeted = new TouchLayer();
  // The bare pointers are used until the end of the test, so both layers rely on the scene to keep
  // them alive once the frame below has run.
  targeted->autorelease();
  targeted->init();
  targeted->setTouchMode(TouchMode::OneByOne);
  targeted->setTouchEnabled(true);
  targeted->setKeypadEnabled(true);
  TouchLayer* standard = new TouchLayer();
  standard->autorelease();
  standard->init();
  standard->setTouchEnabled(true);
  s->addChild(targeted);
  s->addChild(standard);
  d->runWithScene(s);
  frames(1);

  const int id = 7;
  const float x = 540, y = 960;  // screen centre
  v->handleTouchesBegin(1, &id, &x, &y);
  // x is 540 / 2.25 = 240, with no side band to take off. y is (960 - 60) / 2.25 = 400, the centre
  // of the design area.
  EXPECT_NEAR(targeted->began.x, 240, 1e-3);
  EXPECT_NEAR(targeted->began.y, 400, 1e-3);
  EXPECT_EQ(standard->standard, 0);  // claimed and swallowed
  v->handleTouchesEnd(1, &id, &x, &y);
  EXPECT_EQ(targeted->ended, 1);

  targeted->claim = false;
  v->handleTouchesBegin(1, &id, &x, &y);
  EXPECT_EQ(standard->standard, 1);  // not claimed: the standard layer sees it
  v->handleTouchesEnd(1, &id, &x, &y);
  EXPECT_EQ(targeted->ended, 1);

  v->handleBackKey();
  EXPECT_EQ(targeted->back, 1);
  EXPECT_EQ(standard->back, 0);  // keypad not enabled

  targeted->setTouchEnabled(false);
  // Claiming is switched back on and the stored position cleared, so an unchanged position can
  // only mean that the layer was not called.
  targeted->claim = true;
  targeted->began = Vec2();
  v->handleTouchesBegin(1, &id, &x, &y);
  EXPECT_EQ(targeted->began, Vec2());
  v->handleTouchesEnd(1, &id, &x, &y);
}

TEST_F(DirectorTest, NotificationsReachObserversUntilRemoved) {
  NotificationCenter* nc = NotificationCenter::getInstance();
  int a = 0, b = 0;
  int ta, tb;
  // The address of ta serves as the observer's identity; its value is not read, which is why it
  // can stay unset.
  nc->addObserver(&ta, "event_come_to_foreground", [&](Ref*) {
    ++a;
    nc->removeObserver(&ta, "event_come_to_foreground");  // removing itself while posting is safe
  });
  nc->addObserver(&tb, "event_come_to_foreground", [&](Ref*) { ++b; });
  nc->postNotification("event_come_to_foreground");
  nc->postNotification("event_come_to_foreground");
  nc->postNotification("other");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(DirectorTest, WorkHandedOverFromAnotherThreadRunsAtTheNextFrameInOrderEvenWhilePaused) {
  Director* d = Director::getInstance();
  std::vector<int> ran;
  std::thread host([&] {
    // i is captured by value because the work runs long after the loop has ended. Joining the
    // thread before looking at ran keeps the two threads from touching it at once.
    for (int i = 0; i < 3; ++i) Director::runOnNextFrame([&ran, i] { ran.push_back(i); });
  });
  host.join();
  EXPECT_TRUE(ran.empty());
  d->pause();
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(ran.size(), 3u);  // once
  d->resume();

  // This work is still queued when the director is destroyed. The new director's first frame must
  // not run it, so the size stays at 3.
  Director::runOnNextFrame([&ran] { ran.push_back(9); });
  Director::destroyInstance();  // a frame that will not come
  Director::getInstance()->mainLoop(1.0f / 60);
  EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
