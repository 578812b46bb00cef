// The computer at the table, headless in virtual time: it plays its own slot through the cue's
// input operations over several frames and the engine gets exactly the shot it chose; it keeps out
// of the slots it does not play and of the other device's turns; a scene left during a search is
// harmless; a whole game against it runs to the result; the hint of single play only shows a shot.
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SceneTestSupport.h"
#include "match/Ball3AutoPlayer.h"
#include "table/ai/CancelToken.h"
#include "ui/CCTiledSprite.h"
#include "utils/utils.h"

namespace scenetest {
namespace {

using vantelo::Ball3AutoPlayer;
using vantelo::Ball3GameCue;
using vantelo::GAMEST_AIM;
using vantelo::GAMEST_PAUSE;
using vantelo::GAMEST_RESULT;
using vantelo::GAMEST_SHOT;
namespace ai = vantelo::ai;

// What a planner was asked, in order.
struct PlannerLog {
  std::mutex mutex;
  std::vector<ai::TableSnapshot> tables;
  std::vector<ai::PlanOptions> options;
  size_t calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return options.size();
  }
};

// A planner that answers at once with `plan` and writes down what it was asked.
Ball3AutoPlayer::Planner fixedPlanner(const ai::Plan& plan, std::shared_ptr<PlannerLog> log) {
  return [plan, log](const ai::TableSnapshot& table, const ai::PlanOptions& options) {
    std::lock_guard<std::mutex> lock(log->mutex);
    log->tables.push_back(table);
    log->options.push_back(options);
    return plan;
  };
}

// A shot well away from where the cue points at the start of a turn, with spin; the executed shot
// differs from the intended one, as the strength's noise makes it.
ai::Plan spunPlan(float degrees) {
  ai::Plan p;
  const float r = degrees * 3.14159265f / 180.0f;
  p.shot.aimX = 0.7f * std::cos(r);  // not of unit length: the cue keeps it as given
  p.shot.aimY = 0.7f * std::sin(r);
  p.shot.power = 63;
  p.shot.spinX = 17.5f;
  p.shot.spinY = -21.25f;
  p.intended = p.shot;
  p.intended.aimX += 0.01f;
  p.intended.power = 60;
  p.value = 1.5f;
  p.candidates = 7;
  return p;
}

float aimAngle(const Ball3GameCue* cue) { return std::atan2(cue->getAimDir().y, cue->getAimDir().x); }

class AutoPlayerTest : public SceneTest {
 protected:
  void TearDown() override {
    SceneTest::TearDown();
    Ball3AutoPlayer::joinAbandonedSearches();
  }

  // A computer hand for the scene with the given slots, answering with `plan`.
  Ball3AutoPlayer* hand(bool slot0, bool slot1, const ai::Plan& plan, float pace = 4.0f, uint64_t seed = 7) {
    Ball3AutoPlayer::Settings s;
    s.slot[0] = slot0;
    s.slot[1] = slot1;
    s.seed = seed;
    s.pace = pace;
    s.strength = ai::Strength::Medium;
    s.planner = fixedPlanner(plan, log);
    Ball3AutoPlayer* player = Ball3AutoPlayer::create(m, s);
    player->onPlanned = [this](const ai::Plan& p) { planned.push_back(p); };
    scene->setAutoPlayer(player);
    return player;
  }

  // Two players at rest, the second in turn.
  void secondPlayerAims() {
    ASSERT_TRUE(until([this] { return m->getState() == GAMEST_AIM; }));
    m->changeTurn(true, false);
    ASSERT_EQ(m->getTurnIndex(), 1);
    ASSERT_EQ(m->getState(), GAMEST_AIM);
  }

  // Balls spread where the first shot touches nothing for a while.
  void spreadBalls() {
    const b2Vec2 pos[4] = {b2Vec2(120, 150), b2Vec2(200, 380), b2Vec2(300, 600), b2Vec2(100, 620)};
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
    m->getCurrentTurnPlayer()->getCue()->setAngAtBall(2);
    frames(1);
  }

