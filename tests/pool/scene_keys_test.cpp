// The play scene's keys and wheel, as a desktop host gives them: the same touches a finger gives,
// on the cloth, the shot slider and the buttons, and stopped where a finger is stopped.
#include <cmath>

#include "SceneTestSupport.h"
#include "engine/core/NotificationCenter.h"

namespace scenetest {
namespace {

using vantelo::GAMEST_AIM;
using vantelo::GAMEST_PAUSE;
using vantelo::GAMEST_SHOT;

// Drives the scene through its key, wheel and button entry points and reads the outcome from the
// cue, the game's state and the messages the fake device recorded. A test first brings the game to
// its aim, alone or as an online host. Tests that compare angles then lay out a known table, since
// the opening leaves the balls scattered. The last test goes through posted notifications instead
// of direct calls.
class SceneKeys : public SceneTest {
 protected:
  // The aim's direction in degrees, counter-clockwise.
  float aimDegrees() const {
    // atan2 gives -180 to 180 degrees, so two readings cannot simply be subtracted. From 170 to
    // -170 the plain difference is -340, while std::remainder over 360 gives the real turn of 20,
    // which is why the tests wrap their differences.
    const b2Vec2 d = m->getCurrentTurnPlayer()->getCue()->getAimDir();
    return std::atan2(d.y, d.x) * 57.29578f;
  }
  // Balls clear of one another, the cue at ball 2, as in the touch tests.
  void clearTable() {
    const b2Vec2 pos[4] = {b2Vec2(100, 120), b2Vec2(330, 640), b2Vec2(300, 600), b2Vec2(120, 640)};
    for (int i = 0; i < 4; ++i) m->getGameEngine()->setBallPos(i, pos[i].x, pos[i].y);
    m->getCurrentTurnPlayer()->getCue()->setAngAtBall(2);
    frames(1);
  }
  // Plays the other device's part too: the opening must have started and its balls must be at rest
  // before the guest's msg_main_init_end is fed in. Gives false if the aim is not reached or the
  // first turn is not this device's.
  bool onlineHostToAim() {
    device.host = true;
    play(2);
    if (!runUntil([this] { return !m->getGameEngine()->isRunning() && m->isOpeningStarted(); })) return false;
    scene->onMessage("{\"command\":\"msg_main_init_end\"}");
    return reachAim() && !m->isRemoteTurn();
  }
  // One input step as the host posts it.
  static void post(const std::string& op, const std::string& name = "", float x = 0, float y = 0) {
    // An empty name is left out of the dictionary, while x and y are put in even when an operation
    // has no use for them. The callers check the result straight after posting, without running a
    // frame.
    engine::Dictionary* input = engine::Dictionary::create();
    input->setObject(engine::PlistValue::string(op), "op");
    if (!name.empty()) input->setObject(engine::PlistValue::string(name), "name");
    input->setObject(engine::PlistValue::real(x), "x");
    input->setObject(engine::PlistValue::real(y), "y");
    engine::NotificationCenter::getInstance()->postNotification(Ball3PlayScene::kPlayInputNotification, input);
  }
};

TEST_F(SceneKeys, ThePullShowsItsPowerOnTheSliderAndItsReleaseShootsWithIt) {
  // Every power the slider can show comes back from its drag height.
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(Ball3PlayScene::powerForDragY(Ball3PlayScene::dragYForPower(p)), p) << p;

  ASSERT_TRUE(onlineHostToAim());
  ASSERT_TRUE(scene->pullShotTo(20));
  ASSERT_TRUE(scene->pullShotTo(64));
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getPower(), 64.0f);
  // The button sits 26 above the drag height. The rest position checked below, 350, is thus a drag
  // height of 324, the slider's top.
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), Ball3PlayScene::dragYForPower(64) + 26.0f);
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  ASSERT_TRUE(scene->releaseShotPull());
  EXPECT_FALSE(scene->isShotPulled());
  EXPECT_EQ(m->getState(), GAMEST_SHOT);
  EXPECT_FLOAT_EQ(scene->getShotButton()->getPositionY(), 350.0f) << "back at rest";
  // Controls sent before the release may carry no power, so the last one is taken as the shot.
  const std::vector<Json::Value> controls = device.messages("msg_main_control");
  ASSERT_FALSE(controls.empty());
  EXPECT_EQ(controls.back()["power"].asInt(), 64);
  EXPECT_FALSE(scene->pullShotTo(50)) << "no pull while the balls run";
}

TEST_F(SceneKeys, ACancelledPullShootsNothing) {
  ASSERT_TRUE(onlineHostToAim());
  ASSERT_TRUE(scene->pullShotTo(70));
  ASSERT_TRUE(scene->cancelShotPull());
  EXPECT_FALSE(scene->isShotPulled());
  EXPECT_EQ(device.count("POWER_CANCEL"), 1);
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getPower(), 0.0f);
  EXPECT_FALSE(scene->releaseShotPull());
  EXPECT_EQ(m->getState(), GAMEST_AIM);
  // Power 0 in a control only aims on the receiving side, so the cancelled pull must not leave its
  // 70 in any message.
  for (const Json::Value& c : device.messages("msg_main_control")) EXPECT_EQ(c["power"].asInt(), 0);
}

