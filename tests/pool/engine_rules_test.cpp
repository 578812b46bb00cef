// Turn results of both games, single-play and match scoring, and the default aim target.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

using vantelo::TurnResult;
constexpr unsigned k4 = vantelo::GAMEKIND_4BALL;
constexpr unsigned k3 = vantelo::GAMEKIND_3BALL;
// Cushion entries share the hit list with ball indices, so one vector holds the whole order of
// contacts.
constexpr int C = vantelo::HIT_CUSHION;

// One finished shot and its verdict. The first hit ball is given apart from the list because the
// classifier reads both, and 0 there means that no ball was touched.
struct ClassifyCase {
  const char* name;
  unsigned kind;
  int cueBall;
  int firstHitBall;
  std::vector<int> hits;
  TurnResult expected;
};

class ShotClassification : public ::testing::TestWithParam<ClassifyCase> {};

// The static function gets its inputs directly, while the engine gathers the same values from the
// controller, the turn state and the hit list. Running both on each row keeps the two paths from
// drifting apart.
TEST_P(ShotClassification, HitListGivesTheTurnResult) {
  const ClassifyCase& c = GetParam();
  EXPECT_EQ(Ball3GameEngine::classifyShot(c.kind, c.cueBall, c.firstHitBall, c.hits), c.expected);

  // The engine's own classifier reads the same from its record.
  Table t(c.kind);
  t.controller.cueBall = c.cueBall;
  t.engine.setTurnIndex(c.cueBall);
  // The state must belong to the player in turn, which is why the turn index is set first.
  t.engine.changeTurnState(c.cueBall, [&](vantelo::PlayerTurnState& s) { s.firstHitBall = c.firstHitBall; });
  t.engine.setHitList(c.hits);
  EXPECT_EQ(t.engine.checkEndFoulResult_4Ball(), c.expected);
}

// Both games need two different target balls. In 4-ball these are 2 and 3, and touching the other
// player's cue ball is a foul; in 3-ball that ball is itself a target. Cushions count up to the
// second target: {2, C, C, 3, C} has two, so it is a plain score. Three of them make a cushion
// score, or a bank score when the list starts with a cushion, as in {C, 2, C, C, 1}. In 3-ball
// fewer than three score nothing.
INSTANTIATE_TEST_SUITE_P(
    BothGames, ShotClassification,
    ::testing::Values(
        // 4-ball, cue ball 0
        ClassifyCase{"FourBothObjectBalls", k4, 0, 2, {2, 3}, vantelo::TURN_SCORE},
        ClassifyCase{"FourCushionBetween", k4, 0, 2, {2, C, 3}, vantelo::TURN_SCORE},
        ClassifyCase{"FourBank", k4, 0, 2, {C, C, C, 2, 3}, vantelo::TURN_BANK_SCORE},
        ClassifyCase{"FourThreeCushionsBetween", k4, 0, 2, {2, C, C, C, 3}, vantelo::TURN_CUSHION_SCORE},
        ClassifyCase{"FourCushionAfterSecondBallDoesNotCount", k4, 0, 2, {2, C, C, 3, C}, vantelo::TURN_SCORE},
        ClassifyCase{"FourOpponentCueBallIsFoul", k4, 0, 2, {2, 1, 3}, vantelo::TURN_FOUL},
        ClassifyCase{"FourOpponentCueBallFirstIsFoul", k4, 0, 1, {1}, vantelo::TURN_FOUL},
        ClassifyCase{"FourOneBallOnly", k4, 0, 2, {2, 2, C, 2}, vantelo::TURN_NOSCORE},
        // 4-ball, cue ball 1: ball 0 is the opponent's
        ClassifyCase{"FourPlayerOneHitsBallZero", k4, 1, 2, {2, 0, 3}, vantelo::TURN_FOUL},
        ClassifyCase{"FourPlayerOneScores", k4, 1, 3, {3, 2}, vantelo::TURN_SCORE},
        // 3-ball, cue ball 0
        ClassifyCase{"ThreeBank", k3, 0, 2, {C, 2, C, C, 1}, vantelo::TURN_BANK_SCORE},
        ClassifyCase{"ThreeTwoCushionsOnly", k3, 0, 2, {2, C, C, 1}, vantelo::TURN_NOSCORE},
        ClassifyCase{"ThreeNoCushion", k3, 0, 2, {2, 1}, vantelo::TURN_NOSCORE},
        ClassifyCase{"ThreeCushionScore", k3, 0, 1, {1, C, C, C, 2}, vantelo::TURN_CUSHION_SCORE},
        ClassifyCase{"ThreeOpponentCueBallIsNoFoul", k3, 0, 1, {1}, vantelo::TURN_NOSCORE},
        // 3-ball, cue ball 1
        ClassifyCase{"ThreePlayerOneBank", k3, 1, 2, {C, C, C, 0, 2}, vantelo::TURN_BANK_SCORE},
        // Fouls of either game
        ClassifyCase{"EmptyList", k4, 0, 2, {}, vantelo::TURN_FOUL},
        ClassifyCase{"EmptyListThree", k3, 0, 2, {}, vantelo::TURN_FOUL},
        ClassifyCase{"CushionsOnly", k4, 0, 2, {C, C}, vantelo::TURN_FOUL},
        ClassifyCase{"CushionsOnlyThree", k3, 0, 2, {C, C, C}, vantelo::TURN_FOUL},
        ClassifyCase{"NoBallContactAtAll", k4, 0, 0, {2, 3}, vantelo::TURN_FOUL}),
    [](const ::testing::TestParamInfo<ClassifyCase>& info) { return info.param.name; });