  // One frame of virtual time. A search under way is waited for first, on the wall clock: frames
  // that wait for nothing would outrun the worker thread.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      waitForHands(m_root);
      frames(1);
    }
  }
  // Every hand in the tree, wherever the scene keeps it.
  static void waitForHands(engine::Node* node) {
    if (!node) return;
    if (auto* hand = dynamic_cast<Ball3AutoPlayer*>(node)) hand->waitForSearch();
    for (engine::Node* c : node->getChildren()) waitForHands(c);
  }
  bool until(const std::function<bool()>& pred, float maxSeconds = 60.0f) {
    const int limit = static_cast<int>(maxSeconds * 60.0f);
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      step();
    }
    return pred();
  }

  bool atRest(Ball3GameManager* g) const { return !g->getGameEngine()->isRunning() && g->getState() == GAMEST_AIM; }

  std::shared_ptr<PlannerLog> log = std::make_shared<PlannerLog>();
  std::vector<ai::Plan> planned;
};

TEST_F(AutoPlayerTest, ItTurnsTheCueOverFramesSetsTheSpinPullsAndTheEngineGetsThePlannedShot) {
  play(1);
  secondPlayerAims();
  spreadBalls();
  const ai::Plan plan = spunPlan(aimAngle(m->getCurrentTurnPlayer()->getCue()) * 57.29578f + 100.0f);
  hand(false, true, plan);

  // Frame by frame until the shot: the cue's angle, the spin control, the pull shown.
  Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  std::vector<float> angles;
  bool spinShown = false;
  float mostPull = 0.0f;
  float lowestSlider = Ball3PlayScene::kShotRestY;
  b2Vec2 aimAtShot(0, 0), spinAtShot(0, 0);
  b2Vec2 restBefore[4];
  bool pulledMidTurn = false;
  ASSERT_TRUE(until(
      [&] {
        if (m->getState() == GAMEST_SHOT) return true;
        if (!planned.empty() && !pulledMidTurn) {
          // A finger on the slider and the table while the computer has the cue does nothing.
          pulledMidTurn = true;
          touch(0, slider(300).x, slider(300).y);
          touch(1, slider(100).x, slider(100).y);
          touch(2, slider(100).x, slider(100).y);
          touch(0, 300, 160);
          touch(1, 360, 160);
          touch(2, 360, 160);
          EXPECT_EQ(m->getState(), GAMEST_AIM);
        }
        for (int i = 0; i < 4; ++i) restBefore[i] = m->getGameEngine()->getBallBody(i)->GetPosition();
        angles.push_back(aimAngle(cue));
        spinShown = spinShown || scene->isSpinControlShown();
        mostPull = std::max(mostPull, cue->getPower());
        lowestSlider = std::min(lowestSlider, scene->getShotButton()->getPositionY());
        aimAtShot = cue->getAimDir();
        spinAtShot = cue->getSpin();
        return false;
      },
      10.0f));
  scene->setAutoPlayer(nullptr);  // one shot is enough

  ASSERT_EQ(planned.size(), 1u);
  EXPECT_TRUE(pulledMidTurn);
  EXPECT_EQ(planned[0].shot.power, plan.shot.power);
  EXPECT_EQ(planned[0].intended.power, plan.intended.power);
  int changes = 0;
  for (size_t i = 1; i < angles.size(); ++i) changes += angles[i] != angles[i - 1];
  EXPECT_GE(changes, 4) << "the cue turns over several frames, as a drag turns it";
  EXPECT_TRUE(spinShown) << "the spin control is opened to set the spin";
  EXPECT_FALSE(scene->isSpinControlShown()) << "and closed before the pull";
  EXPECT_EQ(mostPull, static_cast<float>(plan.shot.power));
  EXPECT_LT(lowestSlider, Ball3PlayScene::kShotRestY - 100.0f) << "the slider is pulled back";
  EXPECT_EQ(scene->getShotButton()->getPositionY(), Ball3PlayScene::kShotRestY) << "and let go";
  // The cue held exactly the plan's shot when it was let go.
  EXPECT_EQ(aimAtShot.x, plan.shot.aimX);
  EXPECT_EQ(aimAtShot.y, plan.shot.aimY);
  EXPECT_EQ(spinAtShot.x, plan.shot.spinX);
  EXPECT_EQ(spinAtShot.y, plan.shot.spinY);

  // The same table shot from a second controller through the other device's path, with the
  // plan's numbers: both come to rest at the same place, bit for bit.
  ASSERT_EQ(log->calls(), 1u);
  const ai::TableSnapshot table = log->tables[0];
  EXPECT_EQ(table.cueBall, 1);
  EXPECT_EQ(table.gameMode, 1);
  SceneDevice twinDevice;
  Ball3PlayScene* twin = Ball3PlayScene::create(scene->getDefinition(), &twinDevice);
  ASSERT_NE(twin, nullptr);
  m_root->addChild(twin);
  Ball3GameManager* t = twin->getGameManager();
  ASSERT_TRUE(until([&] { return t->getState() == GAMEST_AIM; }));
  t->changeTurn(true, false);
  for (int i = 0; i < 4; ++i) {
    b2Body* body = t->getGameEngine()->getBallBody(i);
    body->SetTransform(restBefore[i], body->GetAngle());
    EXPECT_NEAR(table.x[i], restBefore[i].x * 270.0f, 0.01f) << "the search saw the table as it was";
    EXPECT_NEAR(table.y[i], restBefore[i].y * 270.0f, 0.01f);
  }
  ASSERT_TRUE(
      t->setControlMsg(plan.shot.aimX, plan.shot.aimY, 0.0f, plan.shot.spinX, plan.shot.spinY, plan.shot.power));
  ASSERT_TRUE(until([&] { return atRest(m) && atRest(t); }, 40.0f));
  for (int i = 0; i < 4; ++i) {
    if (!table.inPlay[i]) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(m->getGameEngine()->getBallBody(i)->GetPosition().x, t->getGameEngine()->getBallBody(i)->GetPosition().x);
    EXPECT_EQ(m->getGameEngine()->getBallBody(i)->GetPosition().y, t->getGameEngine()->getBallBody(i)->GetPosition().y);
  }
  twin->removeFromParentAndCleanup(true);
}

