/*
 * Takes the statistics record through the application singleton: loading at launch, saving to a
 * masked file, merging a cloud copy and sending results to the host. A test plants its files
 * before the first sharedAppManager() call, because that call does the loading. Saves pass through
 * the shared SaveWriter, so savePath() drains it before giving the path, while saveOnDisk() and
 * settingsOnDisk() look at the disk as it stands. The last two tests depend on that difference:
 * they hold the writer with StalledDisk and check which calls wait for it.
 */
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "AppTestEnv.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/io/SaveWriter.h"
#include "multiplayer/PlayerDataInfo.h"

using apptest::AppEnv;
using vantelo::AppManager;
using vantelo::SaveData;
namespace fs = std::filesystem;

namespace {

// Every statistic with its JSON key, a setter and a getter.
struct Stat {
  const char* jsonKey;
  // Member pointers, so one loop can drive any SaveData object, as in (d.*s.get)().
  void (SaveData::*set)(int);
  int (SaveData::*get)() const;
};
// The row order matters to the round-trip test, which hands out values by position. The loops
// check just the statistics listed here, and the test of the file's exact text fails if a key is
// written without a row.
const Stat kStats[] = {
    {"m_win3", &SaveData::setWin3, &SaveData::getWin3},
    {"m_lose3", &SaveData::setLose3, &SaveData::getLose3},
    {"m_win4", &SaveData::setWin4, &SaveData::getWin4},
    {"m_lose4", &SaveData::setLose4, &SaveData::getLose4},
    {"s_score3", &SaveData::set3BallScore, &SaveData::get3BallScore},
    {"s_score4", &SaveData::set4BallScore, &SaveData::get4BallScore},
    {"s_best4", &SaveData::set4BallHighScore, &SaveData::get4BallHighScore},
    {"s_best3", &SaveData::set3BallHighScore, &SaveData::get3BallHighScore},
    {"s_addscore34", &SaveData::setSingleAddScoreCnt, &SaveData::getSingleAddScoreCnt},
    {"m_scorecnt", &SaveData::setMultiScoreCnt, &SaveData::getMultiScoreCnt},
    {"m_spincnt", &SaveData::setSpinScoreCnt, &SaveData::getSpinScoreCnt},
    {"m_angcnt", &SaveData::setAngleScoreCnt, &SaveData::getAngleScoreCnt},
};

// The failures are not fatal and carry the key, so one run names all the statistics that are off.
void expectAllZero(const SaveData& d) {
  for (const Stat& s : kStats) EXPECT_EQ((d.*s.get)(), 0) << s.jsonKey;
}

// A text that does not parse fails the test but does not stop it; the caller then goes on with
// whatever the parser left in v.
Json::Value parse(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(vantelo::parseJsonText(text, v)) << text;
  return v;
}

// The shared writer held at the start of every write until opened: a disk that does not answer.
class StalledDisk {
 public:
  StalledDisk() {
    // The hook runs inside the write and captures this, so it has to be removed before the object
    // dies. Nothing sets m_bOpen back to false, so writes that begin after open() pass straight
    // through.
    engine::SaveWriter::shared().setBeforeWriteHookForTesting([this](const std::string&) {
      std::unique_lock<std::mutex> lock(m_mutex);
      // Counted before blocking, so waitForBegun() can return while the write is still held.
      ++m_nBegun;
      m_changed.notify_all();
      // The wait gives up m_mutex while it sleeps, which lets open() and waitForBegun() take it.
      // The predicate covers spurious wake-ups and a disk that is already open.
      m_changed.wait(lock, [this] { return m_bOpen; });
    });
  }
  // The order matters. Opening comes first, or a held write would keep waitUntilIdle() from
  // returning; the hook goes once no write can be inside it. The join is needed because destroying
  // a joinable std::thread ends the process.
  ~StalledDisk() {
    open();
    engine::SaveWriter::shared().waitUntilIdle();
    engine::SaveWriter::shared().setBeforeWriteHookForTesting(nullptr);
    if (m_opener.joinable()) m_opener.join();
  }
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_changed.notify_all();
  }
  // Opens after `ms` milliseconds, from another thread.
  void openLater(int ms) {
    // Call this once per object: assigning over a thread that is still joinable terminates the
    // process.
    m_opener = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      open();
    });
  }
  bool waitForBegun(int n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts writes begun, not finished. After ten seconds it returns false, so a write that never
    // starts fails the test instead of hanging it.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_nBegun >= n; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bOpen = false;
  int m_nBegun = 0;
  std::thread m_opener;
};