// Evaluating a turn also closes it: the record is emptied, the opening shot is over and
// Hole_EventEnd is raised, so a second evaluation would see an empty list.
TEST(EngineTurnResult, ResultEndsTheTurnAndClearsTheOpeningShot) {
  Table t;
  t.engine.setBall(0, 0);
  t.engine.setInitScore(5, 5);
  t.controller.mode = 1;
  t.engine.setHitList({2, 3});
  t.engine.changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.firstHitBall = 2; });
  EXPECT_EQ(t.engine.checkTurnResult(), vantelo::TURN_SCORE);
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_FALSE(t.engine.isOpeningShot());
  EXPECT_EQ(t.listener.events, (std::vector<std::string>{"Hole_EventEnd"}));
}

// A kind that is neither 3-ball nor 4-ball is turned away before any state changes. The record,
// the opening flag and the six chances survive, and no event is raised.
TEST(EngineTurnResult, UnknownGameKindEvaluatesNothing) {
  Table t(4);
  t.engine.setBall(0, 0);
  t.engine.setHitList({2, 3});
  EXPECT_EQ(t.engine.checkTurnResult(), vantelo::TURN_BAD_KIND);
  EXPECT_EQ(t.engine.getHitList().size(), 2u);
  EXPECT_TRUE(t.engine.isOpeningShot());
  EXPECT_TRUE(t.listener.events.empty());
  EXPECT_EQ(t.engine.getTurnState(0).chances, 6);
}

// Plays one finished shot with the given record through the full result path.
TurnResult finishShot(Table& t, std::vector<int> hits, int firstHit) {
  // Refilled for every shot, because evaluating the previous one emptied it.
  t.engine.setHitList(std::move(hits));
  t.engine.changeTurnState(t.engine.getTurnIndex(), [&](vantelo::PlayerTurnState& s) { s.firstHitBall = firstHit; });
  return t.engine.checkTurnResult();
}

// A foul costs two chances and a miss one: 6, 4, 3, 1, -1. The count isn't held at zero, so the
// end of the game has to be detected as zero or less.
TEST(EngineSingleScore, FoulsAndMissesCostChancesUntilTheGameIsOver) {
  Table t;
  EXPECT_EQ(finishShot(t, {}, 0), vantelo::TURN_FOUL);
  EXPECT_EQ(t.engine.getTurnState(0).chances, 4);
  EXPECT_EQ(finishShot(t, {2}, 2), vantelo::TURN_NOSCORE);
  EXPECT_EQ(t.engine.getTurnState(0).chances, 3);
  EXPECT_EQ(finishShot(t, {C}, 0), vantelo::TURN_FOUL);
  EXPECT_EQ(t.engine.getTurnState(0).chances, 1);
  EXPECT_EQ(t.controller.singleGameOverCalls, 0);
  EXPECT_EQ(finishShot(t, {C}, 0), vantelo::TURN_FOUL);
  EXPECT_EQ(t.engine.getTurnState(0).chances, -1);
  EXPECT_EQ(t.controller.singleGameOverCalls, 1);
  // Nothing is saved, since no shot scored.
  EXPECT_EQ(t.app.saves, 0);
}

// The count lands exactly on 0 here, the other way to reach the end besides skipping past it to
// -1.
TEST(EngineSingleScore, ThreeFoulsFromSixChancesEndTheGame) {
  Table t;
  for (int expected : {4, 2, 0}) {
    finishShot(t, {}, 0);
    EXPECT_EQ(t.engine.getTurnState(0).chances, expected);
  }
  EXPECT_EQ(t.controller.singleGameOverCalls, 1);
}

struct SingleScoreCase {
  const char* name;
  unsigned kind;
  std::vector<int> hits;
  // Whether the shot hit the bonus; the multiplier comes with it and the count of multiplied
  // scorings goes up.
  bool bonus;
  float multiplier;
  int startScore;
  int startTotal;
  int score;     // singleScore afterwards
  int total;     // saved running total afterwards
  int addCount;  // saved count of multiplied scorings afterwards
};

class EngineSingleScoring : public ::testing::TestWithParam<SingleScoreCase> {};

TEST_P(EngineSingleScoring, ScoringShotAddsPointsToTheGameAndTheSavedTotal) {
  const SingleScoreCase& c = GetParam();
  Table t(c.kind);
  t.controller.bonusHit = c.bonus;
  t.controller.multiplier = c.multiplier;
  t.engine.changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = c.startScore; });
  // Running totals are kept per game kind, so a 3-ball score must not touch the 4-ball total.
  t.app.totals[c.kind] = c.startTotal;
  // Derives the first ball from the record: rows starting with a cushion have exactly three of
  // them, which puts the ball at index 3. A new bank row with another number of cushions would
  // break this.
  const TurnResult r = finishShot(t, c.hits, c.hits.front() == C ? c.hits[3] : c.hits.front());
  // Relies on the enum order, in which scoring results come after TURN_NOSCORE.
  EXPECT_GT(r, vantelo::TURN_NOSCORE);
  EXPECT_EQ(t.engine.getTurnState(0).singleScore, c.score);
  EXPECT_EQ(t.app.totals[c.kind], c.total);
  EXPECT_EQ(t.app.addScoreCnt, c.addCount);
  EXPECT_EQ(t.app.saves, 1);
  EXPECT_EQ(t.controller.achievementCalls, 1);
  // Scoring neither costs nor restores a chance.
  EXPECT_EQ(t.engine.getTurnState(0).chances, 6);
}

// A scoring shot is worth 100 points in 4-ball and 300 in 3-ball, before the multiplier. Three
// times 300 is 900, taking 300 to 1200. With 0.333 the product 33.3 is cut to 33 before adding,
// giving 1 + 33 = 34 for the game and 7 + 33 = 40 for the total.
INSTANTIATE_TEST_SUITE_P(
    Scores, EngineSingleScoring,
    ::testing::Values(SingleScoreCase{"FourBall", k4, {2, 3}, false, 1.0f, 200, 1000, 300, 1100, 0},
                      SingleScoreCase{"ThreeBall", k3, {C, C, C, 2, 1}, false, 1.0f, 0, 50, 300, 350, 0},
                      SingleScoreCase{"ThreeBallTimesThree", k3, {2, C, C, C, 1}, true, 3.0f, 300, 300, 1200, 1200, 1},
                      SingleScoreCase{"FourBallFractionTruncates", k4, {2, 3}, true, 0.333f, 1, 7, 34, 40, 1}),
    [](const ::testing::TestParamInfo<SingleScoreCase>& info) { return info.param.name; });

