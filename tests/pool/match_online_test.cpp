// Two controllers as the two devices of an online match: what one sends, the test transport hands
// to the other's message reader.
#include <cstring>
#include <random>

#include "MatchTestSupport.h"
#include "engine/input/Touch.h"
#include "utils/utils.h"

namespace matchtest {
namespace {

using vantelo::GAMEKIND_4BALL;
using vantelo::GAMEST_AIM;
using vantelo::GAMEST_OPENING;
using vantelo::GAMEST_RESULT;
using vantelo::GAMEST_SHOT;
using vantelo::GAMEST_WAIT_ACK;
using vantelo::GAMEST_WAIT_INIT;

// Comparing the bytes is stricter than ==: 0.0f and -0.0f count as different here, and a NaN
// equals another NaN with the same bits. A difference in the last bit is enough to fail.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every body value the next shot depends on, bit for bit.
bool sameTable(Ball3GameManager* a, Ball3GameManager* b) {
  // All four bodies are compared in the three-ball game too, so a kind of game that plays with
  // fewer balls still has to keep the spare body alike on both devices.
  for (int i = 0; i < 4; ++i) {
    b2Body* x = a->getGameEngine()->getBallBody(i);
    b2Body* y = b->getGameEngine()->getBallBody(i);
    const float vx[] = {x->GetPosition().x,       x->GetPosition().y,       x->GetAngle(),
                        x->GetLinearVelocity().x, x->GetLinearVelocity().y, x->GetAngularVelocity()};
    const float vy[] = {y->GetPosition().x,       y->GetPosition().y,       y->GetAngle(),
                        y->GetLinearVelocity().x, y->GetLinearVelocity().y, y->GetAngularVelocity()};
    for (int k = 0; k < 6; ++k)
      if (!sameBits(vx[k], vy[k])) return false;
    if (vantelo::Ball3GameEngine::getBallData(x)->inPlay != vantelo::Ball3GameEngine::getBallData(y)->inPlay)
      return false;
  }
  return true;
}

// Runs both devices in one process. Each device's transport puts its messages on the shared wire,
// deliver() feeds them to the other scene's reader, and frames() moves the game time on. Number 0
// stands for the host with its manager a, 1 for the guest with its manager b. Nothing crosses
// unless a test calls deliver(), directly or through step().
class OnlineMatch : public MatchTest {
 protected:
  struct Parcel {
    int to;
    Json::Value message;
    std::string text;
  };

  // The transports must be set before play() opens the scenes, because the host's first message is
  // already on the wire when SetUp ends. The fixed seed makes the random opening repeatable.
  // kind() is asked here and not in a constructor, so the override of a derived fixture takes
  // effect.
  void SetUp() override {
    MatchTest::SetUp();
    utils::srand(5);
    host.host = true;
    guest.host = false;
    host.my->setRealName("Host");
    guest.my->setRealName("Guest");
    host.transport = [this](const Json::Value& c) { post(1, c); };
    guest.transport = [this](const Json::Value& c) { post(0, c); };
    hostScene = play(2, kind(), host);
    guestScene = play(2, kind(), guest);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use both
    // managers without a null check.
    ASSERT_TRUE(hostScene && guestScene);
    a = hostScene->getGameManager();
    b = guestScene->getGameManager();
  }

  virtual int kind() const { return GAMEKIND_4BALL; }

  // The text is parsed before drop is asked, so that drop and hold can look at the message's
  // fields. The reader still gets the original text. A failed ASSERT leaves only this function,
  // and the message then never reaches the wire.
  void post(int to, const Json::Value& command) {
    ASSERT_EQ(command["command"].asString(), "sendmessage");
    Parcel p{to, Json::Value(), command["ret_msg"].asString()};
    ASSERT_TRUE(vantelo::parseJsonText(p.text, p.message)) << p.text;
    // drop is asked once, at sending; hold is asked at each delivery for as long as the message
    // stays at the front.
    if (drop && drop(p)) return;
    wire.push_back(p);
  }

  Ball3GameManager* device(int i) const { return i == 0 ? a : b; }
  Ball3PlayScene* sceneOf(int i) const { return i == 0 ? hostScene : guestScene; }