TEST_F(AutoPlayerTest, ItKeepsOutOfTheSlotsItDoesNotPlay) {
  // Two players: the computer has slot 1, the first player aims as long as they like.
  play(1);
  ASSERT_TRUE(reachAim());
  ASSERT_EQ(m->getTurnIndex(), 0);
  hand(false, true, spunPlan(10.0f));
  const b2Vec2 aim = m->getCurrentTurnPlayer()->getCue()->getAimDir();
  step(300);
  EXPECT_EQ(log->calls(), 0u);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_EQ(m->getCurrentTurnPlayer()->getCue()->getAimDir(), aim);
  // ... and the table still takes that player's drags.
  EXPECT_TRUE(scene->isGameTouchEnabled());
}

TEST_F(AutoPlayerTest, OnlineItLeavesTheOtherDevicesTurnAlone) {
  // A hand for both slots plays only this device's: the guest's first turn is the host's.
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  hand(true, true, spunPlan(10.0f));
  ASSERT_TRUE(m->isRemoteTurn());
  step(300);
  EXPECT_EQ(log->calls(), 0u);
  EXPECT_TRUE(device.messages("msg_main_control").empty());
}

TEST_F(AutoPlayerTest, OnlineItsShotGoesToTheOtherDeviceWithThePlansNumbers) {
  device.host = true;
  play(2);
  ASSERT_TRUE(until([this] { return !m->getGameEngine()->isRunning() && m->isOpeningStarted(); }));
  scene->onMessage("{\"command\":\"msg_main_init_end\"}");
  ASSERT_TRUE(reachAim());
  ASSERT_FALSE(m->isRemoteTurn());
  const ai::Plan plan = spunPlan(-35.0f);
  hand(true, false, plan);
  ASSERT_TRUE(until([this] { return m->getState() == GAMEST_SHOT; }, 10.0f));
  // The last control message carries the power: the shot itself, exactly as planned.
  const std::vector<Json::Value> controls = device.messages("msg_main_control");
  ASSERT_FALSE(controls.empty());
  const Json::Value& shot = controls.back();
  ASSERT_EQ(shot["power"].asInt(), plan.shot.power) << shot.toStyledString();
  EXPECT_EQ(shot["cue_x"].asFloat(), plan.shot.aimX);
  EXPECT_EQ(shot["cue_y"].asFloat(), plan.shot.aimY);
  EXPECT_EQ(shot["spin_x"].asFloat(), plan.shot.spinX);
  EXPECT_EQ(shot["spin_y"].asFloat(), plan.shot.spinY);
  // Before it, the aim went over once the cue stood still, as a lifted finger sends it.
  bool aimSent = false;
  for (size_t i = 0; i + 1 < controls.size(); ++i) {
    aimSent = aimSent || (controls[i]["power"].asInt() == 0 && controls[i]["cue_x"].asFloat() == plan.shot.aimX);
  }
  EXPECT_TRUE(aimSent);
}

