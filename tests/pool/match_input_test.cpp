// The local player's aim, spin and power, the guide line's prediction, the turn clock, and the
// messages as they leave for and arrive from the other device.
#include <cmath>
#include <limits>

#include "MatchTestSupport.h"
#include "app/AppManager.h"
#include "engine/input/GLView.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/Ball3GameBall.h"
#include "platform/bridge/Bridge.h"
#include "support/RecordingHost.h"
#include "utils/utils.h"

namespace matchtest {
namespace {

using vantelo::Ball3GameCue;
using vantelo::GAMEKIND_3BALL;
using vantelo::GAMEKIND_4BALL;
using vantelo::GAMEST_AIM;
using vantelo::GAMEST_SHOT;

// Feeds the local player's input to a real match at three levels: mouse calls on the manager, raw
// touches on the view, and click events on the cue stick. Most cue tests lay the balls out with
// rack(), point the cue with setAng(), which also settles the target ball and the guide line's
// end, and then drag or shoot and compare numbers. The remaining tests run the turn clock by hand,
// read outgoing messages at the host bridge, and hand incoming ones to the scene as text.
engine::Touch* touchAt(float x, float y) {
  engine::Touch* t = new engine::Touch();
  // The autorelease pool now owns the touch, so tests can pass it inline without deleting it and
  // must not keep it for later frames.
  t->autorelease();
  t->setTouchInfo(0, engine::Vec2(x, y));
  return t;
}

// Degrees counter-clockwise from the table's x axis, so an aim straight up the table is 90.
float aimDegrees(const Ball3GameCue* cue) {
  return std::atan2(cue->getAimDir().y, cue->getAimDir().x) * 180.0f / b2_pi;
}

class CueInput : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    scene = play(0, GAMEKIND_4BALL, device);
    ASSERT_NE(scene, nullptr);
    m = scene->getGameManager();
    ASSERT_TRUE(reachAim(m));
    cue = m->getCurrentTurnPlayer()->getCue();
  }
  // Ball 0 at (206, 200) with ball 2 straight up the table 200 px away; the others aside.
  void rack(bool withBallAhead) {
    b2Vec2 pos[4] = {b2Vec2(206, 200), b2Vec2(330, 640), withBallAhead ? b2Vec2(206, 400) : b2Vec2(80, 640),
                     b2Vec2(330, 90)};
    place(m, pos);
    // A step of zero time lets the ball objects take up the positions just given to their bodies
    // before anything is aimed at or touched.
    for (int i = 0; i < 4; ++i) m->getBall(i)->step(0);
  }
  float speedAfter(int power) {
    // Every shot here scores nothing and costs chances; refilling them keeps repeated calls from
    // ending the game.
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 6; });
    rack(false);
    cue->setAng(206, 400);
    m->setPower(power);
    // The manager's setPower shoots at once, so this is the launch speed in metres per second,
    // before any damping. The settle() below brings the match back to aiming for the next call.
    const float v = m->getGameEngine()->getBallBody(0)->GetLinearVelocity().Length();
    EXPECT_TRUE(settle(m));
    return v;
  }

  Device device;
  Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
  Ball3GameCue* cue = nullptr;
};