  // Hands over every waiting message whose hold (if any) lets it go, in order.
  void deliver() {
    // A held message at the front stops everything behind it, in both directions, so the order of
    // sending is kept. The parcel is copied and popped before it is handed over, because the
    // reader may answer at once and so push onto the wire; this loop then delivers that answer in
    // the same call.
    while (!wire.empty()) {
      Parcel p = wire.front();
      if (hold && hold(p)) return;
      wire.pop_front();
      sceneOf(p.to)->onMessage(p.text);
    }
  }

  // Alternates delivery and single frames until done() holds, for at most maxSeconds of game time
  // at 60 frames a second: the default 120 seconds are 7200 frames. done() is asked after the
  // delivery and before the frame, so a condition that already holds costs no frame. Because it is
  // asked before every frame, some tests also use it to observe states that pass quickly.
  bool step(const std::function<bool()>& done, float maxSeconds = 120.0f) {
    const int limit = static_cast<int>(maxSeconds * 60.0f);
    for (int i = 0; i < limit; ++i) {
      deliver();
      if (done()) return true;
      frames(1);
    }
    // The last frame may have sent something, so the wire is emptied once more before the final
    // answer.
    deliver();
    return done();
  }

  // The wire has to be empty as well, since a message still under way could take a device out of
  // the aim state right after the check.
  bool bothAim() {
    return step([this] { return a->getState() == GAMEST_AIM && b->getState() == GAMEST_AIM && wire.empty(); });
  }

  // The result state counts as idle, so this also returns true after a shot that ends the game,
  // where bothAim() would wait in vain.
  bool turnOver() {
    auto idle = [](Ball3GameManager* m) { return m->getState() != GAMEST_SHOT && m->getState() != GAMEST_WAIT_ACK; };
    return step([&] { return idle(a) && idle(b) && wire.empty(); });
  }

  // The retry messages only go onto the wire here. The new game needs a following step() or
  // deliver() to bring each side the other's wish.
  void rematch() {
    for (Ball3GameManager* m : {a, b}) {
      m->sendMsg_Retry();
      m->setMyRetry(true);
    }
  }

  // Each device counts turns from its own side: 0 is its own player, 1 the opponent. The index on
  // a therefore settles it for both.
  Ball3GameManager* shooter() const { return a->getTurnIndex() == 0 ? a : b; }

  // Counts from the start of the match and over rematches, so a test that looks at a later game
  // has to subtract an earlier count.
  int sentCount(const Device& d, const char* command) const {
    int n = 0;
    for (const Json::Value& m : d.messages()) n += m["command"].asString() == command ? 1 : 0;
    return n;
  }

