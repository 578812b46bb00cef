// A match from the break to a result on one device: single play and two players taking turns.
#include <algorithm>
#include <map>

#include "MatchTestSupport.h"
#include "engine/core/NotificationCenter.h"
#include "engine/io/Dictionary.h"
#include "ui/KeyFocus.h"
#include "utils/utils.h"

namespace matchtest {
namespace {

using vantelo::GAMEKIND_4BALL;
using vantelo::GAMEST_AIM;
using vantelo::GAMEST_RESULT;

// Plays matches through the real scene and manager, with a Device recording the saves, sounds and
// toasts. Two fixtures, one for single play and one for two players, each offer turn(), which
// plays a scoring or a foul shot and waits until the match has settled. Tests chain such turns and
// then read the streak, bonus targets, chances, points and turn index that the turn change leaves
// behind. Shots need the aim state, so reachAim has to succeed before the first one and after each
// new game.
class SinglePlay : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    // Seeded before the scene is built, so random choices made from then on repeat from run to
    // run.
    utils::srand(7);
    scene = play(0, GAMEKIND_4BALL, device);
    ASSERT_NE(scene, nullptr);
    m = scene->getGameManager();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use scene and m
    // without checking them.
    ASSERT_TRUE(reachAim(m));
  }
  size_t targets() const { return m->getGameEngine()->getPenaltyList().size(); }
  void turn(bool score) {
    if (score)
      scoringShot(m);
    else
      foulShot(m);
    // ASSERT inside a helper returns only from the helper; the calling test carries on and fails
    // at its own checks.
    ASSERT_TRUE(settle(m));
  }

  Device device;
  Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
};

TEST_F(SinglePlay, StreakPutsOneBonusTargetAndAFoulEndsIt) {
  EXPECT_EQ(m->getOppPlayer(), nullptr);
  turn(true);
  EXPECT_EQ(m->getStreak(), 1);
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).singleScore, 100);
  EXPECT_EQ(targets(), 0u) << "one scoring turn places nothing";
  turn(true);
  EXPECT_EQ(m->getStreak(), 2);
  ASSERT_EQ(targets(), 1u) << "two scoring turns place one target at the turn change";
  // The body is looked up again after every turn, since a turn change can take the target away.
  b2Body* first = m->getGameEngine()->getPenaltyList().front();
  ASSERT_NE(m->getBonusTargetInfo(first), nullptr);
  EXPECT_TRUE(m->getBonusTargetInfo(first)->active);

  turn(false);
  EXPECT_EQ(m->getStreak(), 0);
  EXPECT_FALSE(m->isStreakTurn());
  EXPECT_EQ(targets(), 0u) << "the target goes at the following turn change";
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_EQ(m->getShotCount(), 3);
}

TEST_F(SinglePlay, CollectingATargetMultipliesTheScoreAndFliesToThePanel) {
  const int cue = 0;
  b2Vec2 pos[4];
  pos[cue] = b2Vec2(206, 150);
  pos[1] = b2Vec2(335, 80);
  pos[2] = b2Vec2(232, 300);
  pos[3] = b2Vec2(125, 475);
  // The shot runs up x = 206, through the middle of the target at y = 222, and then clips ball 2,
  // whose centre is 26 px to the side, just inside contact distance.
  place(m, pos);
  ASSERT_TRUE(m->addPenaltyCircleBody(0, 2, 206, 222, 22.5f));
  ASSERT_EQ(targets(), 1u);
  // The target's body carries its sprite in the user data. It is read now because the body is gone
  // one frame after the hit.
  engine::Node* sprite =
      reinterpret_cast<engine::Node*>(m->getGameEngine()->getPenaltyList().front()->GetUserData().pointer);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getParent(), scene->getShadowLayer());
  EXPECT_FLOAT_EQ(sprite->getPositionY(), 222.0f);

  shootAt(m, b2Vec2(206, 450), 20);
  // Waits for the hit itself and not for the end of the turn: the turn change clears the flag and
  // the multiplier, as checked further down.
  ASSERT_TRUE(runUntil([this] { return m->getBonusHit(); }, 5.0f));
  EXPECT_FLOAT_EQ(m->getMultiplier(), 2.0f);
  engine::Node* copy = scene->getEndScoreObj();
  ASSERT_NE(copy, nullptr) << "the flying copy waits as the end-of-turn score object";
  EXPECT_EQ(copy->getParent(), scene->getBallLayer());
  // Box2D does not allow a body to be destroyed while the world is stepping, so a target hit
  // during a step can only go afterwards.
  frames(1);
  EXPECT_EQ(targets(), 0u) << "collected, and removed after the step";
  ASSERT_TRUE(settle(m));
  // A scoring turn is worth 100, as in the streak test, and the multiplier of 2 makes it 200.
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).singleScore, 200);
  EXPECT_EQ(scene->getEndScoreObj(), nullptr);
  EXPECT_EQ(device.sounds.front(), "CUE_COLLIDE_S");
  EXPECT_NE(std::find(device.sounds.begin(), device.sounds.end(), "BLOCK_COLLIDE"), device.sounds.end());
  EXPECT_NE(std::find(device.sounds.begin(), device.sounds.end(), "BLOCK_SUCCESS"), device.sounds.end());
  EXPECT_FALSE(m->getBonusHit()) << "the turn change clears it";
  EXPECT_FLOAT_EQ(m->getMultiplier(), 1.0f);
  ASSERT_TRUE(runUntil([this] { return scene->getBallLayer()->getChildrenCount() == 4; }, 2.0f))
      << "the score object leaves once its jump into the panel ends";
}

