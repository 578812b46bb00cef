/*
 * Drives the desktop host against its real settings and service files, checking its replies,
 * events, overlay text and what it leaves on disk. The first tests call the network, locale and
 * language-code rules directly with tables of cases. The rest make hosts through a fixture that
 * fixes language and country and collects the host's JSON events, so a test sends a command, reads
 * the reply and then looks at the events it caused. Persistence is checked by opening a second
 * store, settings object or host on the same files. The link tests add a small shell script that
 * records what the host would have opened.
 */
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <json/json.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/Bridge.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/GameServiceStore.h"
#include "platform/desktop/HostOverlay.h"
#include "support/CaromTest.h"

namespace {

// A chain of interfaces as getifaddrs gives them.
struct Interfaces {
  struct Entry {
    unsigned flags;
    int family;  // 0: no address
  };
  // Both vectors get their full size before the loop, because the entries point into them: a
  // vector that grew afterwards would leave ifa_next and ifa_addr dangling. For the same reason a
  // copy of this object would still point into the original's storage.
  explicit Interfaces(const std::vector<Entry>& entries) : m_items(entries.size()), m_addrs(entries.size()) {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::memset(&m_items[i], 0, sizeof(ifaddrs));
      m_items[i].ifa_flags = entries[i].flags;
      m_addrs[i].ss_family = static_cast<sa_family_t>(entries[i].family);
      // Family 0 gives a null address, which getifaddrs also reports for an interface without one,
      // so hasNetwork has to check the pointer before it reads the family.
      m_items[i].ifa_addr = entries[i].family ? reinterpret_cast<sockaddr*>(&m_addrs[i]) : nullptr;
      m_items[i].ifa_next = i + 1 < entries.size() ? &m_items[i + 1] : nullptr;
    }
  }
  // An empty vector has no first element to point to; null is the empty list.
  const ifaddrs* head() const { return m_items.empty() ? nullptr : &m_items[0]; }
  std::vector<ifaddrs> m_items;
  std::vector<sockaddr_storage> m_addrs;
};

// An interface counts when it is up and running, is not loopback and has an IPv4 or IPv6 address.
// Each false case breaks one of these conditions: "cable out", for example, is up but not running,
// and "link-layer entry only" is live but has an AF_PACKET address.
TEST(DesktopHostNetwork, AnyLiveInterfaceButLoopbackCounts) {
  const unsigned live = IFF_UP | IFF_RUNNING;
  struct Case {
    const char* name;
    std::vector<Interfaces::Entry> entries;
    bool expected;
  } cases[] = {
      {"nothing", {}, false},
      {"loopback only", {{live | IFF_LOOPBACK, AF_INET}, {live | IFF_LOOPBACK, AF_INET6}}, false},
      {"wired IPv4", {{live | IFF_LOOPBACK, AF_INET}, {live, AF_INET}}, true},
      {"IPv6 only", {{live, AF_INET6}}, true},
      {"cable out", {{IFF_UP, AF_INET}}, false},
      {"interface down", {{IFF_RUNNING, AF_INET}}, false},
      {"no address", {{live, 0}}, false},
      {"link-layer entry only", {{live, AF_PACKET}}, false},
  };
  for (const Case& c : cases) {
    // The list has to be a named object that lives through the call, since head() points into its
    // storage.
    Interfaces list(c.entries);
    EXPECT_EQ(DesktopHost::hasNetwork(list.head()), c.expected) << c.name;
  }
}

// The encoding after the dot and the modifier after the @ are dropped, and the country is put in
// capitals, so "pt_br" gives "pt" and "BR". Chinese keeps its region in the language as well:
// "zh_CN.UTF-8" gives "zh_CN" and "CN". C, POSIX and an empty name mean English with no country.
TEST(DesktopHostLocale, LanguageAndCountryComeFromTheLocaleName) {
  struct Case {
    const char* locale;
    const char* language;
    const char* country;
  } cases[] = {
      {"ko_KR.UTF-8", "ko", "KR"}, {"de_DE@euro", "de", "DE"}, {"zh_CN.UTF-8", "zh_CN", "CN"},
      {"pt_br", "pt", "BR"},       {"fr", "fr", ""},           {"C", "en", ""},
      {"C.UTF-8", "en", ""},       {"POSIX", "en", ""},        {"", "en", ""},
  };
  for (const Case& c : cases) {
    std::string language, country;
    DesktopHost::parseLocale(c.locale, language, country);
    EXPECT_EQ(language, c.language) << c.locale;
    EXPECT_EQ(country, c.country) << c.locale;
  }
}