  Device host, guest;
  Ball3PlayScene* hostScene = nullptr;
  Ball3PlayScene* guestScene = nullptr;
  Ball3GameManager* a = nullptr;
  Ball3GameManager* b = nullptr;
  // One queue serves both directions, in the order of sending.
  std::deque<Parcel> wire;
  std::function<bool(const Parcel&)> hold;
  std::function<bool(const Parcel&)> drop;
};

TEST_F(OnlineMatch, HostBreaksGuestWaitsAndBothOpeningsEndAlike) {
  EXPECT_EQ(a->getState(), GAMEST_OPENING);
  EXPECT_EQ(b->getState(), GAMEST_WAIT_INIT);
  EXPECT_EQ(a->getTurnIndex(), 0);
  EXPECT_EQ(b->getTurnIndex(), 1);
  EXPECT_EQ(a->getMyPlayer()->getCueBall(), 0) << "whoever breaks plays ball 0";
  EXPECT_EQ(b->getOppPlayer()->getCueBall(), 0);
  // No delivery has run yet, which is why the guest is still waiting for the opening and the
  // host's message can be looked at on the wire.
  ASSERT_EQ(wire.size(), 1u);
  EXPECT_EQ(wire.front().message["command"].asString(), "msg_main_init");
  EXPECT_TRUE(sameBits(wire.front().message["x"].asFloat(), a->getOpenVelA()));

  // The breaking device waits in the opening for the other's opening end, even at rest.
  hold = [](const Parcel& p) { return p.message["command"].asString() == "msg_main_init_end"; };
  // After a delivery only a held message can be left, so a wire that is not empty means that an
  // opening end is waiting.
  ASSERT_TRUE(step([this] { return !wire.empty() && !a->getGameEngine()->isRunning(); }));
  EXPECT_TRUE(sameBits(b->getOpenVelA(), a->getOpenVelA()));
  EXPECT_TRUE(sameBits(b->getOpenVelB(), a->getOpenVelB()));
  frames(30);
  EXPECT_EQ(a->getState(), GAMEST_OPENING);
  hold = nullptr;
  ASSERT_TRUE(bothAim());
  EXPECT_TRUE(sameTable(a, b));
  EXPECT_FALSE(a->isRemoteTurn());
  EXPECT_TRUE(b->isRemoteTurn());
}

TEST_F(OnlineMatch, OnTheOpponentsTurnNoTouchAimsSpinsOrShoots) {
  ASSERT_TRUE(bothAim());
  ASSERT_TRUE(b->isRemoteTurn());
  vantelo::Ball3GameCue* cue = b->getCurrentTurnPlayer()->getCue();
  const b2Vec2 aim = cue->getAimDir();
  const size_t sent = guest.commands.size();
  EXPECT_FALSE(b->MouseDown(nullptr, nullptr, b2Vec2(100, 100)));
  b->MouseMove(nullptr, nullptr, b2Vec2(140, 100));
  b->MouseUp(nullptr, nullptr, b2Vec2(140, 100));
  // With the spin control open, the same kind of move is tried as a change of spin, too.
  guestScene->showSpinControl(true);
  b->MouseMove(nullptr, nullptr, b2Vec2(200, 130));
  guestScene->showSpinControl(false);
  engine::Touch* touch = new engine::Touch();
  touch->autorelease();
  touch->setTouchInfo(0, engine::Vec2(200, 150));
  EXPECT_FALSE(cue->OnClick_Cue(cue->getCueSprite(), touch, CLICK_EVENT_BEGAN, 0, true));
  EXPECT_EQ(cue->getAimDir(), aim);
  EXPECT_EQ(cue->getSpin(), b2Vec2(0, 0));
  EXPECT_EQ(b->getState(), GAMEST_AIM);
  EXPECT_EQ(guest.commands.size(), sent) << "nothing is sent";
}

// The shooter's spin, changed while aiming, is on the other device's cue before any shot: each change
// goes over at once and shoots nothing there.
TEST_F(OnlineMatch, ASpinChangeWhileAimingIsShownOnTheOtherDeviceBeforeTheShot) {
  ASSERT_TRUE(bothAim());
  Ball3GameManager* s = shooter();
  Ball3GameManager* r = s == a ? b : a;
  // The last value goes back to zero, so a reset must be sent like any other change.
  for (const b2Vec2 spin : {b2Vec2(12, -7), b2Vec2(-30, 20), b2Vec2(0, 0)}) {
    s->setSpin(spin.x, spin.y);
    // No frame runs between the change and the check: setSpin itself has to send, and the reader
    // has to apply the spin at once.
    deliver();
    EXPECT_EQ(r->getCurrentTurnPlayer()->getCue()->getSpin(), spin);
    EXPECT_EQ(s->getState(), GAMEST_AIM);
    EXPECT_EQ(r->getState(), GAMEST_AIM) << "a spin change shoots nothing";
  }
}

// The same 200 random shots in either game.
class RandomShots : public OnlineMatch, public ::testing::WithParamInterface<int> {
 protected:
  int kind() const override { return GetParam(); }
};

// Plays the same seeded shots through both devices and compares the tables twice per shot: before
// the shooter's turn end corrects the receiver, which tests that both simulations agree by
// themselves, and after it. Differences are counted instead of ending the test, so that the totals
// show how often they occur.
TEST_P(RandomShots, TwoHundredKeepBothTablesBitIdentical) {
  // Games are cut to two scores on both devices alike, so that rematches come up among the shots.
  auto shortGame = [this] {
    // Index 0 is the host on one device and the guest on the other. Both indices get the same
    // value, so the two devices still agree on each player's score.
    for (Ball3GameManager* m : {a, b})
      m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 2; });
    for (Ball3GameManager* m : {a, b})
      m->getGameEngine()->changeTurnState(1, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 2; });
  };
  ASSERT_TRUE(bothAim());
  ASSERT_TRUE(sameTable(a, b));
  shortGame();
  std::mt19937 rng(20261223);
  std::uniform_real_distribution<float> tx(70, 340), ty(70, 660), spin(-38, 38);
  std::uniform_int_distribution<int> power(5, 100);

  int beforeDiverged = 0, afterDiverged = 0, scored = 0, games = 1;
  // The shooter's turn end waits until the receiver's own balls rest, so that its table can be
  // compared before the correction replaces it.
  hold = [&](const Parcel& p) {
    // Other messages pass freely. A turn end is compared only in the call that lets it go, so each
    // one is counted at most once however many frames it was held.
    if (p.message["command"].asString() != "msg_main_trunend") return false;
    Ball3GameManager* r = device(p.to);
    if (r->getGameEngine()->isRunning()) return true;
    bool same = true;
    const Json::Value& list = p.message["balllist"];
    for (int i = 0; i < 4; ++i) {
      b2Body* body = r->getGameEngine()->getBallBody(i);
      // The message carries positions in pixels, at 270 to the metre: 0.5 m is sent as 135. The
      // product is formed in float and must match the sent value bit for bit.
      same = same && sameBits(list[i]["ball_x"].asFloat(), body->GetPosition().x * 270.0f) &&
             sameBits(list[i]["ball_y"].asFloat(), body->GetPosition().y * 270.0f) &&
             list[i]["alive"].asBool() == vantelo::Ball3GameEngine::getBallData(body)->inPlay;
    }
    if (!same) ++beforeDiverged;
    return false;
  };

  for (int shot = 0; shot < 200; ++shot) {
    Ball3GameManager* s = shooter();
    const int pointsBefore = s->getGameEngine()->getTurnState(0).pointsLeft;
    // Aim and spin come first because setting the power fires the shot. The power is at least 5,
    // so each round really shoots.
    s->getCurrentTurnPlayer()->getCue()->setAng(tx(rng), ty(rng));
    s->setSpin(spin(rng), spin(rng));
    s->setPower(power(rng));
    ASSERT_TRUE(turnOver()) << "shot " << shot;
    if (!sameTable(a, b)) ++afterDiverged;
    ASSERT_EQ(a->getTurnIndex(), 1 - b->getTurnIndex()) << "shot " << shot;
    // Read before a rematch can begin, as the new game has points of its own.
    if (s->getGameEngine()->getTurnState(0).pointsLeft < pointsBefore) ++scored;
    // One device may reach the result before the other, so the check starts when either has it and
    // then waits for both.
    if (a->getState() == GAMEST_RESULT || b->getState() == GAMEST_RESULT) {
      ASSERT_TRUE(step([this] { return a->getState() == GAMEST_RESULT && b->getState() == GAMEST_RESULT; }));
      EXPECT_NE(a->getIWon(), b->getIWon());
      rematch();
      ++games;
      ASSERT_TRUE(bothAim()) << "shot " << shot;
      if (!sameTable(a, b)) ++afterDiverged;  // the new opening
      shortGame();
    }
    ASSERT_TRUE(bothAim()) << "shot " << shot;
  }
  std::printf("%s: 200 shots, %d games, %d scoring; diverged before the correction: %d, after: %d\n",
              kind() == GAMEKIND_4BALL ? "4-ball" : "3-ball", games, scored, beforeDiverged, afterDiverged);
  RecordProperty("diverged_before", beforeDiverged);
  RecordProperty("diverged_after", afterDiverged);
  EXPECT_EQ(beforeDiverged, 0);
  EXPECT_EQ(afterDiverged, 0);
}

