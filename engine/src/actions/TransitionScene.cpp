/*
 * Plays a timed change between two scenes, itself being a scene while it runs. onEnter enters the
 * incoming scene while the outgoing one stays entered, update feeds progress from 0 to 1 to
 * onProgress, and finish hands the incoming scene to the director. The director's scene change
 * then calls onExit, which exits and cleans up the outgoing scene. Subclasses shape the picture
 * through onProgress and drawScenes.
 */
#include "engine/actions/TransitionScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
  TransitionScene* t = new TransitionScene();
  if (t->initWithDuration(duration, scene)) return static_cast<TransitionScene*>(t->autorelease());
  delete t;
  return nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
  if (!scene) return false;
  Scene::init();
  Director* d = Director::getInstance();
  // Leaving a transition for a transition makes no sense; the running scene is what goes out.
  m_pOutScene = d->getRunningScene();
  if (!m_pOutScene) {
    // Nothing to leave: an empty scene stands in.
    m_pOutScene = Scene::create();
  }
  if (m_pOutScene == scene) return false;
  m_pInScene = scene;
  m_fDuration = std::max(0.0f, duration);
  return true;
}

TransitionScene::~TransitionScene() = default;

void TransitionScene::onEnter() {
  Scene::onEnter();
  Director* d = Director::getInstance();
  // Touches stay off until onExit turns them on again, so neither scene reacts while both are on
  // screen.
  d->getTouchDispatcher()->setDispatchEvents(false);
  m_dElapsed = 0;
  m_bFinished = false;
  m_pOutScene->onExitTransitionDidStart();
  m_pInScene->onEnter();
  onProgress(0);
  scheduleUpdate();
}

void TransitionScene::update(float dt) {
  if (m_bFinished) return;
  m_dElapsed += dt;
  // With a zero duration the first update is already done and the division is skipped.
  const bool done = m_dElapsed + 1e-6 >= m_fDuration;
  onProgress(done ? 1.0f : static_cast<float>(m_dElapsed / m_fDuration));
  if (done) finish();
}

void TransitionScene::finish() {
  m_bFinished = true;
  unscheduleUpdate();
  // Undoes what onProgress did, such as a slide's offset or a fade's hidden scene, before the
  // incoming scene runs alone.
  restoreScenes();
  // Taken at this frame's scene change, which calls onExit below.
  Director::getInstance()->replaceScene(m_pInScene);
}

void TransitionScene::restoreScenes() {
  for (Scene* s : {m_pInScene, m_pOutScene}) {
    s->setVisible(true);
    s->setPosition(0, 0);
    s->setScale(1.0f);
    s->setRotation(0);
  }
}

void TransitionScene::onExit() {
  Scene::onExit();
  Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
  m_pOutScene->onExit();
  m_pOutScene->cleanup();
  // The incoming scene was entered in onEnter above, so only the finish notice is still due; the
  // director does not enter it again on a hand-over.
  m_pInScene->onEnterTransitionDidFinish();
}

// Called by the director after onExit when another scene takes over, so the incoming scene has had
// both enter calls before these exit calls.
void TransitionScene::abandonInScene() {
  restoreScenes();
  m_pInScene->onExitTransitionDidStart();
  m_pInScene->onExit();
  m_pInScene->cleanup();
}

void TransitionScene::drawScenes() {
  if (m_bInSceneOnTop) {
    m_pOutScene->visit();
    m_pInScene->visit();
  } else {
    m_pInScene->visit();
    m_pOutScene->visit();
  }
}

void TransitionScene::visit() {
  if (!m_bVisible) return;
  drawScenes();
}

// --- Fade ---

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  TransitionFade* t = new TransitionFade();
  if (t->initWithColor(duration, scene, color)) return static_cast<TransitionFade*>(t->autorelease());
  delete t;
  return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
  return initWithColor(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithColor(float duration, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  m_color = color;
  m_pCover = LayerColor::create(Color4B(color.r, color.g, color.b, 0));
  return true;
}

TransitionFade::~TransitionFade() = default;

// Rises from 0 to 255 over the first half and falls back over the second: a progress of 0.25 gives
// 0.5 * 255 = 127.5, rounded to 128.
uint8_t TransitionFade::getCoverOpacity() const {
  const float a = m_fProgress < 0.5f ? m_fProgress * 2.0f : (1.0f - m_fProgress) * 2.0f;
  return static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
}

void TransitionFade::onProgress(float t) {
  m_fProgress = t;
  // The outgoing scene shows until the colour covers everything, then the incoming one.
  m_pOutScene->setVisible(t < 0.5f);
  m_pInScene->setVisible(t >= 0.5f);
  m_pCover->setOpacity(getCoverOpacity());
}

void TransitionFade::drawScenes() {
  TransitionScene::drawScenes();
  m_pCover->visit();
}

// --- Slide in from the right ---

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
  TransitionSlideInR* t = new TransitionSlideInR();
  if (t->initWithDuration(duration, scene)) return static_cast<TransitionSlideInR*>(t->autorelease());
  delete t;
  return nullptr;
}

void TransitionSlideInR::onProgress(float t) {
  const float w = Director::getInstance()->getWinSize().width;
  // Quick at first, settling at the end.
  const float e = std::sqrt(std::clamp(t, 0.0f, 1.0f));
  // At t = 0.25, e is 0.5: half the way is done in a quarter of the time, with the scenes at w/2
  // and -w/2.
  m_pInScene->setPosition(w * (1.0f - e), 0);
  m_pOutScene->setPosition(-w * e, 0);
}

}  // namespace engine
