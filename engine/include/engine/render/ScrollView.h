#pragma once
// A vertical scroll view: a window of `viewSize` onto a taller container. Children added to the
// view go into the container; the content offset is the container's position in the view, from
// minContainerOffset() (top of the content visible) to maxContainerOffset() (bottom visible).
// Dragging a touch that starts inside the view scrolls it; drawing is clipped to the view.
#include "engine/core/Layer.h"

namespace engine {

class ScrollView : public Layer {
 public:
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  bool init() override { return initWithViewSize(Size(200, 200), nullptr); }
  bool initWithViewSize(const Size& viewSize, Node* container);

  void setViewSize(const Size& size);
  const Size& getViewSize() const { return m_contentSize; }
  void setContainer(Node* container);
  Node* getContainer() const { return m_pContainer; }
  // Sets the size of the scrolled content (the container), not of the view.
  void setContentSize(const Size& size) override;
  Size getContainerSize() const;

  void setContentOffset(const Vec2& offset);
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  void scrollToTop() { setContentOffset(minContainerOffset()); }
  void scrollToBottom() { setContentOffset(maxContainerOffset()); }
  void setClippingToBounds(bool clip) { m_bClipping = clip; }
  bool isClippingToBounds() const { return m_bClipping; }
  bool isDragging() const { return m_bDragging; }

  using Node::addChild;
  void addChild(Node* child, int zOrder, int tag) override;

  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;

  void visit() override;

 private:
  Vec2 clamp(const Vec2& offset) const;

  Node* m_pContainer = nullptr;
  bool m_bClipping = true;
  bool m_bDragging = false;
  Vec2 m_lastTouch;
};

}  // namespace engine
