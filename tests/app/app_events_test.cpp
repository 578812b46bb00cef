// The multiplayer event pump and the manager's own listener side: one event per tick, identical
// waiting texts handled once, the hold while paused, the command table, sign-in, invitations and
// the room events of match-making.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "AppTestEnv.h"
#include "app/SaveData.h"
#include "app/SceneFactory.h"
#include "engine/core/Scene.h"
#include "multiplayer/PlayerDataInfo.h"

using apptest::AppEnv;
using vantelo::AppManager;

namespace {

// Writes down every operation it is handed, in order.
class Recorder : public QdPlayGameListener {
 public:
  void onLoginSuccess() override { calls.push_back("loginSuccess"); }
  void onLoginFail() override { calls.push_back("loginFail"); }
  void onLogoutSuccess() override { calls.push_back("logoutSuccess"); }
  void onLogoutFail() override { calls.push_back("logoutFail"); }
  void onLoginInvited() override { calls.push_back("loginInvited"); }
  void onInvited() override { calls.push_back("invited"); }
  // The callbacks that carry text record it after their own name and a colon, so comparing one
  // vector checks which callback ran, what it was given and in what order.
  void onError(std::string m) override { calls.push_back("error:" + m); }
  void onMessage(std::string m) override { calls.push_back("message:" + m); }
  void onSetData(std::string m) override { calls.push_back("setdata:" + m); }
  std::vector<std::string> calls;
};

// Builds the envelope in which the host reports an event. ret_msg is left out altogether when the
// message is empty, so event("googlelogin", "0") has two members and event("onerror", "0", "a")
// has three.
std::string event(const std::string& command, const std::string& code, const std::string& msg = "") {
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = code;
  if (!msg.empty()) e["ret_msg"] = msg;
  return Json::FastWriter().write(e);
}

// Registers the recorder behind the manager, which is itself the first entry of its listener list.
// Events can then be watched from outside while the manager still reacts to them.
class AppEvents : public AppEnv {
 protected:
  void SetUp() override {
    AppEnv::SetUp();
    m_app = AppManager::sharedAppManager();
    m_app->addQdPlayGameListener(&m_rec);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so its address has to leave the listener list
    // before the fixture dies. A manager that no longer exists is accepted here and needs no
    // removal.
    if (AppManager* a = AppManager::existingAppManager()) a->removeQdPlayGameListener(&m_rec);
    AppEnv::TearDown();
  }
  // Runs the pump by hand, one step per call and independent of the scheduler, so a test can count
  // events against calls exactly.
  void tick() { m_app->gameMessageTimer(0.02f); }
  // The commands sent to the host, parsed.
  std::vector<Json::Value> sent() const {
    // Keeps the order in which the host was called. The parse result is not examined, so a text
    // that is not JSON still adds an element and shows up in the size.
    std::vector<Json::Value> out;
    for (const RecordingHost::Call& c : m_host.callsTo("qdPlayGameMessage")) {
      Json::Value v;
      Json::Reader().parse(c.args[0], v);
      out.push_back(v);
    }
    return out;
  }

