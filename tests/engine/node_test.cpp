/*
 * Checks the node tree: child order, ownership, transforms, the enter and exit calls, and timers,
 * then the RefPtr smart pointer and nodes that live without a Director. Tests that need a running
 * scene hand it to the Director and then step frames, because a scene change takes effect during a
 * frame and not at the call. Lifecycle order is read from a log of strings that several probe
 * nodes write to. Many expected numbers depend on exactly how many frames have run, so adding or
 * moving a frames() call changes them.
 */
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/render/GLState.h"

using namespace engine;

namespace {

class NodeTest : public EngineTest {};

// Records lifecycle calls into a shared log.
class Probe : public Node {
 public:
  // The probe keeps a bare pointer to the log and writes to it even while being destroyed, so the
  // log must outlive the probe.
  static Probe* create(std::string name, std::vector<std::string>* log) {
    Probe* p = createRef<Probe>();
    p->m_name = std::move(name);
    p->m_log = log;
    return p;
  }
  void onEnter() override {
    // Each override calls the base first and records afterwards. The base passes the call on to
    // the children, so a child's entry comes before its parent's.
    Node::onEnter();
    m_log->push_back(m_name + ".enter");
  }
  void onEnterTransitionDidFinish() override {
    Node::onEnterTransitionDidFinish();
    m_log->push_back(m_name + ".ready");
  }
  void onExitTransitionDidStart() override {
    Node::onExitTransitionDidStart();
    m_log->push_back(m_name + ".leaving");
  }
  void onExit() override {
    Node::onExit();
    m_log->push_back(m_name + ".exit");
  }
  ~Probe() override {
    if (m_log) m_log->push_back(m_name + ".deleted");
  }
  std::string m_name;
  std::vector<std::string>* m_log = nullptr;
};

TEST_F(NodeTest, ChildrenSortByZOrderThenInsertion) {
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  root->addChild(a, 1, 10);
  root->addChild(b, -1, 11);
  root->addChild(c, 1, 12);
  root->addChild(d, 0, 13);
  std::vector<int> tags;
  // By z the order is 11 (-1), 13 (0), then 10 and 12, which share z 1 and keep the order they
  // were added in.
  for (Node* n : root->getChildren()) tags.push_back(n->getTag());
  EXPECT_EQ(tags, (std::vector<int>{11, 13, 10, 12}));
  root->reorderChild(a, 1);  // same z, later arrival: goes after c
  tags.clear();
  for (Node* n : root->getChildren()) tags.push_back(n->getTag());
  EXPECT_EQ(tags, (std::vector<int>{11, 13, 12, 10}));
  EXPECT_EQ(root->getChildByTag(12), c);
  EXPECT_EQ(root->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, ChildrenAreRetainedAndReleasedWithTheParent) {
  std::vector<std::string> log;
  Node* root = Node::create();
  // Keeps root alive when the pool is cleared below; the release() further down gives this
  // reference back.
  root->retain();
  Probe* p = Probe::create("p", &log);
  root->addChild(p);
  AutoreleasePool::getInstance().clear();  // the child now lives through its parent only
  // The pool's reference is gone and the one taken by addChild remains.
  EXPECT_EQ(p->getReferenceCount(), 1u);
  EXPECT_EQ(p->getParent(), root);
  root->release();
  EXPECT_EQ(log, (std::vector<std::string>{"p.deleted"}));
}

TEST_F(NodeTest, TransformsPlaceTheAnchorAtThePosition) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2.0f);
  Node* child = Node::create();
  child->setContentSize(Size(40, 20));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(10, 10);
  child->setRotation(90);  // clockwise
  parent->addChild(child);

  // The child's centre sits at its position in the parent: world (120, 70).
  const Vec2 centre = child->convertToWorldSpace(Vec2(20, 10));
  EXPECT_NEAR(centre.x, 120.0f, 1e-4);
  EXPECT_NEAR(centre.y, 70.0f, 1e-4);
  // Clockwise 90: the child's +x axis points down in the world.
  const Vec2 right = child->convertToWorldSpace(Vec2(30, 10));
  EXPECT_NEAR(right.x, 120.0f, 1e-4);
  EXPECT_NEAR(right.y, 50.0f, 1e-4);
  // And back again, relative to the anchor.
  const Vec2 local = child->convertToNodeSpaceAR(Vec2(120, 50));
  EXPECT_NEAR(local.x, 10.0f, 1e-4);
  EXPECT_NEAR(local.y, 0.0f, 1e-4);

  Touch t;
  t.setTouchInfo(0, Vec2(120, 70));
  // The touch is on the child's centre, which is also its anchor, so the result is the origin.
  const Vec2 ar = child->convertTouchToNodeSpaceAR(&t);
  EXPECT_NEAR(ar.x, 0.0f, 1e-4);
  EXPECT_NEAR(ar.y, 0.0f, 1e-4);
}

TEST_F(NodeTest, VisitWithoutGLComputesWorldTransformsAndSkipsHiddenBranches) {
  ASSERT_FALSE(gl::isContextAvailable());
  Node* root = Node::create();
  root->setPosition(5, 5);
  Node* shown = Node::create();
  shown->setPosition(10, 0);
  Node* hidden = Node::create();
  hidden->setVisible(false);
  hidden->setPosition(1, 1);
  Node* underHidden = Node::create();
  hidden->addChild(underHidden);
  root->addChild(shown);
  root->addChild(hidden);
  root->visit();
  // The root's 5 plus the node's own 10.
  EXPECT_EQ(shown->getLastWorldTransform().tx, 15.0f);
  // A visit would have left 6 here, the root's 5 plus the hidden parent's 1.
  EXPECT_EQ(underHidden->getLastWorldTransform().tx, 0.0f);  // never visited
}

