// Launch, lifecycle and the native entry points, driven as the host drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/AppManager.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/MoreManager.h"
#include "app/VarList.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Label.h"
#include "launch/AppDelegate.h"
#include "platform/entry/NativeEntry.h"
#include "support/CaromTest.h"
#include "support/RecordingHost.h"
#include "ui/QdLayer.h"

namespace fs = std::filesystem;
using vantelo::AppDelegate;
using vantelo::AppManager;

namespace {

class LaunchTest : public caromtest::CaromTest {
 protected:
  LaunchTest() : caromtest::CaromTest("launch") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    fs::create_directories(m_dir / "res/mfx");
    std::ofstream(m_dir / "res/mfx/bgm.ogg") << "OggS";
    fs::copy(fs::path(CAROM_SOURCE_DIR) / "resources/raw", m_dir / "res/raw", fs::copy_options::recursive);
    setHostBridge(&m_host);
    m_host.setLanguage("en");
    m_quiet = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    if (m_bLaunched) quit();
    m_quiet.reset();
    caromtest::CaromTest::TearDown();
  }

  // One process start: fresh singletons over the same files on disk.
  AppDelegate* launch(int width, int height) {
    setHostBridge(&m_host);
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot((m_dir / "res").string());
    fu->setWritablePath((m_dir / "data").string());
    NativeSurfaceCreated(width, height);
    m_bLaunched = true;
    return static_cast<AppDelegate*>(engine::Application::getInstance());
  }
  // Process end: the host's shutdown, then everything a new process would not have. The test's log
  // capture spans its launches, so it stays installed.
  void quit() {
    NativeShutdown();
    endProcess();
    m_bLaunched = false;
  }
  int storedPlayCount() {
    engine::UserDefault ud((m_dir / "data/UserDefault.json").string());
    return ud.getIntegerForKey("plcnt", 0);
  }

  std::unique_ptr<engine::LogCapture> m_quiet;
  RecordingHost m_host;
  bool m_bLaunched = false;
};

TEST_F(LaunchTest, ScreenAndLanguageChooseTheResourceDirectories) {
  struct Case {
    int width, height;
    const char* language;
    const char* languageDir;
  } cases[] = {
      {1080, 1920, "en", "gfx/pool/en"},  {480, 800, "KO", "gfx/pool/kor"}, {720, 1280, "ko_KR", "gfx/pool/kor"},
      {480, 800, "kO", "gfx/pool/kor"},   {480, 800, "ja", "gfx/pool/ja"},  {480, 800, "JA_jp", "gfx/pool/ja"},
      {480, 800, "zh_CN", "gfx/pool/en"}, {480, 800, "zh", "gfx/pool/en"},  {480, 800, "jv", "gfx/pool/en"},
      {480, 800, "", "gfx/pool/en"},
  };
  for (const Case& c : cases) {
    m_host.setLanguage(c.language);
    // Korean launches stop at the agreement screen unless accepted; accept so all take one road.
    {
      engine::UserDefault ud((m_dir / "data/UserDefault.json").string());
      ud.setBoolForKey("agree", true);
      ASSERT_TRUE(ud.flush());
    }
    launch(c.width, c.height);
    EXPECT_NE(NativeFirstSceneName(), "AgreeScene") << c.language;
    const auto& paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_EQ(paths.size(), 2u) << c.language;
    EXPECT_EQ(paths[0], "gfx/pool/small/") << c.width << "x" << c.height;
    EXPECT_EQ(paths[1], std::string(c.languageDir) + "/") << c.language;
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getDesignResolutionSize(), engine::Size(480, 800));
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
    EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    quit();
  }
}