  AppManager* m_app = nullptr;
  Recorder m_rec;
};

TEST_F(AppEvents, OneEventPerTickIdenticalWaitingTextsOnceAndNothingWhileHeld) {
  const std::string a = event("onerror", "0", "a");
  const std::string b = event("onerror", "0", "b");
  // Four texts, two of them distinct. The first tick after the hold hands out "a" once and takes
  // all three equal entries with it, the one behind "b" included, so only "b" is left for the
  // second tick.
  for (const std::string& t : {a, a, b, a}) AppManager::appendQdPlayGameMessage(t);

  m_app->setMessageHold(true);
  // Two held ticks must neither deliver nor discard: all four entries, duplicates too, are still
  // counted afterwards.
  tick();
  tick();
  EXPECT_TRUE(m_rec.calls.empty());
  EXPECT_EQ(AppManager::getQdPlayGameMessageCount(), 4u);

  m_app->setMessageHold(false);
  tick();
  EXPECT_EQ(m_rec.calls, (std::vector<std::string>{"error:a"}));
  EXPECT_EQ(AppManager::copyQdPlayGameMessages(), (std::vector<std::string>{b}));
  tick();
  // This tick finds the queue empty and must add no call.
  tick();
  EXPECT_EQ(m_rec.calls, (std::vector<std::string>{"error:a", "error:b"}));
  EXPECT_EQ(AppManager::getQdPlayGameMessageCount(), 0u);

  // The scheduled pump does the same in frames: two ticks' worth of events need two ticks.
  AppManager::appendQdPlayGameMessage(b);
  // The two texts differ, so they are not handled together and need a tick each. With the two
  // calls recorded above that makes four.
  AppManager::appendQdPlayGameMessage(a);
  frames(1);  // 1/60 s: one 0.02 s tick may or may not have passed yet
  // Four frames of 1/60 s come to about 0.067 s, which covers three periods of 0.02 s, so both
  // events are out however the first frame fell.
  frames(3);
  EXPECT_EQ(m_rec.calls.size(), 4u);
  EXPECT_EQ(AppManager::getQdPlayGameMessageCount(), 0u);
}

// Feeds the events straight to QdPlayGameMessageEnd, past the queue, and checks the signed-in flag
// together with the callback. Command names match without regard to case, and a failed sign-out
// leaves the player signed in.
TEST_F(AppEvents, SignInAndSignOutByReturnCode) {
  struct Case {
    const char* command;
    const char* code;
    // In the rows whose code is acted on, this is the opposite of signedInAfter, so the flag has
    // to move. In the rows with "2", "00" and "7" both are equal and no callback is expected; "00"
    // shows that codes are compared as text, not as numbers.
    bool signedInBefore;
    bool signedInAfter;
    const char* call;  // "" for none
  } cases[] = {
      {"googlelogin", "0", false, true, "loginSuccess"},
      {"GoogleLogin", "1", true, false, "loginFail"},
      {"googlelogin", "50001", true, false, "loginFail"},
      {"googlelogin", "2", true, true, ""},
      {"googlelogin", "00", false, false, ""},
      {"googlelogout", "0", true, false, "logoutSuccess"},
      {"googlelogout", "1", false, true, "logoutFail"},
      {"googlelogout", "50001", false, true, "logoutFail"},
      {"googlelogout", "7", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.code);
    m_rec.calls.clear();
    // The manager is shared by all rows, so the flag is set afresh for each one instead of
    // carrying over the result of the row before.
    m_app->setSignedIn(c.signedInBefore);
    m_app->QdPlayGameMessageEnd(event(c.command, c.code));
    EXPECT_EQ(m_app->isSignedIn(), c.signedInAfter);
    if (*c.call)
      EXPECT_EQ(m_rec.calls, std::vector<std::string>{c.call});
    else
      EXPECT_TRUE(m_rec.calls.empty());
  }
}

// Both recorders must see the same calls with the payload unaltered, even when that payload is
// JSON text itself. The code "9" on onerror does not hold the message back.
TEST_F(AppEvents, TheCommandTableReachesEveryListenerInOrderAndDropsTheRest) {
  Recorder second;
  m_app->addQdPlayGameListener(&second);
  m_app->QdPlayGameMessageEnd(event("OnMessage", "0", "{\"command\":\"ping\"}"));
  m_app->QdPlayGameMessageEnd(event("onsetdata", "0", "{\"setdatacom\":\"gamestart\"}"));
  m_app->QdPlayGameMessageEnd(event("gcminviteed", "0"));
  m_app->QdPlayGameMessageEnd(event("onerror", "9", "lost"));
  // Not listed, not whole, not JSON, not an object: nothing.
  m_app->QdPlayGameMessageEnd(event("onmessages", "0", "x"));
  // Together with the line before, this surrounds the real name "onmessage" by one letter on
  // either side, so a comparison by prefix or by length alone would let one of them through.
  m_app->QdPlayGameMessageEnd(event("onmessag", "0", "x"));
  m_app->QdPlayGameMessageEnd("{\"command\":");
  m_app->QdPlayGameMessageEnd("[\"onmessage\"]");
  // Valid JSON and an object, but the command is a number, which must be ignored rather than
  // converted or allowed to throw.
  m_app->QdPlayGameMessageEnd("{\"command\":7}");
  const std::vector<std::string> expected = {"message:{\"command\":\"ping\"}", "setdata:{\"setdatacom\":\"gamestart\"}",
                                             "loginInvited", "error:lost"};
  EXPECT_EQ(m_rec.calls, expected);
  EXPECT_EQ(second.calls, expected);
  EXPECT_TRUE(m_app->isLoginInvited());
  // The second recorder lives on the stack while the manager outlives the test body, so it has to
  // be taken off the list here.
  m_app->removeQdPlayGameListener(&second);
}

// A listener that leaves during a dispatch (a scene torn down by the event) is not called after.
TEST_F(AppEvents, AListenerRemovedDuringDispatchIsNotCalled) {
  Recorder late;
  // Alters the listener list from inside a callback, while the manager is still going through that
  // list.
  struct Remover : QdPlayGameListener {
    AppManager* app;
    QdPlayGameListener* victim;
    void onError(std::string) override { app->removeQdPlayGameListener(victim); }
  } remover;
  remover.app = m_app;
  remover.victim = &late;
  m_app->addQdPlayGameListener(&remover);
  // Registration order matters: the recorder, then the remover, then the victim. When the remover
  // runs, the victim's turn is still to come, which is the case under test; the recorder has
  // already had its call.
  m_app->addQdPlayGameListener(&late);
  m_app->QdPlayGameMessageEnd(event("onerror", "0", "x"));
  EXPECT_TRUE(late.calls.empty());
  EXPECT_EQ(m_rec.calls, std::vector<std::string>{"error:x"});
  m_app->removeQdPlayGameListener(&remover);
}

TEST_F(AppEvents, WithNoSceneShownInGameMessagesReachOnlyTheManagerWhichKeepsTheOpponentsRecord) {
  m_app->removeQdPlayGameListener(&m_rec);
  // Establishes the precondition that the manager is the sole listener, so whatever changes below
  // is its own doing.
  ASSERT_THAT(*m_app->getQdPlayGameListener(), ::testing::ElementsAre(m_app));
  vantelo::PlayerDataInfo* opp = m_app->getOppInfo();
  m_app->QdPlayGameMessageEnd(
      event("onmessage", "0", R"({"command":"SendMyData","name":"n1","realname":"Real One","id":"id-1"})"));
  EXPECT_EQ(opp->getRealName(), "Real One");
  EXPECT_EQ(opp->getId(), "id-1");
  EXPECT_EQ(opp->getName(), "") << "the name comes with the room, not with this message";
  m_app->QdPlayGameMessageEnd(
      event("onmessage", "0", R"({"command":"sendsavedata","win3":4,"lose3":"x","win4":6,"lose4":7,"ver":2})"));
  // Each counter is judged by itself: "x" for lose3 is not a number and leaves that one at 0,
  // while the three numeric members of the same message are stored.
  EXPECT_EQ(opp->getWin3(), 4);
  EXPECT_EQ(opp->getLose3(), 0);
  EXPECT_EQ(opp->getWin4(), 6);
  EXPECT_EQ(opp->getLose4(), 7);
  // Anything else, and text that is not an object, changes nothing and sends nothing.
  m_app->QdPlayGameMessageEnd(event("onmessage", "0", R"({"command":"msg_main_giveup","id":"other"})"));
  m_app->QdPlayGameMessageEnd(event("onmessage", "0", "garbage"));
  // The give-up message above carried an id of its own, so this would read "other" if a command
  // besides the expected ones could write the record.
  EXPECT_EQ(opp->getId(), "id-1");
  EXPECT_EQ(m_host.countOf("qdPlayGameMessage"), 0u);
  m_rec.calls.clear();
}

TEST_F(AppEvents, RoomEventsFillBothRecordsSendTheStatisticsAndMergeTheCloudCopy) {
  // The country is put in place first because the setmy event takes it from here; the event itself
  // carries none.
  vantelo::VarList::getInstance()->setSVR_VAR_Country("kr");
  m_app->getMyInfo()->setWin3(3);
  m_app->getMyInfo()->setLose4(2);
  m_app->QdPlayGameMessageEnd(
      event("onsetdata", "0", R"({"setdatacom":"setmy","name":"me","realname":"Me Real","id":"42"})"));
  EXPECT_EQ(m_app->getMyInfo()->getName(), "me");
  EXPECT_EQ(m_app->getMyInfo()->getRealName(), "Me Real");
  EXPECT_EQ(m_app->getMyInfo()->getId(), "42");
  EXPECT_EQ(m_app->getMyInfo()->getCountry(), "kr");
  EXPECT_EQ(m_host.countOf("qdPlayGameMessage"), 0u);

  // Learning the opponent's name is what triggers sending our statistics. The setmy event before
  // it sent nothing, so the single message counted below belongs to this one.
  m_app->QdPlayGameMessageEnd(event("onsetdata", "0", R"({"setdatacom":"SetOpp","name":"them"})"));
  EXPECT_EQ(m_app->getOppInfo()->getName(), "them");
  const std::vector<Json::Value> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["command"].asString(), "sendmessage");
  Json::Value stats;
  // The statistics travel as JSON text inside ret_msg, so they take a second parse after the one
  // in sent().
  ASSERT_TRUE(Json::Reader().parse(out[0]["ret_msg"].asString(), stats));
  EXPECT_EQ(stats["command"].asString(), "sendsavedata");
  EXPECT_EQ(stats["ver"].asInt(), 2);
  EXPECT_EQ(stats["win3"].asInt(), 3);
  EXPECT_EQ(stats["lose4"].asInt(), 2);
  EXPECT_EQ(stats["country"].asString(), "kr");

