#pragma once
// Scene-graph node: a tree of retained children ordered by z then insertion, with a 2-D transform.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class GLProgram;
class Touch;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create();
  Node();
  ~Node() override;
  virtual bool init() { return true; }

  // Children.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int zOrder);
  virtual void addChild(Node* child, int zOrder, int tag);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildren(bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void reorderChild(Node* child, int zOrder);
  Node* getChildByTag(int tag) const;
  const std::vector<Node*>& getChildren() const;  // sorted by z-order, then insertion
  size_t getChildrenCount() const { return m_children.size(); }
  Node* getParent() const { return m_pParent; }

  // Identity.
  int getTag() const { return m_nTag; }
  void setTag(int tag) { m_nTag = tag; }
  void* getUserData() const { return m_pUserData; }
  void setUserData(void* data) { m_pUserData = data; }
  // A name for logs and tools; the engine never looks nodes up by it.
  const std::string& getName() const { return m_strName; }
  void setName(const std::string& name) { m_strName = name; }
  Ref* getUserObject() const { return m_pUserObject; }
  void setUserObject(Ref* object);
  int getZOrder() const { return m_nZOrder; }
  void setZOrder(int z);

  // Geometry. Position is where the anchor point sits in the parent's space.
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return m_position; }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
  void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
  virtual void setAnchorPoint(const Vec2& p);
  const Vec2& getAnchorPoint() const { return m_anchorPoint; }
  Vec2 getAnchorPointInPoints() const;
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return m_contentSize; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return m_bIgnoreAnchor; }
  virtual void setScale(float s);
  void setScaleX(float s);
  void setScaleY(float s);
  float getScale() const { return m_fScaleX; }
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  // Clockwise degrees.
  virtual void setRotation(float degrees);
  float getRotation() const { return m_fRotation; }
  virtual void setVisible(bool visible) { m_bVisible = visible; }
  bool isVisible() const { return m_bVisible; }
  void setVertexZ(float z) { m_fVertexZ = z; }
  float getVertexZ() const { return m_fVertexZ; }

  // Colour and opacity; drawing nodes read the displayed values (own times the parent's when cascading).
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return m_opacity; }
  uint8_t getDisplayedOpacity() const;
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return m_color; }
  Color3B getDisplayedColor() const;
  void setCascadeOpacityEnabled(bool on) { m_bCascadeOpacity = on; }
  void setCascadeColorEnabled(bool on) { m_bCascadeColor = on; }

  // Transforms.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  Vec2 convertToNodeSpaceAR(const Vec2& world) const;
  Vec2 convertToWorldSpaceAR(const Vec2& local) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
  Rect boundingBox() const;  // in the parent's space

  // Lifecycle, called by the director and the parent.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops this node's timers and actions, and its children's.
  virtual void cleanup();
  bool isRunning() const { return m_bRunning; }

  // Timers. The key identifies the timer for unschedule(); member-function overloads use the pointer.
  void schedule(SchedulerFunc func, const std::string& key, float interval = 0.0f, unsigned repeat = kRepeatForever,
                float delay = 0.0f);
  void scheduleOnce(SchedulerFunc func, const std::string& key, float delay);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  template <class T>
  void schedule(void (T::*method)(float), float interval = 0.0f, unsigned repeat = kRepeatForever, float delay = 0.0f) {
    T* self = static_cast<T*>(this);
    schedule([self, method](float dt) { (self->*method)(dt); }, methodKey(method), interval, repeat, delay);
  }
  template <class T>
  void scheduleOnce(void (T::*method)(float), float delay) {
    schedule(method, 0.0f, 0, delay);
  }
  template <class T>
  void unschedule(void (T::*method)(float)) {
    unschedule(methodKey(method));
  }
  template <class T>
  bool isScheduled(void (T::*method)(float)) const {
    return isScheduled(methodKey(method));
  }
  void scheduleUpdate(int priority = 0);
  void unscheduleUpdate();
  void unscheduleAllSelectors();
  virtual void update(float dt) { (void)dt; }

  // Actions.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t numberOfRunningActions() const;

  // Pauses or resumes this node's timers and actions (not its children's).
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();

  // Drawing: visit() walks the tree (children with z < 0, then this node, then the rest) under the
  // model-view stack; draw() draws this node alone and is only called when a GL context is current.
  virtual void visit();
  virtual void draw() {}
  // The world transform computed by the latest visit.
  const AffineTransform& getLastWorldTransform() const { return m_worldTransform; }
  // The program a custom draw() uses (retained); sprites and labels draw through the quad batch.
  GLProgram* getShaderProgram() const { return m_pShaderProgram; }
  void setShaderProgram(GLProgram* program);

  template <class M>
  static std::string methodKey(M method) {
    char buf[sizeof(M)];
    std::memcpy(buf, &method, sizeof(M));
    std::string key("m:");
    key.append(buf, sizeof(M));
    return key;
  }

 protected:
  void sortChildren() const;
  void transformAncestors();

  std::string describe() const;

  mutable std::vector<Node*> m_children;
  mutable bool m_bReorderDirty = false;
  Node* m_pParent = nullptr;
  int m_nTag = kInvalidTag;
  int m_nZOrder = 0;
  unsigned m_nOrderOfArrival = 0;
  void* m_pUserData = nullptr;
  RefPtr<Ref> m_pUserObject;
  std::string m_strName;
  Vec2 m_position;
  Vec2 m_anchorPoint;
  Size m_contentSize;
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
  float m_fRotation = 0.0f;
  float m_fVertexZ = 0.0f;
  bool m_bVisible = true;
  bool m_bIgnoreAnchor = false;
  bool m_bRunning = false;
  uint8_t m_opacity = 255;
  Color3B m_color;
  bool m_bCascadeOpacity = false;
  bool m_bCascadeColor = false;
  AffineTransform m_worldTransform;
  RefPtr<GLProgram> m_pShaderProgram;

 private:
  void insertChild(Node* child, int zOrder);
  void detachChild(Node* child, bool cleanup);
};

}  // namespace engine
