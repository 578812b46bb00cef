// Actions on virtual time and scene transitions, driven frame by frame through the director.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Steps the director a counted number of frames and reads node state between steps, to check when
// actions and scene transitions start, advance and end. ActionTest puts an empty scene on stage
// and its tests hang nodes on it, since actions wait on a node that is off the stage. The
// transition tests give each scene a Recorder layer whose lifecycle hooks append to one shared
// log, so the order of calls across two scenes can be compared. Frame counts rest on a default
// step of 1/60 s, so a changed duration needs its frame counts changed too.
class ActionTest : public EngineTest {
 protected:
  // The one frame lets the director bring the scene on stage before a test starts counting, so
  // later frames belong to the actions alone.
  void SetUp() override {
    EngineTest::SetUp();
    m_pScene = Scene::create();
    Director::getInstance()->runWithScene(m_pScene);
    frames(1);
  }
  // A node in the running scene.
  Node* node() {
    Node* n = Node::create();
    m_pScene->addChild(n);
    return n;
  }
  Scene* m_pScene = nullptr;
};

TEST_F(ActionTest, IntervalActionsReachTheirTargetExactlyWhenTheirTimeHasPassed) {
  struct Case {
    const char* name;
    float dt;
    int frames;  // frames of dt that make the duration
  } cases[] = {{"0.5 s at 60 fps", 1.0f / 60.0f, 30},
               {"1 s at 60 fps", 1.0f / 60.0f, 60},
               {"0.25 s at 60 fps", 1.0f / 60.0f, 15},
               {"0.9 s at 30 fps", 1.0f / 30.0f, 27},
               {"2.5 s at 60 fps", 1.0f / 60.0f, 150}};
  for (const Case& c : cases) {
    // The duration is the float product of step and count, so adding the steps one by one can
    // differ from it in the last bits. The action must still end on the last counted frame: 30
    // steps of 1/60 s end a 0.5 s move, not 31.
    const float duration = c.dt * c.frames;
    Node* move = node();
    move->setPosition(240, 515);
    move->runAction(MoveTo::create(duration, Vec2(40.3f, 515.7f)));
    Node* scale = node();
    scale->runAction(ScaleTo::create(duration, 0.37f));
    Node* fade = node();
    fade->runAction(FadeTo::create(duration, 17));
    Node* tint = node();
    tint->runAction(TintTo::create(duration, 10, 20, 30));
    Node* eased = node();
    eased->runAction(EaseOut::create(MoveTo::create(duration, Vec2(7.1f, 9.3f)), 2.0f));
    Node* turn = node();
    turn->setRotation(10);
    // A relative turn from 10 ends at 10 + 33.3 = 43.3. That end is a sum and may round, so it is
    // compared with float tolerance, while the fixed targets must match exactly.
    turn->runAction(RotateBy::create(duration, 33.3f));

    frames(c.frames - 1, c.dt);
    EXPECT_NE(move->getPosition(), Vec2(40.3f, 515.7f)) << c.name;
    EXPECT_EQ(move->numberOfRunningActions(), 1u) << c.name;
    frames(1, c.dt);
    EXPECT_EQ(move->getPosition(), Vec2(40.3f, 515.7f)) << c.name;
    EXPECT_EQ(move->numberOfRunningActions(), 0u) << c.name;
    EXPECT_EQ(scale->getScale(), 0.37f) << c.name;
    EXPECT_EQ(fade->getOpacity(), 17) << c.name;
    EXPECT_EQ(tint->getColor(), Color3B(10, 20, 30)) << c.name;
    EXPECT_EQ(eased->getPosition(), Vec2(7.1f, 9.3f)) << c.name;
    EXPECT_FLOAT_EQ(turn->getRotation(), 43.3f) << c.name;
    frames(10, c.dt);
    EXPECT_EQ(move->getPosition(), Vec2(40.3f, 515.7f)) << c.name;
  }
}

