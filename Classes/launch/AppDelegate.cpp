/*
 * Brings the game up, chooses its first scene and takes the shared managers down again.
 * applicationDidFinishLaunching sets up the view, registers the scene makers, picks the resource
 * folders by frame height and device language, and then runs the terms, consent or logo scene. The
 * background and foreground handlers pause and resume the director and pass the event on to the
 * main layer.
 */
#include "launch/AppDelegate.h"

#include <strings.h>

#include <cstdio>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/ImageDownloader.h"
#include "app/MoreManager.h"
#include "app/ResourceLayout.h"
#include "app/SceneFactory.h"
#include "app/VarList.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/render/Label.h"
#include "launch/AgreeScene.h"
#include "launch/GdprScene.h"
#include "menus/Logo.h"
#include "menus/TitleScene.h"
#include "scene/Ball3PlayScene.h"
#include "ui/QdLayer.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 800.0f;

// Text shorter than n never matches, so "k" is not taken for "ko". What follows the first n
// characters is ignored, so "ko_KR" is.
bool startsWithNoCase(const std::string& text, const char* prefix, size_t n) {
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The terms and consent scenes put their name on the layer, not on the scene that holds it, so the
// first named child is preferred to the scene's own name.
std::string sceneNameOf(engine::Scene* scene) {
  if (!scene) return "";
  for (engine::Node* child : scene->getChildren())
    if (!child->getName().empty()) return child->getName();
  return scene->getName();
}

}  // namespace

namespace {
Resource screenResource(const char* folder) {
  Resource r{engine::Size(480, 800), {}};
  std::snprintf(r.directory, sizeof r.directory, "%s", folder);
  return r;
}
}  // namespace

// All three hold the same size and folder, so the choice by height changes neither the search path
// nor the scale factor, which is 800 / 800 = 1.
const Resource mediumResource = screenResource(layout::kScreenFolder);
const Resource largeResource = screenResource(layout::kScreenFolder);
const Resource smallResource = screenResource(layout::kScreenFolder);

// Both comparisons are strict: with the sizes at 800, a frame 801 high gets the large entry and
// one of exactly 800 the small one.
const Resource& screenResourceForHeight(float frameHeight) {
  if (frameHeight > mediumResource.size.height) return largeResource;
  if (frameHeight > smallResource.size.height) return mediumResource;
  return smallResource;
}

// The first matching entry wins, so the table's order counts when two codes could match the same
// language.
const char* languageDirectoryFor(const std::string& language) {
  for (const layout::LanguageFolder& e : layout::kLanguageFolders) {
    // "zh_CN" needs both the two-letter language and the five-character region form.
    if (e.compareLength > 2) {
      if (startsWithNoCase(language, e.code, 2) && startsWithNoCase(language, e.code, e.compareLength)) return e.folder;
      continue;
    }
    if (startsWithNoCase(language, e.code, e.compareLength)) return e.folder;
  }
  return layout::kDefaultLanguageFolder;
}

namespace {
// The language of the texts the labels show: the device's, with a plain "zh" (which reads the
// traditional table) as Taiwan's.
std::string textLanguageFor(const std::string& language) {
  if (language.size() == 2 && startsWithNoCase(language, "zh", 2)) return "zh_TW";
  return language;
}
}  // namespace

AppDelegate::AppDelegate() {
  continueAndroidAgree = false;
  g_pauseApp = false;
}

// The order matters when a step is added: a manager must not be used below the line that releases
// it. The director ends only after the audio engine and the HTTP client are gone.
AppDelegate::~AppDelegate() {
  MoreManager::closeDownloadConnection();
  engine::AudioEngine::end();
  AppManager::purgeSharedAppManager();
  VarList::purgeSharedVarLIst();
  engine::HttpClient::destroyInstance();
  CrossManager::releaseInstance();
  MoreManager::closeInstance();
  engine::Director::getInstance()->end();
  GdprManager::purgeGdprManager();
  setSceneFactory(SceneId::Agreement, nullptr);
}

// Only stores the makers; a scene is built when its maker is called.
void AppDelegate::registerSceneFactories() {
  setSceneFactory(SceneId::Agreement, [] { return AgreeScene::scene(); });
  setSceneFactory(SceneId::Title, [] { return TitleScene::scene(); });
  Ball3PlayScene::setTitleSceneMaker([] { return TitleScene::scene(); });
  // The notice picture is fetched as soon as the server names it.
  VarList::getInstance()->setDownloadImageFunc(
      [](const std::string& url, const std::string& name) { ImageDownloader::download(url, name, nullptr); });
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = engine::sharedGLView();
  if (!view) view = engine::createSharedGLView(kDesignWidth, kDesignHeight);
  director->setOpenGLView(view);
  director->setProjection(engine::Projection::TwoD);

  // Kept for the resource choice below, which goes by the real frame height and not by the 800 of
  // the design.
  const engine::Size frame = view->getFrameSize();
  view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
  director->setProjection(engine::Projection::TwoD);

  registerSceneFactories();
  AppManager::sharedAppManager();
  engine::HttpClient::getInstance();
  utils::srand();

  engine::FileUtils* files = engine::FileUtils::getInstance();
  const Resource& screen = screenResourceForHeight(frame.height);
  files->addSearchPath(screen.directory);
  director->setContentScaleFactor(screen.size.height / kDesignHeight);

  const std::string language = VarList::getInstance()->getSVR_VAR_Language();
  files->addSearchPath(languageDirectoryFor(language));
  // Set before the first scene is created below, as its labels are built during creation.
  engine::Label::setTextLanguage(textLanguageFor(language));

  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);

  AppManager* app = AppManager::sharedAppManager();
  app->setPlayCnt(app->getPlayCnt() + 1);

  GdprManager* gdpr = GdprManager::getInstance();
  // Runs before getShowConsent is read, either below or, on the terms route, later in
  // AgreeScene::agreeEndTime.
  gdpr->checkGdprOn();

  engine::Scene* first = nullptr;
  // "ko_KR" without a stored acceptance opens the terms, which then lead to consent or logo
  // themselves. Once accepted, or with "en_US", the consent question decides at once.
  if (startsWithNoCase(language, "ko", 2) && !app->getAgree()) {
    first = AgreeScene::scene();
  } else {
    CrossManager::getInstance()->setNotiOnKoreanAppname(app->getstringData("appname"));
    first = gdpr->getShowConsent() ? GdprScene::scene() : Logo::scene();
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
  director->pause();
  engine::AudioEngine::getInstance()->pauseBackgroundMusic();
  engine::AudioEngine::getInstance()->pauseAllEffects();
  AppManager* app = AppManager::sharedAppManager();
  // The layer is told only while a scene runs and a main layer is set.
  if (director->getRunningScene() && app && app->getMainLayer()) app->getMainLayer()->onPause();
}

void AppDelegate::applicationWillEnterForeground() {
  engine::Director* director = engine::Director::getInstance();
  // Stopping first makes the start below a restart, even if the loop was still running.
  director->stopAnimation();
  director->resume();
  director->startAnimation();
  AppManager* app = AppManager::sharedAppManager();
  // Comes last so that the layer resumes after the director has been restarted.
  if (director->getRunningScene() && app && app->getMainLayer()) app->getMainLayer()->onResume();
}

}  // namespace vantelo
