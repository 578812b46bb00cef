// The host's events through the native entry and the manager's pump to the title: the online match
// start decided from both devices' records, and many host threads posting while the engine drains.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TitleTestEnv.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/entry/NativeEntry.h"
#include "scene/Ball3PlayScene.h"

namespace {

using titletest::TitleTest;
using vantelo::AppManager;
using vantelo::Ball3PlayScene;
using vantelo::TitleScene;

std::string hostEvent(const std::string& command, const Json::Value& msg) {
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = "0";
  e["ret_msg"] = Json::FastWriter().write(msg);
  return Json::FastWriter().write(e);
}

struct Record {
  const char* id;
  int win;
  int lose;
};

class TitleEvents : public TitleTest {
 protected:
  // One device's side of a match start, everything posted as the host does. Returns whether this
  // device hosts (-1 when the match did not start).
  int matchStart(const Record& me, const Record& opp, bool fourBall) {
    beginRun();
    TitleScene* t = startTitle();
    auto fail = [](const char* why) {
      ADD_FAILURE() << why;
      return -1;
    };
    if (!t) return fail("no title");
    t->getOnlineStart()->setSelectKind(fourBall ? vantelo::GAMEKIND_4BALL : vantelo::GAMEKIND_3BALL);
    vantelo::PlayerDataInfo* mine = app()->getMyInfo();
    mine->setWins(fourBall, me.win);
    mine->setLosses(fourBall, me.lose);
    // The other kind's record would decide the other way: it must not be read.
    mine->setWins(!fourBall, 1000);

    Json::Value setmy(Json::objectValue);
    setmy["setdatacom"] = "setmy";
    setmy["name"] = "me";
    setmy["realname"] = "Me";
    setmy["id"] = me.id;
    Json::Value setopp(Json::objectValue);
    setopp["setdatacom"] = "setopp";
    setopp["name"] = "them";
    Json::Value mydata(Json::objectValue);
    mydata["command"] = "sendmydata";
    mydata["realname"] = "Them";
    mydata["id"] = opp.id;
    Json::Value stats(Json::objectValue);
    stats["command"] = "sendsavedata";
    stats[fourBall ? "win4" : "win3"] = opp.win;
    stats[fourBall ? "lose4" : "lose3"] = opp.lose;
    stats["ver"] = 2;
    stats["country"] = "fr";
    NativeQdPlayGameMessageEnd(hostEvent("onsetdata", setmy));
    NativeQdPlayGameMessageEnd(hostEvent("onsetdata", setopp));
    NativeQdPlayGameMessageEnd(hostEvent("onmessage", mydata));
    NativeQdPlayGameMessageEnd(hostEvent("onmessage", stats));
    seconds(0.2f);
    if (AppManager::getQdPlayGameMessageCount() != 0) return fail("events left waiting");
    const std::vector<std::string> sent = commands();
    // setopp answered with our statistics; then the start, once (the host's play scene may
    // already have sent its opening).
    if (sent.empty() || sent[0] != "sendmessage") return fail("no statistics sent");
    if (std::count(sent.begin(), sent.end(), "gamestart") != 1) return fail("not one gamestart");
    if (std::count(sent.begin(), sent.end(), "leavematch") != 0) return fail("left the match");
    if (app()->getOppInfo()->getId() != opp.id || app()->getOppInfo()->getCountry() != "fr")
      return fail("opponent's record not kept");
    const vantelo::Ball3PlaySceneDef* def = t->getPlayDefinition();
    if (!def || def->mode != vantelo::GAMEMODE_ONLINE ||
        def->kind != (fourBall ? vantelo::GAMEKIND_4BALL : vantelo::GAMEKIND_3BALL))
      return fail("wrong mode or kind");
    const int host = app()->isMatchHost() ? 1 : 0;
    seconds(0.7f);
    if (!dynamic_cast<Ball3PlayScene*>(runningLayer())) return fail("no play scene");
    return host;
  }
};

TEST_F(TitleEvents, ExactlyOneDeviceHostsAndTheWeakerRecordDoes) {
  struct Case {
    Record a;
    Record b;
    int aHosts;  // 1 a hosts, 0 b hosts
  } cases[] = {
      {{"100", 10, 3}, {"200", 10, 5}, 0},                                     // equal wins: more losses hosts
      {{"100", 9, 50}, {"200", 10, 0}, 1},                                     // fewer wins hosts whatever the losses
      {{"100", 9, 0}, {"200", 10, 50}, 1}, {{"124", 4, 4}, {"123", 4, 4}, 0},  // equal records: the smaller id hosts
      {{"9", 4, 4}, {"10", 4, 4}, 0},                                          // compared as text, not as numbers
      {{"abc", 0, 0}, {"abcd", 0, 0}, 1},  // one id a prefix of the other: the shorter hosts
      {{"", 0, 0}, {"x", 0, 0}, 1},
  };
  for (bool fourBall : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.a.id << " vs " << c.b.id << (fourBall ? " 4-ball" : " 3-ball"));
      const int a = matchStart(c.a, c.b, fourBall);
      const int b = matchStart(c.b, c.a, fourBall);
      ASSERT_GE(a, 0);
      ASSERT_GE(b, 0);
      EXPECT_EQ(a + b, 1);
      EXPECT_EQ(a, c.aHosts);
    }
  }
}

// Eight host threads post 10,000 events while the engine thread pumps: every distinct text arrives
// once and in the order each thread posted.
TEST_F(TitleEvents, ManyHostThreadsPostWhileTheEngineDrainsAndNothingIsLost) {
  beginRun();
  struct Counter : QdPlayGameListener {
    std::vector<std::vector<int>> seen = std::vector<std::vector<int>>(8);
    int bad = 0;
    void onError(std::string m) override {
      int t = -1, i = -1;
      if (std::sscanf(m.c_str(), "%d:%d", &t, &i) != 2 || t < 0 || t >= 8)
        ++bad;
      else
        seen[static_cast<size_t>(t)].push_back(i);
    }
  } counter;
  AppManager* a = app();
  a->addQdPlayGameListener(&counter);
  constexpr int kThreads = 8;
  constexpr int kPosts = 1250;  // per thread
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ready] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int n = 1; n <= kPosts; ++n) {
        Json::Value e(Json::objectValue);
        e["command"] = "onerror";
        e["ret_code"] = "0";
        e["ret_msg"] = std::to_string(t) + ":" + std::to_string(n);
        NativeQdPlayGameMessageEnd(Json::FastWriter().write(e));
      }
    });
  }
  const int expected = kThreads * (kPosts);
  int got = 0;
  for (int spins = 0; spins < 400000 && got < expected; ++spins) {
    a->gameMessageTimer(0.02f);
    got = 0;
    for (const auto& s : counter.seen) got += static_cast<int>(s.size());
  }
  for (std::thread& th : threads) th.join();
  for (int spins = 0; spins < 20000 && AppManager::getQdPlayGameMessageCount() > 0; ++spins) a->gameMessageTimer(0.02f);
  a->removeQdPlayGameListener(&counter);

  EXPECT_EQ(counter.bad, 0);
  for (int t = 0; t < kThreads; ++t) {
    const std::vector<int>& s = counter.seen[static_cast<size_t>(t)];
    ASSERT_EQ(s.size(), static_cast<size_t>(kPosts)) << "thread " << t;
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], static_cast<int>(i) + 1) << "thread " << t;
  }
  EXPECT_EQ(AppManager::getQdPlayGameMessageCount(), 0u);
}

}  // namespace
