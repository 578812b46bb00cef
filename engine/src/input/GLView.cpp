/*
 * Maps between the host's frame in pixels and the game's design area, and turns raw touch events
 * into Touch objects. Frame size, design size and policy together give the scale and viewport,
 * which drawing and touch conversion both use. A touch lives in m_touches from its began event to
 * its end or cancel, and batches of them go to the director's dispatcher.
 */
#include "engine/input/GLView.h"

#include <algorithm>
#include <cmath>

#include <GLES2/gl2.h>

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/GLState.h"

namespace engine {

GLView* GLView::create() { return createRef<GLView>(); }

GLView::~GLView() {
  for (auto& kv : m_touches) kv.second->release();
}

void GLView::setFrameSize(float width, float height) {
  m_frameSize = Size(width, height);
  // Until a design size is set, the first frame size serves as one; later frame changes then scale
  // against it.
  if (m_designSize.width <= 0) m_designSize = m_frameSize;
  updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0 || height <= 0) return;
  m_designSize = Size(width, height);
  m_policy = policy;
  updateScale();
}

// Fits the design area into the frame and centres it. For a frame of 1920 x 1080 and a design of
// 960 x 640 the scales are 2 and 1.6875. ShowAll takes 1.6875: a viewport of 1620 x 1080 at x =
// 150, with bars at the sides. NoBorder takes 2: 1920 x 1280 at y = -100, cut off at top and
// bottom.
void GLView::updateScale() {
  if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0) return;
  m_fScaleX = m_frameSize.width / m_designSize.width;
  m_fScaleY = m_frameSize.height / m_designSize.height;
  if (m_policy == ResolutionPolicy::ShowAll) m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
  if (m_policy == ResolutionPolicy::NoBorder) m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
  const float w = m_designSize.width * m_fScaleX;
  const float h = m_designSize.height * m_fScaleY;
  m_viewPort = Rect((m_frameSize.width - w) / 2.0f, (m_frameSize.height - h) / 2.0f, w, h);
}

Size GLView::getVisibleSize() const {
  if (m_policy == ResolutionPolicy::NoBorder)
    return Size(m_frameSize.width / m_fScaleX, m_frameSize.height / m_fScaleY);
  return m_designSize;
}

// The lower left corner of the visible part, in design units. In the NoBorder case above 1080 / 2
// = 540 of 640 units are visible, so the origin is (0, (640 - 540) / 2) = (0, 50).
Vec2 GLView::getVisibleOrigin() const {
  if (m_policy == ResolutionPolicy::NoBorder)
    return Vec2((m_designSize.width - m_frameSize.width / m_fScaleX) / 2.0f,
                (m_designSize.height - m_frameSize.height / m_fScaleY) / 2.0f);
  return Vec2();
}

// Screen y runs down from the top, design y runs up from the bottom. In the ShowAll case above the
// screen point (960, 540) gives x = (960 - 150) / 1.6875 = 480 and y = 640 - 540 / 1.6875 = 320,
// the centre.
Vec2 GLView::screenToDesign(float x, float y) const {
  // The viewport's origin is from the bottom; its top border equals it under a centred design area.
  const float topBorder = m_frameSize.height - m_viewPort.getMaxY();
  const float dx = (x - m_viewPort.origin.x) / m_fScaleX;
  const float dyDown = (y - topBorder) / m_fScaleY;
  return Vec2(dx, m_designSize.height - dyDown);
}

void GLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> batch = std::move(m_batch);  // a handler may hand on touches of its own
  batch.clear();
  for (int i = 0; i < count; ++i) {
    if (m_touches.count(ids[i])) continue;  // the host repeated a began; ignore it
    Touch* t = new Touch();
    t->setTouchInfo(ids[i], screenToDesign(xs[i], ys[i]));
    // The map holds the touch's first reference until finishTouches() or the destructor releases
    // it.
    m_touches[ids[i]] = t;
    batch.push_back(t);
  }
  if (!batch.empty()) Director::getInstance()->getTouchDispatcher()->touches(batch, TouchPhase::Began);
  m_batch = std::move(batch);
}

void GLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> batch = std::move(m_batch);  // a handler may hand on touches of its own
  batch.clear();
  for (int i = 0; i < count; ++i) {
    auto it = m_touches.find(ids[i]);
    // An id without a began event, or one already finished, is skipped.
    if (it == m_touches.end()) continue;
    it->second->setTouchInfo(ids[i], screenToDesign(xs[i], ys[i]));
    batch.push_back(it->second);
  }
  if (!batch.empty()) Director::getInstance()->getTouchDispatcher()->touches(batch, TouchPhase::Moved);
  m_batch = std::move(batch);
}

void GLView::finishTouches(int count, const int ids[], const float xs[], const float ys[], bool cancel) {
  std::vector<Touch*> batch = std::move(m_batch);  // a handler may hand on touches of its own
  batch.clear();
  for (int i = 0; i < count; ++i) {
    auto it = m_touches.find(ids[i]);
    if (it == m_touches.end()) continue;
    it->second->setTouchInfo(ids[i], screenToDesign(xs[i], ys[i]));
    batch.push_back(it->second);
    // Forgotten before the dispatch, so a handler that passes on a new began event with the same
    // id gets a new touch. The reference is released only after the handlers have run.
    m_touches.erase(it);
  }
  if (!batch.empty())
    Director::getInstance()->getTouchDispatcher()->touches(batch, cancel ? TouchPhase::Cancelled : TouchPhase::Ended);
  for (Touch* t : batch) t->release();
  m_batch = std::move(batch);
}

void GLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
  finishTouches(count, ids, xs, ys, false);
}

void GLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
  finishTouches(count, ids, xs, ys, true);
}

void GLView::handleBackKey() { Director::getInstance()->getTouchDispatcher()->dispatchBackKey(); }
void GLView::handleMenuKey() { Director::getInstance()->getTouchDispatcher()->dispatchMenuKey(); }

void GLView::applyViewport() const {
  if (!gl::isContextAvailable()) return;
  glViewport(static_cast<GLint>(std::lround(m_viewPort.origin.x)), static_cast<GLint>(std::lround(m_viewPort.origin.y)),
             static_cast<GLsizei>(std::lround(m_viewPort.size.width)),
             static_cast<GLsizei>(std::lround(m_viewPort.size.height)));
}

}  // namespace engine