TEST_F(SinglePlay, ALongerStreakMakesSmallerTargetsLikelier) {
  // Kinds: 0 big, 1 medium, 2 small. The turn change after each streak places one target.
  auto kinds = [this](int streak) {
    std::map<int, int> count;
    for (unsigned seed = 1; seed <= 300; ++seed) {
      // The same 300 seeds serve every streak length, so the counts differ because of the streak
      // and not because of other random numbers.
      utils::srand(seed);
      m->setStreak(streak);
      m->changeTurn(false, false);
      // A turn change that finds no free spot places nothing and is not counted, so the three
      // kinds may add up to less than 300.
      if (targets() == 1) ++count[m->getBonusTargetInfo(m->getGameEngine()->getPenaltyList().front())->kind];
    }
    // A turn change at streak 0 clears the last target, so the next series, and the final check,
    // start from an empty table.
    m->setStreak(0);
    m->changeTurn(false, false);
    return count;
  };
  std::map<int, int> two = kinds(2), three = kinds(3), four = kinds(4);
  EXPECT_GT(two[0] + two[1] + two[2], 250) << "nearly every turn change finds a free spot";
  EXPECT_GT(three[2], two[2]);
  EXPECT_GT(four[2], three[2]);
  EXPECT_LT(three[0], two[0]);
  EXPECT_LT(four[0], three[0]);
  EXPECT_EQ(targets(), 0u);
}

TEST_F(SinglePlay, GameEndsAfterTheShotThatUsesUpTheChances) {
  turn(false);
  turn(false);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // Two fouls took the chances from 6 to 2, two for each; the third uses up the rest and ends the
  // game.
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).chances, 2);
  turn(false);
  EXPECT_EQ(m->getState(), GAMEST_RESULT) << "game over, then the scene shows its screen";
  EXPECT_TRUE(scene->isGameOverShown());
  EXPECT_FALSE(m->getIWon());

  // Continue: chances back, score kept, play goes on.
  m->singleContGame();
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).chances, 6);
  EXPECT_TRUE(m->isPlaying());
  EXPECT_TRUE(reachAim(m));
}

TEST_F(SinglePlay, TheFocusKeysReachTheGameOverButtonsOnlyAndReturnContinues) {
  // Posts a key operation to KeyFocus. The checks follow without a frame in between, so the
  // handler has to act during the post.
  auto key = [](const char* op) {
    engine::Dictionary* input = engine::Dictionary::create();
    input->setObject(engine::PlistValue::string(op), "op");
    engine::NotificationCenter::getInstance()->postNotification(vantelo::KeyFocus::kNotification, input);
  };
  // In play the keys belong to the table: no focus.
  key("next");
  key("activate");
  EXPECT_EQ(scene->getKeyFocus().getFocused(), nullptr);
  // Three fouls are enough from a fresh game; the limit of 12 only keeps a game that never ends
  // from looping for ever.
  for (int i = 0; i < 12 && !scene->isGameOverShown(); ++i) turn(false);
  ASSERT_TRUE(scene->isGameOverShown());
  // Return with no focus takes the first button (no); Tab goes on to yes and wraps round.
  key("activate");
  EXPECT_EQ(scene->getKeyFocus().getFocused(), scene->getContinueNo());
  EXPECT_TRUE(scene->isGameOverShown()) << "the first Return only focuses";
  key("next");
  EXPECT_EQ(scene->getKeyFocus().getFocused(), scene->getContinueYes());
  key("next");
  EXPECT_EQ(scene->getKeyFocus().getFocused(), scene->getContinueNo());
  key("previous");
  ASSERT_EQ(scene->getKeyFocus().getFocused(), scene->getContinueYes());
  EXPECT_TRUE(scene->getContinueYes()->getColor() == vantelo::KeyFocus::kTint);
  key("activate");  // yes: the game goes on, as the touch on the button does
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).chances, 6);
  EXPECT_TRUE(m->isPlaying());
  EXPECT_FALSE(scene->getContinueYes()->getColor() == vantelo::KeyFocus::kTint) << "the tint went";
  EXPECT_EQ(scene->getKeyFocus().getFocused(), nullptr);
}

