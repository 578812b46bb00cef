/*
 * Shows a container node through a fixed window: the view's own content size is the window, and
 * children added to the view go into the container. Dragging moves the container vertically, and
 * setContentOffset() keeps it within the limits that follow from both sizes. visit() clips the
 * drawing with the GL scissor box, and nested views share the current box through g_scissor.
 */
#include "engine/render/ScrollView.h"

#include <algorithm>
#include <cmath>

#include <GLES2/gl2.h>

#include "engine/core/Director.h"
#include "engine/input/GLView.h"
#include "render/QuadBatch.h"

namespace engine {

namespace {
// The scissor box in force, so nested views clip to the intersection.
struct Scissor {
  bool on = false;
  GLint x = 0, y = 0;
  GLsizei w = 0, h = 0;
};
// Mirrors the box set by the innermost clipping view being visited; each visit() puts the previous
// value back before it returns.
Scissor g_scissor;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  ScrollView* s = new ScrollView();
  if (s->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(s->autorelease());
  delete s;
  return nullptr;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  Node::setContentSize(viewSize);
  if (!container) {
    container = Node::create();
    container->setContentSize(viewSize);
  }
  setContainer(container);
  setTouchMode(TouchMode::OneByOne);
  // The view does not claim a touch for itself, so a drag that starts on a button does not hide
  // the touch from it.
  setSwallowsTouches(false);
  setTouchEnabled(true);
  return true;
}

void ScrollView::setViewSize(const Size& size) {
  Node::setContentSize(size);
  // A new window size changes the limits, so the current offset is clamped again.
  setContentOffset(getContentOffset());
}

void ScrollView::setContainer(Node* container) {
  if (!container || container == m_pContainer) return;
  if (m_pContainer) Node::removeChild(m_pContainer, true);
  m_pContainer = container;
  // With the anchor at its bottom left corner, the container's position is the offset itself,
  // which the limit arithmetic relies on.
  container->setIgnoreAnchorPointForPosition(false);
  container->setAnchorPoint(Vec2(0, 0));
  Node::addChild(container, 0, container->getTag());
  container->setPosition(Vec2(0, 0));
}

// The container itself must go to the base class; passing it on would add it to itself.
void ScrollView::addChild(Node* child, int zOrder, int tag) {
  if (child == m_pContainer || !m_pContainer)
    Node::addChild(child, zOrder, tag);
  else
    m_pContainer->addChild(child, zOrder, tag);
}

// Once there is a container this resizes the scrolled content, not the window; setViewSize() does
// the latter.
void ScrollView::setContentSize(const Size& size) {
  if (!m_pContainer) {
    Node::setContentSize(size);
    return;
  }
  m_pContainer->setContentSize(size);
  setContentOffset(getContentOffset());
}

Size ScrollView::getContainerSize() const { return m_pContainer ? m_pContainer->getContentSize() : Size(); }

Vec2 ScrollView::minContainerOffset() const {
  if (!m_pContainer) return Vec2();
  const Size c = m_pContainer->getContentSize();
  return Vec2(m_contentSize.width - c.width * m_pContainer->getScaleX(),
              m_contentSize.height - c.height * m_pContainer->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

// A window 100 high over content 300 high gives a range of -200 to 0, where -200 shows the
// content's top. Content 60 high gives 40 and 0, so the ends are sorted first: std::clamp needs
// them in order.
Vec2 ScrollView::clamp(const Vec2& offset) const {
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  // Vertical only: the container stays at the view's left edge.
  const float y = std::clamp(offset.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
  return Vec2(0, y);
}

void ScrollView::setContentOffset(const Vec2& offset) {
  if (m_pContainer) m_pContainer->setPosition(clamp(offset));
}

Vec2 ScrollView::getContentOffset() const { return m_pContainer ? m_pContainer->getPosition() : Vec2(); }

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
  if (!isVisible()) return false;
  // A hidden ancestor hides this view too, so it must not start a drag.
  for (Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  if (!Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(local)) return false;
  m_bDragging = true;
  m_lastTouch = local;
  return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
  if (!m_bDragging) return;
  // Working in node space makes the content follow the finger even when the view is scaled.
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  const float dy = local.y - m_lastTouch.y;
  // Updated even when the offset is stopped at a limit, so reversing the drag moves the content at
  // once.
  m_lastTouch = local;
  setContentOffset(getContentOffset() + Vec2(0, dy));
}

void ScrollView::ccTouchEnded(Touch*, Event*) { m_bDragging = false; }
void ScrollView::ccTouchCancelled(Touch*, Event*) { m_bDragging = false; }

void ScrollView::visit() {
  if (!m_bVisible) return;
  Director* d = Director::getInstance();
  GLView* view = d->getOpenGLView();
  if (!m_bClipping || !gl::isContextAvailable() || !view) {
    Layer::visit();
    return;
  }
  // The view's rectangle in framebuffer pixels.
  const AffineTransform t = getNodeToWorldTransform();
  // All four corners are transformed because the view may be rotated; the scissor box is then
  // their upright bounding box.
  const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(m_contentSize.width, 0)),
                           t.apply(Vec2(0, m_contentSize.height)),
                           t.apply(Vec2(m_contentSize.width, m_contentSize.height))};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  const Rect& vp = view->getViewPortRect();
  // Rounding down here and up below keeps partly covered edge pixels inside the box.
  GLint x0 = static_cast<GLint>(std::floor(vp.origin.x + minX * view->getScaleX()));
  GLint y0 = static_cast<GLint>(std::floor(vp.origin.y + minY * view->getScaleY()));
  GLint x1 = static_cast<GLint>(std::ceil(vp.origin.x + maxX * view->getScaleX()));
  GLint y1 = static_cast<GLint>(std::ceil(vp.origin.y + maxY * view->getScaleY()));
  const Scissor saved = g_scissor;
  // An outer box spanning 0 to 100 and an inner one spanning 50 to 150 leave 50 to 100.
  if (saved.on) {
    x0 = std::max(x0, saved.x);
    y0 = std::max(y0, saved.y);
    x1 = std::min(x1, saved.x + saved.w);
    y1 = std::min(y1, saved.y + saved.h);
  }
  // Quads queued before this view must be drawn without its clip.
  QuadBatch::instance().flush();
  // Boxes that do not meet would give a negative size, which glScissor rejects, so it stops at
  // zero.
  g_scissor = {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  glEnable(GL_SCISSOR_TEST);
  glScissor(g_scissor.x, g_scissor.y, g_scissor.w, g_scissor.h);
  Layer::visit();
  // The content's quads must reach GL while the box is still in force.
  QuadBatch::instance().flush();
  g_scissor = saved;
  if (saved.on)
    glScissor(saved.x, saved.y, saved.w, saved.h);
  else
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine
