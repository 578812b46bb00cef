// The play scene on screen: the HUD values, the time warning, the shot slider driven by real
// touches, the way modal layers keep the table from the controller, the pause overlay, the review
// prompt and the ways out of an online game.
#include <cmath>

#include "SceneTestSupport.h"
#include "engine/render/Label.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTiledSprite.h"
#include "ui/LabelFit.h"

namespace scenetest {
namespace {

using vantelo::GAMEST_AIM;
using vantelo::GAMEST_PAUSE;
using vantelo::GAMEST_RESULT;
using vantelo::GAMEST_SHOT;

// Fixture for the scene tests. A test sets up the device and definition first, starts a game with
// play(), and steps frames until the state it needs. The helpers below turn popup, slider and
// table positions into screen touches, so most input goes through the same touch path as a finger.
class PlayScene : public SceneTest {
 protected:
  // The top layer of the scene's stack as a popup, or null.
  CCPopLayer* topPopup() const {
    // The emptiness check has to come first, because back() on an empty container is undefined.
    if (scene->getLayerList()->empty()) return nullptr;
    // The cast gives null when the top layer is not a popup, so a null result means either no
    // layer at all or a layer of another type.
    return dynamic_cast<CCPopLayer*>(scene->getLayerList()->back()->layer);
  }
  // A point of a popup's panel, in design coordinates.
  static engine::Vec2 onPanel(CCPopLayer* popup, float fx, float y) {
    // fx is a fraction of the panel's width and y is a height in the panel's own units. The tests
    // use 0.75 at height 65 for the yes answer of a question and 0.5 at height 65 for the single
    // ok button.
    return popup->getBackImg()->convertToWorldSpace(engine::Vec2(popup->getPopSize().width * fx, y));
  }
  // dragY is in the gauge's own units, the same scale that powerForDragY() takes, so slider(33) is
  // the point of full power and slider(324) the point of none.
  engine::Vec2 slider(float dragY) const {
    return scene->getPowerGauge()->convertToWorldSpace(engine::Vec2(30.0f, dragY));
  }
  // Balls where no button, ball or cue lies near the touch points of the table (300..360, 160),
  // which no button of the pause overlay covers either.
  void clearTable() {
    // Ball 0 is at (100, 120) and the others are far up the table, which leaves the drag path of
    // tableDragTurnsTheCue() free. Moving a ball here means checking that path and the pause
    // overlay's buttons again.
    const b2Vec2 pos[4] = {b2Vec2(100, 120), b2Vec2(330, 640), b2Vec2(300, 600), b2Vec2(120, 640)};
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
    // Aiming at ball 2 gives the cue a known direction before the drags start, and one frame then
    // runs so that the scene has taken in the new positions.
    m->getCurrentTurnPlayer()->getCue()->setAngAtBall(2);
    frames(1);
  }
  // A drag across the table: did the aim move?
  bool tableDragTurnsTheCue() {
    // The direction is copied before the touches, so the comparison is between two values and not
    // between one object and itself. The drag runs 60 units to the right at a constant height and
    // is released where it ends. The test is exact inequality, so even a tiny turn counts as a
    // move.
    const b2Vec2 before = m->getCurrentTurnPlayer()->getCue()->getAimDir();
    touch(0, 300, 160);
    touch(1, 330, 160);
    touch(1, 360, 160);
    touch(2, 360, 160);
    return m->getCurrentTurnPlayer()->getCue()->getAimDir() != before;
  }
  // An online host reaches its own first turn.
  bool onlineHostToAim() {
    // The host flag must be set before play(2) starts the online game. The peer's
    // msg_main_init_end is delivered only once the opening has started and the engine is at rest.
    // The result is false as well when aiming is reached but the turn belongs to the peer.
    device.host = true;
    play(2);
    if (!runUntil([this] { return !m->getGameEngine()->isRunning() && m->isOpeningStarted(); })) return false;
    scene->onMessage("{\"command\":\"msg_main_init_end\"}");
    return reachAim() && !m->isRemoteTurn();
  }
};

TEST_F(PlayScene, HeartsShowTwoChancesEach) {
  play(0);
  ASSERT_TRUE(reachAim());
  // Frames: 0 empty, 1 full, 2 half; hearts from the right (k = 0) to the left.
  struct Case {
    int chances;
    int frames[3];
  };
  // Each heart stands for two chances and they empty from the right. With 5 chances the right-most
  // heart (k = 0) is half, frame 2, and the others are full. With 4 it is empty, frame 0. With 1
  // only the left-most heart (k = 2) still shows a half.
  for (const Case& c :
       {Case{6, {1, 1, 1}}, Case{5, {2, 1, 1}}, Case{4, {0, 1, 1}}, Case{1, {0, 0, 2}}, Case{0, {0, 0, 0}}}) {
    SCOPED_TRACE(c.chances);
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = c.chances; });
    // The refresh is called directly, so the check sees the changed state without a frame in which
    // the game could move on.
    scene->checkDieballInfo();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(scene->getHeart(k)->getTileIndex(), c.frames[k]) << "heart " << k;
  }
  // Scores of five digits make the thousands separator visible: 12345 has to read "12,345".
  m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = 12345; });
  device.save.set4BallHighScore(99999);
  scene->checkDieballInfo();
  EXPECT_EQ(scene->getScoreLabel()->getString(), "12,345");
  EXPECT_EQ(scene->getBestLabel()->getString(), "99,999");
}

TEST_F(PlayScene, PointIconsShowWhatEachSideStillNeeds) {
  play(1);
  ASSERT_TRUE(reachAim());
  auto shown = [this](int side) {
    int n = 0;
    for (int k = 0; k < 5; ++k) n += scene->getPointIcon(side, k)->isVisible() ? 1 : 0;
    return n;
  };
  // The two sides get complementary counts, for example 3 and 2, so a mix-up of the sides shows as
  // a wrong number.
  for (int needed : {5, 3, 1, 0}) {
    SCOPED_TRACE(needed);
    m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = needed; });
    m->getGameEngine()->changeTurnState(1, [&](vantelo::PlayerTurnState& s) { s.pointsLeft = 5 - needed; });
    scene->checkDieballInfo();
    EXPECT_EQ(shown(0), needed);
    EXPECT_EQ(shown(1), 5 - needed);
    // With 5 or 0 needed, the icons are all shown or all hidden and the order says nothing. Only
    // the counts between can tell that icon 0 disappears first and icon 4 last.
    if (needed > 0 && needed < 5) {
      EXPECT_FALSE(scene->getPointIcon(0, 0)->isVisible()) << "the left-most icon goes first";
      EXPECT_TRUE(scene->getPointIcon(0, 4)->isVisible());
    }
  }
  // Each side's icons show the colour of its cue ball.
  EXPECT_EQ(scene->getPointIcon(0, 4)->getTileIndex(), m->getMyPlayer()->getCueBall());
  EXPECT_EQ(scene->getPointIcon(1, 4)->getTileIndex(), m->getOppPlayer()->getCueBall());
}

TEST_F(PlayScene, TimeWarningStartsBelowThreeTenthsAndStopsWithItsSoundOnANewTurn) {
  play(1);
  ASSERT_TRUE(reachAim());
  vantelo::Ball3GamePlayer* me = m->getCurrentTurnPlayer();
  // With a limit of 50 and 35 elapsed, 15 / 50 = 0.3 of the time is left. The warning needs
  // strictly less than that, so nothing may start yet, and the bar is 0.3 * 216 = 64.8 wide.
  me->setLimit(50.0f);
  me->setElapsed(35.0f);  // exactly 0.3 left
  scene->checkTimer();
  EXPECT_FALSE(scene->isMyTimeWarn());
  EXPECT_EQ(device.count("TIME_WARN"), 0);
  EXPECT_NEAR(scene->getTimeBar(0)->getContentSize().width, 0.3f * 216.0f, 0.01f);

  // Now 14.99 / 50 = 0.2998 is left, just under the threshold. checkTimer() is called by hand so
  // that no frame adds to the elapsed time between the setting and the check.
  me->setElapsed(35.01f);
  scene->checkTimer();
  EXPECT_TRUE(scene->isMyTimeWarn());
  EXPECT_EQ(device.count("TIME_WARN"), 1);
  frames(1);
  EXPECT_EQ(device.count("TIME_WARN"), 1) << "once per edge, not every frame";
  // 125 frames at 60 a second are about 2.08 s, enough for the repeats at one and two seconds.
  // With the first sound that makes 3.
  frames(125);  // a little over two seconds
  EXPECT_EQ(device.count("TIME_WARN"), 3) << "repeated every second";
  EXPECT_FALSE(scene->isOppTimeWarn());

  // The sound's id has to be read before the turn changes, since the scene resets it to -1 when it
  // stops the sound.
  const unsigned playing = scene->getMyWarnSound();
  m->changeTurn(false, false);  // the same player again, on a full clock
  EXPECT_FALSE(scene->isMyTimeWarn());
  ASSERT_EQ(device.stopped.size(), 1u);
  EXPECT_EQ(device.stopped.front(), playing);
  EXPECT_EQ(scene->getMyWarnSound(), static_cast<unsigned>(-1));
  // Three more seconds would bring further repeats if the timer were still running. On the fresh
  // clock this is also too short to reach a new warning.
  frames(180);
  EXPECT_EQ(device.count("TIME_WARN"), 3) << "the repeat stopped with the warning";
  // The clock has run on during these frames, so the expected width comes from the player's
  // remaining share and not from a fixed number.
  EXPECT_NEAR(scene->getTimeBar(0)->getContentSize().width, 216.0f * me->getRemainTimePercent(), 0.01f);
}

TEST_F(PlayScene, SingleModeHasNoGaugeAndNoWarning) {
  play(0);
  ASSERT_TRUE(reachAim());
  m->getCurrentTurnPlayer()->setElapsed(49.0f);
  scene->checkTimer();
  // No time bar exists in this mode, so getTimeBar() returns null and checkTimer() must cope with
  // that even late in the turn.
  EXPECT_EQ(scene->getTimeBar(0), nullptr);
  EXPECT_FALSE(scene->isMyTimeWarn());
  EXPECT_EQ(device.count("TIME_WARN"), 0);
}

TEST(PowerSlider, DragHeightGivesThePower) {
  struct Case {
    float dragY;
    int power;
  };
  // The values lie on a line from 324 (power 0) to 33 (power 100), cut to a whole number. 178
  // gives 146 / 291 = 50.2, so 50, and 100 gives 224 / 291 = 76.97, so 76. Positions past the ends
  // are not clamped here: 10 gives 107 and 340 gives -5.
  for (const Case& c : {Case{33, 100}, Case{324, 0}, Case{178, 50}, Case{100, 76}, Case{10, 107}, Case{340, -5}}) {
    SCOPED_TRACE(c.dragY);
    EXPECT_EQ(Ball3PlayScene::powerForDragY(c.dragY), c.power);
  }
}

TEST_F(PlayScene, ADragOnTheSliderShootsWithItsPowerAndAtTheTopDoesNot) {
  ASSERT_TRUE(onlineHostToAim());
  const engine::Vec2 start = slider(200), low = slider(33);
  touch(0, start.x, start.y);
  // The move alone already sets the button's position and the cue's power. The release below only
  // fires the shot with the power that is set by then.
  touch(1, low.x, low.y);
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), 59.0f);
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getPower(), 100.0f);
  touch(2, low.x, low.y);
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), 350.0f) << "back at rest";
  std::vector<Json::Value> controls = device.messages("msg_main_control");
  ASSERT_FALSE(controls.empty());
  // Control messages can also go out before the shot, so only the last one is checked for the
  // shot's power.
  EXPECT_EQ(controls.back()["power"].asInt(), 100);
}

TEST_F(PlayScene, ADragReleasedAtTheTopOfTheSliderDoesNotShoot) {
  ASSERT_TRUE(onlineHostToAim());
  const engine::Vec2 start = slider(200), top = slider(324);
  touch(0, start.x, start.y);
  // 324 is the drag height of power 0. A release there leaves the game aiming, and any control
  // message sent on the way must carry no power.
  touch(1, top.x, top.y);
  touch(2, top.x, top.y);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  for (const Json::Value& c : device.messages("msg_main_control")) EXPECT_EQ(c["power"].asInt(), 0);
}

TEST_F(PlayScene, SlidingOffToTheRightKeepsTheShotToTheLeftCancelsIt) {
  ASSERT_TRUE(onlineHostToAim());
  const engine::Vec2 start = slider(200);
  // (324 - 100) / 291 = 76.97, which is cut to 76, the power expected in the message below.
  const float dragY = 100;  // power 76
  const float y = slider(dragY).y;
  touch(0, start.x, start.y);
  // x = 300 is off the gauge but still in the right half of the screen. The drag goes on there and
  // only its height counts, so the release shoots.
  touch(1, 300, y);
  touch(2, 300, y);
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  ASSERT_FALSE(device.messages("msg_main_control").empty());
  EXPECT_EQ(device.messages("msg_main_control").back()["power"].asInt(), 76);
}

TEST_F(PlayScene, SlidingOffToTheLeftHalfCancelsTheShot) {
  ASSERT_TRUE(onlineHostToAim());
  const engine::Vec2 start = slider(200);
  const float y = slider(100).y;
  touch(0, start.x, start.y);
  // The first move stays in the right half and builds up power. That makes the zero after the next
  // move a real cancel and not just the starting value.
  touch(1, 300, y);
  EXPECT_GT(m->getCurrentTurnPlayer()->getCue()->getPower(), 0.0f);
  touch(1, 200, y);
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getPower(), 0.0f);
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), 350.0f);
  EXPECT_EQ(device.count("POWER_CANCEL"), 1);
  touch(2, 200, y);
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "a release after the cancel does nothing";
  // The power reached in the middle of the drag must not have been sent, or the peer would see a
  // shot that this device has cancelled.
  for (const Json::Value& c : device.messages("msg_main_control")) EXPECT_EQ(c["power"].asInt(), 0);
}

TEST_F(PlayScene, OnTheOpponentsTurnTheShotSpinAndAngleButtonsDoNothing) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  ASSERT_TRUE(m->isRemoteTurn());
  // The current aim mode is remembered instead of assumed, because the test only needs it to stay
  // the same after the tap.
  const bool coarse = m->isCoarseAim();
  tap(scene->getAngleButton());
  tap(scene->getSpinButton());
  const engine::Vec2 start = slider(200), low = slider(33);
  touch(0, start.x, start.y);
  touch(1, low.x, low.y);
  touch(2, low.x, low.y);
  EXPECT_EQ(m->isCoarseAim(), coarse);
  EXPECT_FALSE(scene->isSpinControlShown());
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_EQ(device.count("BTN_CLICK"), 0);
}

TEST_F(PlayScene, SpinButtonOpensTheControlAndTheAngleButtonIsIdleWhileItIsOpen) {
  play(0);
  ASSERT_TRUE(reachAim());
  tap(scene->getSpinButton());
  EXPECT_TRUE(scene->isSpinControlShown());
  EXPECT_TRUE(m->isSpinUsed());
  // Layer 4 holds the spin control, so its visibility must agree with the scene's own flag.
  EXPECT_TRUE(scene->getLayer(4)->isVisible());
  EXPECT_EQ(device.count("BTN_CLICK"), 1);
  const bool coarse = m->isCoarseAim();
  tap(scene->getAngleButton());
  EXPECT_EQ(m->isCoarseAim(), coarse);
  EXPECT_FALSE(m->isAngleUsed());
  EXPECT_EQ(device.count("BTN_CLICK"), 1) << "no click: the button does not act";
  // The tap the button did not claim ended on the table, which closes the spin control.
  EXPECT_FALSE(scene->isSpinControlShown());
  tap(scene->getAngleButton());
  EXPECT_NE(m->isCoarseAim(), coarse);
  EXPECT_TRUE(m->isAngleUsed());
  EXPECT_EQ(device.count("BTN_CLICK"), 2);
}

TEST_F(PlayScene, NoTableTouchReachesTheControllerUnderAPopupOrThePause) {
  play(0);
  ASSERT_TRUE(reachAim());
  clearTable();
  ASSERT_TRUE(tableDragTurnsTheCue()) << "the table takes touches while aiming";

  backKey();  // the give-up question
  ASSERT_NE(topPopup(), nullptr);
  // Each blocked drag is followed by one that works again. Without those, a table that had stopped
  // taking touches for good would pass the checks too.
  EXPECT_FALSE(tableDragTurnsTheCue());
  // The popup is closed through its end handler directly, so no tap on a button is mixed in with
  // the table drags.
  topPopup()->OnClick_Hide_End();
  EXPECT_TRUE(tableDragTurnsTheCue());

  tap(scene->getPauseButton());
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  EXPECT_FALSE(tableDragTurnsTheCue());
  tap(scene->getPauseLayer()->getContinueButton());
  ASSERT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_TRUE(tableDragTurnsTheCue());

  // Nor outside aiming and placing.
  m->setState(vantelo::GAMEST_START_EFFECT);
  EXPECT_FALSE(tableDragTurnsTheCue());
}

