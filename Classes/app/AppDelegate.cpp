/*
 * Carries the application from launch to exit and picks the scene it opens with. Launching sets up
 * the view, registers the agreement scene, creates the managers, adds resource folders chosen from
 * frame height and language, and then runs the agreement, consent or logo scene. The background
 * and foreground callbacks pause and resume the director and pass the event on to the main layer
 * held by AppManager. The destructor takes the shared objects down in a fixed order, AppManager
 * going before the director whose scheduler it still uses.
 */
#include "app/AppDelegate.h"

#include <strings.h>

#include "app/AgreeScene.h"
#include "app/SceneFactory.h"
#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/GdprScene.h"
#include "app/MoreManager.h"
#include "app/VarList.h"
#include "engine/io/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/input/GLView.h"
#include "engine/io/HttpClient.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "pool/Logo.h"
#include "ui/QdLayer.h"
#include "utils/utils.h"


namespace vantelo {

namespace {

constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 800.0f;

struct LanguageEntry {
  const char* code;
  size_t compareLength;  // characters compared, without regard to case
  const char* directory;
};

// Looked up in this order; the first match wins, no match gives the default directory.
const LanguageEntry kLanguages[] = {
    {"ko", 2, "gfx/pool/kor"}, {"ja", 2, "gfx/pool/ja"}, {"zh_CN", 5, "gfx/pool/en"},
    {"zh", 2, "gfx/pool/en"},  {"es", 2, "gfx/pool/en"}, {"ru", 2, "gfx/pool/en"},
    {"pt", 2, "gfx/pool/en"},  {"de", 2, "gfx/pool/en"}, {"fr", 2, "gfx/pool/en"},
    {"it", 2, "gfx/pool/en"},  {"th", 2, "gfx/pool/en"}, {"in", 2, "gfx/pool/en"},
    {"vi", 2, "gfx/pool/en"},  {"hi", 2, "gfx/pool/en"}, {"tr", 2, "gfx/pool/en"},
};
const char* const kDefaultLanguageDirectory = "gfx/pool/en";

bool startsWithNoCase(const std::string& text, const char* prefix, size_t n) {
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// AgreeScene names its layer and not the scene around it, so the first named child is preferred; a
// null scene gives an empty text.
std::string sceneNameOf(engine::Scene* scene) {
  if (!scene) return "";
  for (engine::Node* child : scene->getChildren())
    if (!child->getName().empty()) return child->getName();
  return scene->getName();
}

}  // namespace

const Resource mediumResource = {engine::Size(480, 800), "gfx/pool/small"};
const Resource largeResource = {engine::Size(480, 800), "gfx/pool/small"};
const Resource smallResource = {engine::Size(480, 800), "gfx/pool/small"};

const Resource& screenResourceForHeight(float frameHeight) {
  // The comparison is strict: a frame 1280 high takes largeResource, one exactly 800 high takes
  // smallResource.
  if (frameHeight > mediumResource.size.height) return largeResource;
  if (frameHeight > smallResource.size.height) return mediumResource;
  return smallResource;
}

const char* languageDirectoryFor(const std::string& language) {
  for (const LanguageEntry& e : kLanguages) {
    // "zh_CN" needs both the two-letter language and the five-character region form.
    if (e.compareLength > 2) {
      if (startsWithNoCase(language, e.code, 2) && startsWithNoCase(language, e.code, e.compareLength))
        return e.directory;
      continue;
    }
    // Only the prefix counts: "ko", "KO_KR" and "kor" all give gfx/pool/kor, while "k" or an empty
    // text is too short and ends at the default.
    if (startsWithNoCase(language, e.code, e.compareLength)) return e.directory;
  }
  return kDefaultLanguageDirectory;
}

AppDelegate::AppDelegate() {
  // These flags belong to the process, so a later delegate would otherwise start with the values
  // an earlier one left.
  continueAndroidAgree = false;
  g_pauseApp = false;
}

AppDelegate::~AppDelegate() {
  MoreManager::closeDownloadConnection();
  engine::AudioEngine::end();
  // Must come before the director ends: the teardown hooks run here, and the manager's destructor
  // unschedules its timers through the director.
  AppManager::purgeSharedAppManager();
  VarList::purgeSharedVarLIst();
  engine::HttpClient::destroyInstance();
  CrossManager::releaseInstance();
  MoreManager::closeInstance();
  engine::Director::getInstance()->end();
  GdprManager::purgeGdprManager();
  setSceneFactory(SceneId::Agreement, nullptr);
}

void AppDelegate::registerSceneFactories() {
  // Lets AppManager::checkAndroidAgree() open this scene by its id, without knowing the class.
  setSceneFactory(SceneId::Agreement, [] { return AgreeScene::scene(); });
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = engine::sharedGLView();
  if (!view) view = engine::createSharedGLView(kDesignWidth, kDesignHeight);
  director->setOpenGLView(view);
  director->setProjection(engine::Projection::TwoD);

  const engine::Size frame = view->getFrameSize();
  view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
  director->setProjection(engine::Projection::TwoD);

  registerSceneFactories();
  // The first call builds the manager; its init() also runs VarList's setInitVar(), which
  // therefore precedes the language read below.
  AppManager::sharedAppManager();
  engine::HttpClient::getInstance();
  utils::srand();

  engine::FileUtils* files = engine::FileUtils::getInstance();
  const Resource& screen = screenResourceForHeight(frame.height);
  files->addSearchPath(screen.directory);
  director->setContentScaleFactor(screen.size.height / kDesignHeight);

  const std::string language = VarList::getInstance()->getSVR_VAR_Language();
  files->addSearchPath(languageDirectoryFor(language));

  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);

  AppManager* app = AppManager::sharedAppManager();
  app->setPlayCnt(app->getPlayCnt() + 1);

  GdprManager* gdpr = GdprManager::getInstance();
  gdpr->checkGdprOn();

  engine::Scene* first = nullptr;
  // A "ko_KR" player who has not agreed gets the agreement scene; otherwise the consent flag
  // decides between the consent and logo scenes.
  if (startsWithNoCase(language, "ko", 2) && !app->getAgree()) {
    first = AgreeScene::scene();
  } else {
    CrossManager::getInstance()->setNotiOnKoreanAppname(app->getstringData("appname"));
    first = gdpr->m_bShowConsent ? GdprScene::scene() : Logo::scene();
  }
  director->runWithScene(first);
  m_strFirstScene = sceneNameOf(first);
  engine::log("launch: first scene %s", m_strFirstScene.c_str());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  g_pauseApp = true;
  engine::Director* director = engine::Director::getInstance();
  director->stopAnimation();
  // Paused before onPause() runs: AppManager's saves test isPaused(), so one that the layer asks
  // for there is on disk before this callback returns.
  director->pause();
  engine::AudioEngine::getInstance()->pauseBackgroundMusic();
  engine::AudioEngine::getInstance()->pauseAllEffects();
  AppManager* app = AppManager::sharedAppManager();
  if (director->getRunningScene() && app && app->getMainLayer()) app->getMainLayer()->onPause();
}

// g_pauseApp and the background music are left as they are here; only the director and the main
// layer are resumed.
void AppDelegate::applicationWillEnterForeground() {
  engine::Director* director = engine::Director::getInstance();
  director->stopAnimation();
  director->resume();
  director->startAnimation();
  AppManager* app = AppManager::sharedAppManager();
  if (director->getRunningScene() && app && app->getMainLayer()) app->getMainLayer()->onResume();
}

}  // namespace vantelo
