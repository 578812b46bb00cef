/*
 * Builds the scene tree: a node holds a reference to its children, while a child points back to
 * its parent without owning it. Enter and exit calls travel down the tree and decide whether
 * timers and actions run or are paused; those live in the director's scheduler and action manager,
 * keyed by the node. The child list is sorted lazily by z order and arrival, when it is read or
 * drawn. Drawing starts with visit(), which combines transforms on the way down and draws children
 * behind and in front of the node itself.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLState.h"

namespace engine {

namespace {
// One counter shared by the whole program. Inserting or reordering a child takes the next number,
// which decides between siblings of equal z order.
unsigned g_orderOfArrival = 1;
constexpr float kDegToRad = 0.017453292519943295f;
}  // namespace

Node* Node::create() { return createRef<Node>(); }

Node::Node() = default;

Node::~Node() {
  // current() does not create a director, so destroying a node after the director has gone does
  // not bring a new one to life.
  if (Director* d = Director::current()) {
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getActionManager()->removeAllActionsFromTarget(this);
  }
  for (Node* child : m_children) {
    // A child may outlive this node if someone else holds a reference, so its back pointer is
    // cleared before the release.
    child->m_pParent = nullptr;
    child->release();
  }
  m_children.clear();
}

void Node::setShaderProgram(GLProgram* program) { m_pShaderProgram = program; }

void Node::setUserObject(Ref* object) { m_pUserObject = object; }

void Node::addChild(Node* child) { addChild(child, child ? child->m_nZOrder : 0, child ? child->m_nTag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_nTag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
  // A child that still has a parent is ignored rather than moved; detach it from the old parent
  // first.
  if (!child || child->m_pParent || child == this) return;
  child->m_nTag = tag;
  insertChild(child, zOrder);
  child->m_pParent = this;
  // Under a running parent the child enters at once. Otherwise it waits until onEnter() of this
  // node passes the call down.
  if (m_bRunning) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::insertChild(Node* child, int zOrder) {
  child->retain();
  child->m_nZOrder = zOrder;
  child->m_nOrderOfArrival = g_orderOfArrival++;
  m_children.push_back(child);
  // The child is only appended here; sorting waits for the next getChildren() or visit(), so
  // adding many children costs one sort.
  m_bReorderDirty = true;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
  detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
  if (m_bRunning) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  child->m_pParent = nullptr;
  m_children.erase(std::find(m_children.begin(), m_children.end(), child));
  // Must come last: this may be the final reference and delete the child.
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  std::vector<Node*> children;
  // The list is emptied before the callbacks run, so a callback that removes a sibling finds
  // nothing to remove here, and a child added by a callback lands in the new list and stays.
  children.swap(m_children);
  for (Node* child : children) {
    if (m_bRunning) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    child->m_pParent = nullptr;
    child->release();
  }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (m_pParent) m_pParent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child) return;
  // A fresh arrival number puts the child after its siblings of equal z order, even when the z
  // order itself does not change.
  child->m_nOrderOfArrival = g_orderOfArrival++;
  child->m_nZOrder = zOrder;
  m_bReorderDirty = true;
}

void Node::setZOrder(int z) {
  if (m_pParent)
    m_pParent->reorderChild(this, z);
  else
    m_nZOrder = z;
}

Node* Node::getChildByTag(int tag) const {
  if (tag == kInvalidTag) return nullptr;
  // With duplicate tags the first match in sorted order wins, which is the one with the lowest z
  // order and, among equals, the earliest arrival.
  for (Node* child : getChildren())
    if (child->m_nTag == tag) return child;
  return nullptr;
}

// Sorts by z order, then by arrival. Children given as (z 0, arrival 5), (z -1, arrival 7), (z 0,
// arrival 2) end up with arrivals 7, 2, 5. Does nothing while the dirty flag is clear, so code
// that changes a child's order must set it.
void Node::sortChildren() const {
  if (!m_bReorderDirty) return;
  std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
    if (a->m_nZOrder != b->m_nZOrder) return a->m_nZOrder < b->m_nZOrder;
    return a->m_nOrderOfArrival < b->m_nOrderOfArrival;
  });
  m_bReorderDirty = false;
}

const std::vector<Node*>& Node::getChildren() const {
  sortChildren();
  return m_children;
}

void Node::setPosition(const Vec2& p) { m_position = p; }
void Node::setAnchorPoint(const Vec2& p) { m_anchorPoint = p; }
void Node::setContentSize(const Size& s) { m_contentSize = s; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { m_bIgnoreAnchor = ignore; }
void Node::setScale(float s) { m_fScaleX = m_fScaleY = s; }
void Node::setScaleX(float s) { m_fScaleX = s; }
void Node::setScaleY(float s) { m_fScaleY = s; }
void Node::setRotation(float degrees) { m_fRotation = degrees; }
void Node::setOpacity(uint8_t opacity) { m_opacity = opacity; }
void Node::setColor(const Color3B& color) { m_color = color; }

// Multiplies opacities up the tree until a node that does not cascade or has no parent. An opacity
// of 200 under a parent showing 128 gives 25600 / 255, cut to 100.
uint8_t Node::getDisplayedOpacity() const {
  if (!m_bCascadeOpacity || !m_pParent) return m_opacity;
  return static_cast<uint8_t>(m_opacity * m_pParent->getDisplayedOpacity() / 255);
}

// Works like getDisplayedOpacity(), channel by channel, but follows its own cascade flag.
Color3B Node::getDisplayedColor() const {
  if (!m_bCascadeColor || !m_pParent) return m_color;
  const Color3B p = m_pParent->getDisplayedColor();
  return Color3B(static_cast<uint8_t>(m_color.r * p.r / 255), static_cast<uint8_t>(m_color.g * p.g / 255),
                 static_cast<uint8_t>(m_color.b * p.b / 255));
}

Vec2 Node::getAnchorPointInPoints() const {
  return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

AffineTransform Node::getNodeToParentTransform() const {
  // T(position) * R(-rotation) * S(scale) * T(-anchor): the anchor lands on the position.
  const Vec2 anchor = getAnchorPointInPoints();
  float x = m_position.x, y = m_position.y;
  // With the flag set, the position names where the lower left corner would be without scale and
  // rotation; both still pivot on the anchor point.
  if (m_bIgnoreAnchor) {
    x += anchor.x;
    y += anchor.y;
  }
  // The negated angle makes positive degrees turn clockwise with y pointing up.
  const float rad = -m_fRotation * kDegToRad;
  const float c = std::cos(rad), s = std::sin(rad);
  AffineTransform t;
  t.a = c * m_fScaleX;
  t.b = s * m_fScaleX;
  t.c = -s * m_fScaleY;
  t.d = c * m_fScaleY;
  // Moves the scaled and rotated anchor onto the position. For position (100, 50), size 40 x 20,
  // anchor (0.5, 0.5), scale 2 and no rotation, the anchor is (20, 10), so tx = 100 - 40 = 60 and
  // ty = 50 - 20 = 30.
  t.tx = x - (t.a * anchor.x + t.c * anchor.y);
  t.ty = y - (t.b * anchor.x + t.d * anchor.y);
  return t;
}

// Computed afresh from the current properties of this node and its ancestors, so it is right even
// before the next visit(), unlike m_worldTransform, which is as old as the last visit.
AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = m_pParent; p; p = p->m_pParent) t = p->getNodeToParentTransform().concat(t);
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
  return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
  return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// The box is in the parent's space and covers the node's own content size, not its children. It
// encloses the four transformed corners: a 40 x 20 node rotated by 90 degrees yields a box of 20 x
// 40.
Rect Node::boundingBox() const {
  const AffineTransform t = getNodeToParentTransform();
  const Vec2 corners[4] = {t.apply({0, 0}), t.apply({m_contentSize.width, 0}), t.apply({0, m_contentSize.height}),
                           t.apply({m_contentSize.width, m_contentSize.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Node::onEnter() {
  // Set before the children enter: a child added by one of their callbacks then enters through
  // addChild(), and as it is not in the copy below it does not enter twice.
  m_bRunning = true;
  // Copy: a child's onEnter may add or remove siblings.
  std::vector<Node*> children = getChildren();
  // The extra references keep the copied pointers valid if a callback removes a sibling; the
  // parent check below then skips that sibling.
  for (Node* c : children) c->retain();
  for (Node* c : children) {
    if (c->m_pParent == this) c->onEnter();
    c->release();
  }
  resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<Node*> children = getChildren();
  for (Node* c : children) c->retain();
  for (Node* c : children) {
    if (c->m_pParent == this) c->onEnterTransitionDidFinish();
    c->release();
  }
}

void Node::onExitTransitionDidStart() {
  std::vector<Node*> children = getChildren();
  for (Node* c : children) c->retain();
  for (Node* c : children) {
    if (c->m_pParent == this) c->onExitTransitionDidStart();
    c->release();
  }
}

// Timers and actions are only paused here, so a node that enters again goes on with them. Removing
// them for good is the work of cleanup().
void Node::onExit() {
  pauseSchedulerAndActions();
  // Cleared before the children exit, so a child added by one of their callbacks is not entered
  // under a node that is leaving.
  m_bRunning = false;
  std::vector<Node*> children = getChildren();
  for (Node* c : children) c->retain();
  for (Node* c : children) {
    if (c->m_pParent == this) c->onExit();
    c->release();
  }
}

// Drops the timers and actions of the whole subtree, whether or not the nodes are running. A later
// onEnter() has nothing left of them to resume.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllSelectors();
  for (Node* c : getChildren()) c->cleanup();
}

namespace {
// Timers and actions live in the director's scheduler and action manager; without a director nothing
// can be scheduled or running, so queries answer "none" and removals have nothing to do.
Scheduler* scheduler() {
  Director* d = Director::current();
  return d ? d->getScheduler() : nullptr;
}
ActionManager* actionManager() {
  Director* d = Director::current();
  return d ? d->getActionManager() : nullptr;
}
}  // namespace

void Node::schedule(SchedulerFunc func, const std::string& key, float interval, unsigned repeat, float delay) {
  if (Scheduler* s = scheduler()) {
    // A node that is not running registers its timer paused; onEnter() resumes it. The same holds
    // for scheduleUpdate() and runAction().
    s->schedule(std::move(func), this, key, interval, repeat, delay, !m_bRunning);
  } else {
    log("Node::schedule(\"%s\"): no director is running, nothing scheduled", key.c_str());
  }
}

void Node::scheduleOnce(SchedulerFunc func, const std::string& key, float delay) {
  schedule(std::move(func), key, 0.0f, 0, delay);
}

void Node::unschedule(const std::string& key) {
  if (Scheduler* s = scheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  Scheduler* s = scheduler();
  return s && s->isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate(int priority) {
  if (Scheduler* s = scheduler()) {
    // The callback holds a bare pointer to this node. The destructor unschedules the target, so
    // the entry does not outlast it.
    s->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !m_bRunning);
  } else {
    log("Node::scheduleUpdate: no director is running, nothing scheduled");
  }
}

void Node::unscheduleUpdate() {
  if (Scheduler* s = scheduler()) s->unscheduleUpdate(this);
}

void Node::unscheduleAllSelectors() {
  if (Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
}

Action* Node::runAction(Action* action) {
  if (ActionManager* m = actionManager()) {
    m->addAction(action, this, !m_bRunning);
  } else {
    log("Node::runAction: no director is running, the action does not run");
  }
  // Returned even when nothing was started, so a non-null result does not tell that the action
  // runs.
  return action;
}

void Node::stopAllActions() {
  if (ActionManager* m = actionManager()) m->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
  if (ActionManager* m = actionManager()) m->removeAction(action);
}
void Node::stopActionByTag(int tag) {
  if (ActionManager* m = actionManager()) m->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  ActionManager* m = actionManager();
  return m ? m->getActionByTag(tag, const_cast<Node*>(this)) : nullptr;
}
size_t Node::numberOfRunningActions() const {
  ActionManager* m = actionManager();
  return m ? m->getNumberOfRunningActionsInTarget(const_cast<Node*>(this)) : 0;
}

void Node::pauseSchedulerAndActions() {
  if (Scheduler* s = scheduler()) s->pauseTarget(this);
  if (ActionManager* m = actionManager()) m->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
  if (Scheduler* s = scheduler()) s->resumeTarget(this);
  if (ActionManager* m = actionManager()) m->resumeTarget(this);
}

void Node::visit() {
  // Hides the whole subtree, and leaves the world transforms below it as they were.
  if (!m_bVisible) return;
  const AffineTransform local = getNodeToParentTransform();
  // Relies on the parent having stored its own world transform earlier in the same pass, which
  // holds because visits go from parent to child.
  m_worldTransform = m_pParent ? m_pParent->m_worldTransform.concat(local) : local;

  const bool gl = gl::isContextAvailable();
  MatrixStack& mv = MatrixStack::modelView();
  // Without a GL context the tree is still walked and the world transforms are updated; only the
  // matrix stack and draw() are left out.
  if (gl) {
    mv.push();
    mv.multiply(Mat4::fromAffine(local, m_fVertexZ));
  }
  sortChildren();
  size_t i = 0;
  // Children with negative z order are drawn before the node and so lie behind it; the rest follow
  // in front. With z orders -1, 0 and 3, the node is drawn between -1 and 0.
  for (; i < m_children.size() && m_children[i]->m_nZOrder < 0; ++i) m_children[i]->visit();
  if (gl) draw();
  for (; i < m_children.size(); ++i) m_children[i]->visit();
  if (gl) mv.pop();
}

}  // namespace engine