TEST_F(PlayScene, PausingTwicePausesOnceAndContinuingTwiceResumesOnce) {
  play(1);
  ASSERT_TRUE(reachAim());
  tap(scene->getPauseButton());
  // The second pause comes from the scene's own call, not from the button. It must neither stack
  // another overlay nor save GAMEST_PAUSE as the state to return to, because continuing would then
  // lead back into the pause.
  scene->setPaues(true);
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  EXPECT_EQ(scene->getLayerList()->size(), 1u);
  EXPECT_TRUE(device.hold);
  const float elapsed = m->getCurrentTurnPlayer()->getElapsed();
  frames(60);
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getElapsed(), elapsed) << "the clock stands still";

  vantelo::Ball3PauseLayer* overlay = scene->getPauseLayer();
  tap(overlay->getContinueButton());
  // The overlay is already gone at this point. This second close must find nothing left to resume.
  overlay->OnClick_Hide_End();
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "the state from before the pause, not the pause";
  EXPECT_TRUE(scene->getLayerList()->empty());
  EXPECT_FALSE(device.hold);
  EXPECT_TRUE(scene->isTouchEnabled());
  frames(60);
  EXPECT_GT(m->getCurrentTurnPlayer()->getElapsed(), elapsed);

  // Again, with the back key on the overlay.
  tap(scene->getPauseButton());
  // The back key is handled by the overlay on top. If the scene below handled it as well, a
  // give-up question would be left in the layer list.
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  backKey();
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_TRUE(scene->getLayerList()->empty()) << "and no give-up question from the scene below";
}

TEST_F(PlayScene, SoundOffFromTheOverlayIsSilentSoundOnClicks) {
  play(0);
  ASSERT_TRUE(reachAim());
  tap(scene->getPauseButton());
  vantelo::Ball3PauseLayer* overlay = scene->getPauseLayer();
  ASSERT_TRUE(overlay->getSoundOnButton()->isVisible());
  // The count is taken after the overlay has been opened, so the click of the pause button is not
  // part of the comparison.
  const int clicks = device.count("BTN_CLICK");
  tap(overlay->getSoundOnButton());
  EXPECT_FALSE(device.soundOn);
  EXPECT_FALSE(device.musicOn);
  EXPECT_EQ(device.count("BTN_CLICK"), clicks);
  EXPECT_TRUE(overlay->getSoundOffButton()->isVisible());
  EXPECT_FALSE(overlay->getSoundOnButton()->isVisible());
  tap(overlay->getSoundOffButton());
  EXPECT_TRUE(device.soundOn);
  EXPECT_TRUE(device.musicOn);
  EXPECT_EQ(device.count("BTN_CLICK"), clicks + 1);
}

TEST_F(PlayScene, RetryFromTheOverlayRestartsASingleGame) {
  play(0);
  ASSERT_TRUE(reachAim());
  // Lowering the chances to 2 first makes the 6 at the end proof of a reset and not of an
  // untouched state.
  m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 2; });
  tap(scene->getPauseButton());
  tap(scene->getPauseLayer()->getRetryButton());
  // The question is on the overlay's own layer stack, not on the scene's, so topPopup() would not
  // find it.
  CCPopLayer* question = dynamic_cast<CCPopLayer*>(scene->getPauseLayer()->getLayerList()->back()->layer);
  ASSERT_NE(question, nullptr);
  const engine::Vec2 yes = onPanel(question, 0.75f, 65);
  tap(yes.x, yes.y);
  EXPECT_NE(m->getState(), GAMEST_PAUSE);
  EXPECT_TRUE(scene->getLayerList()->empty());
  EXPECT_TRUE(reachAim());
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).chances, 6);
}

TEST_F(PlayScene, TheReviewPromptComesAtTheThirdGameOverAndNeverAgain) {
  play(0);
  ASSERT_TRUE(reachAim());
  // Sets the state by hand and lets checkGameSt() work it off. That call shows the game over
  // screen and moves the state on to GAMEST_RESULT, so the lambda can be run again for the next
  // round.
  auto gameOver = [this] {
    m->setIWon(false);
    m->setState(vantelo::GAMEST_GAME_OVER);
    scene->checkGameSt();
  };
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    gameOver();
    EXPECT_EQ(m->getState(), GAMEST_RESULT);
    EXPECT_TRUE(scene->getGameOverLayer()->isVisible());
    // The counter goes 1, 2, 3 and the prompt comes at 3. The tap answers it, so rounds 4 and 5
    // show no prompt and no longer count, which is why reviewPlays stays at 3 after five rounds.
    EXPECT_EQ(topPopup() != nullptr, i == 3);
    if (CCPopLayer* popup = topPopup()) {
      const engine::Vec2 ok = onPanel(popup, 0.5f, 65);
      tap(ok.x, ok.y);
      EXPECT_EQ(topPopup(), nullptr);
      EXPECT_EQ(host.countOf("goMarketApp"), 1u) << "the store page opens";
    }
  }
  EXPECT_EQ(device.reviewPlays, 3) << "counted only while unanswered";
  EXPECT_TRUE(device.reviewClicked);
}

TEST_F(PlayScene, ANewRecordBlinksOnlyAtTheGameOverThatMadeIt) {
  play(0);
  ASSERT_TRUE(reachAim());
  device.reviewClicked = true;
  // The round with a record comes first, so the second round also shows that an earlier blink is
  // hidden and its action stopped.
  for (bool best : {true, false}) {
    SCOPED_TRACE(best);
    m->setNewBest(best);
    m->setIWon(false);
    m->setState(vantelo::GAMEST_GAME_OVER);
    scene->checkGameSt();
    EXPECT_EQ(scene->getNewRecord()->isVisible(), best);
    EXPECT_EQ(scene->getNewRecord()->numberOfRunningActions(), best ? 1u : 0u);
  }
}

