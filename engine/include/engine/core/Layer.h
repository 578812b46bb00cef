#pragma once
// Layers receive touches and the back key through the director's TouchDispatcher.
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
 public:
  static Layer* create();
  Layer();
  ~Layer() override;
  bool init() override;

  // Touch input. One-by-one layers are targeted handlers (claim in began, then get the rest of that
  // touch); all-at-once layers get every touch as a set.
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_bTouchEnabled; }
  void setTouchMode(TouchMode mode);
  TouchMode getTouchMode() const { return m_eTouchMode; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return m_nTouchPriority; }
  void setSwallowsTouches(bool swallow) { m_bSwallowsTouches = swallow; }
  bool isSwallowsTouches() const { return m_bSwallowsTouches; }
  // Registers with the touch dispatcher; override to choose another kind of handler.
  virtual void registerWithTouchDispatcher();
  virtual void unregisterWithTouchDispatcher();

  bool ccTouchBegan(Touch* touch, Event* event) override;
  Ref* touchDelegateRef() override { return this; }

  // Back key.
  virtual void setKeypadEnabled(bool enabled);
  bool isKeypadEnabled() const { return m_bKeypadEnabled; }

  void onEnter() override;
  void onExit() override;

 protected:
  bool m_bTouchEnabled = false;
  bool m_bKeypadEnabled = false;
  bool m_bSwallowsTouches = true;
  TouchMode m_eTouchMode = TouchMode::AllAtOnce;
  int m_nTouchPriority = 0;
  bool m_bRegistered = false;
};

// A layer filled with one colour.
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void setOpacity(uint8_t opacity) override { Node::setOpacity(opacity); }
  Color4B getColor4B() const { return Color4B(m_color.r, m_color.g, m_color.b, m_opacity); }

  // Fills the content rectangle with the colour at the layer's opacity.
  void draw() override;
};

}  // namespace engine