TEST_F(SinglePlay, OnlyABetterScoreBecomesTheBest) {
  struct Case {
    int best;
    bool newBest;
    int stored;
  };
  // Both games score 100. That beats 50, so it is stored, saved and reported once; against 100 it
  // is only equal, and nothing is saved or reported.
  for (const Case& c : {Case{50, true, 100}, Case{100, false, 100}}) {
    SCOPED_TRACE(c.best);
    device.save.set4BallHighScore(c.best);
    // Counted after the best score has been set, and compared as a difference, because both cases
    // share one device and one scene.
    const int savesBefore = device.saves;
    const int boardsBefore = scene->getLeaderBoardReports();
    turn(true);
    turn(false);
    turn(false);
    turn(false);
    ASSERT_EQ(m->getState(), GAMEST_RESULT);
    EXPECT_EQ(m->isNewBest(), c.newBest);
    EXPECT_EQ(device.save.get4BallHighScore(), c.stored);
    EXPECT_EQ(scene->getLeaderBoardReports() - boardsBefore, c.newBest ? 1 : 0);
    EXPECT_EQ(device.saves - savesBefore, c.newBest ? 1 : 0);
    // A fresh game for the next case.
    m->initGame();
    ASSERT_TRUE(reachAim(m));
  }
}

class TwoPlayers : public MatchTest {
 protected:
  // Unlike the single-play fixture this stops before the aim state, so a test can still look at
  // the opening; the others call reachAim themselves.
  void SetUp() override {
    MatchTest::SetUp();
    utils::srand(11);
    scene = play(1, GAMEKIND_4BALL, device);
    ASSERT_NE(scene, nullptr);
    m = scene->getGameManager();
  }
  void turn(bool score) {
    if (score)
      scoringShot(m);
    else
      foulShot(m);
    ASSERT_TRUE(settle(m));
  }
  Device device;
  Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
};

TEST_F(TwoPlayers, FirstPlayerOpensAFoulPassesAScoreKeepsTheTurn) {
  EXPECT_EQ(m->getState(), vantelo::GAMEST_OPENING);
  EXPECT_TRUE(m->isOpeningStarted()) << "the scene launched the opening scatter";
  EXPECT_TRUE(device.host);
  EXPECT_EQ(m->getTurnIndex(), 0);
  EXPECT_EQ(m->getMyPlayer()->getCueBall(), 0);
  EXPECT_EQ(m->getOppPlayer()->getCueBall(), 1);
  ASSERT_TRUE(reachAim(m));

  turn(false);
  EXPECT_EQ(m->getTurnIndex(), 1) << "a foul passes";
  EXPECT_EQ(m->getTurnCueBall(), 1);
  EXPECT_EQ(device.countToast("2Player turn\n"), 1);
  turn(true);
  EXPECT_EQ(m->getTurnIndex(), 1) << "a score keeps the turn";
  // Each player starts on 5 points and a scoring turn takes one off the shooter's own count.
  EXPECT_EQ(m->getGameEngine()->getTurnState(1).pointsLeft, 4);
  turn(false);
  EXPECT_EQ(m->getTurnIndex(), 0);
}

TEST_F(TwoPlayers, FiveScoresWinAndARematchStartsAtOnce) {
  ASSERT_TRUE(reachAim(m));
  for (int i = 0; i < 4; ++i) {
    turn(true);
    // Fatal, because the five scores must all belong to player 0: had the turn passed, the later
    // ones would count for the other side.
    ASSERT_EQ(m->getTurnIndex(), 0);
  }
  EXPECT_TRUE(m->isPlaying());
  turn(true);
  EXPECT_EQ(m->getState(), GAMEST_RESULT);
  EXPECT_TRUE(m->isGameOver());
  EXPECT_TRUE(m->getIWon());
  EXPECT_FALSE(m->isPlaying());
  EXPECT_TRUE(m->isPlayedOnce());
  EXPECT_EQ(scene->getResultKind(), 0) << "first player won";

  // The rematch reuses the scene and manager straight from the result state, so initGame has to
  // restore turn, cue balls and points by itself.
  m->initGame();
  EXPECT_EQ(m->getTurnIndex(), 0);
  EXPECT_EQ(m->getMyPlayer()->getCueBall(), 0);
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).pointsLeft, 5);
  EXPECT_TRUE(reachAim(m));
}

TEST_F(TwoPlayers, AnAimTimeOutShootsAZeroForceFoulAndPasses) {
  ASSERT_TRUE(reachAim(m));
  const b2Vec2 before = m->getGameEngine()->getBallBody(0)->GetPosition();
  // Some side spin is left on the cue, so the zero found at the end shows that the time-out clears
  // it.
  m->setSpin(20, 0);
  // 49 s at 60 frames a second is 2940 frames, which leaves a second of the 50. The wait below
  // gives the time-out two more seconds to arrive.
  frames(static_cast<int>(49.0f * 60));
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "49 s of the 50 are left alone";
  EXPECT_EQ(m->getTurnIndex(), 0);
  ASSERT_TRUE(runUntil([this] { return m->getTurnIndex() == 1; }, 2.0f));
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // Compared exactly: a shot without force may not shift the ball even by a rounding error.
  EXPECT_EQ(m->getGameEngine()->getBallBody(0)->GetPosition(), before) << "zero force";
  EXPECT_EQ(m->getMyPlayer()->getCue()->getSpin(), b2Vec2(0, 0));
  EXPECT_FLOAT_EQ(m->getOppPlayer()->getRemainTimePercent(), 1.0f) << "a fresh clock for the next player";
}

}  // namespace
}  // namespace matchtest
