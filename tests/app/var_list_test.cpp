/*
 * Checks an encoded name and value store, the variables held by the VarList singleton, and a
 * player's win and loss record. VarList is fed JSON text: the region or language is set first, a
 * parse method picks the matching part, and checkVarList() or checkNotify() then turns the values
 * into flags. Values stay in the singleton between these calls, so several tests apply one text
 * after another to see old flags cleared. The player records are reference counted and are
 * released by the tests that create them.
 */
#include "AppTestEnv.h"
#include "multiplayer/PlayerDataInfo.h"
#include "utils/UVarEncrypt.h"

using apptest::AppEnv;
using vantelo::VarList;

namespace {

// Sees the raw map to check that nothing is held in plain form.
class PeekableStore : public UVarEncrypt {
 public:
  // Hands out the stored map itself, with keys and values still encoded.
  const std::map<std::string, std::string>& raw() const { return m_vars; }
};

TEST(UVarEncryptTest, KeepsNamesAndValuesEncodedAndReadsThemBack) {
  PeekableStore store;
  store.SetVarString("SVDT_WIN3", "12345");
  // Too large for 32 bits, so a store that narrowed the value on the way would fail.
  store.SetVarInt64("big", -9000000000LL);
  const char bytes[] = {'a', '\0', 'b'};
  // The length is passed because of the zero byte in the middle; treated as a C string, the value
  // would end after 'a'.
  store.SetVar("bin", bytes, 3);

  for (const auto& entry : store.raw()) {
    EXPECT_EQ(entry.first.find("SVDT"), std::string::npos);
    EXPECT_EQ(entry.second.find("12345"), std::string::npos);
  }
  // Set as text and read as a number: the type is chosen by the getter, not remembered from the
  // setter.
  EXPECT_EQ(store.GetVarInt32("SVDT_WIN3"), 12345);
  EXPECT_EQ(store.GetVarInt64("big"), -9000000000LL);
  EXPECT_EQ(store.GetVar("bin"), std::string(bytes, 3));
  EXPECT_EQ(store.GetVarInt32("never set"), 0);
  EXPECT_EQ(store.GetVarString("never set"), "");
  store.SetVarString("txt", "12abc");
  // A numeric read takes the leading digits and ignores the rest; with no leading digits it gives
  // 0, the same as a name that was never set.
  EXPECT_EQ(store.GetVarInt32("txt"), 12);
  store.SetVarString("txt", "abc");
  EXPECT_EQ(store.GetVarInt32("txt"), 0);
}

class VarListTest : public AppEnv {
 protected:
  // Asks for the instance on each call, so it still gives the current one after a purge.
  VarList& vars() { return *VarList::getInstance(); }
};

TEST_F(VarListTest, StartsWithTheDefaults) {
  VarList& v = vars();
  EXPECT_EQ(&v, VarList::getInstance());
  EXPECT_EQ(v.getSVR_VAR_Version(), 30);
  EXPECT_EQ(v.getSVR_VAR_AID(), "com.quandor.ferrolin");
  EXPECT_EQ(v.getSVR_VAR_Option_Update_AID(), "com.quandor.ferrolin");
  EXPECT_EQ(v.getSVR_VAR_Notify_TxtValue(), "test notify");
  EXPECT_EQ(v.getSVR_VAR_Option_Update_Version(), 0);
  EXPECT_EQ(v.getSVR_Gift_Kind(), 0);
  EXPECT_FALSE(v.getCrossOn());
  EXPECT_FALSE(v.getCross_Svr_OK());
  EXPECT_EQ(v.getCross_Link(0), "");
  EXPECT_TRUE(v.getVersionOk());
  // Joined into one expectation, so a failure says that one of the flags is on but not which.
  EXPECT_FALSE(v.getVersionChecked() || v.getOptionUpdate() || v.getNotifyTxt() || v.getNotifyImg());
}

TEST_F(VarListTest, DeviceValuesComeFromTheHost) {
  m_host.setDeviceId("dev-1");
  m_host.setPhoneNumber("010");
  m_host.setCountry("JP");
  m_host.setLanguage("ja");
  // The host's answers are scripted first because setInitVar() is the step that copies them into
  // the variables.
  vars().setInitVar();
  EXPECT_EQ(vars().getSVR_VAR_DeviceId(), "dev-1");
  EXPECT_EQ(vars().getSVR_VAR_PhoneNo(), "010");
  EXPECT_EQ(vars().getSVR_VAR_Country(), "JP");
  EXPECT_EQ(vars().getSVR_VAR_Language(), "ja");
}

TEST_F(VarListTest, StoreIdsTakeZerosForOAButOtherValuesKeepIt) {
  VarList& v = vars();
  // Both "OA" pairs after the last dot are replaced as well as the one inside the word, so the
  // replacement covers repeats.
  v.setSVR_VAR_AID("com.qOAnd.OAOA");
  v.setSVR_VAR_Option_Update_AID("xOA");
  // A cross link is treated as a store id and converted, while the picture address of the same
  // slot keeps its letters.
  v.setCross_Link("OAk", 2);
  v.setCross_ImgUrl("http://h/OA.png", 2);
  v.setSVR_VAR_Notify_Link("http://h/OA");
  EXPECT_EQ(v.getSVR_VAR_AID(), "com.q00nd.0000");
  EXPECT_EQ(v.getSVR_VAR_Option_Update_AID(), "x00");
  EXPECT_EQ(v.getCross_Link(2), "00k");
  EXPECT_EQ(v.getCross_ImgUrl(2), "http://h/OA.png");
  EXPECT_EQ(v.getSVR_VAR_Notify_Link(), "http://h/OA");
}

TEST_F(VarListTest, GameVariablesAreReadForTheDeviceRegion) {
  const std::string gameVar =
      R"({"kr": {"notilink": "K", "crosson": "Y"}, "jp": {"notilink": "J", "crosson": "N"},
            "us": {"notilink": "U", "crosson": "yes"}})";
  // "FR" and the empty country have no entry of their own and fall back to "kr". "jp" and "kr"
  // show that the case of the country does not matter.
  const std::pair<const char*, const char*> cases[] = {{"FR", "K"}, {"JP", "J"}, {"jp", "J"},
                                                       {"US", "U"}, {"kr", "K"}, {"", "K"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    vars().setSVR_VAR_Country(c.first);
    // The setter just keeps the text; parseGameVar() reads it for the country set before, so the
    // country has to come first.
    vars().setSVR_VAR_Game_Var(gameVar);
    vars().parseGameVar();
    EXPECT_EQ(vars().getSVR_VAR_Notify_Link(), c.second);
    // The "us" entry holds "yes" in small letters and must leave the switch off. Since "FR" turned
    // it on, the "JP" case also shows that it is switched off again.
    EXPECT_EQ(vars().getCrossOn(), std::string(c.second) == "K") << "only a text beginning with Y switches it on";
  }
  // The last case left "K" behind, and the broken text must not clear it.
  vars().setSVR_VAR_Game_Var("{ broken");
  vars().parseGameVar();
  EXPECT_EQ(vars().getSVR_VAR_Notify_Link(), "K") << "unparsable text changes nothing";
}

