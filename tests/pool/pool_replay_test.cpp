// Every shot starts in a freshly built world, so a shot depends only on the table and its inputs;
// the replay of the last shot plays it again in the engine itself and puts the table back. The
// render build of this file draws the play scene during a replay.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SceneTestSupport.h"

#if POOL_REPLAY_RENDER
#include <filesystem>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/OffscreenSurface.h"
#endif

namespace scenetest {
namespace {

using vantelo::Ball3GameEngine;
using vantelo::GAMEST_AIM;
using vantelo::GAMEST_REPLAY;
using vantelo::GAMEST_SHOT;
using vantelo::GAMEST_WAIT_ACK;

constexpr float kPpm = vantelo::b2table::PTM_RATIO;

#if !POOL_REPLAY_RENDER

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string bitsOf(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  char text[12];
  std::snprintf(text, sizeof text, "%08x ", u);
  return text;
}

// A table as its bodies hold it, bit for bit: positions, angles, velocities, flags.
std::string tableBits(Ball3GameEngine& e) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const b2Body* b = e.getBallBody(i);
    for (float f : {b->GetPosition().x, b->GetPosition().y, b->GetAngle(), b->GetLinearVelocity().x,
                    b->GetLinearVelocity().y, b->GetAngularVelocity()})
      out += bitsOf(f);
    out += Ball3GameEngine::getBallData(const_cast<b2Body*>(b))->inPlay ? "in | " : "out | ";
  }
  return out;
}

// ---- A canonical world per shot ----------------------------------------------------------------

struct Layout {
  b2Vec2 px[4];
  bool ballThreeIn;
  bool target;
};

struct Shot {
  float fx, fy, side, follow, overlap;
};

// Balls spread at random, or packed: ball 2 in a corner against both cushions, balls 3 and 1
// touching it in a chain, so that several contacts are solved in the same step.
Layout randomLayout(std::mt19937& rng) {
  std::uniform_real_distribution<float> x(70.0f, 340.0f), y(70.0f, 655.0f), turn(0.3f, 1.2f);
  Layout l{};
  const bool packed = rng() % 2 == 0;
  for (int i = 0; i < 4; ++i) {
    for (int tries = 0; tries < 100; ++tries) {
      l.px[i] = b2Vec2(x(rng), y(rng));
      bool clear = true;
      for (int k = 0; k < i; ++k) clear = clear && b2Distance(l.px[i], l.px[k]) > 40.0f;
      if (clear) break;
    }
  }
  if (packed) {
    const float d = 2.0f * vantelo::b2table::BALL_RADIUS_PX;
    l.px[2] = b2Vec2(vantelo::b2table::TABLE_LEFT_PX + 14.6f, vantelo::b2table::TABLE_BOTTOM_PX + 14.6f);
    const float a = turn(rng), b = turn(rng);
    l.px[3] = l.px[2] + d * b2Vec2(std::cos(a), std::sin(a));
    l.px[1] = l.px[3] + d * b2Vec2(std::cos(b), std::sin(b));
    l.px[0] = b2Vec2(x(rng), 200.0f + y(rng) * 0.6f);
  }
  l.ballThreeIn = packed || rng() % 3 != 0;
  l.target = rng() % 2 == 0;
  return l;
}

// A shot of any power and spin; aimed about at ball 2, or anywhere.
Shot randomShot(std::mt19937& rng, const Layout& l) {
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), power(20.0f, 100.0f), spin(-14.6f, 14.6f),
      overlap(0.0f, 29.0f), aside(-0.05f, 0.05f);
  const b2Vec2 toTwo = l.px[2] - l.px[0];
  const float a = rng() % 4 != 0 ? std::atan2(toTwo.y, toTwo.x) + aside(rng) : angle(rng);
  const float p = power(rng);
  return Shot{p * std::cos(a), p * std::sin(a), spin(rng), spin(rng), overlap(rng)};
}

// Lays the table out, plays the shot (to rest, or for at most `limit` steps) and writes every step
// of it bit for bit.
std::string playShot(pooltest::Table& t, const Layout& l, const Shot& s, int limit = 3000) {
  t.engine.removeAllPenaltyBody();
  t.engine.procTurnHoleBall();
  for (int i = 0; i < 4; ++i) {
    t.engine.setBallPos(i, l.px[i].x, l.px[i].y);
    pooltest::BallData* data = t.data(i);
    data->inPlay = i != 3 || l.ballThreeIn;
  }
  if (l.target) {
    // Where the cue ball heads, so that it may collect it; a spot it cannot take is no target.
    const b2Vec2 at = l.px[0] + 80.0f / b2Vec2(s.fx, s.fy).Length() * b2Vec2(s.fx, s.fy);
    if (b2Body* target = t.engine.addPenaltyCircleBody(at.x, at.y, 22.5f))
      t.controller.targets[target] = vantelo::BonusTargetInfo{1, 3, true};
  }
  t.controller.overlap = s.overlap;
  t.engine.applyForce(0, s.fx, s.fy, s.side, s.follow);
  std::string out;
  for (int n = 0; n < limit && t.engine.isRunning(); ++n) {
    t.step();
    out += tableBits(t.engine) + "\n";
  }
  out += "hits";
  for (int e : t.engine.getHitList()) out += " " + std::to_string(e);
  out += " targets " + std::to_string(t.engine.getPenaltyList().size());
  return out;
}

// The first step (line) at which two records differ, with both lines; empty when they agree.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t start = 0;
  for (int step = 0;; ++step) {
    const size_t ea = a.find('\n', start), eb = b.find('\n', start);
    const std::string la = a.substr(start, ea == std::string::npos ? std::string::npos : ea - start);
    const std::string lb = b.substr(start, eb == std::string::npos ? std::string::npos : eb - start);
    if (la != lb) return "step " + std::to_string(step) + ":\n  " + la + "\n  " + lb;
    if (ea == std::string::npos || eb == std::string::npos) return ea == eb ? "" : "lengths differ";
    start = ea + 1;
  }
}

TEST(CanonicalWorld, AnEngineAfterManyShotsPlaysEachShotBitForBitLikeANewOne) {
  std::mt19937 rng(20261224);
  pooltest::Table seasoned;
  // A history: shots of every kind, with and without targets, some cut short while balls roll.
  for (int n = 0; n < 80; ++n) {
    const Layout l = randomLayout(rng);
    playShot(seasoned, l, randomShot(rng, l), n % 4 == 3 ? 40 : 3000);
    seasoned.engine.checkTurnResult();
  }
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const Layout l = randomLayout(rng);
    const Shot s = randomShot(rng, l);
    pooltest::Table fresh;
    const std::string expected = playShot(fresh, l, s);
    ASSERT_GT(expected.size(), 200u) << "the shot moves";
    EXPECT_EQ(firstDifference(playShot(seasoned, l, s), expected), "");
    // And again, from the engine that has just played it.
    EXPECT_EQ(firstDifference(playShot(fresh, l, s), expected), "");
  }
}

TEST(CanonicalWorld, TheShotStartsFromTheTableAsPixelsGiveItAndTargetsFollowTheirNewBodies) {
  pooltest::Table t;
  t.place(b2Vec2(206, 150), b2Vec2(300, 600));
  // A centre no pixel position gives: the shot starts from the one setBallPos(pixels) gives.
  const b2Vec2 odd(std::nextafter(t.ball(2)->GetPosition().x, 10.0f), t.ball(2)->GetPosition().y);
  t.ball(2)->SetTransform(odd, 0.0f);
  b2Body* target = t.engine.addPenaltyCircleBody(206, 350, 20);
  t.controller.targets[target] = vantelo::BonusTargetInfo{0, 2, true};
  t.engine.applyForce(0, 0, 15, 0, 0);

  const vantelo::ShotStart& start = t.engine.getLastShotStart();
  ASSERT_TRUE(start.valid);
  const float xPx = odd.x * kPpm;
  EXPECT_TRUE(sameBits(t.ball(2)->GetPosition().x, xPx / kPpm));
  EXPECT_TRUE(sameBits(start.table.pos[2].x, xPx / kPpm));
  ASSERT_EQ(t.engine.getPenaltyList().size(), 1u);
  b2Body* rebuilt = t.engine.getPenaltyList().front();
  EXPECT_EQ(t.controller.targets.count(target), 0u);
  ASSERT_EQ(t.controller.targets.count(rebuilt), 1u);
  EXPECT_TRUE(t.controller.targets[rebuilt].active);
  t.runShot();
  EXPECT_EQ(t.listener.blocked, (std::vector<b2Body*>{rebuilt})) << "the rebuilt target is collected";
}

// ---- The replay on the play scene --------------------------------------------------------------

class Replay : public SceneTest {
 protected:
  void startSingle(int mode = 0) {
    play(mode);
    m->getGameEngine()->setAppLink(&engineApp);
    ASSERT_TRUE(reachAim());
  }

  // Cue ball into ball 2, on into ball 3 and the cushions, with side spin and follow.
  void placeBusy() {
    const int cue = m->getTurnCueBall();
    b2Vec2 pos[4];
    pos[cue] = b2Vec2(206, 150);
    pos[cue ^ 1] = b2Vec2(335, 80);
    pos[2] = b2Vec2(232, 300);
    pos[3] = b2Vec2(125, 475);
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  }
  void busyShot(int power = 45) {
    placeBusy();
    vantelo::Ball3GameCue* c = m->getCurrentTurnPlayer()->getCue();
    c->setAng(206, 450);
    m->setSpin(-20.0f, 30.0f);
    m->setPower(power);
  }

  // Shoots and waits until the table waits for the next shot; the frames it took.
  int shootAndSettle(const std::function<void()>& shot) {
    shot();
    EXPECT_EQ(m->getState(), GAMEST_SHOT);
    int n = 0;
    EXPECT_TRUE(runUntil([&] {
      ++n;
      return m->getState() == GAMEST_AIM;
    }));
    return n;
  }

  bool offered() const { return scene->getReplayButton()->isVisible() && scene->getReplayHalfButton()->isVisible(); }

  // Runs a replay to its end; the frames it took.
  int runReplay() {
    int n = 0;
    EXPECT_TRUE(runUntil([&] {
      ++n;
      return !m->isReplaying();
    }));
    return n;
  }

  pooltest::FakeAppLink engineApp;
};

TEST_F(Replay, EndsBitForBitWhereTheShotLeftTheBallsAtBothSpeeds) {
  startSingle();
  const int shotFrames = shootAndSettle([this] { busyShot(); });
  const std::string left = tableBits(*m->getGameEngine());
  ASSERT_GT(shotFrames, 60);

  int frames[2] = {0, 0};
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half ? "half speed" : "normal speed");
    ASSERT_TRUE(offered());
    tap(half ? scene->getReplayHalfButton() : scene->getReplayButton());
    ASSERT_EQ(m->getState(), GAMEST_REPLAY);
    EXPECT_FALSE(offered());
    frames[half] = runReplay();
    const vantelo::ReplayReport& r = m->getReplayReport();
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.exact) << "the controller's own record of the shot's end";
    // Independently: where the replay stopped is what the shot left, as the turn end put it.
    for (int i = 0; i < 4; ++i) {
      const b2Vec2 now = m->getGameEngine()->getBallBody(i)->GetPosition();
      const float x = r.end[i].x * kPpm, y = r.end[i].y * kPpm;
      EXPECT_TRUE(sameBits(x / kPpm, now.x) && sameBits(y / kPpm, now.y)) << "ball " << i;
    }
    EXPECT_EQ(tableBits(*m->getGameEngine()), left) << "the table is back as it was";
    EXPECT_EQ(m->getState(), GAMEST_AIM);
  }
  EXPECT_NEAR(frames[0], shotFrames, 3);
  EXPECT_NEAR(frames[1], 2 * frames[0], 3);
}

TEST_F(Replay, ChangesNothingOfTheMatchAndSendsNothing) {
  struct Case {
    const char* name;
    int mode;
    bool target;
  };
  for (const Case& c : {Case{"single play, through a bonus target", 0, true}, Case{"two players", 1, false}}) {
    SCOPED_TRACE(c.name);
    if (scene) scene->removeFromParentAndCleanup(true);
    startSingle(c.mode);
    placeBusy();
    if (c.target) {
      // On the cue ball's way to ball 2: collected during the shot, and again during the replay.
      ASSERT_TRUE(m->addPenaltyCircleBody(1, 3, 206, 222, 22.5f));
    }
    shootAndSettle([&] {
      vantelo::Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
      cue->setAng(206, 450);
      m->setSpin(-20.0f, 30.0f);
      m->setPower(45);
    });
    ASSERT_TRUE(offered());
    frames(30);  // some of the turn clock gone
    vantelo::Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
    auto snapshot = [&] {
      const vantelo::Ball3GameEngine* e = m->getGameEngine();
      std::string s = std::to_string(m->getState()) + " turn " + std::to_string(m->getTurnIndex()) + " shots " +
                      std::to_string(m->getShotCount()) + " streak " + std::to_string(m->getStreak()) + " bonus " +
                      std::to_string(m->getBonusHit()) + " x" + std::to_string(m->getMultiplier()) + " spin " +
                      std::to_string(m->isSpinUsed()) + " angle " + std::to_string(m->isAngleUsed()) + " playing " +
                      std::to_string(m->isPlaying());
      for (const vantelo::PlayerTurnState& p : {e->getTurnState(0), e->getTurnState(1)})
        s += " | " + std::to_string(p.firstHitBall) + " " + std::to_string(p.pointsLeft) + " " +
             std::to_string(p.singleScore) + " " + std::to_string(p.chances);
      s += " hits " + std::to_string(e->getHitList().size()) + " targets " + std::to_string(e->getPenaltyList().size());
      s += " clock " + bitsOf(cur->getElapsed()) + std::to_string(cur->isClockRunning());
      s += " save " + device.save.toJsonStr() + " saves " + std::to_string(device.saves) + " engine saves " +
           std::to_string(engineApp.saves) + " totals " + std::to_string(engineApp.totals[m->getGameKind()]);
      s += " commands " + std::to_string(device.commands.size()) + " toasts " + std::to_string(device.toasts.size());
      return s;
    };
    const std::string before = snapshot();
    const std::string table = tableBits(*m->getGameEngine());
    if (c.target) {
      EXPECT_GT(m->getGameEngine()->getTurnState(0).singleScore, 0) << "the shot scored";
    }
    const float elapsed = cur->getElapsed();
    tap(scene->getReplayButton());
    ASSERT_TRUE(m->isReplaying());
    frames(20);
    EXPECT_TRUE(sameBits(cur->getElapsed(), elapsed)) << "the turn clock stands still";
    runReplay();
    EXPECT_TRUE(m->getReplayReport().exact);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(tableBits(*m->getGameEngine()), table);
  }
}

// A banner says a replay runs; its skip button (or the scene's operation, for a key) plays the rest
// of the shot out at once and silently, to the very end the shot had.
TEST_F(Replay, ShowsItRunsAndASkipEndsItAtTheRecordedEndAtOnceAndSilently) {
  startSingle();
  placeBusy();
  // On the cue ball's way to ball 2: the skipped rest of the shot collects it as the shot did.
  ASSERT_TRUE(m->addPenaltyCircleBody(1, 3, 206, 222, 22.5f));
  shootAndSettle([this] {
    m->getCurrentTurnPlayer()->getCue()->setAng(206, 450);
    m->setSpin(-20.0f, 30.0f);
    m->setPower(45);
  });
  const std::string table = tableBits(*m->getGameEngine());
  frames(1);
  EXPECT_FALSE(scene->getReplayBanner()->isVisible());
  EXPECT_FALSE(scene->getReplaySkipButton()->isVisible());
  // The end a whole replay reaches.
  tap(scene->getReplayButton());
  runReplay();
  const vantelo::ReplayReport whole = m->getReplayReport();
  ASSERT_TRUE(whole.exact);

  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "the skip button" : "the scene's operation");
    frames(1);
    ASSERT_TRUE(offered());
    tap(scene->getReplayButton());
    frames(6);  // under way: the cue ball has left, ball 2 not yet hit
    ASSERT_TRUE(m->isReplaying());
    EXPECT_TRUE(scene->getReplayBanner()->isVisible());
    EXPECT_EQ(scene->getReplayBannerLabel()->getString(), "[replaybanner]");
    EXPECT_TRUE(scene->getReplaySkipButton()->isVisible());
    EXPECT_FALSE(offered());
    const size_t sounds = device.sounds.size();
    const int clicks = engineApp.sounds;
    if (byButton)
      tap(scene->getReplaySkipButton());
    else
      EXPECT_TRUE(scene->skipReplay());
    EXPECT_FALSE(m->isReplaying());
    EXPECT_EQ(m->getState(), GAMEST_AIM);
    const vantelo::ReplayReport& r = m->getReplayReport();
    EXPECT_TRUE(r.skipped);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.exact) << "the recorded end, bit for bit";
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(sameBits(r.end[i].x, whole.end[i].x) && sameBits(r.end[i].y, whole.end[i].y)) << "ball " << i;
    }
    EXPECT_EQ(tableBits(*m->getGameEngine()), table) << "the table is left as the shot left it";
    // Nothing of the rest of the shot is heard; the button's own click is.
    EXPECT_EQ(engineApp.sounds, clicks);
    const std::vector<std::string> heard(device.sounds.begin() + static_cast<long>(sounds), device.sounds.end());
    EXPECT_EQ(heard, byButton ? std::vector<std::string>{"BTN_CLICK"} : std::vector<std::string>{});
    frames(1);
    EXPECT_FALSE(scene->getReplayBanner()->isVisible());
    EXPECT_FALSE(scene->getReplaySkipButton()->isVisible());
    EXPECT_TRUE(offered());
  }
  EXPECT_FALSE(scene->skipReplay()) << "no replay runs";
}

