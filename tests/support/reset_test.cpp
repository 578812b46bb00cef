// The reset brings a whole launched game back to what a new process finds, and the fixture leaves
// nothing of a test behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppFlags.h"
#include "app/AppManager.h"
#include "app/SceneFactory.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "platform/bridge/Bridge.h"
#include "platform/entry/NativeEntry.h"
#include "support/CaromTest.h"
#include "support/RecordingHost.h"
#include "ui/UiSound.h"
#include "utils/utils.h"

namespace fs = std::filesystem;

namespace {

class ResetTest : public caromtest::CaromTest {
 protected:
  ResetTest() : caromtest::CaromTest("reset") {}
};

TEST_F(ResetTest, ALaunchedGameLeavesNothingBehind) {
  engine::LogCapture quiet;  // the launch logs what it misses; still installed when the reset comes
  fs::copy(fs::path(CAROM_SOURCE_DIR) / "resources/raw", m_resDir / "raw", fs::copy_options::recursive);
  RecordingHost host;
  host.setLanguage("en");
  setHostBridge(&host);
  NativeSurfaceCreated(480, 800);
  frames(2);
  ASSERT_NE(engine::Application::getInstance(), nullptr);
  ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
  // State the game and a test leave lying about.
  vantelo::AppManager::appendQdPlayGameMessage("{}");
  g_pauseApp = continueAndroidAgree = m_bIsKor = true;
  int uiSounds = 0;
  setUiSoundHook([&uiSounds](const std::string&) { ++uiSounds; });
  utils::srand(99);

  caromtest::resetSingletons();

  EXPECT_EQ(engine::Application::getInstance(), nullptr);
  EXPECT_EQ(engine::sharedGLView(), nullptr);
  EXPECT_EQ(engine::Director::current(), nullptr) << "a teardown made a director again";
  EXPECT_EQ(getDeviceLanguage(), "") << "the host is still installed";
  EXPECT_FALSE(g_pauseApp || continueAndroidAgree || m_bIsKor);
  EXPECT_EQ(vantelo::AppManager::getQdPlayGameMessageCount(), 0u);
  EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().size(), 0u);
  EXPECT_NE(engine::FileUtils::getInstance()->getResourceRoot(), m_resDir.string() + "/");
  EXPECT_EQ(utils::rand(), 0x49616E47u);  // the generator's first value in a new process
  playUiSound("BTN_CLICK");
  EXPECT_EQ(uiSounds, 0);
  EXPECT_FALSE(engine::setLogSink(nullptr)) << "the log still goes to a sink left behind";
  {
    engine::LogCapture log;
    EXPECT_EQ(vantelo::createScene(vantelo::SceneId::Agreement), nullptr);
    EXPECT_TRUE(log.contains("no scene registered"));
  }
  // A manager may be made again, as in a new process.
  engine::FileUtils::getInstance()->setResourceRoot(m_resDir.string());
  engine::FileUtils::getInstance()->setWritablePath(m_dataDir.string());
  EXPECT_NE(vantelo::AppManager::sharedAppManager(), nullptr);
}

// What a fixture's constructor makes lives into the test; the world it finds is still fresh.
class ConstructedTest : public ResetTest {
 protected:
  engine::Node* m_pNode = engine::Node::create();
};

TEST_F(ConstructedTest, ObjectsOfTheConstructorSurviveTheResetBeforeTheTest) {
  EXPECT_EQ(m_pNode->getReferenceCount(), 1u);
  EXPECT_EQ(engine::Director::current(), nullptr);
  EXPECT_EQ(engine::FileUtils::getInstance()->getResourceRoot(), m_resDir.string() + "/");
}

}  // namespace