// Letter case and the dash or underscore do not matter. A region inside the language wins over the
// country, so "zh_CN" with "US" stays "zh_CN" and "zh-tw" with "CN" becomes "zh_TW". Indonesian
// comes out as "in", the older code that Java uses, whichever of its two codes goes in. An empty
// language stays empty.
TEST(HostLanguageCode, IsTheCodeAPhonesHostReports) {
  struct Case {
    const char* language;
    const char* country;
    const char* code;
  } cases[] = {
      {"zh", "CN", "zh_CN"},    {"zh", "TW", "zh_TW"},    {"ZH", "cn", "zh_CN"}, {"zh_CN", "US", "zh_CN"},
      {"zh-tw", "CN", "zh_TW"}, {"zh-Hans", "", "zh_CN"}, {"zh", "", "zh"},      {"ko", "KR", "ko"},
      {"DE", "DE", "de"},       {"id", "ID", "in"},       {"in", "ID", "in"},    {"", "US", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostLanguageCode(c.language, c.country), c.code) << c.language << " " << c.country;
}

// A text that does not parse fails the test but does not stop it; the caller goes on with whatever
// value was read.
Json::Value parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  std::string errors;
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errors)) << text;
  return v;
}

// Turns a command into the text the host takes. A string literal goes to the overload below
// instead, because its conversion to const char* is preferred to building a Json::Value.
std::string command(const Json::Value& c) { return Json::StyledWriter().write(c); }

Json::Value command(const char* name) {
  Json::Value c(Json::objectValue);
  c["command"] = name;
  return c;
}

// Every host a test makes writes into the same m_events, so a test that makes several, or sends
// several commands, clears the list between steps to count only the newest events.
class DesktopHostTest : public caromtest::CaromTest {
 protected:
  DesktopHostTest() : caromtest::CaromTest("desktop-host") {}

  // A host as the runner makes it, its events kept here.
  std::unique_ptr<DesktopHost> makeHost(DesktopHostOptions o = {}) {
    // Filled in so that results do not depend on the locale of the machine running the tests. A
    // test about the locale itself has to construct DesktopHost directly.
    o.language = o.language.empty() ? "en" : o.language;
    o.country = o.country.empty() ? "US" : o.country;
    // The sink holds a pointer to the fixture, so no host may outlive the test.
    o.eventSink = [this](const std::string& e) { m_events.push_back(parse(e)); };
    return std::make_unique<DesktopHost>(std::move(o));
  }
  // The events a command causes are already in m_events when this returns; the tests count them
  // straight after.
  Json::Value send(DesktopHost& host, const Json::Value& c) { return parse(host.qdPlayGameMessage(command(c))); }
  std::string servicePath() const { return data(DesktopHost::kServiceFileName); }

  std::vector<Json::Value> m_events;
};

// The hosts are constructed while LC_ALL is set and questioned after it is restored, so this also
// shows that the locale is read at construction and not at each getter.
TEST_F(DesktopHostTest, TheLocaleGivesWhatTheOptionsLeaveOpen) {
  const char* saved = std::getenv("LC_ALL");
  // Copied, because setenv may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  DesktopHostOptions both;
  both.language = "ja";
  both.country = "JP";
  DesktopHost flags(both);
  DesktopHostOptions languageOnly;
  languageOnly.language = "de";
  DesktopHost mixed(languageOnly);
  DesktopHost locale(DesktopHostOptions{});
  // Unset and empty are different states of the environment, so a variable that was not there is
  // removed again and not set to "".
  if (saved)
    setenv("LC_ALL", keep.c_str(), 1);
  else
    unsetenv("LC_ALL");
  EXPECT_EQ(flags.getLanguage(), "ja");
  EXPECT_EQ(flags.getCountry(), "JP");
  EXPECT_EQ(mixed.getLanguage(), "de");
  EXPECT_EQ(mixed.getCountry(), "KR");
  EXPECT_EQ(locale.getLanguage(), "ko");
  EXPECT_EQ(locale.gdpr_getCountry(), "KR");
}