TEST_F(ActionTest, SequenceRunsStepsInOrderAndCallsBackOnce) {
  Node* n = node();
  n->setPosition(240, 515);
  int calls = 0;
  Vec2 seenAt;
  Node* seenNode = nullptr;
  // The steps take 0.9 + 0.01 + 0.5 + 0.01 = 1.42 s, a little over 85 frames, so the callback
  // falls within the first 114 frames run below.
  n->runAction(Sequence::create(Blink::create(0.9f, 3), DelayTime::create(0.01f), MoveTo::create(0.5f, Vec2(40, 515)),
                                DelayTime::create(0.01f), CallFuncN::create([&](Node* who) {
                                  ++calls;
                                  seenAt = who->getPosition();
                                  seenNode = who;
                                }),
                                nullptr));
  frames(54);  // 0.9 s of blinking
  EXPECT_TRUE(n->isVisible());
  // Frame 54 ends the blink, and the 0.01 s delay still has to pass before the move may begin.
  EXPECT_EQ(n->getPosition(), Vec2(240, 515));
  frames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenNode, n);
  EXPECT_EQ(seenAt, Vec2(40, 515));
  frames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallbackThatRemovesItsNodeEndsTheSequenceSafely) {
  Node* n = node();
  n->retain();  // keep it readable after the scene lets go of it
  int after = 0;
  n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
  frames(10);
  EXPECT_EQ(n->getParent(), nullptr);
  EXPECT_EQ(m_pScene->getChildrenCount(), 0u);
  // RemoveSelf falls due around frame 6 of the 10. Leaving the scene ends the node's actions, so
  // the step behind it must not run.
  EXPECT_EQ(after, 0);
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
  n->release();
}

TEST_F(ActionTest, PausedActionsHoldTheirPlace) {
  Node* n = node();
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  frames(30);
  const Vec2 half = n->getPosition();
  EXPECT_NEAR(half.x, 30, 1e-3);
  n->pauseSchedulerAndActions();
  // More frames than the 30 the move still needs, so time counted during the pause would show.
  frames(100);
  EXPECT_EQ(n->getPosition(), half);
  n->resumeSchedulerAndActions();
  frames(29);
  EXPECT_LT(n->getPosition().x, 60);
  frames(1);
  EXPECT_FLOAT_EQ(n->getPosition().x, 60);

  // A node that is not on the stage has its actions waiting.
  Node* off = Node::create();
  // No parent holds the node during the next frames, so the test keeps a reference until addChild
  // has given it an owner.
  off->retain();
  off->runAction(MoveTo::create(0.1f, Vec2(5, 5)));
  frames(20);
  EXPECT_EQ(off->getPosition(), Vec2(0, 0));
  m_pScene->addChild(off);
  off->release();
  // The 0.1 s move needs all its six frames from here; the 20 run before the node was on stage did
  // not count.
  frames(6);
  EXPECT_EQ(off->getPosition(), Vec2(5, 5));
}

TEST_F(ActionTest, RepeatForeverKeepsTurningAndRepeatCountsPasses) {
  Node* shine = node();
  shine->runAction(RepeatForever::create(RotateBy::create(0.25f, 90)));
  frames(60);
  // One second holds four passes of 90 degrees. The angle is not wrapped at 360 but keeps growing.
  EXPECT_NEAR(shine->getRotation(), 360, 1e-3);
  frames(60 * 10);
  EXPECT_NEAR(shine->getRotation(), 360 * 11, 1e-2);
  EXPECT_EQ(shine->numberOfRunningActions(), 1u);
  // A pass that ends between frames passes its extra time on: 0.11 s passes at 1/60 s frames move
  // at an even speed (restarting on whole frames would lose time and make only 600 / 7 passes).
  Node* odd = node();
  odd->runAction(RepeatForever::create(MoveBy::create(0.11f, Vec2(1, 0))));
  frames(600);
  EXPECT_NEAR(odd->getPosition().x, 10.0 / 0.11, 1e-2);

  Node* thrice = node();
  int passes = 0;
  thrice->runAction(
      Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++passes; })), 3));
  frames(120);
  EXPECT_EQ(passes, 3);
  EXPECT_FLOAT_EQ(thrice->getPosition().x, 30);
}