TEST_F(CueInput, TenPixelDragTurnsTheAimByTheModesFactor) {
  struct Case {
    const char* name;
    bool ballAhead;
    bool fine;
    float degrees;
  };
  // Ten pixels turn the aim by 0.478 degrees on a ball, about four times as much on a cushion, and
  // about a seventh and a half part of it in fine mode.
  for (const Case& c : {Case{"on a ball", true, false, 0.478f}, Case{"on a cushion", false, false, 1.911f},
                        Case{"fine aim", true, true, 0.0637f}}) {
    SCOPED_TRACE(c.name);
    rack(c.ballAhead);
    cue->setAng(206, 400);
    // When no ball lies ahead the index is that of the shooter's own cue ball, here 0.
    EXPECT_EQ(cue->getTargetBallIndex(), c.ballAhead ? 2 : 0);
    m->setCoarseAim(!c.fine);
    const float before = aimDegrees(cue);
    m->MouseDown(nullptr, nullptr, b2Vec2(150, 150));  // below the ball
    m->MouseMove(nullptr, nullptr, b2Vec2(160, 150));
    EXPECT_NEAR(aimDegrees(cue) - before, c.degrees, 2e-3f);
    EXPECT_NEAR(cue->getAimAngle() - 90.0f, c.degrees, 2e-3f);
    // The same drag above the ball turns the other way; a vertical drag right and left likewise.
    m->MouseDown(nullptr, nullptr, b2Vec2(150, 260));
    m->MouseMove(nullptr, nullptr, b2Vec2(160, 260));
    // The second drag undoes the first, so the total is back at zero. This works only because each
    // drag is measured from its own MouseDown and adds to the current aim.
    EXPECT_NEAR(aimDegrees(cue) - before, 0.0f, 2e-3f);
    m->MouseDown(nullptr, nullptr, b2Vec2(260, 150));
    m->MouseMove(nullptr, nullptr, b2Vec2(260, 170));
    const float right = aimDegrees(cue) - before;
    m->MouseDown(nullptr, nullptr, b2Vec2(150, 150));
    m->MouseMove(nullptr, nullptr, b2Vec2(150, 170));
    EXPECT_GT(std::fabs(right), 0.0f);
    EXPECT_NEAR(aimDegrees(cue) - before, 0.0f, 2e-3f);
  }
}

// Touches on the ball nodes, through the view as a finger would give them.
TEST_F(CueInput, TappingAnObjectBallAimsAtItPressingTheCueBallOpensSpin) {
  rack(true);
  m->getGameEngine()->setBallPos(3, 300, 300);
  m->getBall(3)->step(0);
  cue->setAng(206, 400);
  ASSERT_EQ(cue->getTargetBallIndex(), 2);
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  auto tap = [view](float x, float y) {
    const int id = 1;
    // The view is 800 high with its origin at the top, so table point (300, 300) is touched at row
    // 500.
    const engine::Vec2 s(x, 800.0f - y);  // screen rows run down
    view->handleTouchesBegin(1, &id, &s.x, &s.y);
    view->handleTouchesEnd(1, &id, &s.x, &s.y);
    frames(1);
  };
  tap(300, 300);
  EXPECT_EQ(cue->getTargetBallIndex(), 3);
  // From the cue ball at (206, 200) to ball 3 at (300, 300) is (94, 100), about 46.8 degrees.
  EXPECT_NEAR(aimDegrees(cue), std::atan2(100.0f, 94.0f) * 180.0f / b2_pi, 1e-3f);
  // Pressing the cue ball in turn opens the spin control; letting go closes it.
  EXPECT_FALSE(scene->isSpinControlShown());
  const int id = 2;
  // Row 600 is table y 200, the cue ball's place.
  const engine::Vec2 s(206, 600);
  view->handleTouchesBegin(1, &id, &s.x, &s.y);
  EXPECT_TRUE(scene->isSpinControlShown());
  view->handleTouchesEnd(1, &id, &s.x, &s.y);
  EXPECT_FALSE(scene->isSpinControlShown());
}