TEST_F(SceneKeys, TheArrowsTurnTheCueAndMoveTheSpinPointAsADragDoes) {
  ASSERT_TRUE(onlineHostToAim());
  clearTable();
  const float before = aimDegrees();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(scene->moveKeyFinger(6.0f, 0.0f));
  const float right = aimDegrees();
  // aimDegrees counts counter-clockwise, so a turn to the right comes out negative.
  EXPECT_LT(std::remainder(right - before, 360.0f), -0.5f) << "right turns clockwise";
  // Letting the keys go ends the drag: online the other device hears the new aim.
  const size_t sent = device.messages("msg_main_control").size();
  scene->liftKeyFinger();
  EXPECT_FALSE(scene->isKeyFingerDown());
  EXPECT_EQ(device.messages("msg_main_control").size(), sent + 1);
  // A fine step turns less than a whole one.
  for (int i = 0; i < 5; ++i) scene->moveKeyFinger(-0.75f, 0.0f);
  scene->liftKeyFinger();
  // Five steps of 0.75 to the left are an eighth of the five steps of 6 before them, so the cue
  // must turn back, but by less than it had turned.
  const float fine = std::remainder(aimDegrees() - right, 360.0f);
  EXPECT_GT(fine, 0.0f);
  EXPECT_LT(fine, std::fabs(std::remainder(right - before, 360.0f)));

  // With the spin control open the finger moves the spin point, and letting go closes it.
  ASSERT_TRUE(scene->tapButton("spin"));
  ASSERT_TRUE(scene->isSpinControlShown());
  for (int i = 0; i < 6; ++i) scene->moveKeyFinger(0.0f, 6.0f);
  // Six steps of 6 straight up must raise the spin's y alone; any sideways leak would show in x.
  EXPECT_GT(m->getCurrentTurnPlayer()->getCue()->getSpin().y, 11.0f);
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getSpin().x, 0.0f);
  scene->liftKeyFinger();
  EXPECT_FALSE(scene->isSpinControlShown());
}

TEST_F(SceneKeys, ButtonsAreTappedWhereAFingerWouldAndNothingActsUnderThePause) {
  play(0);
  ASSERT_TRUE(reachAim());
  clearTable();
  // Kept as the value before the tap: the angle button flips it once, and the check at the end
  // shows that the tap under the pause did not flip it back.
  const bool coarse = m->isCoarseAim();
  ASSERT_TRUE(scene->tapButton("angle"));
  EXPECT_NE(m->isCoarseAim(), coarse);
  EXPECT_EQ(device.count("BTN_CLICK"), 1);
  EXPECT_FALSE(scene->tapButton("replay")) << "no replay before a shot: its button is hidden";
  EXPECT_FALSE(scene->tapButton("no such button"));

  ASSERT_TRUE(scene->tapButton("pause"));
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  const float aim = aimDegrees();
  EXPECT_FALSE(scene->moveKeyFinger(6.0f, 0.0f));
  EXPECT_FALSE(scene->pullShotTo(50));
  EXPECT_FALSE(scene->tapButton("angle"));
  EXPECT_FALSE(scene->turnAimByWheel(engine::Vec2(200, 400), 3));
  EXPECT_FLOAT_EQ(aimDegrees(), aim);
  EXPECT_NE(m->isCoarseAim(), coarse);
}

TEST_F(SceneKeys, TheWheelTurnsTheAimFinelyOverTheTableOnly) {
  play(0);
  ASSERT_TRUE(reachAim());
  clearTable();
  const float before = aimDegrees();
  EXPECT_FALSE(scene->turnAimByWheel(engine::Vec2(455, 760), 3)) << "beside the table";
  EXPECT_FLOAT_EQ(aimDegrees(), before);
  ASSERT_TRUE(scene->turnAimByWheel(engine::Vec2(200, 400), 3));
  const float turned = std::remainder(aimDegrees() - before, 360.0f);
  EXPECT_LT(turned, 0.0f) << "towards the player: clockwise";
  // Three notches together stay under 3 degrees, so one notch is less than a degree on average.
  EXPECT_GT(turned, -3.0f) << "a fine step a notch";
  EXPECT_FALSE(scene->isKeyFingerDown());
}

TEST_F(SceneKeys, TheHostsNotificationReachesTheShownSceneOnly) {
  play(0);
  ASSERT_TRUE(reachAim());
  const bool coarse = m->isCoarseAim();
  post("button", "angle");
  EXPECT_NE(m->isCoarseAim(), coarse);
  // Built by hand because post() has no power entry, which the pull needs in place of a position.
  engine::Dictionary* pull = engine::Dictionary::create();
  pull->setObject(engine::PlistValue::string("pull"), "op");
  pull->setObject(engine::PlistValue::real(40), "power");
  engine::NotificationCenter::getInstance()->postNotification(Ball3PlayScene::kPlayInputNotification, pull);
  EXPECT_TRUE(scene->isShotPulled());
  EXPECT_FLOAT_EQ(m->getCurrentTurnPlayer()->getCue()->getPower(), 40.0f);
  post("pull-cancel");
  EXPECT_FALSE(scene->isShotPulled());
  post("arrows", "", 6, 0);
  EXPECT_TRUE(scene->isKeyFingerDown());
  post("arrows-end");
  EXPECT_FALSE(scene->isKeyFingerDown());
  // Gone from the screen, the scene hears nothing more.
  scene->retain();
  // The retain before this keeps the scene alive once its parent lets go of it. It is put back
  // under the root before the release, so the fixture still owns a living scene at its end.
  scene->removeFromParentAndCleanup(false);
  post("button", "angle");
  // Had the removed scene heard the second post, the aim would have flipped back to its first
  // value.
  EXPECT_NE(m->isCoarseAim(), coarse);
  m_root->addChild(scene);
  scene->release();
}

}  // namespace
}  // namespace scenetest