TEST_F(Replay, TouchesDuringTheReplayDoNothingAndAPauseHoldsIt) {
  startSingle();
  shootAndSettle([this] { busyShot(); });
  tap(scene->getReplayButton());
  ASSERT_TRUE(m->isReplaying());
  vantelo::Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  const b2Vec2 aim = cue->getAimDir();
  const int shots = m->getShotCount();
  frames(10);
  // A drag across the table, a tap on a ball, a pull of the shot slider, the spin and angle buttons.
  touch(0, 300, 400);
  touch(1, 330, 420);
  touch(2, 360, 440);
  const b2Vec2 ball2 = kPpm * m->getGameEngine()->getBallBody(2)->GetPosition();
  tap(ball2.x, ball2.y);
  const engine::Vec2 top = scene->getPowerGauge()->convertToWorldSpace(engine::Vec2(30.0f, 300.0f));
  const engine::Vec2 low = scene->getPowerGauge()->convertToWorldSpace(engine::Vec2(30.0f, 40.0f));
  touch(0, top.x, top.y);
  touch(1, low.x, low.y);
  touch(2, low.x, low.y);
  tap(scene->getSpinButton());
  tap(scene->getAngleButton());
  EXPECT_EQ(m->getState(), GAMEST_REPLAY);
  EXPECT_EQ(cue->getAimDir(), aim);
  EXPECT_EQ(m->getInputMode(), 0);
  EXPECT_TRUE(m->isCoarseAim());
  // A pause holds the replay where it is; it goes on afterwards.
  scene->setPaues(true);
  const std::string held = tableBits(*m->getGameEngine());
  frames(30);
  EXPECT_EQ(m->getState(), vantelo::GAMEST_PAUSE);
  EXPECT_EQ(tableBits(*m->getGameEngine()), held);
  scene->setPaues(false);
  EXPECT_EQ(m->getState(), GAMEST_REPLAY);
  runReplay();
  EXPECT_TRUE(m->getReplayReport().exact);
  EXPECT_EQ(m->getShotCount(), shots);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_EQ(cue->getAimDir(), aim);
}

TEST_F(Replay, TheSecondShotsReplayPlaysTheSecondShot) {
  startSingle();
  shootAndSettle([this] { busyShot(); });
  const std::string first = tableBits(*m->getGameEngine());
  // From where the first shot left the balls, straight at ball 2 whatever it is.
  shootAndSettle([this] {
    const b2Vec2 at = kPpm * m->getGameEngine()->getBallBody(2)->GetPosition();
    m->getCurrentTurnPlayer()->getCue()->setAng(at.x, at.y);
    m->setPower(30);
  });
  const std::string second = tableBits(*m->getGameEngine());
  ASSERT_NE(second, first);
  tap(scene->getReplayButton());
  runReplay();
  EXPECT_TRUE(m->getReplayReport().exact);
  EXPECT_EQ(tableBits(*m->getGameEngine()), second);
}