TEST_F(DesktopHostTest, ChineseInChinaIsReportedWithItsRegion) {
  DesktopHostOptions flags;
  flags.language = "zh";
  flags.country = "CN";
  EXPECT_EQ(makeHost(flags)->getLanguage(), "zh_CN");
}

TEST_F(DesktopHostTest, TheSettingsPageChangesAndKeepsEachSetting) {
  auto host = makeHost();
  std::pair<int, int> size(480, 800);
  std::vector<std::pair<int, int>> resized;
  int fullscreenToggles = 0;
  // The four callbacks read the size, resize, tell whether the window is full screen and toggle
  // that. The resize callback also updates `size`, as a real window would, because the host asks
  // for the current size to find the next preset.
  host->setWindowControls([&] { return size; },
                          [&](int w, int h) {
                            resized.emplace_back(w, h);
                            size = {w, h};
                          },
                          [&] { return fullscreenToggles % 2 == 1; }, [&] { ++fullscreenToggles; });
  host->toggleSettingsPage();
  ASSERT_TRUE(host->isSettingsPageOpen());
  EXPECT_TRUE(host->hasPageOpen());
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  // Volume: down a step by key, the most it goes is 100 (a click on the row's right half).
  host->settingsInput(0, -1);
  // In settingsInput the first argument moves between the rows and the second steps the value of
  // the row reached. One step down leaves the volume at 90, and two steps up from there end at
  // 100.
  EXPECT_EQ(settings->getIntegerForKey(DesktopHost::kVolumeKey), 90);
  host->clickAt(400, 640);
  host->clickAt(400, 640);
  EXPECT_EQ(settings->getIntegerForKey(DesktopHost::kVolumeKey), 100);
  // Language: after the system's choice come English, then Korean; before it, the last of the list.
  host->settingsInput(1, 1);
  host->settingsInput(0, 1);
  EXPECT_EQ(settings->getStringForKey(DesktopHost::kLanguageKey), "ko");
  // Three steps back from Korean: English, the system's choice, then round to the end of the list.
  host->settingsInput(0, -1);
  host->settingsInput(0, -1);
  host->settingsInput(0, -1);
  EXPECT_EQ(settings->getStringForKey(DesktopHost::kLanguageKey), DesktopHost::languageChoices().back().first);
  // Window size: the preset above the size the window has, then the one below.
  host->settingsInput(1, 1);
  // This step starts from the 600 x 1000 that the resize callback has just stored, so the preset
  // below is 480 x 800 again.
  host->settingsInput(0, -1);
  ASSERT_EQ(resized.size(), 2u);
  EXPECT_EQ(resized[0], std::make_pair(600, 1000));
  EXPECT_EQ(resized[1], std::make_pair(480, 800));
  // Full screen, and the page says so; up from the first row comes round to the last.
  host->settingsInput(1, 1);
  EXPECT_EQ(fullscreenToggles, 1);
  // Index 0 is not a row: the volume is at index 1 and full screen, the fourth row, at index 4.
  // One toggle makes the count odd, which the callback reports as full screen.
  EXPECT_EQ(host->overlay()->settingsPageLines()[4], "Full screen: On");
  host->settingsInput(-3, 0);
  EXPECT_EQ(host->overlay()->settingsPageLines()[1], "Effects volume: 100 %");
  // Kept on disk, for the next start.
  engine::UserDefault reread(settings->getFilePath());
  // A separate UserDefault on the same path reads the file itself, where the shared instance would
  // only show its own memory.
  EXPECT_EQ(reread.getIntegerForKey(DesktopHost::kVolumeKey), 100);
  host->toggleSettingsPage();
  EXPECT_FALSE(host->hasPageOpen());
}

TEST_F(DesktopHostTest, NoAdvertisingTakesAnySpace) {
  auto host = makeHost();
  host->createMidAd();
  host->createFullAD();
  // The result is 0 for every placement tried, so a caller laying out around it leaves no gap.
  for (int placement : {0, 1, 2, 5}) EXPECT_EQ(host->showMidAd(placement), 0) << placement;
  host->showAd(1);
  host->showFullAd();
  EXPECT_EQ(host->overlay()->getChildrenCount(), 0u);  // nothing drawn in their place
}

