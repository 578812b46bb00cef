#pragma once
// The director runs one scene at a time and drives a frame: timers, actions, drawing, pool drain.
#include <functional>
#include <memory>

#include "engine/core/Types.h"

namespace engine {

class ActionManager;
class GLView;
class Node;
class Scene;
class Scheduler;
class TouchDispatcher;

enum class Projection { TwoD, ThreeD };

class Director {
 public:
  static Director* getInstance();
  // The director if one exists, without making one (nodes use it: a node alone needs no director).
  static Director* current();
  // Ends everything and forgets the instance (tests use it to start clean).
  static void destroyInstance();

  void setOpenGLView(GLView* view);
  GLView* getOpenGLView() const { return m_pView; }
  void setProjection(Projection p);
  Projection getProjection() const { return m_eProjection; }

  // Scenes. The first scene runs on the next frame; a replacement is taken at the start of a frame.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return m_pRunningScene; }
  Scene* getNextScene() const { return m_pNextScene; }
  // Whether the outgoing scene gets cleanup() when replaced (transitions turn it off while running).
  bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }

  void pause();
  void resume();
  bool isPaused() const { return m_bPaused; }
  // Ends the director on the next frame; isEnded() tells the host loop to stop.
  void end();
  bool isEnded() const { return m_bEnded; }

  void startAnimation() { m_bAnimating = true; }
  void stopAnimation() { m_bAnimating = false; }
  bool isAnimating() const { return m_bAnimating; }
  void setAnimationInterval(double seconds) { m_dAnimationInterval = seconds; }
  double getAnimationInterval() const { return m_dAnimationInterval; }
  void setDisplayStats(bool on) { m_bDisplayStats = on; }
  bool isDisplayStats() const { return m_bDisplayStats; }

  void setContentScaleFactor(float f) { m_fContentScaleFactor = f; }
  float getContentScaleFactor() const { return m_fContentScaleFactor; }
  Size getWinSize() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;

  Scheduler* getScheduler() const { return m_pScheduler.get(); }
  ActionManager* getActionManager() const { return m_pActionManager.get(); }
  TouchDispatcher* getTouchDispatcher() const { return m_pTouchDispatcher.get(); }

  // From any thread: `task` runs on the engine thread at the start of the next frame (before the
  // timers, even while the director is paused). Tasks run in the order they were handed over;
  // destroying the director drops those still waiting.
  static void runOnNextFrame(std::function<void()> task);

  // One frame of dt seconds of virtual time.
  void mainLoop(float dt);
  unsigned getTotalFrames() const { return m_nTotalFrames; }
  double getTotalTime() const { return m_dTotalTime; }
  float getDeltaTime() const { return m_fDeltaTime; }

  // Extra node drawn above the scene every frame (notices, statistics).
  void setNotificationNode(Node* node);
  Node* getNotificationNode() const { return m_pNotificationNode; }

  ~Director();

 private:
  Director();
  void setNextScene();
  void purgeDirector();
  void drawScene();

  GLView* m_pView = nullptr;
  Scene* m_pRunningScene = nullptr;
  Scene* m_pNextScene = nullptr;
  Node* m_pNotificationNode = nullptr;
  std::unique_ptr<Scheduler> m_pScheduler;
  std::unique_ptr<ActionManager> m_pActionManager;
  std::unique_ptr<TouchDispatcher> m_pTouchDispatcher;
  Projection m_eProjection = Projection::TwoD;
  bool m_bPaused = false;
  bool m_bAnimating = false;
  bool m_bPurgeRequested = false;
  bool m_bEnded = false;
  bool m_bDisplayStats = false;
  bool m_bSendCleanupToScene = false;
  double m_dAnimationInterval = 1.0 / 60.0;
  float m_fContentScaleFactor = 1.0f;
  unsigned m_nTotalFrames = 0;
  double m_dTotalTime = 0;
  float m_fDeltaTime = 0;
};

}  // namespace engine