// In a match the score counts down from the initial 5, one for each scoring shot. The shot that
// brings it to 0 returns TURN_WIN in place of its own scoring result.
TEST(EngineMatchScore, FifthScoringShotWins) {
  Table t;
  t.controller.mode = 1;
  t.engine.setInitScore(5, 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(finishShot(t, {2, 3}, 2), vantelo::TURN_SCORE);
  }
  EXPECT_EQ(t.engine.getTurnState(0).pointsLeft, 1);
  EXPECT_EQ(finishShot(t, {2, 3}, 2), vantelo::TURN_WIN);
  EXPECT_EQ(t.engine.getTurnState(0).pointsLeft, 0);
  EXPECT_EQ(t.engine.getTurnState(1).pointsLeft, 5);
  EXPECT_EQ(t.controller.turnScore, 0) << "only online play marks the turn score";
  // Match points stay out of the saved single-play totals.
  EXPECT_EQ(t.app.saves, 0);
}

// Mode 2 is online play. The miss and the foul leave the points alone, and the later scoring shot
// lowers only player 1's count.
TEST(EngineMatchScore, OnlineScoringMarksTheTurnAndFoulsChangeNothing) {
  Table t(k3);
  t.controller.mode = 2;
  t.controller.cueBall = 1;
  t.engine.setTurnIndex(1);
  t.engine.setInitScore(5, 5);
  // Both target balls are touched but without a cushion, so this is a miss in 3-ball.
  EXPECT_EQ(finishShot(t, {2, 0}, 2), vantelo::TURN_NOSCORE);
  EXPECT_EQ(finishShot(t, {}, 0), vantelo::TURN_FOUL);
  EXPECT_EQ(t.engine.getTurnState(1).pointsLeft, 5);
  EXPECT_EQ(t.controller.turnScore, 0);
  EXPECT_EQ(finishShot(t, {0, C, C, C, 2}, 2), vantelo::TURN_CUSHION_SCORE);
  EXPECT_EQ(t.engine.getTurnState(1).pointsLeft, 4);
  EXPECT_EQ(t.engine.getTurnState(0).pointsLeft, 5);
  EXPECT_EQ(t.controller.turnScore, 1);
  // Chances belong to single play: the miss and the foul above took none.
  EXPECT_EQ(t.engine.getTurnState(1).chances, 6);
}

// The opening shot picks the farthest object ball and later shots the nearest. From cue ball 0
// that is ball 3, then ball 2; seen from cue ball 1 at the other end the two swap.
TEST(EngineTargetBall, FourBallRackAimsAtTheFarthestObjectBallOnlyOnTheOpeningShot) {
  Table t;
  t.engine.setBall(0, 0);
  EXPECT_EQ(t.engine.getTargetBall(), 3);  // 329.7 px away
  // Any evaluated shot ends the opening, even this foul.
  finishShot(t, {}, 0);
  EXPECT_EQ(t.engine.getTargetBall(), 2);  // 33 px away; ball 1 never counts

  t.controller.cueBall = 1;  // player 1 at (206, 611): ball 3 is nearest
  EXPECT_EQ(t.engine.getTargetBall(), 3);
  t.engine.setOpeningShot(true);
  EXPECT_EQ(t.engine.getTargetBall(), 2);
}

TEST(EngineTargetBall, ThreeBallRackOpensOnTheOpponentsCueBall) {
  Table t(k3);
  t.engine.setBall(0, 0);
  t.engine.setBallPos(1, 206, 528);
  // Ball 3 is moved far off the table and taken out of play, as 3-ball uses three balls.
  t.engine.setBallPos(3, 206, 1528);
  t.engine.ballRemove(3);
  EXPECT_EQ(t.engine.getTargetBall(), 1);
  // With the opening over, the choice passes from ball 1 to ball 2.
  t.engine.setOpeningShot(false);
  EXPECT_EQ(t.engine.getTargetBall(), 2);
}

// Ball 0 is still on the table but is the other player's cue ball in 4-ball, so it isn't a
// candidate. The 0 returned here means no target, not ball 0.
TEST(EngineTargetBall, NoCandidateGivesZero) {
  Table t;
  t.engine.ballRemove(2);
  t.engine.ballRemove(3);
  t.controller.cueBall = 1;
  EXPECT_EQ(t.engine.getTargetBall(), 0);
}

}  // namespace
}  // namespace pooltest
