/*
 * Exercises AppManager from first use to purge: what it loads at start, then sounds, settings, the
 * clock, downloaded pictures, vibration and the listener list, and finally its static message
 * queue. The fixture tests put files or settings in place where they matter, create the manager
 * with sharedAppManager(), and then look at files on disk, a freshly opened settings store or the
 * calls recorded by the host. A purge is final within a test, because the manager is not created
 * again after it. The queue tests need no manager, but the queue is shared static state, so they
 * clear it before use and leave it empty.
 */
#include <gmock/gmock.h>

#include <functional>
#include <thread>
#include <vector>

#include "AppTestEnv.h"
#include "app/SaveData.h"
#include "engine/core/Scheduler.h"
#include "multiplayer/PlayerDataInfo.h"

using apptest::AppEnv;
using vantelo::AppManager;
namespace fs = std::filesystem;

namespace {

// Does not create the manager itself, so that a test can write its save file, settings or sounds
// before the first sharedAppManager() call reads them.
class AppManagerTest : public AppEnv {};

TEST_F(AppManagerTest, SharedManagerIsCreatedOnceAndNeverAgainAfterPurge) {
  AppManager* first = AppManager::sharedAppManager();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AppManager::sharedAppManager(), first);

  AppManager::purgeSharedAppManager();
  EXPECT_EQ(AppManager::sharedAppManager(), nullptr);
  // Asked a second time because the refusal has to last; the first null must not reset anything
  // that would let the next call create a manager.
  EXPECT_EQ(AppManager::sharedAppManager(), nullptr);
}

TEST_F(AppManagerTest, InitLoadsProfilesFromSaveDataAndSetsStartFlags) {
  std::string saved = "{ \"m_win3\": 4, \"m_lose3\": 3, \"m_win4\": 2, \"m_lose4\": 1 }";
  // The save file is stored masked, and the masking works in place on the string, so it has to
  // come before the write.
  vantelo::maskSaveBytes(saved);
  apptest::writeFile(m_writable / "qdgames.sav", saved);
  // Stored as false on purpose: the true read back below can then only come from init() switching
  // it on, not from a default.
  engine::UserDefault::getInstance()->setBoolForKey("ytbshwn", false);

  AppManager* app = AppManager::sharedAppManager();
  ASSERT_NE(app->getMyInfo(), nullptr);
  EXPECT_EQ(app->getMyInfo()->getWin3(), 4);
  EXPECT_EQ(app->getMyInfo()->getLose3(), 3);
  EXPECT_EQ(app->getMyInfo()->getWin4(), 2);
  EXPECT_EQ(app->getMyInfo()->getLose4(), 1);
  EXPECT_TRUE(app->getYoutubeShowOn());
  EXPECT_FALSE(app->isSignedIn() || app->isLoginInvited() || app->isPlayShown() || app->isTitleShown());
  ASSERT_NE(app->getQdPlayGameListener(), nullptr);
  // The manager listens to itself from the start, ahead of any scene that registers later.
  EXPECT_THAT(*app->getQdPlayGameListener(), ::testing::ElementsAre(app));

  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  EXPECT_TRUE(scheduler->isScheduled("AppManager::tick", app));
  EXPECT_TRUE(scheduler->isScheduled("AppManager::gameMessageTimer", app));
  AppManager::purgeSharedAppManager();
  // From the purge on, app is only a key for looking up the timer and must not be used as an
  // object. A timer left scheduled would call into a destroyed manager.
  EXPECT_FALSE(scheduler->isScheduled("AppManager::tick", app));
}

TEST_F(AppManagerTest, SoundEffectsFollowTheSettingAndStopAfterUnload) {
  // Must come before the manager is created: the test never calls soundLoad(), so the sounds have
  // to be there when the manager starts.
  installSounds();
  AppManager* app = AppManager::sharedAppManager();

  app->setSoundOn(false);
  // An id of 0 means that nothing was played. The name is a valid one, so the setting alone causes
  // the silence.
  EXPECT_EQ(app->playSoundEffect("BTN_CLICK"), 0u);

  app->setSoundOn(true);
  const unsigned id = app->playSoundEffect("BTN_CLICK");
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(engine::AudioEngine::getInstance()->isEffectActive(id));
  EXPECT_EQ(app->playSoundEffect("NOT_IN_CATALOGUE"), 0u);

  EXPECT_TRUE(app->soundUnLoad());
  // The sound setting is still on, so the zeros come from the unloading and not from the switch
  // tested above.
  for (const char* name : {"BTN_CLICK", "POP_WARN", "WIN"}) EXPECT_EQ(app->playSoundEffect(name), 0u) << name;
}