class SaveDataTest : public AppEnv {
 protected:
  // The save file once the writes asked for so far have reached it.
  fs::path savePath() const {
    // Blocks until the queue is empty, so calling it while a StalledDisk is closed and no
    // openLater() is running would wait for ever.
    engine::SaveWriter::shared().waitUntilIdle();
    return m_writable / "qdgames.sav";
  }
  // What the disk holds right now, without waiting for the writer: the save file's statistics and
  // the settings ("" members when a file is missing).
  Json::Value saveOnDisk() const {
    // The path is put together here because savePath() would wait for the writer.
    const fs::path path = m_writable / "qdgames.sav";
    if (!fs::exists(path)) return Json::Value(Json::objectValue);
    std::string bytes = apptest::readFile(path);
    // Masking undoes itself: the same call that hides the text brings it back.
    vantelo::maskSaveBytes(bytes);
    return parse(bytes);
  }
  Json::Value settingsOnDisk() const {
    if (!fs::exists(settingsPath())) return Json::Value(Json::objectValue);
    // The settings file is plain JSON, so there is nothing to unmask.
    return parse(apptest::readFile(settingsPath()));
  }
  // Takes the text by value because masking changes it in place. Going through savePath() also
  // keeps an earlier queued write from landing on top of the planted file.
  void writeSave(std::string text) {
    vantelo::maskSaveBytes(text);
    apptest::writeFile(savePath(), text);
  }
  // The "changejavadata" commands the host received, their inner statistics parsed.
  std::vector<Json::Value> hostCopies() {
    std::vector<Json::Value> out;
    for (const auto& call : m_host.callsTo("qdPlayGameMessage")) {
      Json::Value command = parse(call.args[0]);
      // The statistics travel as JSON text inside a JSON string, hence the second parse.
      if (command["command"].asString() == "changejavadata") out.push_back(parse(command["value"].asString()));
    }
    return out;
  }
};

TEST_F(SaveDataTest, FileWithOneMemberLoadsItAndZeroForTheRest) {
  writeSave("{\n   \"m_win3\" : 5\n}\n");
  AppManager* app = AppManager::sharedAppManager();
  const SaveData& d = *app->getSaveData();
  EXPECT_EQ(d.getWin3(), 5);
  for (const Stat& s : kStats) {
    if (std::string(s.jsonKey) != "m_win3") {
      EXPECT_EQ((d.*s.get)(), 0) << s.jsonKey;
    }
  }
  // Loading also fills the player's own record, not just the statistics.
  EXPECT_EQ(app->getMyInfo()->getWin3(), 5);
}

TEST_F(SaveDataTest, SaveAndLoadKeepAllTwelveValues) {
  AppManager* app = AppManager::sharedAppManager();
  int value = 11;
  // Gives 11 * 7 = 77 up to 22 * 7 = 154, all different, so two statistics swapped in the file or
  // in the accessors would show.
  for (const Stat& s : kStats) (app->getSaveData()->*s.set)(value++ * 7);
  app->getSaveData()->setLose4(-3);  // negative values survive too
  app->saveSaveData();
  // Drops the running instance, so the values read below have to come from the file.
  AppManager::resetSharedAppManagerForNewRun();

  AppManager* again = AppManager::sharedAppManager();
  value = 11;
  for (const Stat& s : kStats) {
    // m_lose4 is the fourth row and would be 14 * 7 = 98 had it not been overwritten with -3.
    const int expected = std::string(s.jsonKey) == "m_lose4" ? -3 : value * 7;
    EXPECT_EQ((again->getSaveData()->*s.get)(), expected) << s.jsonKey;
    ++value;
  }
}

TEST_F(SaveDataTest, FileIsTheMaskedStyledJsonOfTheStatistics) {
  AppManager* app = AppManager::sharedAppManager();
  app->getSaveData()->setWin3(3);
  app->getSaveData()->setAngleScoreCnt(12);
  app->saveSaveData();

  std::string bytes = apptest::readFile(savePath());
  ASSERT_FALSE(bytes.empty());
  // A readable key in the raw bytes would mean the file was written without its mask.
  EXPECT_EQ(bytes.find("m_win3"), std::string::npos);
  vantelo::maskSaveBytes(bytes);

  Json::Value expected(Json::objectValue);
  for (const Stat& s : kStats) expected[s.jsonKey] = 0;
  expected["m_win3"] = 3;
  expected["m_angcnt"] = 12;
  Json::StyledWriter writer;
  // Compares the whole text, so the layout, the set of keys and the zeros written for untouched
  // statistics are all fixed.
  EXPECT_EQ(bytes, writer.write(expected));
  EXPECT_LT(bytes.find("\"m_angcnt\""), bytes.find("\"s_score4\"")) << "members sorted by key";
}

