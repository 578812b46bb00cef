/*
 * Keeps a stack of child layers and switches touch input as layers come and go, and offers free
 * helpers that walk a node tree. addLayer records a layer and adds it as a child; removeLayer
 * undoes both, then sets the touch input of the remaining stack and of this layer again. The
 * records are owned here, while the layers are held through the child list. m_bActive follows the
 * enter and exit callbacks, and setActive can change it in between.
 */
#include "ui/QdLayer.h"

#include <vector>

QdLayer* QdLayer::create() { return engine::createRef<QdLayer>(); }

QdLayer::QdLayer() : m_pLayerList(new std::list<_LayerData*>()), m_pParentLayer(nullptr), m_bActive(false) {}

QdLayer::~QdLayer() {
  // The child layers themselves go with the other children.
  for (_LayerData* data : *m_pLayerList) delete data;
  delete m_pLayerList;
  m_pLayerList = nullptr;
}

bool QdLayer::init() {
  if (!engine::LayerColor::init()) return false;
  setTouchEnabled(true);
  setKeypadEnabled(true);
  return true;
}

// The new record is pushed after the loop, so a modal layer does not switch itself off. A
// non-modal one leaves the touch states as they are.
bool QdLayer::addLayer(QdLayer* layer, bool modal, int zOrder) {
  layer->m_pParentLayer = this;
  if (modal) {
    for (_LayerData* data : *m_pLayerList) data->layer->setTouchEnabled(false);
    setTouchEnabled(false);
  }
  m_pLayerList->push_back(new _LayerData{layer, modal, zOrder});
  addChild(layer, zOrder);
  return true;
}

bool QdLayer::removeLayer(QdLayer* layer) {
  if (m_pLayerList->empty()) return false;

  // Matches are gathered first, because removing from the list while walking it would invalidate
  // the iterator in use.
  std::vector<_LayerData*> found;
  for (_LayerData* data : *m_pLayerList)
    if (data->layer == layer) found.push_back(data);
  for (_LayerData* data : found) {
    m_pLayerList->remove(data);
    if (data->layer->m_pParentLayer == this) data->layer->m_pParentLayer = nullptr;
    removeChild(data->layer, true);
    delete data;
  }

  // From the top down: a layer gets touch input when the record right above it is not modal.
  bool enable = true;
  for (auto it = m_pLayerList->rbegin(); it != m_pLayerList->rend(); ++it) {
    (*it)->layer->setTouchEnabled(enable);
    enable = !(*it)->modal;
  }
  // An emptied stack skips the loop, so this layer gets its input back.
  setTouchEnabled(enable);
  return true;
}

QdLayer* QdLayer::getTopLayer() const {
  return m_pLayerList && !m_pLayerList->empty() ? m_pLayerList->back()->layer : nullptr;
}

bool QdLayer::isUpLayerExistAndModal() {
  for (_LayerData* data : *m_pLayerList)
    if (data->modal) return true;
  return false;
}

void QdLayer::onEnter() {
  engine::LayerColor::onEnter();
  m_bActive = true;
}

void QdLayer::onEnterTransitionDidFinish() {
  engine::LayerColor::onEnterTransitionDidFinish();
  m_bActive = true;
}

void QdLayer::onExit() {
  engine::LayerColor::onExit();
  m_bActive = false;
}

void QdLayer::onExitTransitionDidStart() {
  engine::LayerColor::onExitTransitionDidStart();
  m_bActive = false;
}

namespace {

template <class Fn>
void forEachDescendant(engine::Node* node, Fn fn) {
  if (!node) return;
  // Copy: a paused or resumed child must not change the list being walked.
  const std::vector<engine::Node*> children = node->getChildren();
  for (engine::Node* child : children) {
    if (!child) break;
    fn(child);
    forEachDescendant(child, fn);
  }
}

}  // namespace

void childAllPauseActionScheduler(engine::Node* node) {
  forEachDescendant(node, [](engine::Node* n) { n->pauseSchedulerAndActions(); });
}

void childAllResumeActionScheduler(engine::Node* node) {
  forEachDescendant(node, [](engine::Node* n) { n->resumeSchedulerAndActions(); });
}

bool getIsParentVisible(engine::Node* node) {
  if (!node) return false;
  for (engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool childContainTouch(engine::Node* node, engine::Touch* touch) {
  if (!node || !node->isVisible() || !getIsParentVisible(node)) return false;
  for (engine::Node* child : node->getChildren())
    if (childContainTouch(child, touch)) return true;

  // The user data is read as a bool whatever it was set to, so nodes in a tested tree may carry
  // only null or a pointer to a live bool.
  const bool* hitTest = static_cast<const bool*>(node->getUserData());
  if (!hitTest || !*hitTest) return false;
  const engine::Size& size = node->getContentSize();
  const engine::Vec2& anchor = node->getAnchorPoint();
  // The touch point is relative to the anchor, so the rectangle is shifted to match: 100 by 40
  // with anchor (0.5, 0.5) spans -50 to 50 and -20 to 20.
  const engine::Rect rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height);
  return rect.containsPoint(node->convertTouchToNodeSpaceAR(touch));
}

// Adds raw positions only; the ancestors' scale, rotation and anchors play no part. Parents at
// (10, 20) and (5, 5) give (15, 25).
engine::Vec2 getParentPos(engine::Node* node) {
  engine::Vec2 sum;
  if (!node) return sum;
  for (engine::Node* n = node->getParent(); n; n = n->getParent()) sum += n->getPosition();
  return sum;
}