TEST_F(LaunchTest, LabelsTakeTheDeviceLanguage) {
  // The language picks the regional form of shared ideographs; plain "zh" reads the traditional
  // table, so its labels are drawn as in Taiwan.
  struct Case {
    const char* language;
    const char* textLanguage;
  } cases[] = {
      {"en", "en"},    {"ja", "ja"},    {"ko_KR", "ko_KR"}, {"zh_CN", "zh_CN"},
      {"zh", "zh_TW"}, {"ZH", "zh_TW"}, {"zh_TW", "zh_TW"}, {"th", "th"},
  };
  for (const Case& c : cases) {
    m_host.setLanguage(c.language);
    launch(480, 800);
    EXPECT_EQ(engine::Label::getTextLanguage(), c.textLanguage) << c.language;
    quit();
  }
}

TEST_F(LaunchTest, FirstSceneDependsOnLanguageAgreementAndConsent) {
  struct Case {
    const char* language;
    const char* country;
    bool agreed;
    const char* firstScene;
    bool appNamePassed;
  } cases[] = {
      {"en", "US", false, "Logo", true},
      {"ko", "KR", false, "AgreeScene", false},
      {"KO", "KR", false, "AgreeScene", false},
      {"ko", "KR", true, "Logo", true},
      {"de", "DE", false, "GdprScene", true},
      {"ko", "DE", false, "AgreeScene", false},  // the terms come first; consent follows them
  };
  for (const Case& c : cases) {
    fs::remove_all(m_dir / "data");
    fs::create_directories(m_dir / "data");
    if (c.agreed) {
      engine::UserDefault ud((m_dir / "data/UserDefault.json").string());
      ud.setBoolForKey("agree", true);
      ASSERT_TRUE(ud.flush());
    }
    m_host.setLanguage(c.language);
    m_host.setCountry(c.country);
    vantelo::CrossManager::getInstance()->setNotiOnKoreanAppname("");
    AppDelegate* app = launch(480, 800);
    EXPECT_EQ(app->getFirstSceneName(), c.firstScene) << c.language << "/" << c.country;
    frames(1);
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(!vantelo::CrossManager::getInstance()->getKoreanAppname().empty(), c.appNamePassed)
        << c.language << "/" << c.country;
    quit();
  }
}

TEST_F(LaunchTest, EveryLaunchCountsOnce) {
  m_host.setLanguage("ko");  // the agreement-screen launch counts too
  launch(480, 800);
  quit();
  EXPECT_EQ(storedPlayCount(), 1);
  m_host.setLanguage("en");
  launch(1080, 1920);
  quit();
  EXPECT_EQ(storedPlayCount(), 2);
}