TEST_F(ActionTest, SpawnRunsTogetherAndBlinkRestoresVisibility) {
  Node* n = node();
  n->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(10, 10)), FadeOut::create(0.25f)));
  // The 0.25 s fade is over while the 0.5 s move is halfway: each action keeps its own duration
  // inside the spawn.
  frames(15);
  EXPECT_EQ(n->getOpacity(), 0);
  EXPECT_NE(n->getPosition(), Vec2(10, 10));
  frames(15);
  EXPECT_EQ(n->getPosition(), Vec2(10, 10));

  Node* b = node();
  b->runAction(Blink::create(2.5f, 5));
  int hiddenFrames = 0, changes = 0;
  bool last = b->isVisible();
  for (int i = 0; i < 150; ++i) {
    frames(1);
    hiddenFrames += b->isVisible() ? 0 : 1;
    if (b->isVisible() != last) ++changes;
    last = b->isVisible();
  }
  // Each of the five blinks lasts 30 frames and hides the node for about half of them, 5 * 15 =
  // 75. The margins leave open on which exact frame a switch falls.
  EXPECT_NEAR(hiddenFrames, 75, 5);
  EXPECT_GE(changes, 9);
  EXPECT_TRUE(b->isVisible());
  // A node hidden beforehand must end hidden: the blink puts back the earlier state and does not
  // simply show the node.
  b->setVisible(false);
  b->runAction(Blink::create(1.0f, 2));
  frames(80);
  EXPECT_FALSE(b->isVisible());
}

TEST_F(ActionTest, AnimateShowsFramesInTurnAndRestoresTheFirst) {
  const uint8_t px[4 * 4 * 4] = {};
  Texture2D* tex = new Texture2D();
  tex->initWithRGBA(px, 4, 4, true);
  tex->autorelease();
  std::vector<SpriteFrame*> frameList;
  // Each frame has its own width, 1 to 5, so the sprite's content width tells which one is
  // showing.
  for (int i = 0; i < 5; ++i) frameList.push_back(SpriteFrame::createWithTexture(tex, Rect(0, 0, 1 + i, 1)));
  Sprite* glow = Sprite::createWithTexture(tex, Rect(0, 0, 4, 4));
  m_pScene->addChild(glow);
  Animation* anim = Animation::createWithSpriteFrames(frameList, 0.15f);
  anim->setRestoreOriginalFrame(true);
  glow->runAction(RepeatForever::create(Animate::create(anim)));

  std::vector<float> widths;
  for (int i = 0; i < 45; ++i) {  // one pass of 0.75 s
    frames(1);
    if (widths.empty() || widths.back() != glow->getContentSize().width) widths.push_back(glow->getContentSize().width);
  }
  // Frames 1..5 in order, then back to the sprite's own frame (4 wide) at the end of the pass.
  EXPECT_EQ(widths, (std::vector<float>{1, 2, 3, 4, 5, 4}));
  frames(1);
  EXPECT_EQ(glow->getContentSize().width, 1);
}

// --- Transitions ---

class Recorder : public Layer {
 public:
  // Label and log are set before the layer joins a scene, because the hooks write through the log
  // pointer. The log is borrowed and has to outlive the layer.
  static Recorder* create(const std::string& name, std::vector<std::string>* log) {
    Recorder* r = createRef<Recorder>();
    r->m_strLabel = name;
    r->m_pLog = log;
    return r;
  }
  // Here and in the other hooks the base class runs first, so a line is logged only after the
  // layer's own handling is done.
  void onEnter() override {
    Layer::onEnter();
    m_pLog->push_back(m_strLabel + ":enter");
  }
  void onEnterTransitionDidFinish() override {
    Layer::onEnterTransitionDidFinish();
    m_pLog->push_back(m_strLabel + ":enterDone");
  }
  void onExitTransitionDidStart() override {
    Layer::onExitTransitionDidStart();
    m_pLog->push_back(m_strLabel + ":exitStart");
  }
  void onExit() override {
    Layer::onExit();
    m_pLog->push_back(m_strLabel + ":exit");
  }
  std::string m_strLabel;
  std::vector<std::string>* m_pLog = nullptr;
};