TEST_F(DesktopHostTest, SignInIsLocalWithTheProfileNameAndLastsAcrossRuns) {
  {
    DesktopHostOptions o;
    o.profileName = "Mira";
    auto host = makeHost(o);
    // Command names are matched without regard to case; the event comes back in lower case.
    EXPECT_EQ(send(*host, command("GoogleLogin"))["ret_code"].asString(), "0");
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[0]["command"].asString(), "googlelogin");
    EXPECT_EQ(m_events[0]["ret_code"].asString(), "0");
    EXPECT_EQ(m_events[1]["command"].asString(), "onsetdata");
    // ret_msg is a string that holds JSON of its own, so it is parsed a second time.
    const Json::Value me = parse(m_events[1]["ret_msg"].asString());
    EXPECT_EQ(me["setdatacom"].asString(), "setmy");
    EXPECT_EQ(me["name"].asString(), "Mira");
    EXPECT_EQ(me["id"].asString(), host->getDeviceId());
    EXPECT_FALSE(host->getDeviceId().empty());
  }
  // The next run, without --name: the settings keep the name, the service file the sign-in and
  // the device id; the host signs in again on its own at the start.
  const std::string id = GameServiceStore(servicePath()).deviceId();
  endProcess();
  // Set before the next host is made, so that it finds the files of the first run.
  engine::FileUtils::getInstance()->setWritablePath(m_dataDir.string());
  m_events.clear();
  auto host = makeHost();
  EXPECT_EQ(host->profileName(), "Mira");
  EXPECT_EQ(host->getDeviceId(), id);
  // The kept sign-in brings two events again, the second with the player's data, without any login
  // command.
  host->start();
  ASSERT_EQ(m_events.size(), 2u);
  EXPECT_EQ(parse(m_events[1]["ret_msg"].asString())["name"].asString(), "Mira");

  m_events.clear();
  EXPECT_EQ(send(*host, command("googlelogout"))["ret_code"].asString(), "0");
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0]["command"].asString(), "googlelogout");
  EXPECT_EQ(m_events[0]["ret_code"].asString(), "0");
  m_events.clear();
  // The host that signed out is still alive here, so the new one sees the sign-out only because it
  // was written at once and not left to the destructor.
  makeHost()->start();  // signed out stays signed out
  EXPECT_TRUE(m_events.empty());
}

