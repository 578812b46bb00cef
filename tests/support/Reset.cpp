#include "support/Reset.h"

#include "app/AppFlags.h"
#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/MoreManager.h"
#include "app/SceneFactory.h"
#include "app/VarList.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Mat4.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/UserDefault.h"
#include "engine/render/DrawPrimitives.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLState.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/TextureCache.h"
#include "platform/bridge/HostBridge.h"
#include "platform/entry/NativeEntry.h"
#include "render/FontCache.h"
#include "ui/UiSound.h"
#include "utils/SeedCipher.h"
#include "utils/UThread.h"
#include "utils/utils.h"

namespace caromtest {

namespace {

// The objects that own others, in the order the launch's own teardown (AppDelegate's destructor)
// lets them go: sound first, the application manager before what it uses, the director after
// every scene owner. Asking for a purged manager meanwhile gives null instead of a new one.
void releaseOwners() {
  // Objects a test made and dropped leave while the director they unschedule from still exists.
  engine::AutoreleasePool::getInstance().clear();
  // A launched application runs the launch's teardown itself; then the host's view goes.
  delete engine::Application::getInstance();
  engine::purgeSharedGLView();

  vantelo::MoreManager::closeDownloadConnection();
  engine::AudioEngine::end();
  vantelo::AppManager::purgeSharedAppManager();
  vantelo::VarList::purgeSharedVarLIst();
  engine::HttpClient::destroyInstance();
  vantelo::CrossManager::releaseInstance();
  vantelo::MoreManager::closeInstance();
  engine::Director::destroyInstance();  // the launch only asks it to end; a new process has none
  vantelo::GdprManager::purgeGdprManager();
  vantelo::setSceneFactory(vantelo::SceneId::Agreement, nullptr);

  engine::NotificationCenter::destroyInstance();
  engine::TextureCache::destroyInstance();
  engine::BMFontConfiguration::purgeCache();
  engine::FontCache::destroyInstance();
  engine::GLProgramCache::destroyInstance();
  // Settings last: the owners above may still write them.
  engine::UserDefault::destroyInstance();
  engine::AutoreleasePool::getInstance().clear();
}

}  // namespace

void resetSingletons() {
  // A destructor of the first pass may make a singleton again (a scene's cleanup asking the audio
  // engine to stop its effects, say); the second pass finds only those.
  releaseOwners();
  releaseOwners();

  // Plain process state: flags, hooks, the generator's first seed, drawing state, files, the log.
  vantelo::AppManager::clearQdPlayGameMessages();
  vantelo::AppManager::resetSharedAppManagerForNewRun();  // the next caller may make a manager again
  setUiSoundHook(nullptr);
  setHostBridge(nullptr);
  NativeOnLoad(nullptr);  // no host VM
  g_pauseApp = false;
  continueAndroidAgree = false;
  m_bIsKor = false;
  utils::setJsonCipherKey("");
  UThread::SetCreateFunc(nullptr);
  utils::srand(1);
  engine::DrawPrimitives::reset();
  engine::MatrixStack::resetAll();
  engine::gl::resetDrawCalls();
  engine::FileUtils::getInstance()->reset();
  engine::setLogSink(nullptr);
}

}  // namespace caromtest
