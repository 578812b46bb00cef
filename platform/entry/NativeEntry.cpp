#include "platform/entry/NativeEntry.h"

#include <atomic>
#include <vector>

#include "app/AppManager.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/GLView.h"
#include "engine/render/GLState.h"
#include "launch/AppDelegate.h"
#include "match/Ball3AutoPlayer.h"
#include "ui/QdLayer.h"

namespace {
void* g_javaVM = nullptr;
std::vector<SurfaceReloadHook>& reloadHooks() {
  static std::vector<SurfaceReloadHook> hooks;
  return hooks;
}
// The host may call before the launch has made the manager, or after the teardown: the manager is
// never made here (that would load sounds, strings and the save file on the host's thread).
// Calls before the launch are kept and handed over when it is done; calls after the teardown are
// dropped with a line in the log.
vantelo::AppManager* manager(const char* call) {
  vantelo::AppManager* app = vantelo::AppManager::existingAppManager();
  if (!app && vantelo::AppManager::wasPurged()) engine::log("%s: the game has ended; ignored", call);
  return app;
}

enum Pending : int { kNone = -1, kOff = 0, kOn = 1 };
std::atomic<int> g_pendingMute{kNone};
std::atomic<int> g_pendingCloudReset{kNone};

void applyPendingCalls(vantelo::AppManager* app) {
  const int mute = g_pendingMute.exchange(kNone);
  if (mute != kNone) {
    app->setMusicOn(mute == kOff);
    app->setSoundOn(mute == kOff);
  }
  const int cloud = g_pendingCloudReset.exchange(kNone);
  if (cloud != kNone) app->setCloudRest(cloud == kOn);
}

bool beforeLaunch() { return !vantelo::AppManager::existingAppManager() && !vantelo::AppManager::wasPurged(); }
}  // namespace

int NativeOnLoad(void* javaVM) {
  g_javaVM = javaVM;
  return 0x00010004;
}

void NativeAddSurfaceReloadHook(SurfaceReloadHook hook) {
  if (hook) reloadHooks().push_back(hook);
}

void NativeSurfaceCreated(int width, int height) {
  if (!engine::sharedGLView()) {
    engine::createSharedGLView(static_cast<float>(width), static_cast<float>(height));
    auto* app = new vantelo::AppDelegate();
    app->run();
    if (vantelo::AppManager* manager = vantelo::AppManager::existingAppManager()) applyPendingCalls(manager);
    engine::Director::getInstance()->startAnimation();
    return;
  }
  // The surface was lost and made again: every GL object is gone with the old context. A new
  // context generation drops the cached state; programs rebuild and textures upload again from
  // the pixels they keep, on first use.
  engine::gl::beginContextGeneration();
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
  auto* app = static_cast<vantelo::AppDelegate*>(engine::Application::getInstance());
  return app ? app->getFirstSceneName() : std::string();
}

void NativeShutdown() {
  // A computer's search under way stops first: the teardown's saves then have the cores.
  vantelo::Ball3AutoPlayer::cancelAllSearches();
  delete engine::Application::getInstance();
  engine::purgeSharedGLView();
}

void NativeContinueGame(bool flag) { continueAndroidAgree = flag; }

void NativeSetSoundMuteOn() {
  if (beforeLaunch()) {
    g_pendingMute = kOn;
  } else if (vantelo::AppManager* app = manager("NativeSetSoundMuteOn")) {
    app->setMusicOn(false);
    app->setSoundOn(false);
  }
}

void NativeSetSoundMuteOff() {
  if (beforeLaunch()) {
    g_pendingMute = kOff;
  } else if (vantelo::AppManager* app = manager("NativeSetSoundMuteOff")) {
    app->setMusicOn(true);
    app->setSoundOn(true);
  }
}

void NativeSetSoundResume() {
  if (!g_pauseApp) return;
  if (vantelo::AppManager* app = manager("NativeSetSoundResume")) app->soundResume();
  g_pauseApp = false;
}

// The host calls these on a thread of its own, possibly in the middle of a frame: they act on the
// scene graph at the start of the next frame, on the engine thread.
void NativeGoEnd() {
  if (!engine::Director::current()) {
    engine::log("NativeGoEnd: nothing is running; ignored");
    return;
  }
  engine::Director::runOnNextFrame([] {
    if (engine::Director* director = engine::Director::current()) director->end();
  });
}

void NativeCountryCode(int code) { m_bIsKor = code == 1; }

void NativeSetCloudReset(bool flag) {
  if (beforeLaunch())
    g_pendingCloudReset = flag ? kOn : kOff;
  else if (vantelo::AppManager* app = manager("NativeSetCloudReset"))
    app->setCloudRest(flag);
}

bool NativeGetCloudReset() {
  if (beforeLaunch()) return g_pendingCloudReset.load() == kOn;
  vantelo::AppManager* app = manager("NativeGetCloudReset");
  return app ? app->getCloudRest() : false;
}

void NativeSetPause() {
  if (!manager("NativeSetPause") || !engine::Director::current()) return;  // nothing running to pause
  engine::Director::runOnNextFrame([] {
    vantelo::AppManager* app = vantelo::AppManager::existingAppManager();
    engine::Director* director = engine::Director::current();
    if (director && director->getRunningScene() && app && app->getMainLayer()) app->getMainLayer()->onPause();
  });
}

void NativeQdPlayGameMessageEnd(const std::string& message) { vantelo::AppManager::appendQdPlayGameMessage(message); }