TEST_F(VarListTest, UpdateVariablesDriveTheVersionFlags) {
  VarList& v = vars();
  v.setSVR_VAR_Country("KR");
  // Wraps the members in a "kr" entry, matching the country set above, then parses before
  // checking, because the flags are worked out from the parsed values.
  auto apply = [&](const std::string& region) {
    v.setSVR_VAR_GameUpdate_Var("{\"kr\": " + region + "}");
    v.parseGameUpdateVar();
    v.checkVarList();
  };
  // 31 is set against the default version 30, so this version no longer passes. The new id goes
  // through the same OA replacement as the setter.
  apply(R"({"version": 31, "aid": "com.newOA"})");
  EXPECT_FALSE(v.getVersionOk());
  EXPECT_EQ(v.getSVR_VAR_AID(), "com.new00");
  // The version flag was false after the previous call; with no "version" member it reads as 30
  // again and the flag recovers. The optional update is judged separately, from "subversion".
  apply(R"({"subversion": 31, "subdesc": "new|things"})");
  EXPECT_TRUE(v.getVersionOk()) << "a missing version reads as this version";
  EXPECT_TRUE(v.getOptionUpdate());
  EXPECT_EQ(v.getSVR_VAR_Option_Update_VALUE(), "new|things");
  apply(R"({"subversion": 0})");
  EXPECT_FALSE(v.getOptionUpdate());
  // A text and an array stand where numbers belong; both fall back to defaults instead of keeping
  // the earlier values.
  apply(R"({"version": "x", "subversion": [31]})");
  EXPECT_TRUE(v.getVersionOk());
  EXPECT_FALSE(v.getOptionUpdate()) << "members of the wrong type read as their defaults";
}