TEST_F(Replay, OfferedOnlyWhenTheTableWaitsForALocalShot) {
  startSingle();
  EXPECT_FALSE(offered()) << "no shot yet";
  busyShot();
  frames(2);
  EXPECT_FALSE(offered()) << "while the shot runs";
  ASSERT_TRUE(runUntil([this] { return m->getState() == GAMEST_AIM; }));
  frames(1);
  EXPECT_TRUE(offered());
  backKey();  // the give-up question above the table
  frames(1);
  EXPECT_FALSE(offered());
  EXPECT_FALSE(m->startReplay(false));
  scene->removeLayer(scene->getLayerList()->back()->layer);
  frames(1);
  EXPECT_TRUE(offered());
  scene->setPaues(true);
  frames(1);
  EXPECT_FALSE(offered());
  scene->setPaues(false);
  frames(1);
  EXPECT_TRUE(offered());
  // A new game forgets the last shot.
  m->initGame();
  ASSERT_TRUE(reachAim());
  EXPECT_FALSE(offered());
}

TEST_F(Replay, OnlineItWaitsForTheTurnEndAndIsNeverOfferedInTheOpponentsTurn) {
  device.host = true;
  play(2);
  ASSERT_TRUE(runUntil([this] { return !m->getGameEngine()->isRunning() && m->isOpeningStarted(); }));
  scene->onMessage("{\"command\":\"msg_main_init_end\"}");
  ASSERT_TRUE(reachAim());
  ASSERT_FALSE(m->isRemoteTurn());
  auto place = [this](const b2Vec2(&pos)[4]) {
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  };

  // Our shot touches no ball: the turn end goes out and waits for its answer, then the turn passes.
  place({b2Vec2(206, 150), b2Vec2(80, 650), b2Vec2(330, 600), b2Vec2(100, 500)});
  m->getCurrentTurnPlayer()->getCue()->setAng(100, 150);
  m->setPower(15);
  ASSERT_TRUE(runUntil([this] { return m->getState() == GAMEST_WAIT_ACK; }));
  frames(1);
  EXPECT_FALSE(offered()) << "the turn end is not answered";
  scene->onMessage("{\"command\":\"msg_main_trunend_Ack\"}");
  frames(1);
  ASSERT_EQ(m->getState(), GAMEST_AIM);
  ASSERT_TRUE(m->isRemoteTurn());
  EXPECT_FALSE(offered()) << "the opponent's turn";

  // The opponent's shot, played here too; offered once its turn end is in and the turn is ours.
  place({b2Vec2(80, 650), b2Vec2(206, 150), b2Vec2(330, 600), b2Vec2(100, 500)});
  scene->onMessage(
      "{\"command\":\"msg_main_control\",\"cue_x\":-1.0,\"cue_y\":0.0,\"cue_ang\":180.0,\"spin_x\":0.0,"
      "\"spin_y\":0.0,\"power\":20}");
  ASSERT_EQ(m->getState(), GAMEST_SHOT);
  ASSERT_TRUE(runUntil([this] { return !m->getGameEngine()->isRunning(); }));
  frames(5);
  EXPECT_FALSE(offered()) << "the opponent's turn end has not come";
  Json::Value end(Json::objectValue);
  end["command"] = "msg_main_trunend";
  end["ballcnt"] = 4;
  for (int i = 0; i < 4; ++i) {
    b2Body* body = m->getGameEngine()->getBallBody(i);
    Json::Value ball(Json::objectValue);
    ball["index"] = i;
    ball["ball_x"] = static_cast<double>(body->GetPosition().x * kPpm);
    ball["ball_y"] = static_cast<double>(body->GetPosition().y * kPpm);
    ball["alive"] = Ball3GameEngine::getBallData(body)->inPlay;
    end["balllist"].append(ball);
  }
  scene->onMessage(vantelo::styledJson(end));
  ASSERT_TRUE(runUntil([this] { return m->getState() == GAMEST_AIM && !m->isRemoteTurn(); }));
  frames(1);
  ASSERT_TRUE(offered());

  auto gameMessages = [this] {
    int n = 0;
    for (const Json::Value& c : device.sent("sendmessage")) {
      Json::Value msg;
      if (!vantelo::parseJsonText(c["ret_msg"].asString(), msg)) continue;
      const std::string command = msg["command"].asString();
      n += command != "ping" && command != "pingack" ? 1 : 0;  // the link check runs regardless
    }
    return n;
  };
  const int sent = gameMessages();
  const std::string table = tableBits(*m->getGameEngine());
  tap(scene->getReplayHalfButton());
  ASSERT_TRUE(m->isReplaying());
  runReplay();
  EXPECT_TRUE(m->getReplayReport().exact);
  EXPECT_EQ(gameMessages(), sent);
  EXPECT_EQ(tableBits(*m->getGameEngine()), table);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
}

