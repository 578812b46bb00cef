#include <sys/stat.h>

#include "AppTestEnv.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "multiplayer/PlayerDataInfo.h"

using apptest::AppEnv;
using vantelo::AppManager;
using vantelo::SaveData;
namespace fs = std::filesystem;

namespace {

// Every statistic with its JSON key, a setter and a getter.
struct Stat {
  const char* jsonKey;
  void (SaveData::*set)(int);
  int (SaveData::*get)() const;
};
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

void expectAllZero(const SaveData& d) {
  for (const Stat& s : kStats) EXPECT_EQ((d.*s.get)(), 0) << s.jsonKey;
}

Json::Value parse(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(vantelo::parseJsonText(text, v)) << text;
  return v;
}

class SaveDataTest : public AppEnv {
 protected:
  fs::path savePath() const { return m_writable / "qdgames.sav"; }
  void writeSave(std::string text) {
    vantelo::maskSaveBytes(text);
    apptest::writeFile(savePath(), text);
  }
  // The "changejavadata" commands the host received, their inner statistics parsed.
  std::vector<Json::Value> hostCopies() {
    std::vector<Json::Value> out;
    for (const auto& call : m_host.callsTo("qdPlayGameMessage")) {
      Json::Value command = parse(call.args[0]);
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
  EXPECT_EQ(app->getMyInfo()->getWin3(), 5);
}

TEST_F(SaveDataTest, SaveAndLoadKeepAllTwelveValues) {
  AppManager* app = AppManager::sharedAppManager();
  int value = 11;
  for (const Stat& s : kStats) (app->getSaveData()->*s.set)(value++ * 7);
  app->getSaveData()->setLose4(-3);  // negative values survive too
  app->saveSaveData();
  AppManager::resetSharedAppManagerForNewRun();

  AppManager* again = AppManager::sharedAppManager();
  value = 11;
  for (const Stat& s : kStats) {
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
  EXPECT_EQ(bytes.find("m_win3"), std::string::npos);
  vantelo::maskSaveBytes(bytes);

  Json::Value expected(Json::objectValue);
  for (const Stat& s : kStats) expected[s.jsonKey] = 0;
  expected["m_win3"] = 3;
  expected["m_angcnt"] = 12;
  Json::StyledWriter writer;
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
    m_host.clearCalls();
    apptest::writeFile(savePath(), c.bytes);
    AppManager* app = AppManager::sharedAppManager();
    expectAllZero(*app->getSaveData());
    EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt")), c.bytes);
    EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
    // The next save writes a fresh record and leaves the copy alone.
    app->getSaveData()->setWin3(1);
    app->saveSaveData();
    EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt")), c.bytes);
    AppManager::resetSharedAppManagerForNewRun();
    fs::remove(fs::path(savePath().string() + ".corrupt"));
  }
}

TEST_F(SaveDataTest, ASaveFileThatIsNoFileIsReportedNotThrownAndNeverSavedOver) {
  fs::create_directories(savePath() / "inside");
  apptest::writeFile(savePath() / "inside" / "keep", "k");
  AppManager* app = AppManager::sharedAppManager();
  expectAllZero(*app->getSaveData());
  EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
  // Kept aside like any damaged record; whatever it held is still there.
  EXPECT_EQ(apptest::readFile(fs::path(savePath().string() + ".corrupt") / "inside" / "keep"), "k");
}

TEST_F(SaveDataTest, AFifoInPlaceOfTheSaveFileDoesNotHoldTheLaunch) {
  ASSERT_EQ(mkfifo(savePath().c_str(), 0600), 0);
  AppManager* app = AppManager::sharedAppManager();  // would wait for a writer for ever
  expectAllZero(*app->getSaveData());
  EXPECT_EQ(m_host.countOf("makeToastLong"), 1u);
}

TEST_F(SaveDataTest, EmptyFileFromAnInterruptedFirstSaveIsNoDamage) {
  writeSave("");
  AppManager* app = AppManager::sharedAppManager();
  expectAllZero(*app->getSaveData());
  EXPECT_FALSE(fs::exists(savePath().string() + ".corrupt"));
  EXPECT_EQ(m_host.countOf("makeToastLong"), 0u);
}

TEST_F(SaveDataTest, TempFilesOfKilledSavesAreRemovedAtLaunch) {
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
  EXPECT_FALSE(d.setData("{ \"m_win3\": "));
  EXPECT_EQ(d.getWin3(), 4);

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

  EXPECT_FALSE(fs::exists(savePath()));
  const auto copies = hostCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]["m_win3"].asInt(), 7);
}

TEST_F(SaveDataTest, CloudResetIgnoresTheCloudCopy) {
  AppManager* app = AppManager::sharedAppManager();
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
  EXPECT_TRUE(hostCopies().empty());
}

TEST_F(SaveDataTest, OpponentGetsTheLocalOnlineRecord) {
  m_host.setCountry("KR");
  AppManager* app = AppManager::sharedAppManager();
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
  Json::Value inner = parse(outer["ret_msg"].asString());
  EXPECT_EQ(inner["command"].asString(), "sendsavedata");
  EXPECT_EQ(inner["win3"].asInt(), 3);
  EXPECT_EQ(inner["lose3"].asInt(), 1);
  EXPECT_EQ(inner["win4"].asInt(), 8);
  EXPECT_EQ(inner["lose4"].asInt(), 2);
  EXPECT_EQ(inner["ver"].asInt(), 2);
  EXPECT_EQ(inner["country"].asString(), "KR");
}

}  // namespace