TEST_F(DesktopHostTest, AchievementsAndBestScoresAreKeptInTheWritableDirectory) {
  auto host = makeHost();
  // Sends an id with its count and gives back the answer code, "0" for accepted.
  auto unlock = [&](const char* id, int count) {
    Json::Value c = command("unlockachivement");
    c["value"] = id;
    c["subvalue"] = count;
    return send(*host, c)["ret_code"].asString();
  };
  auto board = [&](const char* name, int value) {
    Json::Value c = command(name);
    c["value"] = value;
    return send(*host, c)["ret_code"].asString();
  };
  EXPECT_EQ(unlock("achievement_single_3ball_score_5", 1000), "0");
  EXPECT_EQ(host->overlay()->currentToast(), "Achievement unlocked: 3-ball single: 1,000 points");
  EXPECT_EQ(unlock("achievement_multi_win_3000_progress", 12), "0");
  EXPECT_EQ(unlock("achievement_multi_win_3000_progress", 7), "0");  // the count never falls
  EXPECT_EQ(unlock("achievement_single_3ball_score_5", 1200), "0");  // sent again: no second toast
  // No time has passed, so the first toast is still the current one; a second would be waiting in
  // the queue.
  EXPECT_EQ(host->overlay()->queuedToasts(), 0u);
  EXPECT_EQ(board("changeleaderboard2", 1200), "0");
  EXPECT_EQ(board("changeleaderboard2", 800), "0");  // a lower score keeps the best
  EXPECT_EQ(board("ChangeLeaderBoard3", 4), "0");
  // Boards are numbered 1 to 4; a number beyond them, or none, is answered with "1" and stores
  // nothing.
  EXPECT_EQ(board("changeleaderboard5", 9), "1");
  EXPECT_EQ(board("changeleaderboard", 9), "1");
  EXPECT_EQ(send(*host, Json::Value(Json::objectValue))["ret_code"].asString(), "50001");  // no command
  EXPECT_EQ(parse(host->qdPlayGameMessage("not json"))["ret_code"].asString(), "50001");

  // What is on disk, read back as the next run reads it.
  GameServiceStore stored(servicePath());
  EXPECT_FALSE(stored.wasCorrupt());
  // Counts the two ids looked for. Without it, a file that lacked them would pass the loop
  // unnoticed.
  int seen = 0;
  for (const GameServiceStore::Achievement& a : stored.achievements()) {
    if (a.id == "achievement_single_3ball_score_5") {
      EXPECT_TRUE(a.unlocked);
      // The count goes on rising after the unlock, from 1000 to 1200, although the unlock itself
      // happens once.
      EXPECT_EQ(a.count, 1200);
      ++seen;
    } else if (a.id == "achievement_multi_win_3000_progress") {
      EXPECT_FALSE(a.unlocked);
      EXPECT_EQ(a.count, 12);
      EXPECT_EQ(a.goal, 3000);
      ++seen;
    } else {
      EXPECT_FALSE(a.unlocked) << a.id;
    }
  }
  EXPECT_EQ(seen, 2);
  const std::vector<GameServiceStore::Board> boards = stored.boards();
  ASSERT_EQ(boards.size(), 4u);
  // boards() is indexed from 0, so board 2 is at index 1. It was sent 1200 and then 800: the best
  // stays 1200 and the submissions are 2.
  EXPECT_FALSE(boards[0].hasScore);
  EXPECT_TRUE(boards[1].hasScore);
  EXPECT_EQ(boards[1].best, 1200);
  EXPECT_EQ(boards[1].submissions, 2);
  EXPECT_EQ(boards[2].best, 4);

  // The page the title's buttons open shows the same.
  EXPECT_EQ(send(*host, command("googleleaderboard"))["ret_code"].asString(), "0");
  ASSERT_TRUE(host->isServicePageOpen());
  const std::vector<std::string> lines = host->overlay()->servicePageLines();
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("3-ball single: 1,000 points: unlocked"));
  EXPECT_TRUE(has("3-ball single: 3,000 points: locked"));
  EXPECT_TRUE(has("3,000 online wins: 12 / 3000"));
  EXPECT_TRUE(has("4-ball high score: 1200"));
  EXPECT_TRUE(has("3-ball high score: none yet"));
  // Nobody signed in during this test: achievements and scores are kept without it.
  EXPECT_EQ(lines[1], host->profileName() + " (not signed in)");
  host->toggleServicePage();
  EXPECT_FALSE(host->isServicePageOpen());
}

// report() returns true only for the call that unlocks: 999 of 1000 is too few, 1000 unlocks, and
// 1500 comes after the fact. For an id outside the catalogue the goal is taken from the number
// before "_progress", here 250; an id without that ending unlocks on its first report, even with a
// count of 0. An empty id is refused.
TEST_F(DesktopHostTest, ProgressUnlocksAtItsGoalAndUnknownIdsAreKept) {
  GameServiceStore store(servicePath());
  EXPECT_FALSE(store.report("achievement_multi_spin_master_1000_progress", 999));
  EXPECT_TRUE(store.report("achievement_multi_spin_master_1000_progress", 1000));
  EXPECT_FALSE(store.report("achievement_multi_spin_master_1000_progress", 1500));  // once
  EXPECT_FALSE(store.report("achievement_new_250_progress", 100));
  EXPECT_TRUE(store.report("achievement_new_250_progress", 250));
  EXPECT_TRUE(store.report("achievement_new_once", 0));
  EXPECT_FALSE(store.report("", 5));
  ASSERT_TRUE(store.save());
  GameServiceStore again(servicePath());
  const std::vector<GameServiceStore::Achievement> list = again.achievements();
  // Stops the test before the lines below index back from the end of the list.
  ASSERT_GE(list.size(), 2u);
  // Ids beyond the catalogue come last, in id order, by their id.
  EXPECT_EQ(list[list.size() - 2].id, "achievement_new_250_progress");
  EXPECT_EQ(list[list.size() - 2].goal, 250);
  EXPECT_TRUE(list[list.size() - 2].unlocked);
  EXPECT_EQ(list.back().title, "achievement_new_once");
  EXPECT_TRUE(list.back().unlocked);
}