INSTANTIATE_TEST_SUITE_P(BothGames, RandomShots, ::testing::Values(GAMEKIND_4BALL, vantelo::GAMEKIND_3BALL),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the hyphenated names of the printout cannot be used.
                           return info.param == GAMEKIND_4BALL ? std::string("FourBall") : std::string("ThreeBall");
                         });

TEST_F(OnlineMatch, TheReceiverAcknowledgesOnlyOnceItsOwnShotHasComeToRest) {
  ASSERT_TRUE(bothAim());
  // The shot reaches the guest half a second late, so the host's turn end arrives mid-shot.
  int late = 30;
  // The counter comes last in the condition, so it falls only while the shot itself is at the
  // front. step() delivers once per frame, which makes 30 refusals half a second. Control messages
  // with power 0 pass without delay.
  hold = [&late](const Parcel& p) {
    return p.message["command"].asString() == "msg_main_control" && p.message["power"].asInt() > 0 && late-- > 0;
  };
  a->getCurrentTurnPlayer()->getCue()->setAng(300, 600);
  a->setPower(60);
  bool sawEarlyTurnEnd = false;
  ASSERT_TRUE(step([&] {
    // This runs on every frame: as long as the turn end has arrived but the guest's balls still
    // roll, no acknowledgement may have gone out and the host must still be waiting.
    if (b->isTurnEndReceived() && b->getGameEngine()->isRunning()) {
      sawEarlyTurnEnd = true;
      EXPECT_EQ(sentCount(guest, "msg_main_trunend_Ack"), 0);
      EXPECT_EQ(a->getState(), GAMEST_WAIT_ACK);
    }
    return a->getState() != GAMEST_WAIT_ACK && a->getState() != GAMEST_SHOT && wire.empty();
  }));
  EXPECT_TRUE(sawEarlyTurnEnd);
  EXPECT_EQ(sentCount(guest, "msg_main_trunend_Ack"), 1);
  EXPECT_TRUE(sameTable(a, b));
}