TEST_F(SaveDataTest, DamagedFilesAreKeptAsideStartFromZerosAndAreToldOnce) {
  SaveData full;
  for (const Stat& s : kStats) (full.*s.set)(9);
  const std::string good = full.toJsonStr();
  std::string goodMasked = good;
  vantelo::maskSaveBytes(goodMasked);
  struct Case {
    const char* name;
    std::string bytes;  // as they lie on disk
  };
  auto masked = [](std::string t) {
    vantelo::maskSaveBytes(t);
    return t;
  };
  std::string flipped = goodMasked;
  flipped[flipped.find(masked(":"))] ^= 0x40;  // one flipped bit where a member's value begins
  // The cases differ in where loading has to notice the damage: some are not JSON once unmasked,
  // others are valid JSON of the wrong shape or without a known key. "unmasked" is the good text
  // itself, which the mask turns into nonsense. The garbage length of 13 takes in the literal's
  // closing zero byte.
  const Case cases[] = {
      {"cut mid-write", goodMasked.substr(0, goodMasked.size() / 2)},
      {"bytes flipped", flipped},
      {"garbage", masked(std::string("\x01\x02\xff\xfe garbage", 13))},
      {"array", masked("[1, 2, 3]")},
      {"text", masked("\"text\"")},
      {"none of ours", masked("{ \"other\": 1 }")},
      {"unmasked", good},
      {"too large", std::string(200 * 1024, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the toast count below belongs to this launch alone.
    m_host.clearCalls();
    apptest::writeFile(savePath(), c.bytes);
    AppManager* app = AppManager::sharedAppManager();
    expectAllZero(*app->getSaveData());
    // The copy must hold the damaged bytes unchanged, still masked as they were found.
    EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt")), c.bytes);
    EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
    // The next save writes a fresh record and leaves the copy alone.
    app->getSaveData()->setWin3(1);
    app->saveSaveData();
    EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt")), c.bytes);
    // Without the reset the next case would reuse this instance and load nothing; without the
    // removal its check could find this case's copy.
    AppManager::resetSharedAppManagerForNewRun();
    fs::remove(fs::path(savePath().string() + ".corrupt"));
  }
}

TEST_F(SaveDataTest, ASaveFileThatIsNoFileIsReportedNotThrownAndNeverSavedOver) {
  // A directory with something in it can be neither replaced by renaming a file over it nor
  // removed with a plain rmdir, so it has to be moved away whole.
  fs::create_directories(savePath() / "inside");
  apptest::writeFile(savePath() / "inside" / "keep", "k");
  AppManager* app = AppManager::sharedAppManager();
  expectAllZero(*app->getSaveData());
  EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
  // Kept aside like any damaged record; whatever it held is still there.
  EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt") / "inside" / "keep"), "k");
}

TEST_F(SaveDataTest, AFifoInPlaceOfTheSaveFileDoesNotHoldTheLaunch) {
  // Opening a FIFO for reading normally blocks until some process opens it for writing, so a
  // regression here shows as a hang rather than a failed expectation.
  ASSERT_EQ(mkfifo(savePath().c_str(), 0600), 0);
  AppManager* app = AppManager::sharedAppManager();  // would wait for a writer for ever
  expectAllZero(*app->getSaveData());
  EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
}

TEST_F(SaveDataTest, EmptyFileFromAnInterruptedFirstSaveIsNoDamage) {
  // Masking an empty text leaves it empty, so this plants a file of zero bytes. Unlike the damaged
  // files, it gives neither a copy nor a toast.
  writeSave("");
  AppManager* app = AppManager::sharedAppManager();
  expectAllZero(*app->getSaveData());
  EXPECT_FALSE(fs::exists(savePath().string() + ".corrupt"));
  EXPECT_EQ(m_host.countOf("makeToastLong"), 0u);
}

TEST_F(SaveDataTest, TempFilesOfKilledSavesAreRemovedAtLaunch) {
  // The two names that must go end in a dot and six letters or digits. "old" has three and
  // "corrupt" seven, so a sweep by prefix alone would delete files it must keep.
  apptest::writeFile(m_writable / "qdgames.sav.a1B2c3", "half");
  apptest::writeFile(m_writable / "UserDefault.json.Zz9yX8", "half");
  apptest::writeFile(m_writable / "qdgames.sav.old", "not ours");  // not what a save leaves
  apptest::writeFile(m_writable / "qdgames.sav.corrupt", "a copy");
  AppManager::sharedAppManager();
  EXPECT_FALSE(fs::exists(m_writable / "qdgames.sav.a1B2c3"));
  EXPECT_FALSE(fs::exists(m_writable / "UserDefault.json.Zz9yX8"));
  EXPECT_TRUE(fs::exists(m_writable / "qdgames.sav.old"));
  EXPECT_TRUE(fs::exists(m_writable / "qdgames.sav.corrupt"));
}

TEST(SaveDataRecordTest, UnparsableTextChangesNothingAndOddMembersReadSafely) {
  SaveData d;
  d.setWin3(4);
  // The text breaks off after the key; the 4 set before has to survive the failed parse.
  EXPECT_FALSE(d.setData("{ \"m_win3\": "));
  EXPECT_EQ(d.getWin3(), 4);

  // Conversions expected below: the text "12" reads as 12, 2.9 is cut to 2, and a number too large
  // for an int, an object and an array read as 0. The leading comment must not stop the parse.
  EXPECT_TRUE(d.setfromJsonString(
      "// cloud copy\n{ \"m_win3\": \"12\", \"m_lose3\": 2.9, \"m_win4\": 99999999999, \"m_lose4\": {}, "
      "\"s_score3\": [1] }"));
  EXPECT_EQ(d.getWin3(), 12);
  EXPECT_EQ(d.getLose3(), 2);
  EXPECT_EQ(d.getWin4(), 0);
  EXPECT_EQ(d.getLose4(), 0);
  EXPECT_EQ(d.get3BallScore(), 0);
}

TEST_F(SaveDataTest, CloudCopyWinsWhereLargerAndTheHostGetsTheResult) {
  AppManager* app = AppManager::sharedAppManager();
  app->getSaveData()->setWin3(7);
  app->getSaveData()->setWin4(4);
  m_host.clearCalls();

  app->mergeCloudSaveData("{ \"m_win3\": 10, \"m_win4\": 2 }");

  // The merge takes the larger value member by member: 10 over 7 from the cloud, but the local 4
  // over 2.
  EXPECT_EQ(app->getSaveData()->getWin3(), 10);
  EXPECT_EQ(app->getSaveData()->getWin4(), 4);
  EXPECT_EQ(app->getMyInfo()->getWin3(), 10);
  std::string file = apptest::readFile(savePath());
  vantelo::maskSaveBytes(file);
  EXPECT_EQ(parse(file)["m_win3"].asInt(), 10);
  const auto copies = hostCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]["m_win3"].asInt(), 10);
  EXPECT_EQ(copies[0]["m_win4"].asInt(), 4);
}