// A leaderboard's best only rises: the first score is one, a higher one is, the same score again or
// a lower one is not (and leaves the best as it was); every submission is counted.
TEST_F(DesktopHostTest, OnlyAScoreAboveTheBestIsANewBest) {
  GameServiceStore store(servicePath());
  // A score of 0 is still a first score, so "has a score" has to be kept apart from a best of 0.
  EXPECT_TRUE(store.submit(3, 0)) << "the first score on a board";
  EXPECT_TRUE(store.submit(3, 500));
  EXPECT_FALSE(store.submit(3, 500)) << "equal to the best";
  EXPECT_FALSE(store.submit(3, 499));
  EXPECT_TRUE(store.submit(3, 501));
  EXPECT_FALSE(store.submit(0, 900));
  EXPECT_FALSE(store.submit(5, 900));
  const std::vector<GameServiceStore::Board> boards = store.boards();
  ASSERT_EQ(boards.size(), 4u);
  EXPECT_EQ(boards[2].best, 501);
  // Five calls named board 3: 0, 500, 500, 499 and 501. The refused calls for boards 0 and 5 are
  // counted nowhere.
  EXPECT_EQ(boards[2].submissions, 5);
  EXPECT_FALSE(boards[0].hasScore);
}

TEST_F(DesktopHostTest, AnUnreadableServiceFileIsKeptAsideNotWrittenOver) {
  caromtest::writeFile(servicePath(), "{\"achievements\": {");
  GameServiceStore store(servicePath());
  EXPECT_TRUE(store.wasCorrupt());
  // The copy is made when the file is read, before any save could replace it.
  EXPECT_EQ(caromtest::readFile(servicePath() + ".corrupt"), "{\"achievements\": {");
  for (const GameServiceStore::Achievement& a : store.achievements()) EXPECT_FALSE(a.unlocked);
  // The store still works after a corrupt read: it starts empty, and its save puts a readable file
  // in place.
  store.submit(1, 10);
  ASSERT_TRUE(store.save());
  EXPECT_FALSE(GameServiceStore(servicePath()).wasCorrupt());

  // Members of the wrong type are dropped one by one; the rest of the record stays.
  caromtest::writeFile(servicePath(), R"({"achievements": {"achievement_multi_34ball_win_1": 5,
      "achievement_multi_win_3000_progress": {"count": 12, "unlocked": "yes"}},
      "leaderboards": {"1": {"best": "lots"}, "2": {"best": 900}}, "signed_in": 1})");
  GameServiceStore mixed(servicePath());
  // The text is valid JSON, so the file does not count as corrupt. The number 5 where a record
  // belongs, "yes" for a boolean, "lots" for a score and 1 for the sign-in are each ignored, while
  // the count of 12 beside "yes" and the best of 900 on board 2 are kept.
  EXPECT_FALSE(mixed.wasCorrupt());
  EXPECT_FALSE(mixed.isSignedIn());
  for (const GameServiceStore::Achievement& a : mixed.achievements()) {
    EXPECT_FALSE(a.unlocked) << a.id;
    if (a.id == "achievement_multi_win_3000_progress") {
      EXPECT_EQ(a.count, 12);
    }
  }
  EXPECT_FALSE(mixed.boards()[0].hasScore);
  EXPECT_EQ(mixed.boards()[1].best, 900);
}

TEST_F(DesktopHostTest, OnlineCommandsAnswerThatOnlinePlayNeedsAServer) {
  auto host = makeHost();
  for (const char* name : {"startmatch", "startmatch4ball", "googleinvite", "googleinviteview", "sendmessage"}) {
    // All these commands show the same notice, so without this step the check below could pass on
    // the toast of the command before.
    host->overlay()->tick(HostOverlay::kLongToastSeconds);  // the last notice is gone
    const Json::Value r = send(*host, command(name));
    EXPECT_EQ(r["ret_code"].asString(), "1") << name;
    EXPECT_EQ(host->overlay()->currentToast(), DesktopHost::kOnlineNotice) << name;
  }
  // The game leaves no match it never joined: no notice for that.
  host->overlay()->tick(HostOverlay::kLongToastSeconds);
  EXPECT_EQ(send(*host, command("leavematch"))["ret_code"].asString(), "0");
  EXPECT_EQ(host->overlay()->currentToast(), "");
  EXPECT_TRUE(m_events.empty());  // no match-making events follow
}