#else  // POOL_REPLAY_RENDER

// ---- The play scene during a replay, drawn -----------------------------------------------------

namespace fs = std::filesystem;

// The English captions of the two buttons, as the string tables have them.
class CaptionDevice : public SceneDevice {
 public:
  std::string getString(const std::string& key) override {
    if (key == "replay") return "Replay";
    if (key == "replay_half") return "Half speed";
    return SceneDevice::getString(key);
  }
};

class ReplayRender : public SceneTest {
 protected:
  void SetUp() override {
    m_surface = engine::OffscreenSurface::create(480, 800);
    if (!m_surface) GTEST_SKIP() << "no EGL device for offscreen drawing";
    ASSERT_TRUE(m_surface->makeCurrent());
    SceneTest::SetUp();
  }
  void TearDown() override {
    if (!m_surface) return;
    SceneTest::TearDown();
    m_surface.reset();
  }
  std::unique_ptr<engine::OffscreenSurface> m_surface;
  CaptionDevice captions;
};

TEST_F(ReplayRender, ThePlaySceneDuringAReplay) {
  scene = Ball3PlayScene::create(vantelo::defaultPlaySceneDef(), &captions);
  ASSERT_NE(scene, nullptr);
  m_root->addChild(scene);
  m = scene->getGameManager();
  ASSERT_TRUE(reachAim());
  ASSERT_TRUE(m->addPenaltyCircleBody(1, 3, 206, 300, 22.5f));
  const b2Vec2 pos[4] = {b2Vec2(206, 150), b2Vec2(335, 80), b2Vec2(232, 420), b2Vec2(125, 560)};
  for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
  m->getCurrentTurnPlayer()->getCue()->setAng(206, 450);
  m->setPower(45);
  ASSERT_TRUE(runUntil([this] { return m->getState() == GAMEST_AIM; }));
  frames(1);
  ASSERT_TRUE(scene->getReplayButton()->isVisible());

  // The buttons on the rail while the table waits.
  frames(1);
  engine::Image offer;
  ASSERT_TRUE(m_surface->readPixels(offer));
  const engine::Color4B onButton = m_surface->pixelAt(120, 23);
  tap(scene->getReplayHalfButton());
  ASSERT_TRUE(m->isReplaying());
  frames(8);  // the cue ball on its way, the target still ahead of it
  engine::Image shot;
  ASSERT_TRUE(m_surface->readPixels(shot));
  EXPECT_EQ(shot.getWidth(), 480);
  EXPECT_EQ(shot.getHeight(), 800);
  const fs::path dir = CAROM_ARTIFACT_DIR;
  fs::create_directories(dir);
  EXPECT_TRUE(offer.saveToPNG((dir / "scene_replay_offered.png").string()));
  EXPECT_TRUE(shot.saveToPNG((dir / "scene_replay_running.png").string()));
  // The button's face while offered, the plain rail during the replay.
  const engine::Color4B onRail = m_surface->pixelAt(120, 23);
  EXPECT_NE(onButton.r + onButton.g + onButton.b, onRail.r + onRail.g + onRail.b);
  EXPECT_FALSE(scene->getReplayButton()->isVisible());
  const b2Vec2 cue = kPpm * m->getGameEngine()->getBallBody(0)->GetPosition();
  EXPECT_GT(cue.y, 160.0f) << "the replay moves the cue ball";
  ASSERT_TRUE(runUntil([this] { return !m->isReplaying(); }));
  EXPECT_TRUE(m->getReplayReport().exact);
}

#endif  // POOL_REPLAY_RENDER

}  // namespace
}  // namespace scenetest