TEST_F(NodeTest, LifecycleFollowsTheRunningScene) {
  std::vector<std::string> log;
  Director* d = Director::getInstance();
  Scene* s1 = Scene::create();
  Probe* a = Probe::create("a", &log);
  s1->addChild(a);
  d->runWithScene(s1);
  EXPECT_TRUE(log.empty());  // the first scene starts on the next frame
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.ready"}));
  EXPECT_EQ(d->getRunningScene(), s1);

  // A child added to a running parent enters at once.
  Probe* b = Probe::create("b", &log);
  a->addChild(b);
  EXPECT_EQ(log.back(), "b.ready");
  log.clear();

  Scene* s2 = Scene::create();
  d->replaceScene(s2);
  frames(1);
  // Leaving and exiting reach the child b before a records its own entry. Deletion runs the other
  // way: a's destructor body logs first, and its Node part lets go of b afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"b.leaving", "a.leaving", "b.exit", "a.exit", "a.deleted", "b.deleted"}));
}

TEST_F(NodeTest, NodeTimersAndActionsPauseOffScreen) {
  Director* d = Director::getInstance();
  Scene* s = Scene::create();
  s->retain();  // kept across frames before it runs
  Node* n = Node::create();
  int fired = 0;
  // An interval of zero fires on every frame, so `fired` counts the frames in which the timer was
  // active.
  n->schedule([&](float) { ++fired; }, "tick", 0.0f);
  s->addChild(n);
  frames(2);
  EXPECT_EQ(fired, 0);  // not running yet
  d->runWithScene(s);
  frames(3);
  EXPECT_EQ(fired, 2);  // the scene starts during the first of these frames, after the timers
  n->pauseSchedulerAndActions();
  frames(3);
  EXPECT_EQ(fired, 2);
  n->resumeSchedulerAndActions();
  frames(1);
  EXPECT_EQ(fired, 3);
  // By now the scene holds the only reference to n, so removal may free it; the lines after this
  // read just the counter.
  n->removeFromParent();  // cleanup stops its timers for good
  frames(2);
  EXPECT_EQ(fired, 3);
  s->release();
}

TEST_F(NodeTest, MemberTimersUseTheMethodAsKey) {
  struct Ticker : Node {
    int ticks = 0, tocks = 0;
    void tick(float) { ++ticks; }
    void tock(float) { ++tocks; }
  };
  Director* d = Director::getInstance();
  Scene* s = Scene::create();
  Ticker* t = new Ticker();
  t->autorelease();
  s->addChild(t);
  d->runWithScene(s);
  frames(1);
  // Scheduled after the scene has started, so both frames that follow count. The two timers differ
  // only in their method, and unscheduling one must leave the other: tick gets 2 frames, tock 2 +
  // 2 = 4.
  t->schedule(&Ticker::tick);
  t->schedule(&Ticker::tock, 0.0f);
  EXPECT_TRUE(t->isScheduled(&Ticker::tick));
  frames(2);
  t->unschedule(&Ticker::tick);
  frames(2);
  EXPECT_EQ(t->ticks, 2);
  EXPECT_EQ(t->tocks, 4);
}

}  // namespace

namespace {

TEST(RefPtrTest, HoldsOneReferenceThroughAssignmentCopyMoveAndReset) {
  Ref* a = new Ref();
  Ref* b = new Ref();
  {
    // A new Ref starts with one reference, held by the test, and the RefPtr adds its own, making
    // 2.
    RefPtr<Ref> p(a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    p = a;  // the same object again: kept, not freed on the way
    EXPECT_EQ(a->getReferenceCount(), 2u);
    RefPtr<Ref> copy = p;
    EXPECT_EQ(a->getReferenceCount(), 3u);
    // A move hands the reference over, so the count stays at 3 and the source is left null.
    RefPtr<Ref> moved = std::move(copy);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_EQ(copy.get(), nullptr);
    // Assigning b gives up p's hold on a, from 3 to 2, and takes one on b, from 1 to 2.
    p = b;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    moved.reset();
    EXPECT_EQ(a->getReferenceCount(), 1u);
  }
  // Leaving the block destroyed p, which returned its reference to b.
  EXPECT_EQ(b->getReferenceCount(), 1u);
  a->release();
  b->release();
}

TEST(NodeWithoutDirectorTest, TimersAndActionsNeverMakeADirector) {
  // Clears away a Director left by an earlier test. This is a plain TEST, without the engine
  // fixture, so that nothing sets one up again.
  Director::destroyInstance();
  {
    LogCapture log;
    Node* n = new Node();
    n->schedule([](float) {}, "tick", 0.1f);
    EXPECT_FALSE(n->isScheduled("tick"));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->stopAllActions();
    n->release();
    EXPECT_TRUE(log.contains("no director")) << log.text();
  }
  // Checked after the node is released, so its destructor is covered as well as the calls above.
  EXPECT_EQ(Director::current(), nullptr);
}

}  // namespace