TEST_F(VarListTest, NoticeTextAndPictureFollowTheLanguage) {
  VarList& v = vars();
  const std::string text = R"({"ko": "안녕", "ja": "こんにちは", "en": "hello"})";
  // "ko_KR" finds "ko" and "JA" finds "ja", so the region part and the case are ignored. "fr" has
  // no entry and takes the English text.
  const std::pair<const char*, const char*> cases[] = {{"ko_KR", "안녕"}, {"JA", "こんにちは"}, {"fr", "hello"}};
  for (const auto& c : cases) {
    v.setSVR_VAR_Language(c.first);
    v.parseNotifyTxt(text);
    EXPECT_EQ(v.getSVR_VAR_Notify_TxtValue(), c.second) << c.first;
  }
  v.setSVR_VAR_Language("en");
  // With no English entry there is nothing left to fall back on: the result is empty, neither the
  // Korean text nor the "hello" from before.
  v.parseNotifyTxt(R"({"ko": "only korean"})");
  EXPECT_EQ(v.getSVR_VAR_Notify_TxtValue(), "");
  v.parseNotifyUrl("not json");
  EXPECT_EQ(v.getSVR_VAR_Notify_ImgValue(), "");

  std::vector<std::pair<std::string, std::string>> downloads;
  v.setDownloadImageFunc([&](const std::string& url, const std::string& file) { downloads.emplace_back(url, file); });
  v.parseNotifyTxt(R"({"en": "news"})");
  v.parseNotifyUrl(R"({"en": "http://cdn.example/a/b/notice.png"})");
  // Sets both notice flags and asks for the picture through the function installed above, once.
  v.checkNotify();
  EXPECT_TRUE(v.getNotifyTxt());
  EXPECT_TRUE(v.getNotifyImg());
  ASSERT_EQ(downloads.size(), 1u);
  // The local file name is the last part of the address, after the final slash.
  EXPECT_EQ(downloads[0].second, "notice.png");
  // An empty object leaves no picture address, so the next check has to turn the flag off again.
  v.parseNotifyUrl("{}");
  v.checkNotify();
  EXPECT_FALSE(v.getNotifyImg());
}

TEST_F(VarListTest, PurgeStartsAFreshStore) {
  // 99 differs from the default, so reading 30 afterwards shows that the purge dropped the old
  // values.
  vars().setSVR_VAR_Version(99);
  VarList::purgeSharedVarLIst();
  EXPECT_EQ(vars().getSVR_VAR_Version(), 30);
}

TEST(PlayerDataInfoTest, FreshRecordIsEmptyAndCopiesTakeOnlyNamesAndId) {
  auto* opp = new vantelo::PlayerDataInfo();
  EXPECT_EQ(opp->getName(), "");
  EXPECT_EQ(opp->getWin3() + opp->getLose3() + opp->getWin4() + opp->getLose4(), 0);
  ASSERT_NE(opp->getVarEncrypt(), nullptr);
  opp->setRealName("Real");
  opp->setName("nick");
  opp->setId("id-7");
  // The country and the counters are set on the source so that their absence from the copy means
  // something.
  opp->setCountry("JP");
  opp->setWin3(5);
  opp->setLose4(2);

  auto* copy = new vantelo::PlayerDataInfo();
  copy->setUserInfo(opp);
  EXPECT_EQ(copy->getRealName(), "Real");
  EXPECT_EQ(copy->getName(), "nick");
  EXPECT_EQ(copy->getId(), "id-7");
  EXPECT_EQ(copy->getCountry(), "");
  EXPECT_EQ(copy->getWin3(), 0);
  EXPECT_EQ(copy->getLose4(), 0);

  // The creator keeps one reference once the pool has drained.
  engine::AutoreleasePool::getInstance().clear();
  EXPECT_EQ(copy->getReferenceCount(), 1u);
  copy->release();
  opp->release();
}

// Each game's result moves its own counter and no other.
TEST(PlayerDataInfoTest, ResultsCountIntoTheCounterOfTheirGame) {
  struct Case {
    bool fourBall;
    bool won;
    // The four starting numbers are all different, so a result added to the wrong counter cannot
    // match. A lost 4-ball game, for example, moves 40 to 41 and leaves 10, 20 and 30.
    int win3, lose3, win4, lose4;  // after one result on a record of 10, 20, 30, 40
  } cases[] = {
      {false, true, 11, 20, 30, 40},
      {false, false, 10, 21, 30, 40},
      {true, true, 10, 20, 31, 40},
      {true, false, 10, 20, 30, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.fourBall ? "4-ball " : "3-ball ") << (c.won ? "win" : "loss"));
    auto* info = new vantelo::PlayerDataInfo();
    info->setWinLose(10, 20, 30, 40);
    info->addResult(c.fourBall, c.won);
    EXPECT_EQ(info->getWin3(), c.win3);
    EXPECT_EQ(info->getLose3(), c.lose3);
    EXPECT_EQ(info->getWin4(), c.win4);
    EXPECT_EQ(info->getLose4(), c.lose4);
    EXPECT_EQ(info->getWins(c.fourBall), c.fourBall ? c.win4 : c.win3);
    EXPECT_EQ(info->getLosses(c.fourBall), c.fourBall ? c.lose4 : c.lose3);
    // Wins of both games together: after a 4-ball win this is 10 + 31 = 41.
    EXPECT_EQ(info->getTotalWins(), c.win3 + c.win4);

    // 7 and 8 match none of the counters, so a value stored under the wrong game would be seen in
    // the checks that follow.
    info->setWins(c.fourBall, 7);
    info->setLosses(c.fourBall, 8);
    EXPECT_EQ(info->getWins(c.fourBall), 7);
    EXPECT_EQ(info->getLosses(c.fourBall), 8);
    EXPECT_EQ(info->getWins(!c.fourBall), c.fourBall ? c.win3 : c.win4) << "the other game stays";
    EXPECT_EQ(info->getLosses(!c.fourBall), c.fourBall ? c.lose3 : c.lose4) << "the other game stays";
    // Drains the pool first, so that the release below gives back the last reference, the
    // creator's.
    engine::AutoreleasePool::getInstance().clear();
    info->release();
  }
}

}  // namespace