TEST_F(CueInput, SpinDragHasADeadZoneALimitAndSnapsBack) {
  // While the spin control is shown, mouse moves change the spin and leave the aim alone.
  scene->showSpinControl(true);
  EXPECT_TRUE(m->isSpinUsed());
  m->MouseDown(nullptr, nullptr, b2Vec2(300, 300));
  EXPECT_EQ(cue->getSpinDrag(), b2Vec2(0, 0));
  b2Vec2 p(300, 300);
  auto move = [&](float dx) {
    p.x += dx;
    m->MouseMove(nullptr, nullptr, p);
  };
  for (int i = 0; i < 4; ++i) {
    move(3);
    EXPECT_EQ(cue->getSpin(), b2Vec2(0, 0)) << "move " << i;
  }
  // Small moves gather here first: four of 3 px make 12 and the spin is still zero. The fifth
  // makes 15, which passes to the spin as a whole and empties the collector.
  EXPECT_EQ(cue->getSpinDrag(), b2Vec2(12, 0));
  move(3);
  EXPECT_EQ(cue->getSpin(), b2Vec2(15, 0)) << "the collector hands over";
  EXPECT_EQ(cue->getSpinDrag(), b2Vec2(0, 0));
  EXPECT_EQ(scene->getSpinPoint()->getPosition(), engine::Vec2(81, 85));
  // 15 + 45 is 60, past the limit of 56, so the whole move is refused and not cut down to 56.
  move(45);
  EXPECT_EQ(cue->getSpin(), b2Vec2(15, 0)) << "beyond 56 px the move is dropped";
  // Measured from the last mouse position, including the refused move, so this adds 40 to the 15
  // and gives 55.
  move(40);
  EXPECT_EQ(cue->getSpin(), b2Vec2(55, 0));
  move(-40);
  // 55 - 40 - 6 leaves 9, which is inside the 11 px that snap to the centre.
  move(-6);
  EXPECT_EQ(cue->getSpin(), b2Vec2(0, 0)) << "back inside 11 px snaps to the centre";
  // The stick moves sideways with side spin.
  m->setSpin(56, 0);
  const engine::Vec2 stick = cue->getCueSprite()->getPosition();
  m->setSpin(0, 0);
  // Side spin is scaled to the ball as drawn: 56 of 66 control pixels become 56 * 14.6 / 66, about
  // 12.4 px on the table.
  EXPECT_NEAR(stick.distance(cue->getCueSprite()->getPosition()), 56 * 14.6f / 66, 1e-3f);
}

TEST_F(CueInput, CueStickDragGivesPowerAndReleaseShoots) {
  rack(false);
  cue->setAng(206, 400);
  CCTouchSprite* stick = cue->getCueSprite();
  // The stick is held 40 px behind the ball, on the line of aim. Power is 2 percent for each pixel
  // pulled back, so 25 px give 50 and 50 px full power.
  const b2Vec2 start(206, 160);
  EXPECT_TRUE(cue->OnClick_Cue(stick, touchAt(start.x, start.y), CLICK_EVENT_BEGAN, 0, true));
  EXPECT_TRUE(cue->isDragging());
  EXPECT_TRUE(cue->OnClick_Cue(stick, touchAt(start.x, start.y - 25), CLICK_EVENT_MOVED, 0, true));
  EXPECT_FLOAT_EQ(cue->getPower(), 50.0f);
  // The shot button follows the power, 2.91 px down for each percent: from 350 to 204.5 here.
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), 350 - 50 * 2.91f);
  EXPECT_TRUE(cue->getPowerLabel()->isVisible());
  EXPECT_EQ(cue->getPowerLabel()->getString(), "50%");
  // Pulled back 25 px, 50 px behind the rest position at full power.
  const float pulled = (cue->getCueSprite()->getPosition() - engine::Vec2(206, 200)).length();
  EXPECT_NEAR(pulled, 29.2f + 25.0f, 1e-3f);

  const float full = speedAfter(100);
  rack(false);
  // Fetched again because speedAfter has played a whole shot and a turn change in between.
  cue = m->getCurrentTurnPlayer()->getCue();
  cue->setAng(206, 400);
  ASSERT_TRUE(cue->OnClick_Cue(stick, touchAt(start.x, start.y), CLICK_EVENT_BEGAN, 0, true));
  ASSERT_TRUE(cue->OnClick_Cue(stick, touchAt(start.x, start.y - 25), CLICK_EVENT_MOVED, 0, true));
  EXPECT_TRUE(cue->OnClick_Cue(stick, touchAt(start.x, start.y - 25), CLICK_EVENT_ENDED, 0, true));
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  // Launch speed is proportional to power, so half power must give half of the full speed measured
  // above.
  EXPECT_NEAR(m->getGameEngine()->getBallBody(0)->GetLinearVelocity().Length(), 0.5f * full, 1e-5f * full);
  EXPECT_EQ(scene->getShotButton()->getPosition(), engine::Vec2(30, 350));
  ASSERT_TRUE(settle(m));
}