TEST_F(SaveDataTest, CloudCopyNoLargerWritesNoFileButStillUpdatesTheHost) {
  AppManager* app = AppManager::sharedAppManager();
  app->getSaveData()->setWin3(7);
  m_host.clearCalls();

  app->mergeCloudSaveData("{ \"m_win3\": 7, \"m_lose3\": 0 }");

  // savePath() drains the writer first, so a missing file means that no save was asked for, not
  // that one is still queued. Equal values, 7 against 7, do not count as larger.
  EXPECT_FALSE(fs::exists(savePath()));
  const auto copies = hostCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]["m_win3"].asInt(), 7);
}

TEST_F(SaveDataTest, CloudResetIgnoresTheCloudCopy) {
  AppManager* app = AppManager::sharedAppManager();
  // With this set, the larger cloud values 50 and 9 are passed over, yet the host is still sent
  // the local record.
  app->setCloudRest(true);
  app->getSaveData()->setWin3(1);
  m_host.clearCalls();

  app->mergeCloudSaveData("{ \"m_win3\": 50, \"s_best3\": 9 }");

  EXPECT_EQ(app->getSaveData()->getWin3(), 1);
  EXPECT_EQ(app->getSaveData()->get3BallHighScore(), 0);
  EXPECT_FALSE(fs::exists(savePath()));
  const auto copies = hostCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]["m_win3"].asInt(), 1);
}

TEST_F(SaveDataTest, UnparsableCloudCopyIsDropped) {
  AppManager* app = AppManager::sharedAppManager();
  m_host.clearCalls();
  app->mergeCloudSaveData("not json");
  // Text that does not parse ends the merge before the host is told, unlike a copy that merely
  // brings nothing larger.
  EXPECT_TRUE(hostCopies().empty());
}