TEST_F(PlayScene, ContinueKeepsTheScoreAndRestoresTheHearts) {
  play(0);
  ASSERT_TRUE(reachAim());
  // With the review marked as answered, its prompt cannot cover the continue button that is tapped
  // below.
  device.reviewClicked = true;
  m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.singleScore = 40; });
  m->getGameEngine()->changeTurnState(0, [&](vantelo::PlayerTurnState& s) { s.chances = 0; });
  m->setIWon(false);
  m->setState(vantelo::GAMEST_GAME_OVER);
  scene->checkGameSt();
  scene->checkDieballInfo();
  // Heart 2 is the left-most and the last to empty, so its empty frame shows that no chance is
  // left.
  EXPECT_EQ(scene->getHeart(2)->getTileIndex(), 0);
  tap(scene->getContinueYes());
  EXPECT_FALSE(scene->getGameOverLayer()->isVisible()) << "the start announcement replaced the screen";
  EXPECT_TRUE(scene->getLayer(6)->isVisible());
  ASSERT_TRUE(reachAim());
  scene->checkDieballInfo();
  EXPECT_EQ(m->getGameEngine()->getTurnState(0).singleScore, 40);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(scene->getHeart(k)->getTileIndex(), 1);
}

TEST_F(PlayScene, AnnouncementsShowTheirOwnWordsAndHandOverAfterTheirTime) {
  play(0);
  ASSERT_TRUE(runUntil([this] { return m->getState() == vantelo::GAMEST_START_EFFECT; }));
  EXPECT_TRUE(scene->getLayer(6)->isVisible());
  EXPECT_TRUE(scene->getTextGame()->isVisible());
  EXPECT_FALSE(scene->getTextFoul()->isVisible());
  EXPECT_TRUE(scene->getSpinGlow()->isVisible());
  // 100 frames are 1.67 s and the 10 that follow make 1.83 s, so the announcement has to end
  // between the two.
  frames(100);  // 1.67 s
  EXPECT_EQ(m->getState(), vantelo::GAMEST_START_EFFECT);
  frames(10);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  EXPECT_FALSE(scene->getLayer(6)->isVisible());

  scene->showEffectLayer(0, 1);
  EXPECT_TRUE(scene->getTextFoul()->isVisible());
  EXPECT_FALSE(scene->getTextGame()->isVisible());
  EXPECT_FALSE(scene->getTextStart()->isVisible());
  // These types have no screen of their own. Asking for one must leave the announcement, game over
  // and result layers hidden, also right after an announcement was requested.
  for (int type : {2, 4, -1}) {
    SCOPED_TRACE(type);
    scene->showEffectLayer(type, 0);
    EXPECT_FALSE(scene->getLayer(6)->isVisible());
    EXPECT_FALSE(scene->getGameOverLayer()->isVisible());
    EXPECT_FALSE(scene->getResultLayer()->isVisible());
  }
}

TEST_F(PlayScene, AWaitingScoreObjectJumpsIntoThePanelOnAScoringTurnAndFadesOtherwise) {
  play(0);
  ASSERT_TRUE(reachAim());
  scene->removeEndScoreObj();  // nothing waits: nothing happens
  scene->checkEndScoreObj();
  EXPECT_EQ(device.count("BLOCK_SUCCESS"), 0);
  for (bool scored : {true, false}) {
    SCOPED_TRACE(scored);
    engine::Sprite* obj = engine::Sprite::create("game/multiple_b.png");
    ASSERT_NE(obj, nullptr);
    // The scene removes the object from its parent when the action ends, which can drop the last
    // reference. The test's own reference keeps it readable for the checks after that, and the
    // release at the end of the loop balances it.
    obj->retain();
    scene->getBallLayer()->addChild(obj);
    scene->setEndScoreObj(obj);
    m->setStreakTurn(scored);
    const int sounds = device.count("BLOCK_SUCCESS");
    scene->checkEndScoreObj();
    // The scene lets go of the waiting object at once, while its action is still running, so a
    // later check cannot start the same object a second time.
    EXPECT_EQ(scene->getEndScoreObj(), nullptr);
    EXPECT_EQ(device.count("BLOCK_SUCCESS") - sounds, scored ? 1 : 0);
    frames(30);  // half a second: either sequence has ended
    EXPECT_EQ(obj->getParent(), nullptr) << "removed at the end of its action";
    if (scored) {
      EXPECT_EQ(obj->getPosition(), engine::Vec2(224, 750));
    } else {
      EXPECT_EQ(obj->getOpacity(), 0);
    }
    obj->release();
  }
}

TEST_F(PlayScene, ResultScreensShowWhoWonAndShareOnlyOnOneDevice) {
  play(1);
  struct Case {
    int value;
    int who;
    int winLose;
    bool share;
  };
  // Values 0 and 1 name the winning player of a game on one device and offer sharing. Values 2 and
  // 3 are the online win and loss, which use the same "who" picture, differ in the win or lose
  // picture and have no share button.
  for (const Case& c : {Case{0, 0, 0, true}, Case{1, 1, 0, true}, Case{2, 2, 0, false}, Case{3, 2, 1, false}}) {
    SCOPED_TRACE(c.value);
    scene->showEffectLayer(3, c.value);
    EXPECT_TRUE(scene->getResultLayer()->isVisible());
    EXPECT_EQ(scene->getResultWho()->getTileIndex(), c.who);
    EXPECT_EQ(scene->getResultWinLose()->getTileIndex(), c.winLose);
    EXPECT_EQ(scene->getShareButton()->isVisible(), c.share);
  }
}