TEST_F(AppManagerTest, MissingSoundCatalogueLeavesEverythingSilent) {
  AppManager* app = AppManager::sharedAppManager();
  // Loading reports the failure by its result, and playing afterwards is harmless and yields 0.
  // Unloading is false too, as there is nothing loaded to give up.
  EXPECT_FALSE(app->soundLoad());
  EXPECT_EQ(app->playSoundEffect("BTN_CLICK"), 0u);
  EXPECT_FALSE(app->soundUnLoad());
}

TEST_F(AppManagerTest, SettingsHaveTheirDefaults) {
  AppManager* app = AppManager::sharedAppManager();
  // init() switches the video link on at every start; the rest are untouched defaults.
  EXPECT_TRUE(app->getMusicOn());
  EXPECT_TRUE(app->getSoundOn());
  EXPECT_FALSE(app->getAgree());
  EXPECT_FALSE(app->getCloudRest());
  EXPECT_EQ(app->getReviewPlayCnt(), 0);
  EXPECT_FALSE(app->getReviewClicked());
  EXPECT_FALSE(app->getAchivRegistered(3));
  EXPECT_EQ(app->getPlayCnt(), 0);
}

TEST_F(AppManagerTest, EverySettingIsOnDiskAsSoonAsItIsSet) {
  AppManager* app = AppManager::sharedAppManager();
  // A row pairs a setter on the manager with a check on a separate store, and names the key under
  // which the value must be found.
  struct Case {
    const char* key;
    std::function<void()> set;
    std::function<void(engine::UserDefault&)> check;
  };
  // The checks for values set to false read with a default of true, so a key that was never
  // written fails instead of passing by accident.
  const std::vector<Case> cases = {
      {"music_on", [&] { app->setMusicOn(false); },
       [](engine::UserDefault& d) { EXPECT_FALSE(d.getBoolForKey("music_on", true)); }},
      {"snd_on", [&] { app->setSoundOn(false); },
       [](engine::UserDefault& d) { EXPECT_FALSE(d.getBoolForKey("snd_on", true)); }},
      {"agree", [&] { app->setAgree(true); }, [](engine::UserDefault& d) { EXPECT_TRUE(d.getBoolForKey("agree")); }},
      {"clorest", [&] { app->setCloudRest(true); },
       [](engine::UserDefault& d) { EXPECT_TRUE(d.getBoolForKey("clorest")); }},
      {"reviewplay", [&] { app->setReviewPlayCnt(7); },
       [](engine::UserDefault& d) { EXPECT_EQ(d.getIntegerForKey("reviewplay"), 7); }},
      {"reviewclick", [&] { app->setReviewClicked(true); },
       [](engine::UserDefault& d) { EXPECT_TRUE(d.getBoolForKey("reviewclick")); }},
      {"ytbshwn", [&] { app->setYoutubeShowOn(false); },
       [](engine::UserDefault& d) { EXPECT_FALSE(d.getBoolForKey("ytbshwn", true)); }},
      {"USERACHIV12", [&] { app->setAchivRegistered(12, true); },
       [](engine::UserDefault& d) { EXPECT_TRUE(d.getBoolForKey("USERACHIV12")); }},
      {"plcnt", [&] { app->setPlayCnt(42); },
       [](engine::UserDefault& d) { EXPECT_EQ(d.getIntegerForKey("plcnt"), 42); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.set();
    engine::UserDefault second(settingsPath());  // reads the file as another process would
    // Tells a stored value from a default, which the check by itself could not do when the two are
    // equal.
    EXPECT_TRUE(second.hasKey(c.key));
    c.check(second);
  }
  EXPECT_TRUE(app->getAchivRegistered(12));
  // The achievement number is part of the key, so registering 12 must not make 1 look registered.
  EXPECT_FALSE(app->getAchivRegistered(1));
}

TEST_F(AppManagerTest, ClockAdvancesInWholeMillisecondsPerTick) {
  AppManager* app = AppManager::sharedAppManager();
  app->setSvrTimeMs(1000);
  // The setter takes seconds and the getter gives milliseconds.
  EXPECT_EQ(app->getSvrTimeMs(), 1000000);
  // A sixtieth of a second is 16.67 ms and each tick adds the whole part only, so sixty ticks add
  // 60 * 16 = 960 ms, not 1000.
  for (int i = 0; i < 60; ++i) app->tick(1.0f / 60.0f);
  EXPECT_EQ(app->getSvrTimeMs(), 1000000 + 960);

  app->setSvrTimeMs(951782400);  // 2000-02-29 00:00:00
  const utils::_timeData t = app->getTime();
  EXPECT_EQ(t.year, 2000);
  // Months count from 0, so February is 1, while days count from 1.
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 29);
}

TEST_F(AppManagerTest, DownloadedPicturesAndTheirListAreDeleted) {
  AppManager* app = AppManager::sharedAppManager();
  EXPECT_EQ(AppManager::downImgPath("promo_a.png"), (m_writable / "downimg" / "promo_a.png").string());
  apptest::writeFile(m_writable / "downimg" / "promo_a.png", "a");
  apptest::writeFile(m_writable / "downimg" / "promo_b.webp", "b");
  // Each call appends the name and a comma to the list file, which is why the unmasked text below
  // ends in a comma.
  app->addDownImgFiles("promo_a.png");
  app->addDownImgFiles("promo_b.webp");

  std::string list = apptest::readFile(m_writable / "kdownlist.lst");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.find("promo_a"), std::string::npos) << "the list is stored masked";
  // Masking is its own inverse: applying it again to the masked bytes gives the plain list.
  vantelo::maskSaveBytes(list);
  EXPECT_EQ(list, "promo_a.png,promo_b.webp,");

  // Deletes the pictures named in the list and then the list itself, so a second call finds no
  // work.
  app->checkDownImgFiles();
  EXPECT_FALSE(fs::exists(m_writable / "downimg" / "promo_a.png"));
  EXPECT_FALSE(fs::exists(m_writable / "downimg" / "promo_b.webp"));
  EXPECT_FALSE(fs::exists(m_writable / "kdownlist.lst"));
  app->checkDownImgFiles();  // nothing left: does nothing
}

