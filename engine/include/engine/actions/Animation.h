#pragma once
// Frame animation: an Animation lists sprite frames with a delay each; Animate shows them in turn on
// a sprite, and can put the sprite's own frame back at the end of every pass.
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                           unsigned loops = 1);
  bool init() { return true; }
  ~Animation() override;

  void addSpriteFrame(SpriteFrame* frame);
  // Adds the whole picture as a frame; false when it cannot be loaded.
  bool addSpriteFrameWithFileName(const std::string& filename);
  const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }

  void setDelayPerUnit(float d) { m_fDelay = d; }
  float getDelayPerUnit() const { return m_fDelay; }
  void setLoops(unsigned loops) { m_nLoops = loops ? loops : 1; }
  unsigned getLoops() const { return m_nLoops; }
  void setRestoreOriginalFrame(bool restore) { m_bRestore = restore; }
  bool getRestoreOriginalFrame() const { return m_bRestore; }
  // One pass through the frames.
  float getDuration() const { return m_fDelay * static_cast<float>(m_frames.size()); }

 private:
  std::vector<SpriteFrame*> m_frames;  // retained
  float m_fDelay = 0.1f;
  unsigned m_nLoops = 1;
  bool m_bRestore = false;
};

class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  Animation* getAnimation() const { return m_pAnimation; }

 private:
  RefPtr<Animation> m_pAnimation;
  RefPtr<SpriteFrame> m_pOriginal;
  int m_nLastFrame = -1;
};

}  // namespace engine
