#pragma once
// Scene changes that take time. The director runs the transition as its scene; the transition
// enters the incoming scene at its start (while the outgoing one hears its exit starting), draws
// both for its duration, then hands over: the outgoing scene exits and is cleaned up, the incoming
// one hears that its entrance has finished. Touches are off in between.
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/core/Types.h"

namespace engine {

class LayerColor;

class TransitionScene : public Scene {
 public:
  static TransitionScene* create(float duration, Scene* scene);
  bool init() override { return false; }
  virtual bool initWithDuration(float duration, Scene* scene);
  ~TransitionScene() override;

  bool isTransition() const override { return true; }
  Scene* getInScene() const { return m_pInScene; }
  Scene* getOutScene() const { return m_pOutScene; }
  float getDuration() const { return m_fDuration; }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void visit() override;

  // Used by the director when something else replaces the transition before it ends: the incoming
  // scene, entered but never shown, exits as well.
  void abandonInScene();

 protected:
  // Progress 0..1; sets the scenes up for this moment.
  virtual void onProgress(float t) { (void)t; }
  // Puts both scenes back as they were before the transition moved them.
  virtual void restoreScenes();
  virtual void drawScenes();
  void finish();

  RefPtr<Scene> m_pInScene;
  RefPtr<Scene> m_pOutScene;
  float m_fDuration = 0;
  double m_dElapsed = 0;
  bool m_bInSceneOnTop = true;
  bool m_bFinished = false;
};

// Fades the outgoing scene to a colour, then the incoming scene in from it; half the time each.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float duration, Scene* scene);
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
  bool initWithDuration(float duration, Scene* scene) override;
  bool initWithColor(float duration, Scene* scene, const Color3B& color);
  ~TransitionFade() override;
  const Color3B& getFadeColor() const { return m_color; }
  // Opacity of the colour over the scenes at this moment.
  uint8_t getCoverOpacity() const;

 protected:
  void onProgress(float t) override;
  void drawScenes() override;

 private:
  Color3B m_color = Color3B::BLACK;
  RefPtr<LayerColor> m_pCover;
  float m_fProgress = 0;
};

// The incoming scene slides in from the right edge, pushing the outgoing scene out to the left.
class TransitionSlideInR : public TransitionScene {
 public:
  static TransitionSlideInR* create(float duration, Scene* scene);

 protected:
  void onProgress(float t) override;
};

}  // namespace engine
