#include "engine/core/Director.h"

#include <mutex>
#include <utility>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/actions/ActionManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/GLView.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/SaveWriter.h"
#include "render/QuadBatch.h"

namespace engine {

namespace {
Director* g_director = nullptr;

std::mutex& tasksMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& pendingTasks() {
  static std::vector<std::function<void()>> tasks;
  return tasks;
}

void runPendingTasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(tasksMutex());
    tasks.swap(pendingTasks());
  }
  for (auto& task : tasks) task();
}
}  // namespace

void Director::runOnNextFrame(std::function<void()> task) {
  if (!task) return;
  std::lock_guard<std::mutex> lock(tasksMutex());
  pendingTasks().push_back(std::move(task));
}

Director* Director::getInstance() {
  if (!g_director) g_director = new Director();
  return g_director;
}

Director* Director::current() { return g_director; }

void Director::destroyInstance() {
  {
    // Work handed over for a frame that will not come.
    std::lock_guard<std::mutex> lock(tasksMutex());
    pendingTasks().clear();
  }
  if (!g_director) return;
  g_director->purgeDirector();
  Director* d = g_director;
  // Nodes released during teardown still reach the director; keep it until they are gone.
  AutoreleasePool::getInstance().clear();
  g_director = nullptr;
  delete d;
}

Director::Director()
    : m_pScheduler(std::make_unique<Scheduler>()),
      m_pActionManager(std::make_unique<ActionManager>()),
      m_pTouchDispatcher(std::make_unique<TouchDispatcher>()) {}

Director::~Director() {
  // Members go last: objects released above may still unschedule themselves.
  g_director = this;
  m_pActionManager->removeAllActions();
  m_pScheduler->unscheduleAll();
  if (g_director == this) g_director = nullptr;
}

void Director::setOpenGLView(GLView* view) {
  if (view == m_pView) return;
  if (view) view->retain();
  if (m_pView) m_pView->release();
  m_pView = view;
  if (m_pView) setProjection(m_eProjection);
}

void Director::setProjection(Projection p) {
  m_eProjection = p;
  const Size size = getWinSize();
  if (m_pView) m_pView->applyViewport();
  MatrixStack::projection().load(Mat4::ortho(0, size.width, 0, size.height, -1024, 1024));
  MatrixStack::modelView().load(Mat4::identity());
}

Size Director::getWinSize() const { return m_pView ? m_pView->getDesignResolutionSize() : Size(); }

Size Director::getVisibleSize() const { return m_pView ? m_pView->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return m_pView ? m_pView->getVisibleOrigin() : Vec2(); }

void Director::runWithScene(Scene* scene) {
  if (!scene || m_pRunningScene) return;
  replaceScene(scene);
  startAnimation();
}

void Director::replaceScene(Scene* scene) {
  if (!scene || scene == m_pNextScene) return;
  scene->retain();
  if (m_pNextScene) m_pNextScene->release();
  m_pNextScene = scene;
  m_bEnded = false;
}

void Director::setNextScene() {
  const bool runningIsTransition = m_pRunningScene && m_pRunningScene->isTransition();
  const bool newIsTransition = m_pNextScene->isTransition();
  // A transition has already entered its incoming scene and hands over to it. Replaced by anything
  // else, that scene was entered for nothing and has to leave too.
  TransitionScene* transition = runningIsTransition ? dynamic_cast<TransitionScene*>(m_pRunningScene) : nullptr;
  const bool handOver = runningIsTransition && (!transition || transition->getInScene() == m_pNextScene);
  // A transition takes care of the outgoing scene's exit itself.
  if (m_pRunningScene && !newIsTransition) {
    m_pRunningScene->onExitTransitionDidStart();
    m_pRunningScene->onExit();
    if (m_bSendCleanupToScene || !runningIsTransition) m_pRunningScene->cleanup();
    if (transition && !handOver) transition->abandonInScene();
  }
  if (m_pRunningScene) m_pRunningScene->release();
  m_pRunningScene = m_pNextScene;
  m_pNextScene = nullptr;
  if (!runningIsTransition || (!handOver && !newIsTransition)) {
    m_pRunningScene->onEnter();
    m_pRunningScene->onEnterTransitionDidFinish();
  }
}

void Director::pause() {
  m_bPaused = true;
  // The host pauses on its way to the background, where the process may be ended at any moment:
  // the saves asked for so far reach the disk first.
  SaveWriter::shared().waitUntilIdle();
}
void Director::resume() { m_bPaused = false; }

void Director::end() { m_bPurgeRequested = true; }

void Director::setNotificationNode(Node* node) {
  if (node) node->retain();
  if (m_pNotificationNode) m_pNotificationNode->release();
  m_pNotificationNode = node;
}

void Director::purgeDirector() {
  m_bPurgeRequested = false;
  if (m_pRunningScene) {
    m_pRunningScene->onExitTransitionDidStart();
    m_pRunningScene->onExit();
    m_pRunningScene->cleanup();
    m_pRunningScene->release();
    m_pRunningScene = nullptr;
  }
  safeRelease(m_pNextScene);
  safeRelease(m_pNotificationNode);
  m_pActionManager->removeAllActions();
  m_pScheduler->unscheduleAll();
  m_pTouchDispatcher->removeAllDelegates();
  stopAnimation();
  safeRelease(m_pView);
  m_bEnded = true;
}

void Director::drawScene() {
  if (gl::isContextAvailable()) {
    // The context may have come after the view: keep the design area's viewport in force.
    if (m_pView) m_pView->applyViewport();
    glClearColor(0, 0, 0, 1);
    gl::DriverCall timed;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (m_pRunningScene) m_pRunningScene->visit();
  if (m_pNotificationNode) m_pNotificationNode->visit();
  // Sprites queue their quads during the visit; draw what is left.
  if (gl::isContextAvailable()) QuadBatch::instance().flush();
}

void Director::mainLoop(float dt) {
  runPendingTasks();  // first: a task may end the director, which then ends in this very frame
  if (m_bPurgeRequested) {
    purgeDirector();
    AutoreleasePool::getInstance().clear();
    return;
  }
  m_fDeltaTime = dt;
  ++m_nTotalFrames;
  m_dTotalTime += dt;
  if (!m_bPaused) {
    m_pScheduler->update(dt);
    m_pActionManager->update(dt * m_pScheduler->getTimeScale());
  }
  if (m_pNextScene) setNextScene();
  drawScene();
  AutoreleasePool::getInstance().clear();
}

}  // namespace engine