TEST_F(AutoPlayerTest, APauseOrAQuestionHoldsItsHandAndTheSeedsRepeat) {
  play(1);
  secondPlayerAims();
  spreadBalls();
  Ball3AutoPlayer* player = hand(false, true, spunPlan(80.0f));
  ASSERT_TRUE(until([&] { return !planned.empty(); }, 5.0f));
  step(2);
  scene->setPaues(true);
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  const b2Vec2 aim = m->getCurrentTurnPlayer()->getCue()->getAimDir();
  step(240);
  EXPECT_EQ(m->getCurrentTurnPlayer()->getCue()->getAimDir(), aim) << "nothing moves while paused";
  EXPECT_TRUE(player->isBusy());
  scene->setPaues(false);
  ASSERT_TRUE(until([this] { return m->getState() == GAMEST_SHOT; }, 10.0f));
  EXPECT_EQ(planned.size(), 1u) << "the pause did not start a second search";
  EXPECT_EQ(player->shotsPlayed(), 1);

  // The next decision of the same hand has a seed of its own; a hand with the same settings
  // in the same game asks with the same seeds.
  ASSERT_TRUE(until(
      [&] {
        // The first player passes at once.
        if (m->getTurnIndex() == 0 && m->getState() == GAMEST_AIM && !m->getGameEngine()->isRunning())
          m->changeTurn(true, false);
        return log->calls() == 2;
      },
      40.0f))
      << "the computer's next turn";
  const uint64_t first = log->options[0].seed, second = log->options[1].seed;
  EXPECT_NE(first, second);
  EXPECT_EQ(log->options[0].strength, ai::Strength::Medium);
  scene->removeFromParentAndCleanup(true);
  scene = nullptr;
  auto again = std::make_shared<PlannerLog>();
  log = again;
  play(1);
  secondPlayerAims();
  spreadBalls();
  hand(false, true, spunPlan(80.0f));
  ASSERT_TRUE(until([&] { return again->calls() == 1; }, 5.0f));
  EXPECT_EQ(again->options[0].seed, first);
}

TEST_F(AutoPlayerTest, LeavingTheSceneWhileItSearchesIsHarmless) {
  play(1);
  secondPlayerAims();
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> go = release->get_future().share();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  Ball3AutoPlayer::Settings s;
  s.planner = [go, finished](const ai::TableSnapshot&, const ai::PlanOptions&) {
    go.wait();
    finished->store(true);
    return spunPlan(20.0f);
  };
  Ball3AutoPlayer* player = Ball3AutoPlayer::create(m, s);
  bool called = false;
  player->onPlanned = [&called](const ai::Plan&) { called = true; };
  scene->setAutoPlayer(player);
  frames(3);
  ASSERT_TRUE(player->isBusy());
  // The scene goes with the search under way; the engine thread did not wait for it.
  scene->removeFromParentAndCleanup(true);
  scene = nullptr;
  frames(2);
  EXPECT_FALSE(finished->load());
  release->set_value();
  Ball3AutoPlayer::joinAbandonedSearches();
  EXPECT_TRUE(finished->load());
  frames(2);
  EXPECT_FALSE(called);
}