TEST_F(AppManagerTest, DownloadListNeverReachesOutsideTheWritableDirectory) {
  AppManager* app = AppManager::sharedAppManager();
  const fs::path outside = m_base / "outside.png";
  const fs::path nested = m_writable / "sub" / "x.png";
  apptest::writeFile(outside, "keep");
  apptest::writeFile(nested, "keep");
  // The one entry of the list that may be deleted. It stands between refused ones, so its removal
  // shows that a refused name is skipped and does not end the pass.
  apptest::writeFile(m_writable / "downimg" / "inside.png", "gone");
  // The game's own files beside the downloads: a list naming them must not reach them.
  apptest::writeFile(m_writable / "qdgames.sav", "save");
  apptest::writeFile(m_writable / "UserDefault.json", "{}");
  apptest::writeFile(m_writable / "kept.png", "not downloaded");

  // Covers a parent directory with either kind of slash, a subdirectory, the two dot names and the
  // empty name. None of them is a plain file name.
  for (const char* bad : {"../outside.png", "sub/x.png", "..", ".", "", "..\\outside.png"}) {
    app->addDownImgFiles(bad);
  }
  EXPECT_FALSE(fs::exists(m_writable / "kdownlist.lst")) << "unsafe names are never recorded";

  // A list written by anything else may still name them.
  std::string list = "../outside.png," + outside.string() +
                     ",sub/x.png,..,inside.png,qdgames.sav,UserDefault.json,kept.png,kdownlist.lst,";
  vantelo::maskSaveBytes(list);
  // Written directly, past the filter in addDownImgFiles(), so the deleting side has to judge
  // every name for itself.
  apptest::writeFile(m_writable / "kdownlist.lst", list);
  app->checkDownImgFiles();

  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(fs::is_directory(m_writable));
  EXPECT_FALSE(fs::exists(m_writable / "downimg" / "inside.png"));
  // The list goes even though most of its entries were refused; otherwise the same names would be
  // tried again each time.
  EXPECT_FALSE(fs::exists(m_writable / "kdownlist.lst"));
  for (const char* own : {"qdgames.sav", "UserDefault.json", "kept.png"})
    EXPECT_TRUE(fs::exists(m_writable / own)) << own;
}