TEST_F(OnlineMatch, AnAimTimeOutIsReplayedOnTheOtherDeviceAndPassesTheTurn) {
  ASSERT_TRUE(bothAim());
  a->setSpin(30, -20);
  deliver();
  // The index is 1 on the host and 0 on the guest once both have given the turn to the guest. The
  // limit of 52 seconds covers the whole aiming time and the replay.
  ASSERT_TRUE(step([this] { return a->getTurnIndex() == 1 && b->getTurnIndex() == 0 && wire.empty(); }, 52.0f));
  EXPECT_EQ(sentCount(host, "msg_main_timeover"), 1);
  EXPECT_EQ(sentCount(guest, "msg_main_timeover"), 0) << "only the device in turn times its player";
  ASSERT_TRUE(bothAim());
  EXPECT_TRUE(sameTable(a, b));
  EXPECT_FALSE(a->isLocalTurn());
  EXPECT_TRUE(b->isLocalTurn());
}

TEST_F(OnlineMatch, TheReaderMatchesCommandsWholeAndRefusesBadEntries) {
  ASSERT_TRUE(bothAim());
  // Letter case does not matter; a trailing space makes another command.
  guestScene->onMessage("{\"command\":\"MSG_MAIN_GIVEUP \"}");
  EXPECT_FALSE(b->isGameOver());
  guestScene->onMessage("not json");
  EXPECT_EQ(guest.countToast("Message Parse ERROR!!"), 1);
  // Indices 7 and -1 lie outside the four balls 0 to 3. Ball 2 is a valid entry, yet its 120.5
  // must not be stored either, so the received value stays 0.
  guestScene->onMessage(
      "{\"command\":\"msg_main_trunend\",\"ballcnt\":3,\"balllist\":["
      "{\"index\":7,\"ball_x\":1,\"ball_y\":1,\"alive\":true},"
      "{\"index\":2,\"ball_x\":120.5,\"ball_y\":300.25,\"alive\":true},"
      "{\"index\":-1,\"ball_x\":1,\"ball_y\":1,\"alive\":true}]}");
  // A turn end with bad entries, and one outside the opponent's shot, is not taken at all.
  EXPECT_FALSE(b->isTurnEndReceived());
  EXPECT_FLOAT_EQ(b->getRecvX(2), 0.0f);
  b->setTurnEndReceived(false);
  // A second acknowledgement for the same turn changes nothing.
  b->setAckReceived(true);
  // The saved state is made different from the current one, so that an acknowledgement acted on by
  // mistake would show as a change of state.
  b->setSavedState(vantelo::GAMEST_MATCH_END);
  guestScene->onMessage("{\"command\":\"msg_main_trunend_Ack\"}");
  EXPECT_EQ(b->getState(), GAMEST_AIM);
  // Mixed case is accepted here, so the first give-up was refused for its trailing space alone.
  guestScene->onMessage("{\"command\":\"Msg_Main_GiveUp\"}");
  EXPECT_TRUE(b->isGameOver());
  EXPECT_TRUE(b->getIWon());
}