// Two players on one device: people by their numbers, the computer's game by the sides.
TEST_F(PlayScene, AgainstTheComputerTheTurnToastsAndTheResultNameTheSides) {
  struct Case {
    vantelo::PlayOpponent opponent;
    const char* toSecond;  // the toast when the turn passes to slot 1, and back
    const char* toFirst;
    const char* firstWins;  // the result's words, none for the pictures
    const char* secondWins;
  };
  for (const Case& c :
       {Case{vantelo::OPPONENT_PERSON, "2Player[turn]\n", "1Player[turn]\n", "", ""},
        Case{vantelo::OPPONENT_COMPUTER, "[computerturn]\n", "[yourturn]\n", "[youwin]", "[computerwins]"}}) {
    SCOPED_TRACE(c.toSecond);
    // Each pass needs a fresh scene, and the opponent has to be in the definition before play()
    // creates it.
    if (scene) scene->removeFromParentAndCleanup(true);
    definition.opponent = c.opponent;
    play(1);
    ASSERT_TRUE(reachAim());
    // Toasts from the start of the game are dropped, so the list compared below holds just the two
    // turn changes.
    device.toasts.clear();
    // With true as the first argument the turn passes to the other slot. Two calls in a row
    // therefore go to slot 1 and back to slot 0.
    m->changeTurn(true, false);
    m->changeTurn(true, false);
    EXPECT_EQ(device.toasts, (std::vector<std::string>{c.toSecond, c.toFirst}));
    for (int value : {0, 1}) {
      scene->showEffectLayer(3, value);
      const std::string words = value == 0 ? c.firstWins : c.secondWins;
      // Words and pictures exclude each other: when the result is written out, both pictures must
      // be hidden, and the other way round.
      EXPECT_EQ(scene->getResultWords()->isVisible(), !words.empty()) << value;
      EXPECT_EQ(scene->getResultWho()->isVisible(), words.empty()) << value;
      EXPECT_EQ(scene->getResultWinLose()->isVisible(), words.empty()) << value;
      if (!words.empty()) {
        EXPECT_EQ(scene->getResultWords()->getString(), words);
      }
    }
  }
}

// The power of a pull (the hint's) reads upright beside the stick, whatever the aim, and never over
// the panels above the table: here with the cue ball just below the top cushion.
TEST_F(PlayScene, ThePowerLabelReadsUprightBesideTheStickAndStaysOffThePanels) {
  play(0);
  ASSERT_TRUE(reachAim());
  // The panels' lowest edge: the score bar and its neighbours at the top of the screen.
  float panelsBottom = 800.0f;
  // A node's lower edge is its position less its height times its anchor: at y 750, 100 high and
  // anchored at 0.5, it is 700. Nodes below 700 and the table itself are no panels and are
  // skipped.
  for (engine::Node* n : scene->getLayer(0)->getChildren()) {
    const engine::Vec2 p = n->getPosition();
    if (p.y < 700.0f || n == m->getTableNode()) continue;
    panelsBottom = std::min(panelsBottom, p.y - n->getContentSize().height * n->getAnchorPoint().y);
  }
  // Guards the test itself. If no panel were found, the limit would stay at 800 and the check
  // against it would prove little.
  ASSERT_LT(panelsBottom, 800.0f);
  vantelo::Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  engine::Label* label = cue->getPowerLabel();
  // Near the top cushion, in two opposite corners and in the middle, each with 24 aims in steps of
  // 15 degrees, so the label meets every edge it has to stay clear of.
  for (const b2Vec2& ball : {b2Vec2(206, 660), b2Vec2(70, 660), b2Vec2(340, 70), b2Vec2(206, 380)}) {
    m->getGameEngine()->setBallPos(0, ball.x, ball.y);
    for (int deg = 0; deg < 360; deg += 15) {
      SCOPED_TRACE(std::to_string(ball.x) + "," + std::to_string(ball.y) + " aim " + std::to_string(deg));
      const float a = static_cast<float>(deg) * 3.14159265f / 180.0f;
      // The aim is given as a point 100 units from the ball in the wanted direction. The power is
      // set after it, so the label is placed for the new angle.
      cue->setAng(ball.x + 100.0f * std::cos(a), ball.y + 100.0f * std::sin(a));
      cue->setPower(69);
      ASSERT_TRUE(label->isVisible());
      EXPECT_EQ(label->getString(), "69%");
      // Upright on the screen: its own turn undoes the stick's.
      const float turned = std::fmod(cue->getCueSprite()->getRotation() + label->getRotation() + 720.0f, 360.0f);
      // The two rotations must add up to a full turn or none. A sum just below 360, such as
      // 359.995, is as good as 0.005, so the shorter way round is measured.
      EXPECT_NEAR(std::min(turned, 360.0f - turned), 0.0f, 0.01f);
      const engine::Size size = label->getContentSize();
      // The label's own lower left and upper right corners are taken to the screen. If it were
      // mirrored or upside down, they would change places in x or in y.
      const engine::Vec2 low = label->convertToWorldSpace(engine::Vec2(0, 0));
      const engine::Vec2 high = label->convertToWorldSpace(engine::Vec2(size.width, size.height));
      EXPECT_LT(low.x, high.x) << "not mirrored";
      EXPECT_LT(low.y, high.y) << "not upside down";
      EXPECT_LE(high.y, panelsBottom) << "over the panels";
      EXPECT_GE(low.x, 0.0f);
      EXPECT_LE(high.x, 410.0f) << "over the buttons beside the table";
      // Beside the stick: near its tip, not out on the table.
      const engine::Vec2 tip = cue->getCueSprite()->getPosition();
      const float cx = (low.x + high.x) * 0.5f - tip.x, cy = (low.y + high.y) * 0.5f - tip.y;
      EXPECT_LT(std::sqrt(cx * cx + cy * cy), 80.0f);
    }
  }
}

TEST_F(PlayScene, TheAimButtonShowsWhichAimIsOn) {
  play(0);
  ASSERT_TRUE(reachAim());
  ASSERT_TRUE(m->isCoarseAim());
  EXPECT_FALSE(scene->isFineAimShown());
  tap(scene->getAngleButton());
  ASSERT_FALSE(m->isCoarseAim());
  EXPECT_TRUE(scene->isFineAimShown()) << "at once, not a frame later";
  tap(scene->getAngleButton());
  EXPECT_FALSE(scene->isFineAimShown());
  // However the aim changes (a new game starts coarse), the button follows.
  tap(scene->getAngleButton());
  ASSERT_TRUE(scene->isFineAimShown());
  // The aim is fine at this point, so a new game has to change the button without a tap on it.
  m->initGame();
  ASSERT_TRUE(reachAim());
  EXPECT_EQ(scene->isFineAimShown(), !m->isCoarseAim());
}