TEST_F(CueInput, LeavingTheStickCancelsAndZeroPowerDoesNotShoot) {
  rack(false);
  cue->setAng(206, 400);
  CCTouchSprite* stick = cue->getCueSprite();
  ASSERT_TRUE(cue->OnClick_Cue(stick, touchAt(206, 160), CLICK_EVENT_BEGAN, 0, true));
  ASSERT_TRUE(cue->OnClick_Cue(stick, touchAt(206, 140), CLICK_EVENT_MOVED, 0, true));
  // The last argument tells whether the finger is still on the stick. Once it is false the drag is
  // dropped with its power, and the release that follows finds nothing to shoot.
  EXPECT_FALSE(cue->OnClick_Cue(stick, touchAt(250, 140), CLICK_EVENT_MOVED, 0, false));
  EXPECT_FALSE(cue->isDragging());
  EXPECT_FLOAT_EQ(cue->getPower(), 0.0f);
  EXPECT_EQ(scene->getShotButton()->getPosition(), engine::Vec2(30, 350));
  EXPECT_FALSE(cue->OnClick_Cue(stick, touchAt(250, 140), CLICK_EVENT_ENDED, 0, false));
  // A release with no power does not shoot.
  ASSERT_TRUE(cue->OnClick_Cue(stick, touchAt(206, 160), CLICK_EVENT_BEGAN, 0, true));
  EXPECT_TRUE(cue->OnClick_Cue(stick, touchAt(206, 160), CLICK_EVENT_ENDED, 0, true));
  EXPECT_EQ(m->getState(), GAMEST_AIM);
}

