// The play scene as the reader of the other device's messages, the ping that measures the link,
// and the achievement and leaderboard commands it sends to the host.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTiledSprite.h"

namespace scenetest {
namespace {

using vantelo::GAMEST_AIM;
using vantelo::GAMEST_RESULT;
using vantelo::GAMEST_SHOT;

// An online guest at its first aim: the opponent is in turn.
class Reader : public SceneTest {
 protected:
  // The role must be set before play(2), which starts the online game with it. As guest this
  // device waits while the opponent aims, so the messages fed in by the tests come from the player
  // in turn. If an assertion here fails, the test body does not run.
  void SetUp() override {
    SceneTest::SetUp();
    device.host = false;
    play(2);
    ASSERT_TRUE(onlineToAim());
    ASSERT_TRUE(m->isRemoteTurn());
  }
  // Follows the turn: it is the opponent's cue here, until a test changes the turn.
  vantelo::Ball3GameCue* cue() const { return m->getCurrentTurnPlayer()->getCue(); }
  // Body positions are in physics units; times 270 they are the table points used by the messages
  // and by setBallPos.
  b2Body* ball(int i) const { return m->getGameEngine()->getBallBody(i); }
};

// Four near misses come first: a trailing space, a mere prefix, an array around the right word and
// a key with a capital letter. Only the command's value is compared without case, not its key. The
// opponent's give-up then makes this device the winner.
TEST_F(Reader, CommandsMatchWholeWithoutRegardToCase) {
  scene->onMessage("{\"command\":\"msg_main_giveup \"}");
  scene->onMessage("{\"command\":\"msg_main\"}");
  scene->onMessage("{\"command\":[\"msg_main_giveup\"]}");
  scene->onMessage("{\"Command\":\"msg_main_giveup\"}");
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_TRUE(m->isPlaying());
  scene->onMessage("{\"command\":\"MSG_MAIN_GIVEUP\"}");
  EXPECT_EQ(m->getState(), GAMEST_RESULT);
  EXPECT_TRUE(m->getIWon());
}

TEST_F(Reader, TextThatIsNotAnObjectIsReportedAndChangesNothing) {
  // The last text holds a whole give-up command and lacks just its closing brace. It must not act
  // either, so a text cut short in transit cannot end the game.
  for (const char* text : {"", "{", "[1,2]", "\"msg_main_giveup\"", "{\"command\":\"msg_main_giveup\""}) {
    SCOPED_TRACE(text);
    const size_t toasts = device.toasts.size();
    scene->onMessage(text);
    ASSERT_EQ(device.toasts.size(), toasts + 1);
    EXPECT_EQ(device.toasts.back(), "Message Parse ERROR!!");
  }
  EXPECT_EQ(m->getState(), GAMEST_AIM);
}

TEST_F(Reader, NothingIsReadWhileThePlaySceneIsNotShown) {
  device.playShown = false;
  const size_t toasts = device.toasts.size();
  // The same command ends the game when the scene is shown, and the broken text after it would
  // raise a toast, so both checks below would notice a message that was read.
  scene->onMessage("{\"command\":\"msg_main_giveup\"}");
  scene->onMessage("not json");
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_EQ(device.toasts.size(), toasts);
}

// A turn end the opponent's shot could not have left is dropped whole: it is read only while this
// device runs the opponent's shot, for exactly the balls of the game, each on the cloth and no two
// overlapping, with a count equal to its list.
TEST_F(Reader, OnlyAPossibleTurnEndDuringTheOpponentsShotIsTaken) {
  // Without this state every text below would be refused for its timing alone, and the cases would
  // show nothing about their contents.
  m->setState(GAMEST_SHOT);
  // The coordinates are passed as text so that a case can hold what a float could not print, such
  // as 1e400 or a quoted number.
  auto entry = [](int index, const std::string& x, const std::string& y, bool alive) {
    return "{\"index\":" + std::to_string(index) + ",\"ball_x\":" + x + ",\"ball_y\":" + y +
           ",\"alive\":" + (alive ? "true" : "false") + "}";
  };
  // The count is separate from the list so that the two can disagree. Entries are joined by
  // commas, with none before the first.
  auto turnEnd = [](const std::string& count, const std::vector<std::string>& list) {
    std::string text = "{\"command\":\"msg_main_trunend\",\"ballcnt\":" + count + ",\"balllist\":[";
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + list[i];
    return text + "]}";
  };
  // A table that is accepted further down, so a case built from it fails for its changed part.
  // Balls 0 and 1 are the closest to consider: 49.5 across and 50.25 up, about 70 points apart. In
  // the overlap case ball 1 moves to (110, 205), about 11 points from ball 0, and the table is
  // refused.
  const std::vector<std::string> good = {entry(0, "100.5", "200", true), entry(1, "150", "250.25", true),
                                         entry(2, "300", "600", true), entry(3, "206", "528", true)};
  struct Case {
    const char* what;
    std::string text;
  };
  std::vector<std::string> bigCount = {good[0], good[1]};
  // 3e38 still fits a float, so it must be refused for lying off the table, while 1e400 is too
  // large even for a double. In the case with 1e300 the count is beyond any int and the list is an
  // object instead of an array.
  std::vector<Case> cases = {
      {"an index outside 0..3", turnEnd("4", {good[0], entry(7, "1", "2", true), good[2], good[3]})},
      {"the entries out of order", turnEnd("4", {good[1], good[0], good[2], good[3]})},
      {"a count beyond the list", turnEnd("2000000000", bigCount)},
      {"a count of a billion and no list", turnEnd("1000000000", {})},
      {"a fractional count", "{\"command\":\"msg_main_trunend\",\"ballcnt\":1e300,\"balllist\":{\"index\":0}}"},
      {"three entries", turnEnd("3", {good[0], good[1], good[2]})},
      {"a ball far outside the table", turnEnd("4", {entry(0, "3e38", "200", true), good[1], good[2], good[3]})},
      {"a ball on the cushion's far side", turnEnd("4", {entry(0, "20", "200", true), good[1], good[2], good[3]})},
      {"all four balls on one point", turnEnd("4", {entry(0, "200", "300", true), entry(1, "200", "300", true),
                                                    entry(2, "200", "300", true), entry(3, "200", "300", true)})},
      {"two balls overlapping", turnEnd("4", {good[0], entry(1, "110", "205", true), good[2], good[3]})},
      {"a ball of the 4-ball game out of play",
       turnEnd("4", {good[0], good[1], good[2], entry(3, "206", "528", false)})},
      {"a number that is not finite", turnEnd("4", {entry(0, "1e400", "200", true), good[1], good[2], good[3]})},
      {"a position that is not a number", turnEnd("4", {entry(0, "\"100\"", "200", true), good[1], good[2], good[3]})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->onMessage(c.text);
    // A message is judged whole before anything is stored. In the case with ball 3 out of play the
    // first three entries are good, yet ball 0's received position must still be 0.
    EXPECT_FALSE(m->isTurnEndReceived());
    EXPECT_FLOAT_EQ(m->getRecvX(0), 0.0f) << "untouched";
    EXPECT_FLOAT_EQ(m->getRecvX(1), 0.0f);
  }
  // Any real count is read at once, whatever it claims.
  const auto start = std::chrono::steady_clock::now();
  scene->onMessage(turnEnd("2000000000", {}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  // A possible table outside the opponent's shot is not read either.
  m->setState(GAMEST_AIM);
  scene->onMessage(turnEnd("4", good));
  EXPECT_FALSE(m->isTurnEndReceived());
  m->setState(GAMEST_SHOT);
  scene->onMessage(turnEnd("4", good));
  // The same text was refused a moment ago while aiming, so the state alone makes the difference.
  ASSERT_TRUE(m->isTurnEndReceived());
  EXPECT_FLOAT_EQ(m->getRecvX(0), 100.5f);
  EXPECT_FLOAT_EQ(m->getRecvY(1), 250.25f);
  EXPECT_TRUE(m->getRecvAlive(3));
  // A second one for the same shot is not taken over the first.
  scene->onMessage(turnEnd("4", {entry(0, "120", "200", true), good[1], good[2], good[3]}));
  EXPECT_FLOAT_EQ(m->getRecvX(0), 100.5f);
}

TEST_F(Reader, NumbersThatAreNotFiniteMakeTheMessageDoNothing) {
  // Ball 2 and the opening velocity are noted first, as they are what a half-read placement or
  // init would change.
  const b2Vec2 before = ball(2)->GetPosition();
  const float velA = m->getOpenVelA();
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38; 1e400 fits neither.
  // Both must be caught, whichever type the number is read into. Several texts pair one good
  // coordinate with a bad one, so the good one must not be used by itself. Indexes 9 and -1 are
  // finite but name no ball. The control carries power 40 and would shoot if its bad spin were
  // overlooked.
  const char* bad[] = {
      "{\"command\":\"msg_main_init\",\"x\":1e39,\"y\":6}",
      "{\"command\":\"msg_main_init\",\"x\":5,\"y\":-1e400}",
      "{\"command\":\"msg_main_ball\",\"index\":2,\"x\":1e400,\"y\":100}",
      "{\"command\":\"msg_main_ball\",\"index\":2,\"x\":100,\"y\":-1e39}",
      "{\"command\":\"msg_main_ball\",\"index\":9,\"x\":100,\"y\":100}",
      "{\"command\":\"msg_main_ball\",\"index\":-1,\"x\":100,\"y\":100}",
      "{\"command\":\"msg_main_trunend\",\"ballcnt\":2,\"balllist\":["
      "{\"index\":0,\"ball_x\":10,\"ball_y\":20,\"alive\":true},{\"index\":1,\"ball_x\":1e400,\"ball_y\":20}]}",
      "{\"command\":\"msg_main_control\",\"cue_x\":0,\"cue_y\":1,\"cue_ang\":90,\"spin_y\":-1e400,\"power\":40}",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    scene->onMessage(text);
    EXPECT_EQ(m->getState(), GAMEST_AIM);
    EXPECT_FLOAT_EQ(m->getOpenVelA(), velA);
    EXPECT_EQ(ball(2)->GetPosition(), before);
    EXPECT_FALSE(m->isTurnEndReceived());
    EXPECT_FLOAT_EQ(m->getRecvX(0), 0.0f);
  }
  // A finite placement moves nothing while the opponent aims, nor any ball but its cue ball when it
  // has the ball in hand, nor onto another ball; its cue ball to a free spot on the cloth it moves.
  const int cueBall = m->getTurnCueBall();
  // A spot clear of every other ball.
  b2Vec2 spot(0, 0);
  // Tries a grid of 40 points, x from 100 to 300 and y from 100 to 620, because the opening leaves
  // the balls in no fixed place. An x of 0 means nothing found yet, which works as the grid starts
  // at 100, and both loops stop at the first hit.
  for (float y = 100; y < 650 && spot.x == 0; y += 40) {
    for (float x = 100; x < 330 && spot.x == 0; x += 40) {
      bool clear = true;
      // The cue ball is left out, since it is the one to be moved and cannot block its own spot.
      for (int i = 0; i < 4; ++i)
        if (i != cueBall && b2Distance(270.0f * ball(i)->GetPosition(), b2Vec2(x, y)) < 40) clear = false;
      if (clear) spot.Set(x, y);
    }
  }
  ASSERT_NE(spot.x, 0.0f);
  const std::string place = "{\"command\":\"msg_main_ball\",\"index\":";
  const std::string atSpot = ",\"x\":" + std::to_string(spot.x) + ",\"y\":" + std::to_string(spot.y) + "}";
  scene->onMessage(place + std::to_string(cueBall) + atSpot);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // The spot is free and on the cloth, so the placement is refused here only because the opponent
  // is aiming and has no ball in hand.
  EXPECT_NE(ball(cueBall)->GetPosition().x * 270.0f, spot.x);
  // From here the opponent has the ball in hand. Ball 2 is still refused, since only the cue ball
  // may be placed.
  m->setState(vantelo::GAMEST_MOVE_BALL);
  scene->onMessage("{\"command\":\"msg_main_ball\",\"index\":2,\"x\":100,\"y\":100}");
  EXPECT_EQ(ball(2)->GetPosition(), before);
  const b2Vec2 other = ball(2)->GetPosition();
  // Five points beside ball 2's centre, so the two would overlap. The state must stay as it is,
  // leaving the opponent free to send a better spot.
  scene->onMessage(place + std::to_string(cueBall) + ",\"x\":" + std::to_string(other.x * 270.0f + 5.0f) +
                   ",\"y\":" + std::to_string(other.y * 270.0f) + "}");
  EXPECT_EQ(m->getState(), vantelo::GAMEST_MOVE_BALL) << "onto ball 2";
  scene->onMessage(place + std::to_string(cueBall) + atSpot);
  // An accepted placement also ends the ball in hand and returns the game to aiming.
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // The position went through a division by 270 and back in floats, so it is compared with a small
  // tolerance.
  EXPECT_NEAR(ball(cueBall)->GetPosition().x * 270.0f, spot.x, 1e-3f);
}

TEST_F(Reader, ASecondAcknowledgementChangesNothing) {
  // This device shoots and waits for the other's acknowledgement.
  m->setTurnIndex(0);
  m->setSavedState(GAMEST_AIM);
  m->setState(vantelo::GAMEST_WAIT_ACK);
  m->setAckReceived(false);
  scene->onMessage("{\"command\":\"msg_main_trunend_Ack\"}");
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // Play goes on: a later state must not be undone by a repeated acknowledgement.
  m->setSavedState(vantelo::GAMEST_WAIT_ACK);
  // The saved state is now the wait itself, so an acknowledgement that restored it once more would
  // visibly pull the game out of the shot.
  m->setState(GAMEST_SHOT);
  scene->onMessage("{\"command\":\"MSG_MAIN_TRUNEND_ACK\"}");
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
}

TEST_F(Reader, AControlWithoutPowerAimsAndSpinsAndWithPowerShootsAtMostAtOneHundred) {
  // The direction (0.6, 0.8) has length 1 and stands at 53.13 degrees, so the vector and the angle
  // in the message agree.
  scene->onMessage(
      "{\"command\":\"msg_main_control\",\"cue_x\":0.6,\"cue_y\":0.8,\"cue_ang\":53.13,\"spin_x\":12,"
      "\"spin_y\":-7,\"power\":0}");
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "power 0 does not shoot";
  EXPECT_FLOAT_EQ(cue()->getAimDir().x, 0.6f);
  EXPECT_FLOAT_EQ(cue()->getAimDir().y, 0.8f);
  EXPECT_EQ(cue()->getSpin(), b2Vec2(12, -7));

  // The cue ball's speed right after the shot, from the same table, for each power.
  const int cueBall = m->getTurnCueBall();
  // Kept in physics units and scaled by 270 when put back, as setBallPos takes table points.
  b2Vec2 table[4];
  for (int i = 0; i < 4; ++i) table[i] = ball(i)->GetPosition();
  // Each call puts the four balls back, returns to the aim and shows the cue before it sends the
  // shot, so the power is the only difference between two calls. The single frame lets the shot
  // reach the cue ball before its speed is read, and before it has rolled far enough for the table
  // to matter.
  auto speedAfter = [&](int power) {
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, table[i].x * 270.0f, table[i].y * 270.0f);
    m->setState(GAMEST_AIM);
    m->getCurrentTurnPlayer()->showCue();
    scene->onMessage(
        "{\"command\":\"msg_main_control\",\"cue_x\":0.6,\"cue_y\":0.8,\"cue_ang\":53.13,\"spin_x\":0,"
        "\"spin_y\":0,\"power\":" +
        std::to_string(power) + "}");
    EXPECT_EQ(m->getState(), GAMEST_SHOT) << power;
    frames(1);
    return ball(cueBall)->GetLinearVelocity().Length();
  };
  const float hundred = speedAfter(100);
  const float more = speedAfter(150);
  const float half = speedAfter(50);
  EXPECT_GT(hundred, 0.0f);
  // 150 is cut to 100 rather than refused: the shot is still played, at the same speed.
  EXPECT_FLOAT_EQ(more, hundred);
  // The speed grows in proportion to the power, so 50 gives half of what 100 does, within a
  // hundredth of a percent.
  EXPECT_NEAR(half, hundred / 2, hundred * 1e-4f);
}

TEST_F(Reader, TheOpponentsStatisticsRewriteTheLabels) {
  scene->onMessage(
      "{\"command\":\"sendsavedata\",\"win3\":7,\"lose3\":2,\"win4\":12,\"lose4\":3,\"ver\":2,\"country\":\"de\"}");
  EXPECT_EQ(device.opp->getWin4(), 12);
  EXPECT_EQ(device.opp->getLose3(), 2);
  // The labels show the 4-ball figures, 12 and 3, as this game is a 4-ball one. The 3-ball figures
  // are stored but not shown, nor are the two added up.
  EXPECT_EQ(scene->getWinLabel(1)->getString(), "12");
  EXPECT_EQ(scene->getLoseLabel(1)->getString(), "3");
}

// ---- Ping --------------------------------------------------------------------------------------

TEST_F(Reader, TheAnswerTimePicksTheLinkIconFrame) {
  struct Case {
    long long ms;
    int frame;
  };
  // Frame 4 is the quickest link and 0 the slowest. 500 ms still counts as quick. A clock set back
  // between ping and answer gives -30 ms and counts as quick too. Five billion ms does not fit in
  // 32 bits and must still give the slowest frame.
  for (const Case& c : {Case{400, 4}, Case{500, 4}, Case{800, 3}, Case{2000, 2}, Case{4500, 1}, Case{6000, 0},
                        Case{-30, 4}, Case{5000000000LL, 0}}) {
    SCOPED_TRACE(c.ms);
    // The device's clock stands still unless the test moves it, so the measured time is exactly
    // the case's. Each round ends with an answer, which keeps the missed count at 0.
    device.clockMs = 1000;
    scene->sendPingMessage();
    device.clockMs += c.ms;
    scene->onMessage("{\"command\":\"pingack\"}");
    EXPECT_EQ(scene->getPingTile(), c.frame);
    EXPECT_EQ(scene->getPingIcon()->getTileIndex(), c.frame);
    EXPECT_EQ(scene->getPingMiss(), 0);
    EXPECT_TRUE(scene->isPingAcked());
  }
}

TEST_F(Reader, EveryPingIsAnswered) {
  scene->onMessage("{\"command\":\"PING\"}");
  scene->onMessage("{\"command\":\"ping\"}");
  // Each ping gets its own answer, in either spelling, even when two arrive together.
  EXPECT_EQ(device.messages("pingack").size(), 2u);
}

TEST_F(Reader, FourUnansweredPingsAndTheFifthTickAskWhetherToWait) {
  // From this moment the scheduler's ticks come every 5 s; the first is answered.
  auto pings = [this] { return device.messages("ping").size(); };
  const size_t before = pings();
  ASSERT_TRUE(runUntil([&] { return pings() == before + 1; }, 6.0f));
  scene->onMessage("{\"command\":\"pingack\"}");
  // The question is looked for as the topmost entry of the scene's layer list, and is null when
  // the list is empty or its top is another kind of layer.
  auto popup = [this] {
    return scene->getLayerList()->empty() ? nullptr : dynamic_cast<CCPopLayer*>(scene->getLayerList()->back()->layer);
  };
  // At 60 frames a second this stops 10 frames short of 25 s. The ticks at 5, 10, 15 and 20 s have
  // each sent a ping, which with the answered one makes five. The 20 frames that follow cross the
  // 25 s tick.
  frames(60 * 25 - 10);
  EXPECT_EQ(pings(), before + 5) << "four more, unanswered";
  EXPECT_EQ(popup(), nullptr);
  frames(20);
  ASSERT_NE(popup(), nullptr) << "25 s after the answered ping";
  // The fifth tick finds four pings unanswered and asks instead of sending another.
  EXPECT_EQ(pings(), before + 5);
  EXPECT_EQ(scene->getPingTile(), 0);
  EXPECT_EQ(scene->getPingIcon()->getTileIndex(), 0);
  EXPECT_EQ(popup()->getMessageLabel()->getString(), "[pingerror]");
  // Twelve seconds would hold two more ticks.
  frames(60 * 12);
  EXPECT_EQ(pings(), before + 5) << "no ping while the question is open";

  // Yes: wait on, from zero.
  const engine::Vec2 yes =
      popup()->getBackImg()->convertToWorldSpace(engine::Vec2(popup()->getPopSize().width * 0.75f, 65));
  tap(yes.x, yes.y);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(scene->getPingMiss(), 0);
  EXPECT_TRUE(scene->isPingAcked());
  // After Yes a full 5 s passes before the next ping: 290 frames bring none, and the 20 after them
  // bring one. It counts as missed until answered, hence the 1 below.
  frames(60 * 5 - 10);
  EXPECT_EQ(pings(), before + 5);
  frames(20);
  EXPECT_EQ(pings(), before + 6);
  EXPECT_EQ(scene->getPingMiss(), 1);
  EXPECT_EQ(titles, 0);
}

TEST_F(Reader, NoOnTheLinkQuestionLeaves) {
  // Five calls without an answer do at once what the ticks do in 25 s: four go unanswered and the
  // fifth opens the question.
  for (int i = 0; i < 5; ++i) scene->sendPingMessage();
  ASSERT_FALSE(scene->getLayerList()->empty());
  scene->onPingErrorEndNoClicked();
  EXPECT_EQ(titles, 1);
}

// ---- Achievements and leaderboards -------------------------------------------------------------

class Achievements : public SceneTest {
 protected:
  // Starting the game may already send commands to the host, so the list is emptied for the tests
  // to count from nothing.
  void SetUp() override {
    SceneTest::SetUp();
    play(0);
    device.commands.clear();
  }
  // Keeps the order of sending, so the comparisons in the tests also fix the order of the unlocks.
  std::vector<std::string> unlocked() const {
    std::vector<std::string> ids;
    for (const Json::Value& c : device.sent("unlockachivement")) ids.push_back(c["value"].asString());
    return ids;
  }
};

TEST_F(Achievements, SingleTotalsAboveTheThresholdsUnlock) {
  struct Case {
    int total3;
    int total4;
    int multiplied;
    std::vector<std::string> ids;
    std::vector<int> registered;
  };
  // Reaching a threshold is enough: 999 unlocks nothing and 1000 the first. The numbers in the ids
  // are not the thresholds, as score_5 comes at 1000 points. A total that passes several
  // thresholds sends every one of them, so score_5 is sent again at 3000.
  const Case cases[] = {
      {999, 0, 0, {}, {}},
      {1000, 0, 0, {"achievement_single_3ball_score_5"}, {0}},
      {3000,
       5000,
       0,
       {"achievement_single_3ball_score_5", "achievement_single_3ball_score_10", "achievement_single_4ball_score_10",
        "achievement_single_4ball_score_50", "achievement_single_4ball_score_1000"},
       {0, 1, 3, 4, 5}},
      {0, 0, 5, {"achievement_single_34ball_addscore_1", "achievement_single_34ball_addscore_5"}, {6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total3);
    device.commands.clear();
    device.registered.clear();
    device.save.set3BallScore(c.total3);
    device.save.set4BallScore(c.total4);
    device.save.setSingleAddScoreCnt(c.multiplied);
    scene->sendSingleAchievement();
    EXPECT_EQ(unlocked(), c.ids);
    EXPECT_EQ(device.registered, c.registered);
  }
  // The count sent is the value tested.
  device.commands.clear();
  // All other counts are zeroed so that exactly one command goes out.
  device.save.set3BallScore(1000);
  device.save.set4BallScore(0);
  device.save.setSingleAddScoreCnt(0);
  scene->sendSingleAchievement();
  ASSERT_EQ(device.commands.size(), 1u);
  EXPECT_EQ(device.commands[0]["subvalue"].asInt(), 1000);
}

TEST_F(Achievements, ALeaderboardSubmissionSendsTheWinAchievementsReached) {
  struct Case {
    int wins3;
    int wins4;
    size_t unlocks;
  };
  // The board is given the 3-ball wins alone, while the achievements go by the wins of both games.
  // With 2 and 3 wins the board gets 2, but the sum of 5 reaches the marks at 1 and 5, so two
  // unlocks follow, each carrying 5.
  for (const Case& c : {Case{0, 0, 0}, Case{4, 0, 1}, Case{2, 3, 2}, Case{10, 0, 3}}) {
    SCOPED_TRACE(c.wins3 + c.wins4);
    device.commands.clear();
    device.my->setWin3(c.wins3);
    device.my->setWin4(c.wins4);
    scene->sendLeaderBoardScore(2);
    ASSERT_GE(device.commands.size(), 1u);
    EXPECT_EQ(device.commands[0]["command"].asString(), "changeleaderboard3");
    EXPECT_EQ(device.commands[0]["value"].asInt(), c.wins3);
    const std::vector<Json::Value> unlocks = device.sent("unlockachivement");
    ASSERT_EQ(unlocks.size(), c.unlocks);
    for (const Json::Value& u : unlocks) EXPECT_EQ(u["subvalue"].asInt(), c.wins3 + c.wins4);
    const char* ids[3] = {"achievement_multi_34ball_win_1", "achievement_multi_34ball_win_5",
                          "achievement_multi_34ball_win_10"};
    // The unlocks come lowest first, so a count of n must match the first n ids.
    for (size_t i = 0; i < unlocks.size(); ++i) EXPECT_EQ(unlocks[i]["value"].asString(), ids[i]);
  }
}

TEST_F(Achievements, EachBoardSubmitsItsOwnScore) {
  device.save.set3BallHighScore(321);
  device.save.set4BallHighScore(654);
  // With no wins the boards for wins send no achievements along, which leaves one command per
  // board to check.
  device.my->setWin3(0);
  device.my->setWin4(0);
  const char* names[4] = {"changeleaderboard1", "changeleaderboard2", "changeleaderboard3", "changeleaderboard4"};
  device.my->setWin4(0);
  for (int board = 0; board < 4; ++board) {
    device.commands.clear();
    scene->sendLeaderBoardScore(board);
    ASSERT_EQ(device.commands.size(), 1u);
    EXPECT_EQ(device.commands[0]["command"].asString(), names[board]);
  }
  device.commands.clear();
  scene->sendLeaderBoardScore(1);
  EXPECT_EQ(device.commands[0]["value"].asInt(), 654);
  device.commands.clear();
  scene->sendLeaderBoardScore(7);
  ASSERT_EQ(device.commands.size(), 1u);
  EXPECT_TRUE(device.commands[0].empty()) << "an unknown board sends an empty object";
}

TEST_F(Achievements, ProgressIsSentOnlyForACountAboveZero) {
  // Every stored count is still 0 here, so the argument of 5 does not cause a message by itself.
  // Below it is the other way round: the argument is 0 and the stored counts are sent.
  scene->sendMultiScoreProgressAchievement(5);
  scene->sendMultiSpinHoleInProgressAchievement(5);
  scene->sendMultiAngleHoleInPorgressAchievement(5);
  scene->sendMultiWinProgressAchievement(5);
  EXPECT_TRUE(device.commands.empty());
  device.save.setMultiScoreCnt(12);
  device.save.setSpinScoreCnt(3);
  device.save.setAngleScoreCnt(1);
  device.my->setWin4(2);
  scene->sendMultiScoreProgressAchievement(0);
  scene->sendMultiSpinHoleInProgressAchievement(0);
  scene->sendMultiAngleHoleInPorgressAchievement(0);
  scene->sendMultiWinProgressAchievement(0);
  EXPECT_EQ(unlocked(),
            (std::vector<std::string>{
                "achievement_multi_34ball_score_3000_progress", "achievement_multi_spin_master_1000_progress",
                "achievement_multi_angle_master_1000_progress", "achievement_multi_win_3000_progress"}));
  const std::vector<Json::Value> sent = device.sent("unlockachivement");
  EXPECT_EQ(sent[0]["subvalue"].asInt(), 12);
  // The win progress carries the wins on record, here the two from the 4-ball game.
  EXPECT_EQ(sent[3]["subvalue"].asInt(), 2);
}

TEST_F(Achievements, AWonOnlineMatchSubmitsTheBoardOfItsGameAndTheWinProgress) {
  // The fixture's offline scene has to go before the online one is made. Its leaving must come
  // before the shown flag is set again, or the new scene would read no messages.
  scene->removeFromParentAndCleanup(true);
  device.playShown = true;  // the new scene is the one shown
  device.host = false;
  play(2, vantelo::GAMEKIND_3BALL);
  ASSERT_TRUE(onlineToAim());
  // Clears what the start of the online game sent, so that only the commands of the win are
  // counted.
  device.commands.clear();
  scene->onMessage("{\"command\":\"msg_main_giveup\"}");
  ASSERT_EQ(m->getState(), GAMEST_RESULT);
  EXPECT_EQ(device.my->getWin3(), 1);
  // The win is added to the record before the board is sent, so the board already gets 1. That
  // same first win reaches the lowest achievement, and the progress follows it.
  ASSERT_EQ(device.sent("changeleaderboard3").size(), 1u);
  EXPECT_EQ(device.sent("changeleaderboard3")[0]["value"].asInt(), 1);
  EXPECT_EQ(unlocked(),
            (std::vector<std::string>{"achievement_multi_34ball_win_1", "achievement_multi_win_3000_progress"}));
  EXPECT_EQ(device.count("WIN"), 1);
  EXPECT_EQ(device.winLoseSent, 1);
}

}  // namespace
}  // namespace scenetest