  // The host's cloud copy: the larger counters win and the record goes back to the host.
  m_host.clearCalls();
  vantelo::SaveData cloud;
  cloud.setWin4(9);
  Json::Value check(Json::objectValue);
  check["setdatacom"] = "checksavedata";
  check["value"] = cloud.toJsonStr();
  m_app->QdPlayGameMessageEnd(event("onsetdata", "0", Json::FastWriter().write(check)));
  // The cloud's 9 exceeds the local win4 and wins. The merge has to reach both the save record and
  // the player's profile, which hold the counter separately.
  EXPECT_EQ(m_app->getSaveData()->getWin4(), 9);
  EXPECT_EQ(m_app->getMyInfo()->getWin4(), 9);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0]["command"].asString(), "changejavadata");

  // Events of the room that are not the manager's, and broken text, do nothing here.
  m_host.clearCalls();
  // Calls the manager's callback directly, without the event envelope, so broken text reaches its
  // own parser.
  for (const char* e : {R"({"setdatacom":"gamestart"})", R"({"setdatacom":"oppout"})", "{", "[]"}) m_app->onSetData(e);
  EXPECT_EQ(m_host.countOf("qdPlayGameMessage"), 0u);
  m_rec.calls.clear();
}

TEST_F(AppEvents, AnInvitationBringsTheTitleOnlyWhenNeitherSceneIsShown) {
  int made = 0;
  // Replaces the title with an empty scene and counts how often it is asked for, so the test needs
  // none of the title's resources.
  vantelo::setSceneFactory(vantelo::SceneId::Title, [&made] {
    ++made;
    return engine::Scene::create();
  });
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* other = engine::Scene::create();
  director->runWithScene(other);
  frames(1);

  // The first pass has only the title shown, the second only the play scene; either one is enough
  // to keep a new title from being made.
  for (int shown = 0; shown < 2; ++shown) {
    m_app->setTitleShown(shown == 0);
    m_app->setPlayShown(shown == 1);
    m_app->QdPlayGameMessageEnd(event("googleinviteed", "0"));
  }
  // The invitation is still remembered although no scene change was made, so the scene on show can
  // act on it.
  EXPECT_TRUE(m_app->isInviteReceived());
  EXPECT_EQ(made, 0);

  m_app->setTitleShown(false);
  m_app->setPlayShown(false);
  m_app->QdPlayGameMessageEnd(event("googleinviteed", "0"));
  EXPECT_EQ(made, 1);
  // At 1/60 s a frame this is about 0.67 s, long enough for the transition to finish and hand over
  // to the new scene.
  frames(40);  // the 0.5 s slide
  EXPECT_NE(director->getRunningScene(), other);
  EXPECT_FALSE(m_app->isLoginInvited()) << "an invitation while running is not a launch from one";
  // The factory refers to the local counter, so it must be withdrawn before the test returns.
  vantelo::setSceneFactory(vantelo::SceneId::Title, nullptr);
  m_rec.calls.clear();
}

}  // namespace