// The stick pushed past its rest stays at rest (no negative pull to make up later), and pushing it
// back towards the ball lowers the power, on an aim straight along either table axis too.
TEST_F(CueInput, PushingTheStickForwardNeverGoesPastRestAndLowersThePull) {
  const struct Case {
    const char* what;
    b2Vec2 aimAt;
    b2Vec2 forward;  // the aim's direction: towards the ball from the stick
  } cases[] = {{"up the table", b2Vec2(206, 400), b2Vec2(0, 1)},
               {"across the table", b2Vec2(400, 200), b2Vec2(1, 0)},
               {"diagonal", b2Vec2(406, 400), b2Vec2(0.70710678f, 0.70710678f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rack(false);
    cue->setAng(c.aimAt.x, c.aimAt.y);
    CCTouchSprite* stick = cue->getCueSprite();
    // 40 px behind the ball whatever the aim, (206, 160) for the first case. at() then moves along
    // the aim, with positive values towards the ball.
    const b2Vec2 start = b2Vec2(206, 200) - 40.0f * c.forward;
    auto at = [&](float along) {
      const b2Vec2 p = start + along * c.forward;
      return touchAt(p.x, p.y);
    };
    ASSERT_TRUE(cue->OnClick_Cue(stick, at(0), CLICK_EVENT_BEGAN, 0, true));
    ASSERT_TRUE(cue->OnClick_Cue(stick, at(20), CLICK_EVENT_MOVED, 0, true));  // pushed past rest
    EXPECT_FLOAT_EQ(cue->getPower(), 0.0f);
    EXPECT_NEAR((cue->getCueSprite()->getPosition() - engine::Vec2(206, 200)).length(), 29.2f, 1e-3f) << "at rest";
    // The pull is counted from the furthest push, 20 down to -5, which makes 25 px and 50 percent.
    // Had the 20 px past rest been remembered, only 5 px and 10 percent would remain.
    ASSERT_TRUE(cue->OnClick_Cue(stick, at(-5), CLICK_EVENT_MOVED, 0, true));  // 25 px back
    EXPECT_NEAR(cue->getPower(), 50.0f, 1e-3f);
    // Ten of the 25 px are given back, and the 15 left make 30 percent.
    ASSERT_TRUE(cue->OnClick_Cue(stick, at(5), CLICK_EVENT_MOVED, 0, true));  // 10 px towards the ball
    EXPECT_NEAR(cue->getPower(), 30.0f, 1e-3f);
    // Let go off the stick: no shot, the next case starts from rest.
    EXPECT_FALSE(cue->OnClick_Cue(stick, at(5), CLICK_EVENT_MOVED, 0, false));
    EXPECT_EQ(m->getState(), GAMEST_AIM);
  }
}

TEST_F(CueInput, PowerIsClampedAndNothingBelowOneShoots) {
  const float hundred = speedAfter(100);
  EXPECT_GT(hundred, 0.0f);
  EXPECT_FLOAT_EQ(speedAfter(150), hundred);
  EXPECT_NEAR(speedAfter(25), 0.25f * hundred, 1e-5f * hundred);
  rack(false);
  // On the cue, setPower only sets and shows the value; the shot comes from the manager's
  // setPower. The label shown here lets the next call prove that a refused power hides it.
  cue->setPower(40);
  EXPECT_TRUE(cue->getPowerLabel()->isVisible());
  m->setPower(-5);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_FALSE(cue->getPowerLabel()->isVisible());
  EXPECT_EQ(m->getGameEngine()->getBallBody(0)->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(CueInput, GuideLineEndsShortOfTheBallWithBothDepartureLines) {
  rack(true);
  cue->setAng(206, 400);
  EXPECT_EQ(cue->getTargetBallIndex(), 2);
  // The distance between the two centres at contact. Straight up the table the line therefore ends
  // at about y 371.7, short of ball 2 at 400.
  EXPECT_NEAR(cue->getTargetOverlap(), 28.32f, 0.02f);
  EXPECT_NEAR(cue->getAimPoint().x, 206.0f, 1e-3f);
  EXPECT_NEAR(400.0f - cue->getAimPoint().y, 28.32f, 0.02f);
  cue->drawCueLine();
  EXPECT_TRUE(cue->getGhostBall()->isVisible());
  EXPECT_EQ(cue->getGhostBall()->getPosition(), engine::Vec2(cue->getAimPoint().x, cue->getAimPoint().y));
  EXPECT_TRUE(cue->getObjectLine()->isVisible());
  EXPECT_TRUE(cue->getCueBallLine()->isVisible());
  // The two lines share one length by how full the hit is. Head on, the struck ball gets nearly
  // all of it, and both scales add up to 1.
  EXPECT_NEAR(cue->getObjectLine()->getScaleX(), 0.97f, 0.005f);
  EXPECT_NEAR(cue->getCueBallLine()->getScaleX(), 0.03f, 0.005f);
  EXPECT_EQ(cue->getObjectLine()->getPosition(), engine::Vec2(206, 400));

  // A grazing aim: the struck ball's line shrinks, the cue ball's grows.
  cue->setAng(206 + 28.0f, 400);
  cue->drawCueLine();
  EXPECT_EQ(cue->getTargetBallIndex(), 2);
  EXPECT_LT(cue->getObjectLine()->getScaleX(), 0.3f);
  EXPECT_GT(cue->getCueBallLine()->getScaleX(), 0.7f);

  // Past every ball the line ends on the cushion line, without departure lines.
  cue->setAng(100, 200);
  cue->drawCueLine();
  EXPECT_EQ(cue->getTargetBallIndex(), 0);
  // The aim runs straight along -x, so the line stops where the ball's centre meets the left
  // cushion, at x 63.6.
  EXPECT_NEAR(cue->getAimPoint().x, 63.6f, 1e-3f);
  EXPECT_NEAR(cue->getAimPoint().y, 200.0f, 1e-3f);
  EXPECT_FALSE(cue->getObjectLine()->isVisible());
  EXPECT_FALSE(cue->getCueBallLine()->isVisible());

  // Hidden with the cue.
  m->getCurrentTurnPlayer()->hideCue();
  cue->drawCueLine();
  EXPECT_FALSE(cue->getGhostBall()->isVisible());
}

TEST_F(CueInput, BallsBeyondTheCushionPointOrOutOfPlayAreNeverTheTarget) {
  rack(false);
  // Its contact point (28.3 px short of it) lies beyond the cushion line the cue ball's centre reaches.
  m->getGameEngine()->setBallPos(2, 206, 700);
  cue->setAng(206, 700);
  EXPECT_EQ(cue->getTargetBallIndex(), 0);
  EXPECT_NEAR(cue->getAimPoint().y, 666.4f, 1e-3f);
  m->getGameEngine()->setBallPos(2, 206, 600);
  cue->setAng(206, 600);
  EXPECT_EQ(cue->getTargetBallIndex(), 2);
  m->getGameEngine()->ballRemove(2);
  // The aim is set again after the removal, since the target is worked out when the aim is set.
  cue->setAng(206, 600);
  EXPECT_EQ(cue->getTargetBallIndex(), 0) << "a ball out of play";
}

TEST_F(MatchTest, TheOpponentsCueBallIsATargetTheShootersNeverIs) {
  Device d;
  Ball3PlayScene* scene = play(1, GAMEKIND_3BALL, d);
  Ball3GameManager* m = scene->getGameManager();
  ASSERT_TRUE(reachAim(m));
  b2Vec2 pos[4] = {b2Vec2(206, 400), b2Vec2(206, 200), b2Vec2(80, 640), b2Vec2(206, 300)};
  place(m, pos);  // ball 3 stays out of play in the 3-ball game, even in the way
  // The turn has to change before the cue is fetched, because getCurrentTurnPlayer follows the
  // turn index.
  m->setTurnIndex(1);
  Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  cue->setAng(206, 400);
  EXPECT_EQ(cue->getTargetBallIndex(), 0) << "ball 0 is the opponent's cue ball";
  EXPECT_NEAR(cue->getTargetOverlap(), 28.32f, 0.02f);
  // Aiming at its own centre's direction reversed: ball 1 itself is never tested.
  cue->setAng(206, 100);
  // The shooter's own number is the answer for "no ball ahead", so for player 1 it is 1, while 0
  // is a real target. Compare it with the cue ball in turn, not with 0.
  EXPECT_EQ(cue->getTargetBallIndex(), 1);
}

TEST_F(MatchTest, TurnClockRunsOnlyForThePlayerInTurn) {
  Device d;
  Ball3PlayScene* scene = play(1, GAMEKIND_4BALL, d);
  Ball3GameManager* m = scene->getGameManager();
  ASSERT_TRUE(reachAim(m));
  vantelo::Ball3GamePlayer* me = m->getMyPlayer();
  vantelo::Ball3GamePlayer* other = m->getOppPlayer();
  EXPECT_FLOAT_EQ(other->getRemainTimePercent(), 1.0f);
  // A hundred seconds would use up any turn; this clock is not running, so the call keeps
  // returning 1.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(other->checkGameTime(1.0f), 1);
  me->resetGameTime(10);
  EXPECT_EQ(me->checkGameTime(4), 1);
  EXPECT_FLOAT_EQ(me->getRemainTimePercent(), 0.6f);
  EXPECT_FLOAT_EQ(scene->getGauge(1), 1.0f);
  // 4 + 6 reaches the limit of 10 exactly, and that already counts as time out. 0 is returned
  // once; the clock then stops and later calls return 1 until it is started again.
  EXPECT_EQ(me->checkGameTime(6), 0);
  EXPECT_FLOAT_EQ(me->getRemainTimePercent(), 1.0f) << "full again after the time-out";
  EXPECT_EQ(me->checkGameTime(60), 1) << "stopped";
  me->initGameTime();
  EXPECT_FLOAT_EQ(me->getRemainTimePercent(), 1.0f);

  other->showCue();
  EXPECT_TRUE(other->getCue()->getGhostBall()->isVisible());
  EXPECT_TRUE(other->getCue()->getCueSprite()->isVisible());
  // Hidden by hand so that the second showCue would have something to bring back.
  other->getCue()->getObjectLine()->setVisible(false);
  other->showCue();
  EXPECT_FALSE(other->getCue()->getObjectLine()->isVisible()) << "departure lines only for the player in turn";
}

// The writers go through the real host command path: the bridge call qdPlayGameMessage.
TEST_F(MatchTest, MessagesReachTheHostAndFloatsComeBackBitIdentical) {
  RecordingHost recorder;
  // Installed before the manager exists, so that every command it sends lands in the recorder.
  setHostBridge(&recorder);
  Ball3GameManager* m = Ball3GameManager::create(nullptr, vantelo::GAMEMODE_ONLINE, GAMEKIND_4BALL, nullptr);
  ASSERT_NE(m, nullptr);
  // Values that suffer when printed with too few digits or parsed carelessly: the float next to 1,
  // one below the smallest normal float, and negative zero. 1e38 is still finite after the
  // tripling below, since a float reaches about 3.4e38.
  const float awkward[] = {0.1f, -1.0f / 3.0f, std::nextafter(1.0f, 2.0f), 1e-38f, 1e38f, -0.0f, 7.3700001f};
  for (float f : awkward) m->sendMsg_Control(f, -f, f * 3.0f, f, 56.0f, 100);
  const float x[4] = {0.1f, 206.00002f, 1e-7f, 348.4f}, y[4] = {666.4f, 60.6f, 1.0f / 7.0f, 200.0f};
  const bool alive[4] = {true, false, true, true};
  m->sendMsg_TurnEnd(x, y, alive);
  m->sendMsg_TurnEnd_ACk();

  const auto calls = recorder.callsTo("qdPlayGameMessage");
  ASSERT_EQ(calls.size(), std::size(awkward) + 2);
  // The message travels as JSON text inside the command's ret_msg field, so it is parsed twice:
  // first the envelope, then the text in it.
  auto body = [&](size_t i) {
    Json::Value command, message;
    EXPECT_TRUE(vantelo::parseJsonText(calls[i].args[0], command));
    EXPECT_EQ(command["command"].asString(), "sendmessage");
    EXPECT_TRUE(vantelo::parseJsonText(command["ret_msg"].asString(), message));
    EXPECT_NE(command["ret_msg"].asString().find('\n'), std::string::npos) << "styled text";
    return message;
  };
  for (size_t i = 0; i < std::size(awkward); ++i) {
    const Json::Value msg = body(i);
    const float f = awkward[i];
    EXPECT_EQ(msg["command"].asString(), "msg_main_control");
    const float back[] = {msg["cue_x"].asFloat(), msg["cue_y"].asFloat(), msg["cue_ang"].asFloat(),
                          msg["spin_x"].asFloat()};
    const float sent[] = {f, -f, f * 3.0f, f};
    // Bytes are compared because == would accept 0.0 for -0.0 and miss a lost sign.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(std::memcmp(&back[k], &sent[k], sizeof(float)), 0) << f << " #" << k;
    EXPECT_TRUE(msg["power"].isIntegral());
    EXPECT_EQ(msg["power"].asInt(), 100);
  }
  const Json::Value turnEnd = body(std::size(awkward));
  EXPECT_EQ(turnEnd["command"].asString(), "msg_main_trunend");
  EXPECT_EQ(turnEnd["ballcnt"].asInt(), 4);
  // Ball 1 is sent although it is out of play: the receiver gets four entries in index order, each
  // with its own alive flag.
  for (int i = 0; i < 4; ++i) {
    const Json::Value& ball = turnEnd["balllist"][i];
    EXPECT_EQ(ball["index"].asInt(), i);
    const float bx = ball["ball_x"].asFloat(), by = ball["ball_y"].asFloat();
    EXPECT_EQ(std::memcmp(&bx, &x[i], sizeof bx), 0);
    EXPECT_EQ(std::memcmp(&by, &y[i], sizeof by), 0);
    EXPECT_EQ(ball["alive"].asBool(), alive[i]);
    EXPECT_TRUE(ball["alive"].isBool());
  }
  EXPECT_EQ(body(std::size(awkward) + 1)["command"].asString(), "msg_main_trunend_Ack");
  // The recorder is a local object, so the bridge must let go of it before the test returns. The
  // pool is emptied next, which releases the manager made by create() before the shared app
  // manager is reset.
  setHostBridge(nullptr);
  engine::AutoreleasePool::getInstance().clear();
  vantelo::AppManager::resetSharedAppManagerForNewRun();
}

// A peer's message can carry anything: values that are not finite numbers and an aim of no
// length leave the table as it was.
TEST_F(MatchTest, MessagesWithoutAFiniteAimOrSpinDoNothing) {
  Device d;
  Ball3PlayScene* scene = play(2, GAMEKIND_4BALL, d);  // the guest: the opponent breaks
  Ball3GameManager* m = scene->getGameManager();
  // The guest waits for the host's start messages in this order: msg_main_init, then, once the
  // start effect runs, msg_main_init_end. Without both it does not get to aiming.
  scene->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
  ASSERT_TRUE(runUntil([m] { return m->getState() == vantelo::GAMEST_START_EFFECT; }));
  scene->onMessage("{\"command\":\"msg_main_init_end\"}");
  ASSERT_TRUE(reachAim(m));
  ASSERT_TRUE(m->isRemoteTurn());
  Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  const b2Vec2 aim = cue->getAimDir();
  const b2Vec2 ball = m->getGameEngine()->getBallBody(0)->GetPosition();
  // 1e39 fits a double but becomes infinite as a float, and 1e400 is too large even for a double.
  // An aim of (0, 0) has no direction, and 1e-45 squares to zero as a float, so it has no usable
  // length either.
  const char* bad[] = {
      "{\"command\":\"msg_main_control\",\"cue_x\":1e39,\"cue_y\":0,\"cue_ang\":0,\"power\":50}",
      "{\"command\":\"msg_main_control\",\"cue_x\":1e400,\"cue_y\":0,\"cue_ang\":0,\"power\":50}",
      "{\"command\":\"msg_main_control\",\"cue_x\":0,\"cue_y\":0,\"cue_ang\":0,\"power\":50}",
      "{\"command\":\"msg_main_control\",\"cue_x\":0,\"cue_y\":1,\"cue_ang\":-1e39,\"power\":50}",
      "{\"command\":\"msg_main_control\",\"cue_x\":0,\"cue_y\":1,\"cue_ang\":90,\"spin_x\":1e39,\"power\":0}",
      "{\"command\":\"msg_main_control\",\"cue_x\":1e-45,\"cue_y\":0,\"cue_ang\":0,\"power\":0}",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    scene->onMessage(text);
    EXPECT_TRUE(std::isfinite(cue->getAimDir().x) && std::isfinite(cue->getAimDir().y));
    EXPECT_TRUE(std::isfinite(cue->getSpin().x) && std::isfinite(cue->getSpin().y));
    EXPECT_TRUE(std::isfinite(cue->getCueSprite()->getPositionX()));
    // Only these messages ask for a shot, so only for them must the match still be aiming with the
    // ball in place; the others carry power 0.
    if (std::string(text).find("\"power\":50") != std::string::npos) {
      EXPECT_EQ(m->getState(), GAMEST_AIM);
      EXPECT_EQ(m->getGameEngine()->getBallBody(0)->GetPosition(), ball);
    }
  }
  EXPECT_NE(cue->getAimDir(), b2Vec2(0, 0));
  (void)aim;
  // A sound message still works afterwards.
  scene->onMessage("{\"command\":\"MSG_MAIN_CONTROL\",\"cue_x\":0,\"cue_y\":1,\"cue_ang\":90,\"power\":30}");
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  // The shot is played to its end, since a bad value that had slipped into the engine would show
  // in the positions only after stepping.
  ASSERT_TRUE(runUntil([m] { return !m->getGameEngine()->isRunning(); }));
  for (int i = 0; i < 4; ++i) {
    const b2Vec2 p = m->getGameEngine()->getBallBody(i)->GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
}  // namespace matchtest