TEST_F(LaunchTest, SoundResumesOnceAfterOneBackgroundPeriod) {
  launch(480, 800);
  frames(1);
  AppManager::sharedAppManager()->playBackgroundTrack("bgm.ogg");
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  ASSERT_TRUE(audio->isBackgroundMusicPlaying());

  NativeSetSoundResume();  // no background period yet: nothing
  EXPECT_EQ(audio->getMusicResumeCount(), 0u);

  NativeEnterBackground();
  EXPECT_TRUE(engine::Director::getInstance()->isPaused());
  EXPECT_TRUE(audio->isBackgroundMusicPaused());
  NativeEnterForeground();
  EXPECT_FALSE(engine::Director::getInstance()->isPaused());
  EXPECT_TRUE(audio->isBackgroundMusicPaused());  // music waits for the host's resume

  NativeSetSoundResume();
  NativeSetSoundResume();
  EXPECT_EQ(audio->getMusicResumeCount(), 1u);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

class PauseProbe : public QdLayer {
 public:
  void onPause() override { ++pauses; }
  void onResume() override { ++resumes; }
  int pauses = 0;
  int resumes = 0;
};

TEST_F(LaunchTest, PauseReachesOnlyARegisteredMainLayerOfARunningScene) {
  // Before any launch: no scene, no manager's main layer.
  NativeSetPause();

  launch(480, 800);
  // The first scene has not started yet: still nothing to pause.
  NativeSetPause();
  frames(1);
  AppManager* app = AppManager::sharedAppManager();
  PauseProbe* probe = new PauseProbe();  // ours until the end: frames drain the autorelease pool
  probe->init();
  app->setMainLayer(nullptr);
  NativeSetPause();
  frames(1);
  EXPECT_EQ(probe->pauses, 0);

  app->setMainLayer(probe);
  // The host's own thread hands the pause over; the main layer hears it at the next frame.
  std::thread host([] { NativeSetPause(); });
  host.join();
  EXPECT_EQ(probe->pauses, 0);
  frames(1);
  EXPECT_EQ(probe->pauses, 1);
  frames(1);
  EXPECT_EQ(probe->pauses, 1);  // once
  NativeEnterBackground();
  EXPECT_EQ(probe->pauses, 2);
  NativeEnterForeground();
  EXPECT_EQ(probe->resumes, 1);
  app->setMainLayer(nullptr);
  probe->release();
}

TEST_F(LaunchTest, HostCallsBeforeTheLaunchWaitForItAndAfterTheTeardownAreDropped) {
  // Before the launch: nothing of the game may be built on the host's thread.
  NativeSetSoundMuteOn();
  NativeSetCloudReset(true);
  EXPECT_TRUE(NativeGetCloudReset());
  NativeSetPause();
  NativeSetSoundResume();
  NativeGoEnd();
  EXPECT_EQ(AppManager::existingAppManager(), nullptr);
  EXPECT_EQ(engine::Director::current(), nullptr);
  EXPECT_FALSE(fs::exists(m_dir / "data/UserDefault.json"));

  // The launch takes them over.
  launch(480, 800);
  AppManager* app = AppManager::existingAppManager();
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->getMusicOn());
  EXPECT_FALSE(app->getSoundOn());
  EXPECT_TRUE(app->getCloudRest());

  // After the teardown the calls change nothing and say so.
  NativeShutdown();  // the fixture's quit() finishes the process end
  {
    engine::LogCapture log;
    NativeSetSoundMuteOff();
    NativeSetCloudReset(false);
    EXPECT_FALSE(NativeGetCloudReset());
    EXPECT_TRUE(log.contains("NativeSetCloudReset: the game has ended; ignored")) << log.text();
  }
  EXPECT_EQ(AppManager::existingAppManager(), nullptr);
  engine::UserDefault stored((m_dir / "data/UserDefault.json").string());
  EXPECT_TRUE(stored.getBoolForKey("clorest", false));
  EXPECT_FALSE(stored.getBoolForKey("music_on", true));
}

TEST_F(LaunchTest, HostSettingsEntryPoints) {
  launch(480, 800);
  AppManager* app = AppManager::sharedAppManager();
  NativeSetSoundMuteOn();
  EXPECT_FALSE(app->getMusicOn());
  EXPECT_FALSE(app->getSoundOn());
  NativeSetSoundMuteOff();
  EXPECT_TRUE(app->getMusicOn());
  EXPECT_TRUE(app->getSoundOn());

  NativeSetCloudReset(true);
  EXPECT_TRUE(NativeGetCloudReset());
  EXPECT_TRUE(engine::UserDefault((m_dir / "data/UserDefault.json").string()).getBoolForKey("clorest", false));
  NativeSetCloudReset(false);
  EXPECT_FALSE(NativeGetCloudReset());

  NativeContinueGame(true);
  EXPECT_TRUE(continueAndroidAgree);
  NativeContinueGame(false);
  EXPECT_FALSE(continueAndroidAgree);
  NativeCountryCode(1);
  EXPECT_TRUE(m_bIsKor);
  NativeCountryCode(82);
  EXPECT_FALSE(m_bIsKor);

  EXPECT_EQ(NativeOnLoad(nullptr), 0x00010004);

  std::thread host([] { NativeGoEnd(); });
  host.join();
  EXPECT_FALSE(engine::Director::getInstance()->isEnded()) << "ends on the engine thread, at the next frame";
  frames(1);
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

}  // namespace