// A search the hand no longer wants is cancelled, not left to run: when the turn passes to the
// other player and when the scene goes, before anything joins it. The planner here searches until
// it is cancelled (or ten seconds pass).
TEST_F(AutoPlayerTest, ASearchItNoLongerWantsIsCancelled) {
  enum class Why { TurnPasses, SceneGoes, ApplicationEnds };
  for (const Why why : {Why::TurnPasses, Why::SceneGoes, Why::ApplicationEnds}) {
    const bool sceneGoes = why == Why::SceneGoes;
    SCOPED_TRACE(why == Why::TurnPasses ? "the turn passes" : sceneGoes ? "the scene goes" : "the application ends");
    if (!scene) play(1);
    secondPlayerAims();
    auto sawCancel = std::make_shared<std::atomic<bool>>(false);
    Ball3AutoPlayer::Settings s;
    s.planner = [sawCancel](const ai::TableSnapshot&, const ai::PlanOptions& o) {
      // Ten seconds at most, so that a search nobody cancels fails the test instead of hanging it.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!ai::cancelled(o.cancel) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawCancel->store(ai::cancelled(o.cancel));
      ai::Plan plan = spunPlan(20.0f);
      plan.cancelled = true;
      return plan;
    };
    Ball3AutoPlayer* player = Ball3AutoPlayer::create(m, s);
    bool called = false;
    player->onPlanned = [&called](const ai::Plan&) { called = true; };
    scene->setAutoPlayer(player);
    frames(3);
    ASSERT_TRUE(player->isBusy());
    EXPECT_FALSE(sawCancel->load());
    if (sceneGoes) {
      scene->removeFromParentAndCleanup(true);
      scene = nullptr;
    } else if (why == Why::TurnPasses) {
      m->changeTurn(true, false);
      ASSERT_EQ(m->getTurnIndex(), 0);
      frames(2);
      EXPECT_FALSE(player->isBusy());
    } else {
      // The first step of the application's end, with the turn still the computer's.
      Ball3AutoPlayer::cancelAllSearches();
    }
    // Told to stop by the hand itself (or the application's end), before anything joins it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!sawCancel->load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(sawCancel->load());
    Ball3AutoPlayer::joinAbandonedSearches();
    frames(2);
    EXPECT_FALSE(called);
    if (why == Why::ApplicationEnds) {
      // Its turn, its aim, but a cancelled search is no decision: nothing is played.
      player->waitForSearch();
      frames(30);
      EXPECT_FALSE(called);
      EXPECT_FALSE(player->isBusy());
      EXPECT_EQ(player->shotsPlayed(), 0);
      EXPECT_EQ(m->getState(), GAMEST_AIM);
    }
    if (!sceneGoes) {
      scene->removeFromParentAndCleanup(true);
      scene = nullptr;
    }
  }
}

