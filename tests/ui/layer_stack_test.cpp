/*
 * Checks how a stack of QdLayer objects shares touch input, and what the free helpers for
 * visibility, hit testing and pausing do to a node tree. An owner layer runs in a scene, further
 * layers are pushed with a modal flag, and the touch flags of the owner and of the layers left on
 * the stack are compared after each scenario. The remaining tests follow a layer through entering,
 * removal and its scheduled callbacks, then build small node trees for the helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestEnv.h"
#include "engine/core/Scene.h"
#include "ui/QdLayer.h"

namespace {

using uitest::UiTest;

class LayerStackTest : public UiTest {};

// One scenario: push the layers, perhaps remove one, then compare the flags. removeResult is read
// only when something is removed, so its value means nothing in rows where remove is -1.
struct StackCase {
  const char* name;
  std::vector<bool> modal;  // layers pushed, bottom first
  int remove;               // index to remove, -1 none, -2 a layer never pushed
  bool removeResult;
  bool ownerOn;                // owner's touch input at the end
  std::vector<bool> layersOn;  // touch input of the layers still on the stack, bottom first
};

TEST_F(LayerStackTest, TouchInputFollowsTheModalLayersAbove) {
  // Pushing and removing do not settle the owner in the same way. With A plain and B modal pushed,
  // the owner is off; after a stranger is removed the same two records remain, yet the owner is
  // on, because removal derives its flag from plain A at the bottom. A itself stays off under
  // modal B.
  const StackCase cases[] = {
      {"modal on empty stack", {true}, -1, true, false, {true}},
      {"modal on empty stack, removed", {true}, 0, true, true, {}},
      {"A plain, B modal", {false, true}, -1, true, false, {false, true}},
      {"A plain, B modal, B removed", {false, true}, 1, true, true, {true}},
      {"A modal, B plain, C plain, C removed", {true, false, false}, 2, true, false, {true, true}},
      {"A modal, B plain, A removed", {true, false}, 0, true, true, {true}},
      {"plain layers change nobody", {false, false}, -1, true, true, {true, true}},
      // The walk only looks one record up: the owner follows the bottom record alone.
      {"A plain, B modal, stranger removed", {false, true}, -2, true, true, {false, true}},
      {"A plain, B modal, C plain, C removed", {false, true, false}, 2, true, true, {false, true}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    QdLayer* owner = QdLayer::create();
    ASSERT_NE(owner, nullptr);
    uitest::UiTest::runWith(owner);
    std::vector<QdLayer*> layers;
    for (bool modal : c.modal) {
      QdLayer* l = QdLayer::create();
      EXPECT_TRUE(owner->addLayer(l, modal, 5));
      EXPECT_EQ(l->getParentLayer(), owner);
      EXPECT_EQ(l->getParent(), owner);
      layers.push_back(l);
    }
    // Created for every row but never pushed, so removing it exercises a lookup that finds no
    // record.
    QdLayer* stranger = QdLayer::create();
    if (c.remove >= 0) {
      QdLayer* gone = layers[c.remove];
      // Removal takes the layer off its parent, so this extra reference keeps it valid for the two
      // parent checks that follow.
      gone->retain();
      EXPECT_EQ(owner->removeLayer(gone), c.removeResult);
      EXPECT_EQ(gone->getParent(), nullptr);
      EXPECT_EQ(gone->getParentLayer(), nullptr);
      gone->release();
      // Mirrors the removal in the local list, so that index i below again means the same layer as
      // in layersOn.
      layers.erase(layers.begin() + c.remove);
    } else if (c.remove == -2) {
      EXPECT_EQ(owner->removeLayer(stranger), c.removeResult);
    }
    EXPECT_EQ(owner->isTouchEnabled(), c.ownerOn);
    ASSERT_EQ(layers.size(), c.layersOn.size());
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i]->isTouchEnabled(), c.layersOn[i]) << "layer " << i;
    EXPECT_EQ(owner->getLayerList()->size(), layers.size());
    // The next row needs a director without this row's scene. The view belongs to the director
    // just destroyed, so setFrame must follow to install a new one.
    engine::Director::destroyInstance();
    setFrame(480, 800);
  }
}

// The result tells whether the stack held anything, not whether the layer was found: false on an
// empty stack, true with one unrelated layer on it. The flags are switched off by hand first, so
// that only the removal can have turned them on again.
TEST_F(LayerStackTest, RemovingAStrangerStillGivesTouchInputBack) {
  QdLayer* owner = QdLayer::create();
  runWith(owner);
  EXPECT_FALSE(owner->removeLayer(QdLayer::create()));  // empty stack

  QdLayer* a = QdLayer::create();
  owner->addLayer(a, false, 0);
  a->setTouchEnabled(false);
  owner->setTouchEnabled(false);
  EXPECT_TRUE(owner->removeLayer(QdLayer::create()));
  EXPECT_TRUE(a->isTouchEnabled());
  EXPECT_TRUE(owner->isTouchEnabled());
}

// The query answers true only while the modal layer is on the stack; a plain layer above the owner
// does not count.
TEST_F(LayerStackTest, ModalQueryAndCleanupOfRemovedLayers) {
  QdLayer* owner = QdLayer::create();
  runWith(owner);
  EXPECT_FALSE(owner->isUpLayerExistAndModal());
  QdLayer* plain = QdLayer::create();
  owner->addLayer(plain, false, 1);
  EXPECT_FALSE(owner->isUpLayerExistAndModal());
  QdLayer* modal = QdLayer::create();
  owner->addLayer(modal, true, 2);
  EXPECT_TRUE(owner->isUpLayerExistAndModal());
  EXPECT_EQ(modal->getZOrder(), 2);

  int fired = 0;
  // An interval of zero fires once per frame, so two frames give exactly two calls.
  modal->schedule([&](float) { ++fired; }, "tick", 0.0f);
  frames(2);
  EXPECT_EQ(fired, 2);
  // Without this reference the layer could be gone before its schedule is inspected. Since it
  // stays alive, the callback stops because of the removal and not because of destruction.
  modal->retain();
  owner->removeLayer(modal);
  EXPECT_FALSE(modal->isScheduled("tick"));
  frames(2);
  EXPECT_EQ(fired, 2);
  modal->release();
  EXPECT_FALSE(owner->isUpLayerExistAndModal());
}

// Touch and keypad input are already enabled on a fresh layer, while the active flag waits for the
// scene to run and drops as soon as the layer is removed.
TEST_F(LayerStackTest, ActiveBetweenEnteringAndLeaving) {
  QdLayer* layer = QdLayer::create();
  EXPECT_FALSE(layer->isActive());
  EXPECT_TRUE(layer->isTouchEnabled());
  EXPECT_TRUE(layer->isKeypadEnabled());
  engine::Scene* scene = runWith(layer);
  EXPECT_TRUE(layer->isActive());
  layer->retain();
  scene->removeChild(layer);
  EXPECT_FALSE(layer->isActive());
  layer->release();
}

TEST_F(LayerStackTest, VisibilityOfAncestors) {
  engine::Node* grand = engine::Node::create();
  engine::Node* parent = engine::Node::create();
  engine::Node* node = engine::Node::create();
  grand->addChild(parent);
  parent->addChild(node);
  // A null node counts as not visible. For a real one the answer covers the node itself as well as
  // its ancestors, as the last check shows.
  EXPECT_FALSE(getIsParentVisible(nullptr));
  EXPECT_TRUE(getIsParentVisible(node));
  grand->setVisible(false);
  EXPECT_TRUE(node->isVisible());
  EXPECT_FALSE(getIsParentVisible(node));
  grand->setVisible(true);
  node->setVisible(false);
  EXPECT_FALSE(getIsParentVisible(node));
}

TEST_F(LayerStackTest, HitTestOnlyCountsMarkedVisibleNodes) {
  engine::Node* root = engine::Node::create();
  root->setPosition(100, 100);
  engine::Node* box = engine::Node::create();
  box->setContentSize(engine::Size(40, 20));
  box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  box->setPosition(50, 50);  // covers (130..170, 140..160) in the world
  root->addChild(box);
  runWith(root);

  engine::Touch inside;
  inside.setTouchInfo(0, engine::Vec2(165, 155));
  engine::Touch outside;
  // Five points past the right edge of the box at 170, with the same height as the inside touch.
  outside.setTouchInfo(1, engine::Vec2(175, 155));

  EXPECT_FALSE(childContainTouch(root, &inside));  // user data not set
  bool off = false;
  // The mark is a bool reached through the user data pointer: a missing pointer and a false value
  // both keep the node out of the hit test.
  box->setUserData(&off);
  EXPECT_FALSE(childContainTouch(root, &inside));
  bool on = true;
  box->setUserData(&on);
  EXPECT_TRUE(childContainTouch(root, &inside));
  EXPECT_FALSE(childContainTouch(root, &outside));
  root->setVisible(false);
  EXPECT_FALSE(childContainTouch(box, &inside));

  EXPECT_EQ(getParentPos(box), engine::Vec2(100, 100));
  EXPECT_EQ(getParentPos(root), engine::Vec2(0, 0));  // its parent, the scene, sits at the origin
}

TEST_F(LayerStackTest, PauseAndResumeReachEveryDescendantButNotTheNode) {
  engine::Node* root = engine::Node::create();
  engine::Node* child = engine::Node::create();
  engine::Node* grandchild = engine::Node::create();
  root->addChild(child);
  child->addChild(grandchild);
  runWith(root);
  int r = 0, c = 0, g = 0;
  root->schedule([&](float) { ++r; }, "t", 0.0f);
  child->schedule([&](float) { ++c; }, "t", 0.0f);
  grandchild->schedule([&](float) { ++g; }, "t", 0.0f);

  // The walk starts below root, so root still counts three frames while both descendants stand
  // still. Resuming does not make up for lost frames: two more frames give exactly two calls.
  childAllPauseActionScheduler(root);
  frames(3);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(g, 0);
  childAllResumeActionScheduler(root);
  frames(2);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(g, 2);
  childAllPauseActionScheduler(nullptr);  // nothing to walk
}

}  // namespace
