/*
 * Turns the host application's calls into work for the engine, the application object and the
 * manager. The first surface creates the shared view, starts the application and begins the
 * animation; a later surface finds the view already there and only renews the graphics state. Most
 * other calls are short forwards that check for a missing application or manager first, so a call
 * that comes too early does nothing or gives a default. Shutdown deletes the application before it
 * purges the view.
 */
#include "platform/NativeEntry.h"

#include <vector>

#include "app/AppDelegate.h"
#include "app/AppManager.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/render/GLState.h"
#include "engine/input/GLView.h"
#include "engine/core/NotificationCenter.h"
#include "ui/QdLayer.h"

namespace {
void* g_javaVM = nullptr;
// The list is a function-local static, built on first use, so a hook may be registered during the
// static initialization of another source file without depending on the order of initialization.
std::vector<SurfaceReloadHook>& reloadHooks() {
  static std::vector<SurfaceReloadHook> hooks;
  return hooks;
}
vantelo::AppManager* manager() { return vantelo::AppManager::sharedAppManager(); }
}  // namespace

int NativeOnLoad(void* javaVM) {
  g_javaVM = javaVM;
  return 0x00010004;
}

void NativeAddSurfaceReloadHook(SurfaceReloadHook hook) {
  if (hook) reloadHooks().push_back(hook);
}

void NativeSurfaceCreated(int width, int height) {
  // The shared view tells a first launch from a surface that came back. It must exist before
  // run(), since a second call would otherwise build a second application.
  if (!engine::sharedGLView()) {
    engine::createSharedGLView(static_cast<float>(width), static_cast<float>(height));
    auto* app = new vantelo::AppDelegate();
    app->run();
    engine::Director::getInstance()->startAnimation();
    return;
  }
  // The surface was lost and made again: every GL object is gone with the old context. A new
  // context generation drops the cached state; programs rebuild and textures upload again from
  // the pixels they keep, on first use.
  engine::gl::beginContextGeneration();
  // The hooks run after the new generation has begun, so what they reload belongs to the new
  // context; the foreground notification goes out last.
  for (SurfaceReloadHook hook : reloadHooks()) hook();
  engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
}

void NativeEnterBackground() {
  if (engine::Application* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void NativeEnterForeground() {
  if (engine::Application* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

std::string NativeFirstSceneName() {
  // The cast relies on NativeSurfaceCreated, which makes the application object as an AppDelegate.
  auto* app = static_cast<vantelo::AppDelegate*>(engine::Application::getInstance());
  return app ? app->getFirstSceneName() : std::string();
}

void NativeShutdown() {
  delete engine::Application::getInstance();
  engine::purgeSharedGLView();
}

void NativeContinueGame(bool flag) { continueAndroidAgree = flag; }

void NativeSetSoundMuteOn() {
  if (vantelo::AppManager* app = manager()) {
    app->setMusicOn(false);
    app->setSoundOn(false);
  }
}

void NativeSetSoundMuteOff() {
  if (vantelo::AppManager* app = manager()) {
    app->setMusicOn(true);
    app->setSoundOn(true);
  }
}

void NativeSetSoundResume() {
  // Resumes only when the pause flag is set and then clears it, so a repeated call has no effect.
  if (!g_pauseApp) return;
  if (vantelo::AppManager* app = manager()) app->soundResume();
  g_pauseApp = false;
}

void NativeGoEnd() { engine::Director::getInstance()->end(); }

void NativeCountryCode(int code) { m_bIsKor = code == 1; }

void NativeSetCloudReset(bool flag) {
  if (vantelo::AppManager* app = manager()) app->setCloudRest(flag);
}

bool NativeGetCloudReset() {
  vantelo::AppManager* app = manager();
  return app ? app->getCloudRest() : false;
}

void NativeSetPause() {
  vantelo::AppManager* app = manager();
  if (engine::Director::getInstance()->getRunningScene() && app && app->getMainLayer())
    app->getMainLayer()->onPause();
}

void NativeQdPlayGameMessageEnd(const std::string& message) {
  // Only queues the text; the manager's pump hands it to the game on a later tick, so the host may
  // call this from its own thread.
  vantelo::AppManager::appendQdPlayGameMessage(message);
}