class TransitionTest : public EngineTest {
 protected:
  Scene* sceneWith(const std::string& name) {
    Scene* s = Scene::create();
    s->addChild(Recorder::create(name, &m_log));
    return s;
  }
  std::vector<std::string> m_log;
};

TEST_F(TransitionTest, LifecycleOfBothScenesFollowsTheTransition) {
  Director* d = Director::getInstance();
  GLView* view = GLView::create();
  view->setFrameSize(480, 800);
  d->setOpenGLView(view);
  Scene* a = sceneWith("A");
  d->runWithScene(a);
  frames(1);
  EXPECT_EQ(m_log, (std::vector<std::string>{"A:enter", "A:enterDone"}));
  m_log.clear();

  struct Kind {
    const char* name;
    Scene* (*make)(float, Scene*);
  } kinds[] = {
      {"fade", [](float t, Scene* s) -> Scene* { return TransitionFade::create(t, s); }},
      {"slide", [](float t, Scene* s) -> Scene* { return TransitionSlideInR::create(t, s); }},
  };
  Scene* current = a;
  std::string from = "A";
  for (const Kind& k : kinds) {
    const std::string to = std::string("B-") + k.name;
    Scene* next = sceneWith(to);
    // The replacement waits for the next frame. That frame starts the transition, whose 0.5 s then
    // take 30 more: 15 + 14 + 1 below.
    d->replaceScene(k.make(0.5f, next));
    frames(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{from + ":exitStart", to + ":enter"})) << k.name;
    EXPECT_TRUE(d->getRunningScene()->isTransition());
    EXPECT_FALSE(d->getTouchDispatcher()->isDispatchEvents()) << "touches off during the transition";
    frames(15);
    if (std::string(k.name) == "slide") {
      EXPECT_GT(next->getPositionX(), 0);
      EXPECT_LT(next->getPositionX(), 480);
      EXPECT_LT(current->getPositionX(), 0);
    }
    frames(14);
    EXPECT_EQ(m_log.size(), 2u) << "still running one frame before the end";
    frames(1);
    // The old scene must be gone before the new one is told that its entry is finished.
    EXPECT_EQ(m_log, (std::vector<std::string>{from + ":exitStart", to + ":enter", from + ":exit", to + ":enterDone"}))
        << k.name;
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(next->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(next->isVisible());
    m_log.clear();
    // The scene just shown is the one the next kind leaves, so the rounds run from A to B-fade to
    // B-slide.
    current = next;
    from = to;
  }
}

TEST_F(TransitionTest, ReplacingARunningTransitionAlsoExitsItsIncomingScene) {
  Director* d = Director::getInstance();
  d->runWithScene(sceneWith("A"));
  frames(1);
  Scene* b = sceneWith("B");
  int bTicks = 0;
  b->schedule([&](float) { ++bTicks; }, "tick", 0.0f);
  d->replaceScene(TransitionFade::create(1.0f, b));
  frames(10);
  // Drops the entries of the first ten frames, A's exit start among them, which is why the log
  // below begins with A:exit.
  m_log.clear();
  d->replaceScene(sceneWith("C"));
  frames(1);
  // B had entered but not finished entering, so it gets that call before its exit start and exit,
  // and no hook lacks its partner. C comes without a transition and does both halves of its entry
  // in one frame.
  EXPECT_EQ(m_log,
            (std::vector<std::string>{"A:exit", "B:enterDone", "B:exitStart", "B:exit", "C:enter", "C:enterDone"}));
  const int ticks = bTicks;
  frames(10);
  EXPECT_EQ(bTicks, ticks) << "the abandoned scene keeps no timers running";
  // The transition was cut short well before its end, and touches must be back on all the same.
  EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents());
}

}  // namespace