TEST_F(AppManagerTest, DestructionDeletesThePendingDownloads) {
  AppManager* app = AppManager::sharedAppManager();
  apptest::writeFile(m_writable / "downimg" / "banner.png", "x");
  app->addDownImgFiles("banner.png");
  // No checkDownImgFiles() call is made here: the purge alone has to work through the list.
  AppManager::purgeSharedAppManager();
  EXPECT_FALSE(fs::exists(m_writable / "downimg" / "banner.png"));
}

TEST_F(AppManagerTest, VibrateAsksTheHost) {
  AppManager::sharedAppManager()->vibrate(250);
  auto calls = m_host.callsTo("vibrate");
  ASSERT_EQ(calls.size(), 1u);
  // The host records arguments as text, so the number comes back as a string.
  EXPECT_EQ(calls[0].args[0], "250");
}

TEST_F(AppManagerTest, ListenersAreAddedAndEveryEqualEntryRemoved) {
  AppManager* app = AppManager::sharedAppManager();
  QdPlayGameListener a, b;
  app->addQdPlayGameListener(&a);
  app->addQdPlayGameListener(&b);
  app->addQdPlayGameListener(&a);
  // The same listener was added on both sides of b, and this one call must leave no entry for it:
  // only the manager and b remain, in that order.
  app->removeQdPlayGameListener(&a);
  EXPECT_THAT(*app->getQdPlayGameListener(), ::testing::ElementsAre(app, &b));
}

}  // namespace

namespace {

TEST(QdPlayGameQueueTest, AppendsFromManyThreadsLoseNothingAndKeepEachThreadsOrder) {
  // The queue is static and outlives a single test, so anything left by an earlier one would spoil
  // the count.
  AppManager::clearQdPlayGameMessages();
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each text names its thread and its running number, such as "3:17", so no two are equal and
      // both parts can be read back below. The thread number is captured by value because the loop
      // goes on changing it.
      for (int i = 0; i < kEach; ++i) AppManager::appendQdPlayGameMessage(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  // All threads must have finished before the copy is taken; only then is the count of 8 * 2000 =
  // 16000 final.
  for (auto& th : threads) th.join();

  const std::vector<std::string> all = AppManager::copyQdPlayGameMessages();
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  // Holds the number expected next from each thread. The threads may interleave freely, but within
  // one thread the numbers must run 0, 1, 2 and so on, so a lost, repeated or swapped text stops
  // the test at the first mismatch.
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : all) {
    const int t = std::stoi(m.substr(0, m.find(':')));
    const int i = std::stoi(m.substr(m.find(':') + 1));
    ASSERT_EQ(i, next[t]) << m;
    ++next[t];
  }
  AppManager::clearQdPlayGameMessages();
}

TEST(QdPlayGameQueueTest, OldestFirstAndRemovalTakesEveryEqualEntry) {
  AppManager::clearQdPlayGameMessages();
  std::string oldest;
  // With an empty queue the result is false, which is how a caller learns that the string holds no
  // message.
  EXPECT_FALSE(AppManager::peekOldestQdPlayGameMessage(oldest));
  for (const char* m : {"a", "b", "a", "c"}) AppManager::appendQdPlayGameMessage(m);
  ASSERT_TRUE(AppManager::peekOldestQdPlayGameMessage(oldest));
  EXPECT_EQ(oldest, "a");
  AppManager::removeQdPlayGameMessages("a");
  // One removal takes both entries of "a" and keeps the others in their order: a, b, a, c becomes
  // b, c.
  EXPECT_EQ(AppManager::copyQdPlayGameMessages(), (std::vector<std::string>{"b", "c"}));
  AppManager::clearQdPlayGameMessages();
  EXPECT_EQ(AppManager::getQdPlayGameMessageCount(), 0u);
}

}  // namespace