TEST_F(SaveDataTest, OpponentGetsTheLocalOnlineRecord) {
  m_host.setCountry("KR");
  AppManager* app = AppManager::sharedAppManager();
  // The numbers are set on the player's own record and not on SaveData, since that is where the
  // message takes them from.
  app->getMyInfo()->setWin3(3);
  app->getMyInfo()->setLose3(1);
  app->getMyInfo()->setWin4(8);
  app->getMyInfo()->setLose4(2);
  m_host.clearCalls();

  app->sendMyWinLose();

  const auto calls = m_host.callsTo("qdPlayGameMessage");
  ASSERT_EQ(calls.size(), 1u);
  Json::Value outer = parse(calls[0].args[0]);
  EXPECT_EQ(outer["command"].asString(), "sendmessage");
  // The message for the opponent is JSON text inside the outer command, so it is parsed
  // separately.
  Json::Value inner = parse(outer["ret_msg"].asString());
  EXPECT_EQ(inner["command"].asString(), "sendsavedata");
  EXPECT_EQ(inner["win3"].asInt(), 3);
  EXPECT_EQ(inner["lose3"].asInt(), 1);
  EXPECT_EQ(inner["win4"].asInt(), 8);
  EXPECT_EQ(inner["lose4"].asInt(), 2);
  EXPECT_EQ(inner["ver"].asInt(), 2);
  EXPECT_EQ(inner["country"].asString(), "KR");
}

// The engine thread hands the bytes over and goes on while the disk is stuck; the teardown of the
// application waits until they are on disk.
TEST_F(SaveDataTest, SavesNeverWaitForTheDiskAndTheTeardownWaitsForThem) {
  AppManager* app = AppManager::sharedAppManager();
  StalledDisk disk;
  // Runs on another thread so that wait_for() can tell a save that returns from one that waits for
  // the held writer.
  auto frame = std::async(std::launch::async, [app] {
    app->getSaveData()->setWin3(5);
    app->saveSaveData();
    app->setSoundOn(false);
  });
  ASSERT_EQ(frame.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "a save waited for the disk";
  // Makes sure the write has reached the hook; otherwise the check below could pass just because
  // the writer had not started.
  ASSERT_TRUE(disk.waitForBegun(1));
  EXPECT_FALSE(saveOnDisk().isMember("m_win3")) << "the save is still held at the disk";
  // The held save file still counts as pending, and the settings written by setSoundOn() make the
  // second.
  EXPECT_GE(engine::SaveWriter::shared().pending(), 2u);

  // The opening must come from another thread, as this one will be blocked inside the purge.
  disk.openLater(100);
  AppManager::purgeSharedAppManager();  // as the launch's teardown does
  EXPECT_EQ(saveOnDisk()["m_win3"], Json::Value(5));
  // Compared as a Json::Value because a missing member is null, and null.asBool() would also give
  // false.
  EXPECT_EQ(settingsOnDisk()["snd_on"], Json::Value(false));
  EXPECT_EQ(engine::SaveWriter::shared().pending(), 0u);
}

// In the background the process may be ended at any time: the pause waits for what is queued, and
// a save asked for while paused is on disk when the call returns.
TEST_F(SaveDataTest, APauseWaitsForTheQueueAndSavesWhilePausedAreOnDiskAtOnce) {
  AppManager* app = AppManager::sharedAppManager();
  engine::Director* director = engine::Director::getInstance();
  {
    // The block ends this object before the next is made; its destructor clears the shared hook
    // and would otherwise remove the second one's.
    StalledDisk disk;
    app->getSaveData()->setWin4(3);
    app->saveSaveData();
    ASSERT_TRUE(disk.waitForBegun(1));
    disk.openLater(100);
    director->pause();
    EXPECT_EQ(saveOnDisk()["m_win4"], Json::Value(3));
  }
  {
    StalledDisk disk;
    // Started before the save, because saveSaveData() itself blocks while paused and a later call
    // would never be reached.
    disk.openLater(100);
    app->getSaveData()->setLose4(2);
    app->saveSaveData();
    EXPECT_EQ(saveOnDisk()["m_lose4"], Json::Value(2));
    app->setMusicOn(false);
    EXPECT_EQ(settingsOnDisk()["music_on"], Json::Value(false));
  }
  director->resume();
}

}  // namespace