// One decision per aim, whatever the search answers, and the plan taken only once the worker has
// handed it over: while a slow search runs the frames go on without waiting for it and nothing of a
// plan reaches the cue; then the cue gets exactly the plan the worker wrote. A search that fails,
// or that answers with no aim, still ends in a shot; a cancelled one is no decision and is not
// asked again for the same aim. (Run with the thread checker, the hand-over is checked too.)
TEST_F(AutoPlayerTest, ItDecidesOncePerAimAndTakesThePlanOnlyWhenTheWorkerHandsItOver) {
  enum class Answer { Slow, Fails, NoAim, Cancelled };
  struct Case {
    const char* what;
    Answer answer;
  };
  const Case cases[] = {{"a slow search", Answer::Slow},
                        {"a search that fails", Answer::Fails},
                        {"a plan with no aim", Answer::NoAim},
                        {"a cancelled search", Answer::Cancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play(1);
    secondPlayerAims();
    spreadBalls();
    Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
    const ai::Plan plan = spunPlan(aimAngle(cue) * 57.29578f + 70.0f);
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();
    const Answer answer = c.answer;
    Ball3AutoPlayer::Settings s;
    s.pace = 4.0f;
    s.planner = [=](const ai::TableSnapshot&, const ai::PlanOptions&) {
      calls->fetch_add(1);
      ai::Plan p = plan;
      switch (answer) {
        case Answer::Slow:
          // Ten seconds at most, so that a hand that waits for its search fails instead of hanging.
          gate.wait_for(std::chrono::seconds(10));
          break;
        case Answer::Fails:
          throw std::runtime_error("no shot");
        case Answer::NoAim:
          p.shot.aimX = p.shot.aimY = 0.0f;
          break;
        case Answer::Cancelled:
          p.cancelled = true;
          break;
      }
      return p;
    };
    Ball3AutoPlayer* player = Ball3AutoPlayer::create(m, s);
    std::vector<ai::Plan> got;
    player->onPlanned = [&got](const ai::Plan& p) { got.push_back(p); };
    scene->setAutoPlayer(player);
    const b2Vec2 aimBefore = cue->getAimDir();

    if (answer == Answer::Slow) {
      // The search starts (the worker may take a while to be scheduled on a busy machine), then two
      // seconds of frames with it under way: the engine thread never waits for it.
      const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (calls->load() == 0 && std::chrono::steady_clock::now() < asked) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const auto start = std::chrono::steady_clock::now();
      frames(120);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      EXPECT_EQ(calls->load(), 1);
      EXPECT_TRUE(player->isSearching());
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(cue->getAimDir(), aimBefore);
      EXPECT_EQ(m->getState(), GAMEST_AIM);
      release->set_value();
      // Frames that never join the worker: the plan crosses only by what the two threads share.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(got.size(), 1u);
    }
    if (answer == Answer::Cancelled) {
      step(240);
      EXPECT_EQ(calls->load(), 1) << "the same aim is not searched again";
      EXPECT_TRUE(got.empty());
      EXPECT_FALSE(player->isBusy());
      EXPECT_EQ(player->shotsPlayed(), 0);
      EXPECT_EQ(m->getState(), GAMEST_AIM);
      EXPECT_EQ(cue->getAimDir(), aimBefore);
    } else {
      b2Vec2 aimAtShot(0, 0);
      ASSERT_TRUE(until(
          [&] {
            if (m->getState() == GAMEST_SHOT) return true;
            aimAtShot = cue->getAimDir();
            return false;
          },
          10.0f));
      EXPECT_EQ(calls->load(), 1);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(player->shotsPlayed(), 1);
      if (answer == Answer::Slow) {
        EXPECT_EQ(got[0].shot.power, plan.shot.power);
        EXPECT_EQ(got[0].value, plan.value);
        EXPECT_EQ(got[0].candidates, plan.candidates);
        EXPECT_EQ(aimAtShot.x, plan.shot.aimX);
        EXPECT_EQ(aimAtShot.y, plan.shot.aimY);
      } else {
        // No shot from the search: a straight shot along the cue as it pointed.
        EXPECT_EQ(aimAtShot, aimBefore);
      }
    }
    scene->setAutoPlayer(nullptr);
    scene->removeFromParentAndCleanup(true);
    scene = nullptr;
    Ball3AutoPlayer::joinAbandonedSearches();
  }
}

TEST_F(AutoPlayerTest, TheHintTurnsTheCueAndShowsTheShotWithoutChangingTheMatch) {
  play(0);
  ASSERT_TRUE(reachAim());
  ASSERT_NE(scene->getHintButton(), nullptr);
  spreadBalls();
  const ai::Plan plan = spunPlan(aimAngle(m->getCurrentTurnPlayer()->getCue()) * 57.29578f - 60.0f);
  Ball3AutoPlayer* player = hand(false, false, plan, 1.0f);
  vantelo::Ball3GameEngine* e = m->getGameEngine();
  e->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = 12; });
  m->setShotCount(3);
  m->setStreak(2);
  const vantelo::PlayerTurnState before = e->getTurnState(0);
  b2Vec2 balls[4];
  for (int i = 0; i < 4; ++i) balls[i] = e->getBallBody(i)->GetPosition();
  const int saves = device.saves;
  const std::string record = device.save.get3BallHighScore() == 0 ? "none" : "some";

  tap(scene->getHintButton());
  ASSERT_TRUE(until([&] { return player->isHintShown(); }, 5.0f));
  ASSERT_EQ(planned.size(), 1u);
  const Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  EXPECT_EQ(log->tables[0].cueBall, 0);
  EXPECT_EQ(cue->getAimDir().x, plan.shot.aimX);
  EXPECT_EQ(cue->getAimDir().y, plan.shot.aimY);
  EXPECT_EQ(cue->getSpin().x, plan.shot.spinX);
  EXPECT_EQ(cue->getSpin().y, plan.shot.spinY);
  EXPECT_EQ(cue->getPower(), static_cast<float>(plan.shot.power)) << "the stick shows the pull";
  EXPECT_TRUE(scene->getSpinLayer()->isVisible()) << "the spin mark shows";
  EXPECT_FALSE(scene->isSpinControlShown()) << "but the table still aims";

  // Nothing of the match moved.
  step(60);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_FALSE(e->isRunning());
  EXPECT_EQ(m->getShotCount(), 3);
  EXPECT_EQ(m->getStreak(), 2);
  EXPECT_FALSE(m->isSpinUsed());
  EXPECT_FALSE(m->isAngleUsed());
  EXPECT_EQ(e->getTurnState(0).singleScore, before.singleScore);
  EXPECT_EQ(e->getTurnState(0).chances, before.chances);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e->getBallBody(i)->GetPosition(), balls[i]) << i;
  EXPECT_EQ(device.saves, saves);
  EXPECT_EQ(device.save.get3BallHighScore() == 0 ? "none" : "some", record);
  EXPECT_EQ(log->calls(), 1u) << "no second search without a second tap";

  // The player shoots as usual with the slider: the hint's aim and spin go with the shot.
  touch(0, slider(300).x, slider(300).y);
  EXPECT_FALSE(player->isHintShown());
  touch(1, slider(200).x, slider(200).y);
  touch(2, slider(200).x, slider(200).y);
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  EXPECT_NEAR(e->getBallData(e->getBallBody(0))->sideSpin, plan.shot.spinX * 14.6f / 66.0f, 1e-5f);
}