TEST_F(OnlineMatch, ALostAcknowledgementEndsTheShootersMatchAfterSixtySeconds) {
  ASSERT_TRUE(bothAim());
  drop = [](const Parcel& p) { return p.message["command"].asString() == "msg_main_trunend_Ack"; };
  foulShot(a);
  // turnOver() would not do here: the host never leaves its waiting state without the
  // acknowledgement.
  ASSERT_TRUE(step([this] { return a->getState() == GAMEST_WAIT_ACK && b->getState() == GAMEST_AIM; }));
  EXPECT_EQ(b->getTurnIndex(), 0) << "the receiver took the turn end and passed the turn";
  b->getCurrentTurnPlayer()->initGameTime();  // the guest keeps aiming meanwhile, without a time-out

  // Pausing stops the wait; resuming brings the wait state back.
  frames(30 * 60);
  a->setPause();
  const float waited = a->getAckWait();
  EXPECT_GT(waited, 29.0f);
  // 70 seconds are longer than the whole limit, so a wait that went on during the pause would have
  // run out by now.
  frames(70 * 60);
  EXPECT_EQ(a->getState(), vantelo::GAMEST_PAUSE);
  EXPECT_FLOAT_EQ(a->getAckWait(), waited);
  EXPECT_EQ(host.countToast("WAIT TIME ERROR!!!"), 0);
  a->setResume();
  EXPECT_EQ(a->getState(), GAMEST_WAIT_ACK);

  // Goes on from the time already waited: after 30 seconds, 29 * 60 = 1740 frames lead to second
  // 59. The two seconds that follow cross the limit of 60.
  frames(static_cast<int>((59.0f - waited) * 60));
  EXPECT_EQ(host.countToast("WAIT TIME ERROR!!!"), 0);
  EXPECT_FALSE(hostScene->isLeaving());
  frames(2 * 60);
  EXPECT_EQ(host.countToast("WAIT TIME ERROR!!!"), 1);
  EXPECT_TRUE(hostScene->isLeaving());
  EXPECT_FALSE(guestScene->isLeaving());
}

class OnlineThreeBall : public OnlineMatch {
 protected:
  int kind() const override { return vantelo::GAMEKIND_3BALL; }
};

TEST_F(OnlineThreeBall, AGuestWhoBreaksLateEndsItsOpeningAtRestAndJudgesItsShotAsTheHostDoes) {
  ASSERT_TRUE(bothAim());
  // The host gives up, so the guest breaks the rematch. The host's opening message reaches the
  // guest a few frames late: the host's opening then comes to rest, and its opening end arrives,
  // while the guest's balls still roll.
  a->setMyGiveup();
  a->sendMsg_Giveup();
  deliver();
  ASSERT_TRUE(b->getIWon());
  int late = 6;
  hold = [&late](const Parcel& p) { return p.message["command"].asString() == "msg_main_init" && late-- > 0; };
  rematch();
  // The wire is empty again, so the host's opening end has not only been sent but has also reached
  // the guest.
  ASSERT_TRUE(step([this] { return sentCount(host, "msg_main_init_end") == 1 && wire.empty(); }));
  hold = nullptr;
  // Makes sure that the late case really came about; otherwise the checks below would prove
  // nothing about it.
  ASSERT_TRUE(b->getGameEngine()->isRunning()) << "the opening end came before the guest's own opening rested";
  EXPECT_EQ(b->getState(), GAMEST_OPENING);
  ASSERT_TRUE(bothAim());
  EXPECT_TRUE(sameTable(a, b));
  EXPECT_TRUE(b->getGameEngine()->getHitList().empty()) << "the opening's contacts are no part of the first shot";

  // The breaker's cue ball runs straight into the other cue ball and nothing else: no score on
  // either device, whatever the opening's cue ball touched.
  const b2Vec2 pos[4] = {b2Vec2(206, 150), b2Vec2(206, 400), b2Vec2(80, 650), b2Vec2(206, 1528)};
  place(a, pos);
  place(b, pos);
  ASSERT_TRUE(sameTable(a, b));
  // Ball 0 at (206, 150) and ball 1 at (206, 400) share the same x, so the shot runs straight up
  // the table into ball 1.
  shootAt(b, b2Vec2(206, 450), 15);
  ASSERT_TRUE(turnOver());
  EXPECT_TRUE(sameTable(a, b));
  EXPECT_EQ(a->getTurnIndex(), 0) << "the host takes the turn";
  EXPECT_EQ(b->getTurnIndex(), 1) << "the guest passes it";
  // Index 1 on the host and index 0 on the guest are the same player, the one who shot.
  EXPECT_EQ(a->getGameEngine()->getTurnState(1).pointsLeft, b->getGameEngine()->getTurnState(0).pointsLeft);
}