// The German replay captions: "Halbe Geschwindigkeit" would have to shrink to about 9 px on one
// line; it wraps at a legible size instead and stays inside its button.
TEST_F(PlayScene, ReplayCaptionsThatWouldShrinkPastLegibleWrapInsideTheirButtons) {
  // This device replaces the fixture's for one scene. It is local to the test and the scene holds
  // a pointer to it, so it must outlive the scene.
  TableDevice german("de");
  ASSERT_EQ(german.getString("replay_half"), "Halbe Geschwindigkeit");
  scene = Ball3PlayScene::create(vantelo::defaultPlaySceneDef(), &german);
  ASSERT_NE(scene, nullptr);
  m_root->addChild(scene);
  for (CCTouchSprite* button : {scene->getReplayButton(), scene->getReplayHalfButton(), scene->getReplaySkipButton()}) {
    engine::Label* caption = vantelo::Ball3ReplayControls::captionOf(button);
    ASSERT_NE(caption, nullptr);
    SCOPED_TRACE(caption->getString());
    EXPECT_GE(labelfit::shownSize(caption), labelfit::kMinLegibleSize);
    // The content size is the unscaled one, so it is multiplied by the caption's scale before it
    // is compared with the button.
    EXPECT_LE(caption->getContentSize().width * caption->getScale(), button->getContentSize().width);
    EXPECT_LE(caption->getContentSize().height * caption->getScale(), button->getContentSize().height);
  }
  engine::Label* half = vantelo::Ball3ReplayControls::captionOf(scene->getReplayHalfButton());
  EXPECT_EQ(half->getLineCount(), 2);
  EXPECT_EQ(vantelo::Ball3ReplayControls::captionOf(scene->getReplayButton())->getLineCount(), 1);
  EXPECT_GE(labelfit::shownSize(scene->getReplayBannerLabel()), labelfit::kMinLegibleSize);
  // The scene has to go while the German device still exists. Clearing the pointer keeps later
  // code from using a removed scene.
  scene->removeFromParentAndCleanup(true);
  scene = nullptr;
  frames(1);  // the scene goes before its device
}

TEST_F(PlayScene, RetryOnlineTwiceSendsOneMessage) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  // Giving up is the short way to the online result screen, where the retry button is offered.
  m->setMyGiveup();
  ASSERT_EQ(m->getState(), GAMEST_RESULT);
  ASSERT_TRUE(scene->getResultRetry()->isVisible());
  tap(scene->getResultRetry());
  tap(scene->getResultRetry());
  EXPECT_EQ(device.messages("msg_main_retry").size(), 1u);
  EXPECT_TRUE(m->isMyRetry());
}

TEST_F(PlayScene, OnlineRetryIsOfferedOnlyWhileBothAreInTheRoom) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  scene->onSetData("{\"setdatacom\":\"oppout\"}");
  EXPECT_TRUE(scene->isOppOut());
  EXPECT_EQ(scene->getResultKind(), 2) << "the one who stayed wins";
  EXPECT_FALSE(scene->getResultRetry()->isVisible());
  EXPECT_EQ(device.save.getWin4(), 1);
  // The same notice may arrive twice. The win was recorded when the match ended, so the repeat
  // must not add another.
  scene->onSetData("{\"setdatacom\":\"oppout\"}");
  EXPECT_EQ(device.save.getWin4(), 1) << "counted once";
}

TEST_F(PlayScene, ARoomClosedMidGameAsksThenLeavesAfterTheLeaveOnlyTells) {
  for (bool leftBefore : {true, false}) {  // the leave last: it ends the scene
    SCOPED_TRACE(leftBefore);
    if (scene) scene->removeFromParentAndCleanup(true);
    device.playShown = true;
    device.host = false;
    titles = 0;
    play(2);
    ASSERT_TRUE(onlineToAim());
    // After this notice the player's own leaving is already known, so the closing of the room is
    // only told in a toast. Without it the scene asks for a confirmation, and the answer leads to
    // the title.
    if (leftBefore) scene->onSetData("{\"setdatacom\":\"myoutend\"}");
    EXPECT_EQ(scene->isMyOutEnd(), leftBefore);
    scene->onSetData("{\"setdatacom\":\"disconroom\"}");
    CCPopLayer* popup = topPopup();
    if (leftBefore) {
      EXPECT_EQ(popup, nullptr);
      EXPECT_EQ(device.toasts.back(), "[roomdisconnected]");
      continue;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "[roomdisconnected]");
    const engine::Vec2 ok = onPanel(popup, 0.5f, 65);
    tap(ok.x, ok.y);
    EXPECT_EQ(titles, 1);
  }
}

TEST_F(PlayScene, TheGiveUpQuestionSitsBelowTheMiddleBannerWhenOneIsShown) {
  play(0);
  ASSERT_TRUE(reachAim());
  host.setShowMidAdHeight(100);
  backKey();
  CCPopLayer* popup = topPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getBackImg()->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
  // The anchor (0.5, 1) puts the panel's top edge at 800 - 100 - 15 = 685, which is 15 below the
  // banner. Without a banner the panel goes back to the middle of the screen.
  EXPECT_EQ(popup->getBackImg()->getPosition(), engine::Vec2(240, 800 - 100 - 15));
  popup->OnClick_Hide_End();

  host.setShowMidAdHeight(0);
  backKey();
  ASSERT_NE(topPopup(), nullptr);
  EXPECT_EQ(topPopup()->getBackImg()->getPosition(), engine::Vec2(240, 400));
  EXPECT_EQ(device.count("POP_WARN"), 2);
}