TEST_F(DesktopHostTest, ToastsShowOneAtATimeForTheirTimeAndAreLogged) {
  engine::LogCapture log;
  auto host = makeHost();
  host->makeToast("first");
  host->makeToastLong("second");
  // Both are logged when they are made, although the second has to wait its turn on screen.
  EXPECT_TRUE(log.contains("toast: first"));
  EXPECT_TRUE(log.contains("toast: second"));
  HostOverlay* overlay = host->overlay();
  EXPECT_EQ(overlay->currentToast(), "first");
  EXPECT_EQ(overlay->queuedToasts(), 1u);
  // The ticks stop 0.1 s short of the toast's time and then go 0.1 s past it, which keeps the
  // check clear of float rounding at the exact limit.
  host->tick(HostOverlay::kShortToastSeconds - 0.1f);
  EXPECT_EQ(overlay->currentToast(), "first");
  host->tick(0.2f);
  EXPECT_EQ(overlay->currentToast(), "second");
  host->tick(HostOverlay::kLongToastSeconds - 0.1f);
  EXPECT_EQ(overlay->currentToast(), "second");
  host->tick(0.2f);
  EXPECT_EQ(overlay->currentToast(), "");
  EXPECT_EQ(overlay->getChildrenCount(), 0u);  // nothing left on screen
}

// An opener that writes each argument it gets on a line of its own.
class DesktopHostLinkTest : public DesktopHostTest {
 protected:
  // The script appends to its record, so several openings add up in one file, and it prints each
  // argument through printf's %s, which leaves backslashes and percent signs as they came.
  void SetUp() override {
    DesktopHostTest::SetUp();
    m_opener = data("opener.sh");
    m_record = data("opened.txt");
    caromtest::writeFile(m_opener,
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >>\"" + m_record + "\"\n");
    // The host starts the script by its path, so the file needs its execute permission.
    ASSERT_EQ(chmod(m_opener.c_str(), 0755), 0);
  }
  std::unique_ptr<DesktopHost> linkHost(bool open) {
    DesktopHostOptions o;
    o.openLinks = open;
    o.opener = {m_opener};
    // Takes the place of the system clipboard, so a test can read the text and leaves the user's
    // clipboard alone; true reports that the copy worked.
    o.clipboard = [this](const std::string& text) {
      m_clipboard = text;
      return true;
    };
    return makeHost(o);
  }
  std::string m_opener, m_record, m_clipboard;
};

TEST_F(DesktopHostLinkTest, LinksArePrintedAndOpenedOnlyWhenAllowed) {
  engine::LogCapture log;
  auto host = linkHost(false);
  host->openUrl("https://example.org/help");
  host->goMarketApp(4, "com.example.other");
  // Waits even though nothing should have started: a process still running could otherwise write
  // its line after the record was read.
  host->waitForOpeners();
  EXPECT_TRUE(log.contains("https://example.org/help"));
  EXPECT_TRUE(log.contains("com.example.other"));
  EXPECT_EQ(caromtest::readFile(m_record), "");

  auto opening = linkHost(true);
  // Quotes, semicolons and command substitutions reach the opener as they are, in one argument.
  const std::string hostile = "https://example.org/a?b=$(touch " + data("pwned") + ")&c=';echo x;'\"`id`\"";
  // If a shell ever read this address, the touch inside it would create the file "pwned", which is
  // looked for at the end.
  opening->openUrl(hostile);
  opening->waitForOpeners();  // one at a time: each opener appends to the same record
  opening->goUpdate(4, "com.example.game");
  // Only web addresses go to the opener: no local files, no script, nothing read as an option.
  for (const char* refused : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a.test/\nsecond"})
    opening->openUrl(refused);
  opening->waitForOpeners();
  // The whole record is compared, so the two accepted addresses must be there in order, each as a
  // single argument, and any refused one would show as an extra line.
  EXPECT_EQ(caromtest::readFile(m_record), hostile + "\n" + DesktopHost::storeUrl(4, "com.example.game") + "\n");
  EXPECT_FALSE(std::filesystem::exists(data("pwned")));
  EXPECT_NE(DesktopHost::storeUrl(4, "com.example.game").find("com.example.game"), std::string::npos);
}

TEST_F(DesktopHostLinkTest, SharingPutsTheGamesLinkOnTheClipboard) {
  // Opening links is off here: sharing goes through the clipboard and does not depend on that
  // option.
  auto host = linkHost(false);
  host->goshare();
  EXPECT_EQ(m_clipboard, DesktopHost::storeUrl(4, kOwnAppId));
  EXPECT_EQ(host->overlay()->currentToast(), "Link copied to the clipboard: " + m_clipboard);
}

}  // namespace