TEST_F(OnlineMatch, AGiveUpWinsForTheOtherSideAndTheWinnerBreaksTheRematch) {
  ASSERT_TRUE(bothAim());
  // The guest gives up: the host wins.
  b->setMyGiveup();
  b->sendMsg_Giveup();
  deliver();
  EXPECT_EQ(a->getState(), GAMEST_RESULT);
  EXPECT_EQ(b->getState(), GAMEST_RESULT);
  EXPECT_TRUE(a->getIWon());
  EXPECT_FALSE(b->getIWon());
  // The winner's scene shows result 2 and the loser's 3.
  EXPECT_EQ(hostScene->getResultKind(), 2);
  EXPECT_EQ(guestScene->getResultKind(), 3);
  EXPECT_EQ(host.save.getWin4(), 1);
  EXPECT_EQ(guest.save.getLose4(), 1);
  EXPECT_EQ(host.my->getWin4(), 1);
  EXPECT_EQ(guest.my->getLose4(), 1);
  EXPECT_EQ(host.winLoseSent, 1);
  EXPECT_EQ(guest.winLoseSent, 1);

  rematch();
  ASSERT_TRUE(bothAim());
  EXPECT_EQ(a->getFirstTurn(), 0);
  EXPECT_EQ(a->getTurnIndex(), 0);
  EXPECT_EQ(b->getFirstTurn(), 1);
  EXPECT_TRUE(sameTable(a, b));

  // Now the host gives up: the guest wins and breaks the next game; the host still sends the speeds.
  const int initsBefore = sentCount(host, "msg_main_init");
  a->setMyGiveup();
  a->sendMsg_Giveup();
  deliver();
  EXPECT_TRUE(b->getIWon());
  rematch();
  ASSERT_TRUE(bothAim());
  EXPECT_EQ(b->getFirstTurn(), 0);
  EXPECT_EQ(b->getTurnIndex(), 0);
  EXPECT_EQ(b->getMyPlayer()->getCueBall(), 0);
  EXPECT_EQ(a->getTurnIndex(), 1);
  EXPECT_EQ(a->getOppPlayer()->getCueBall(), 0);
  // Exactly one more opening message comes from the host, although the guest breaks: sending the
  // speeds goes with being host, not with having the turn.
  EXPECT_EQ(sentCount(host, "msg_main_init"), initsBefore + 1);
  EXPECT_EQ(sentCount(guest, "msg_main_init"), 0);
  EXPECT_TRUE(sameTable(a, b));

  // A give-up after the game is decided only leads back to the title.
  b->setMyGiveup();
  b->sendMsg_Giveup();
  deliver();
  // The guest's give-up has only decided the game; the host stays on its result.
  EXPECT_FALSE(hostScene->isLeaving());
  a->setGiveup(true);
  EXPECT_TRUE(hostScene->isLeaving());
}

}  // namespace
}  // namespace matchtest
