#pragma once
// The view: device frame in pixels, the design resolution and its policy, and touch entry from the host.
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Touch;

enum class ResolutionPolicy {
  ShowAll,   // whole design area visible at its aspect ratio, borders where the aspects differ
  ExactFit,  // stretched to the frame
  NoBorder,  // fills the frame, cropping the design area
};

class GLView : public Ref {
 public:
  static GLView* create();
  bool init() { return true; }
  ~GLView() override;

  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return m_frameSize; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return m_designSize; }
  ResolutionPolicy getResolutionPolicy() const { return m_policy; }
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  // Where the design area sits in the frame, in pixels from the bottom-left corner.
  const Rect& getViewPortRect() const { return m_viewPort; }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;

  // Screen pixels (origin top-left, y down) to design points (origin bottom-left, y up).
  Vec2 screenToDesign(float x, float y) const;

  // Touch entry, in screen pixels. Ids are the host's pointer ids.
  void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
  void handleBackKey();
  void handleMenuKey();
  size_t activeTouchCount() const { return m_touches.size(); }

  // Sets the GL viewport for the current design area when a context is current.
  void applyViewport() const;

 private:
  void updateScale();
  void finishTouches(int count, const int ids[], const float xs[], const float ys[], bool cancel);

  Size m_frameSize;
  Size m_designSize;
  ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
  Rect m_viewPort;
  std::map<int, Touch*> m_touches;
  // The storage of the last batch of touches handed on, kept for the next: a drag makes no list.
  std::vector<Touch*> m_batch;
};

}  // namespace engine