TEST_F(AutoPlayerTest, AWholeGameAgainstTheComputerRunsToTheResult) {
  for (int kind : {vantelo::GAMEKIND_3BALL, vantelo::GAMEKIND_4BALL}) {
    SCOPED_TRACE(kind);
    // The opening scatter draws its speeds from the game's generator: the same draw every run.
    utils::srand(1234u + static_cast<unsigned>(kind));
    definition.opponent = vantelo::OPPONENT_COMPUTER;
    definition.strength = ai::Strength::Easy;
    definition.seed = 11;
    play(1, kind);
    Ball3AutoPlayer* computer = scene->getAutoPlayer();
    ASSERT_NE(computer, nullptr);
    EXPECT_FALSE(computer->playsSlot(0));
    EXPECT_TRUE(computer->playsSlot(1));
    EXPECT_EQ(computer->settings().strength, ai::Strength::Easy);
    EXPECT_EQ(m->getSlotName(1), "[computer]");
    ASSERT_NE(scene->getComputerLabel(), nullptr);
    EXPECT_EQ(scene->getComputerLabel()->getString(), "[computer] ([cpu_easy])");
    // The first player's shots come from a hand of the test's own.
    Ball3AutoPlayer::Settings human;
    human.slot[0] = true;
    human.slot[1] = false;
    human.strength = ai::Strength::Easy;
    human.pace = 8.0f;
    human.seed = 5;
    Ball3AutoPlayer* person = Ball3AutoPlayer::create(m, human);
    scene->addChild(person);
    ASSERT_TRUE(reachAim());
    // A short game: two points each.
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 2; });
    m->getGameEngine()->changeTurnState(1, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 2; });
    bool computerInTurnBlocksTheTable = true;
    ASSERT_TRUE(until(
        [&] {
          if (m->getTurnIndex() == 1 && m->getState() == GAMEST_AIM) {
            computerInTurnBlocksTheTable = computerInTurnBlocksTheTable && !scene->isGameTouchEnabled();
          }
          return m->getState() == GAMEST_RESULT;
        },
        1200.0f));
    EXPECT_TRUE(computerInTurnBlocksTheTable);
    EXPECT_GT(computer->shotsPlayed(), 0);
    EXPECT_GT(person->shotsPlayed(), 0);
    EXPECT_TRUE(scene->getResultKind() == 0 || scene->getResultKind() == 1) << scene->getResultKind();
    EXPECT_EQ(scene->getResultKind(), m->getIWon() ? 0 : 1);
    const int winner = m->getIWon() ? 0 : 1;
    EXPECT_EQ(m->getGameEngine()->getTurnState(winner).pointsLeft, 0);
    // The turns were announced by side, never as a name with "turn".
    bool yourTurn = false, computerTurn = false, byName = false;
    for (const std::string& t : device.toasts) {
      yourTurn = yourTurn || t == "[yourturn]\n";
      computerTurn = computerTurn || t == "[computerturn]\n";
      byName = byName || t.find("[turn]") != std::string::npos;
    }
    EXPECT_TRUE(yourTurn);
    EXPECT_TRUE(computerTurn);
    EXPECT_FALSE(byName);
    // The result names the winner in words, in place of the 1P/2P and WIN pictures.
    ASSERT_NE(scene->getResultWords(), nullptr);
    EXPECT_TRUE(scene->getResultWords()->isVisible());
    EXPECT_EQ(scene->getResultWords()->getString(), m->getIWon() ? "[youwin]" : "[computerwins]");
    EXPECT_FALSE(scene->getResultWho()->isVisible());
    EXPECT_FALSE(scene->getResultWinLose()->isVisible());
    scene->removeFromParentAndCleanup(true);
    scene = nullptr;
  }
}

}  // namespace
}  // namespace scenetest
