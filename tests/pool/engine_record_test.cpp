// The shot record: what the cue ball in turn touched, in order, and the first ball contact.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace pooltest {
namespace {

TEST(EngineRecord, CueBallThatTouchesNothingLeavesAnEmptyRecord) {
  Table t;
  t.place(b2Vec2(206, 300), b2Vec2(300, 600));
  t.engine.applyForce(0, 0, 3, 0, 0);
  t.runShot();
  EXPECT_FALSE(t.engine.isRunning());
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_EQ(t.engine.getTurnState(0).firstHitBall, 0);
  EXPECT_EQ(t.app.sounds, 0);
}

TEST(EngineRecord, CushionThenBallCancelsFollow) {
  // Down into the bottom cushion, straight back up into ball 2.
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(206, 260));
  t.controller.overlap = kCentreOnOverlapPx;
  t.engine.applyForce(0, 0, -10, 0, 10.0f);
  while (t.engine.getHitList().empty()) {
    t.step();
  }
  EXPECT_EQ(t.data(0)->followSpin, 0.0f) << "the cushion cancels follow";
  t.runShot();
  EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{4, 2}));
  EXPECT_EQ(t.engine.getTurnState(0).firstHitBall, 2);
  EXPECT_EQ(t.app.sounds, 1);
}

TEST(EngineRecord, SameBallTwiceAroundACushionGivesBothEntries) {
  // Draw brings ball 0 back to the bottom cushion; it meets ball 2 again on its way up.
  Table t;
  t.place(b2Vec2(206, 150), b2Vec2(206, 250));
  t.controller.overlap = kCentreOnOverlapPx;
  t.engine.applyForce(0, 0, 30, 0, -14.6f);
  t.runShot();
  EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{2, 4, 2}));
  EXPECT_EQ(t.app.sounds, 2);
}

TEST(EngineRecord, ObjectBallContactsAddNothingButSoundAndFirstHit) {
  // Ball 2 is sent into ball 3 while ball 0, the cue ball in turn, rests far away.
  Table t;
  t.place(b2Vec2(80, 100), b2Vec2(206, 300), b2Vec2(80, 650), b2Vec2(206, 450));
  int ballOnFixtureA = -1;
  struct Watch : RecordingListener {
    int* ballA = nullptr;
    void BeginContact(b2Contact* contact) override {
      RecordingListener::BeginContact(contact);
      BallData* a = Ball3GameEngine::getBallData(contact->GetFixtureA()->GetBody());
      BallData* b = Ball3GameEngine::getBallData(contact->GetFixtureB()->GetBody());
      if (a && b && *ballA < 0) {
        *ballA = a->index;
      }
    }
  };
  // Re-wire the engine's listener to one that notes which ball the world reports first.
  Watch watch;
  watch.ballA = &ballOnFixtureA;
  t.engine.setListener(&watch);
  t.engine.applyForce(2, 0, 20, 0, 0);
  t.runShot();
  ASSERT_NE(ballOnFixtureA, -1) << "ball 2 never reached ball 3";
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_GE(t.app.sounds, 1);
  EXPECT_EQ(t.engine.getTurnState(0).firstHitBall, ballOnFixtureA);
}

TEST(EngineRecord, ObjectBallOffTheCushionAddsNothing) {
  Table t;
  t.place(b2Vec2(80, 600), b2Vec2(206, 200));
  t.push(2, b2Vec2(0, -800));
  for (int i = 0; i < 60; ++i) {
    t.step();
  }
  EXPECT_GT(t.velPx(2).y, 0.0f) << "ball 2 came back off the cushion";
  EXPECT_TRUE(t.engine.getHitList().empty());
}

TEST(EngineRecord, CueBallOfThePlayerInTurnIsTheOneRecorded) {
  // Player 1's cue ball into the cushion and then ball 2; ball 0's contacts would not count.
  Table t;
  t.controller.cueBall = 1;
  t.engine.setTurnIndex(1);
  t.place(b2Vec2(80, 650), b2Vec2(206, 260), b2Vec2(206, 150));
  t.engine.applyForce(1, 0, -10, 0, 0);
  t.runShot();
  EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{4, 2}));
  EXPECT_EQ(t.engine.getTurnState(1).firstHitBall, 2);
  EXPECT_EQ(t.engine.getTurnState(0).firstHitBall, 0);
}

TEST(EngineRecord, TheRecordGrowsAcrossShotsUntilTheTurnIsCleanedUp) {
  Table t;
  t.place(b2Vec2(206, 80), b2Vec2(300, 600));
  t.engine.applyForce(0, 0, -5, 0, 0);
  t.runShot();
  ASSERT_EQ(t.engine.getHitList(), (std::vector<int>{4}));
  t.engine.applyForce(0, 0, -5, 0, 0);
  t.runShot();
  EXPECT_EQ(t.engine.getHitList(), (std::vector<int>{4, 4}));
  t.engine.procTurnHoleBall();
  EXPECT_TRUE(t.engine.getHitList().empty());
  EXPECT_EQ(t.listener.count("Hole_EventEnd"), 1);
}

}  // namespace
}  // namespace pooltest