TEST_F(PlayScene, LeavingAnOnlineGameInProgressRecordsOneLoss) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  ASSERT_TRUE(m->isPlaying());
  backKey();
  CCPopLayer* question = topPopup();
  ASSERT_NE(question, nullptr);
  const engine::Vec2 yes = onPanel(question, 0.75f, 65);
  tap(yes.x, yes.y);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(device.sent("leavematch").size(), 1u);
  // The loss is written both to the saved record and to the player's entry used online, and the
  // two must agree.
  EXPECT_EQ(device.save.getLose4(), 1);
  EXPECT_EQ(device.my->getLose4(), 1);
  // A second way out after the scene has already left. It must not start another transition to the
  // title.
  scene->onErrorEndClicked();
  EXPECT_EQ(titles, 1) << "one transition";
  scene->removeFromParentAndCleanup(true);
  scene = nullptr;
  // Clearing the pool releases what is still held there, so the scene's end has run before the
  // checks and not at some later frame.
  engine::AutoreleasePool::getInstance().clear();
  EXPECT_EQ(device.save.getLose4(), 1) << "nothing more when the scene goes";
  EXPECT_EQ(device.sent("leavematch").size(), 2u) << "the scene's end leaves the room as well";
}

TEST_F(PlayScene, AfterTheResultLeavingCountsNothingMore) {
  device.host = false;
  // In this kind of game the result goes to the 3-ball record, so the loss is looked up in
  // getLose3() and not in getLose4().
  play(2, vantelo::GAMEKIND_3BALL);
  ASSERT_TRUE(onlineToAim());
  m->setMyGiveup();
  ASSERT_EQ(m->getState(), GAMEST_RESULT);
  EXPECT_EQ(device.save.getLose3(), 1);
  backKey();
  ASSERT_NE(topPopup(), nullptr) << "the give-up question still comes at the result";
  const engine::Vec2 yes = onPanel(topPopup(), 0.75f, 65);
  tap(yes.x, yes.y);
  EXPECT_EQ(titles, 0) << "at the result the answer only leaves the room";
  EXPECT_EQ(device.sent("leavematch").size(), 1u);
  scene->removeFromParentAndCleanup(true);
  scene = nullptr;
  engine::AutoreleasePool::getInstance().clear();
  EXPECT_EQ(device.save.getLose3(), 1);
}

TEST_F(PlayScene, GoingToTheBackgroundOnlineGivesTheGameUpBeforePausing) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  scene->onPause();
  EXPECT_EQ(device.messages("msg_main_giveup").size(), 1u);
  EXPECT_EQ(device.save.getLose4(), 1);
  EXPECT_EQ(m->getState(), GAMEST_PAUSE);
  // The order shows in the saved state. Giving up first moves the game to its result, and the
  // pause then stores that. With the pause first, the state from the running game would have been
  // stored.
  EXPECT_EQ(m->getPauseState(), GAMEST_RESULT);
}

TEST_F(PlayScene, AnOnlinePauseEndsTheMatchAfterFiftySecondsUnlessContinued) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  tap(scene->getPauseButton());
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  frames(60 * 49);
  tap(scene->getPauseLayer()->getContinueButton());
  ASSERT_EQ(m->getState(), GAMEST_AIM);
  // 49 s of pause and 5 s of play are more than 50 s together, so a limit that had kept running
  // would have ended the match by now.
  frames(60 * 5);
  EXPECT_EQ(titles, 0) << "continuing cancels the limit";

  tap(scene->getPauseButton());
  // This pause starts its own 50 s: 49 more seconds do not end the match although both pauses add
  // up to 98. The next 70 frames, 1.17 s, pass the limit.
  frames(60 * 49);
  EXPECT_EQ(titles, 0);
  frames(70);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(device.toasts.back(), "[pausegametimeerror]");
  EXPECT_GE(device.sent("leavematch").size(), 1u);
}

// Continuing (by the button or the back key) drops the online pause's limit itself, not only its
// effect: no timer is left behind on the overlay to run out later.
TEST_F(PlayScene, ContinuingAnOnlinePauseDropsItsLimit) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  vantelo::Ball3PauseLayer* overlay = scene->getPauseLayer();
  // The loop variable hides the fixture's backKey() helper, so the back key is given to the
  // overlay directly below.
  for (bool backKey : {false, true}) {
    SCOPED_TRACE(backKey ? "back key" : "continue button");
    tap(scene->getPauseButton());
    ASSERT_EQ(m->getState(), GAMEST_PAUSE);
    // The limit is a timer scheduled on the overlay. Looking for it directly tells a dropped timer
    // from one that still runs but has no effect.
    EXPECT_TRUE(overlay->isScheduled(&vantelo::Ball3PauseLayer::pauseCheckTimer));
    frames(60 * 10);
    if (backKey)
      overlay->keyBackClicked();
    else
      tap(overlay->getContinueButton());
    ASSERT_EQ(m->getState(), GAMEST_AIM);
    EXPECT_FALSE(overlay->isScheduled(&vantelo::Ball3PauseLayer::pauseCheckTimer));
  }
  // A full minute is longer than the 50 s limit, so a timer left over from either pause would have
  // run out and led to the title.
  frames(60 * 60);
  EXPECT_EQ(titles, 0);
}

TEST_F(PlayScene, AServiceErrorEndsTheSceneOnceConfirmed) {
  play(1);
  scene->onError("room closed");
  CCPopLayer* popup = topPopup();
  ASSERT_NE(popup, nullptr);
  // The popup carries a general message with the service's own text in brackets on the line below
  // it.
  EXPECT_EQ(popup->getMessageLabel()->getString(), "[playgameerror]\n[room closed]");
  EXPECT_EQ(device.count("POP_WARN"), 1);
  const engine::Vec2 ok = onPanel(popup, 0.5f, 65);
  tap(ok.x, ok.y);
  EXPECT_EQ(titles, 1);
}

}  // namespace
}  // namespace scenetest
