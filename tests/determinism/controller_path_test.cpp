// The shot series converts aim, spin and power as the match controller does: the same shots, given
// to a real play scene's controller through its cue, end with the table bit for bit where the
// series' own conversion left it.
#include <cstring>
#include <vector>

#include "MatchTestSupport.h"
#include "ShotSeries.h"

namespace {

using matchtest::Device;
using shotseries::ShotRecord;
using vantelo::Ball3GameEngine;
using vantelo::Ball3GameManager;
using vantelo::BallData;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first shots of a seeded series, as the series played them.
const std::vector<ShotRecord>& seriesShots() {
  static const std::vector<ShotRecord> shots = [] {
    shotseries::SeriesOptions options;
    options.seed = 7;
    options.shotsPerKind = 40;
    std::vector<ShotRecord> out;
    shotseries::playSeries(options, [&out](const ShotRecord& r) { out.push_back(r); });
    return out;
  }();
  return shots;
}

class ControllerShotPath : public matchtest::MatchTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Puts the table as the series had it when the shot was aimed, and the shooter in turn.
  static void setUpShot(Ball3GameManager* m, const ShotRecord& r) {
    Ball3GameEngine* engine = m->getGameEngine();
    for (int i = 0; i < 4; ++i) {
      b2Body* body = engine->getBallBody(i);
      body->SetTransform(r.before[i], 0.0f);
      body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
      body->SetAngularVelocity(0.0f);
      Ball3GameEngine::getBallData(body)->inPlay = r.inPlay[i];
    }
    m->setTurnIndex(r.turnIndex);
    m->getCurrentTurnPlayer()->setCueBall(r.command.cueBall);
    m->getPlayers()[static_cast<size_t>(r.turnIndex ^ 1)]->setCueBall(r.command.cueBall ^ 1);
  }

  Device device;
};

TEST_P(ControllerShotPath, SeriesShotsEndWhereTheControllersShotsEnd) {
  const unsigned kind = GetParam();
  vantelo::Ball3PlayScene* scene = play(1, static_cast<int>(kind), device);
  ASSERT_NE(scene, nullptr);
  Ball3GameManager* m = scene->getGameManager();
  ASSERT_TRUE(reachAim(m));
  Ball3GameEngine* engine = m->getGameEngine();

  int shots = 0;
  int spun = 0;
  int overlapped = 0;
  for (const ShotRecord& r : seriesShots()) {
    if (r.gameKind != kind) continue;
    SCOPED_TRACE("shot " + std::to_string(r.index));
    ++shots;
    setUpShot(m, r);
    vantelo::Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
    cue->setAng(r.input.target.x, r.input.target.y);
    m->setSpin(r.input.spin.x, r.input.spin.y);
    ASSERT_TRUE(sameBits(m->getTurnAimOverlap(), r.command.overlap))
        << m->getTurnAimOverlap() << " vs " << r.command.overlap;
    m->setPower(r.input.power);

    BallData* data = Ball3GameEngine::getBallData(engine->getBallBody(r.command.cueBall));
    EXPECT_TRUE(sameBits(data->sideSpin, r.command.sideSpin));
    EXPECT_TRUE(sameBits(data->followSpin, r.command.followSpin));
    spun += r.command.sideSpin != 0.0f ? 1 : 0;
    overlapped += r.command.overlap != 0.0f ? 1 : 0;

    for (int n = 0; n < 60 * 600 && engine->isRunning(); ++n) engine->tick(matchtest::kFrame);
    ASSERT_FALSE(engine->isRunning());
    for (int i = 0; i < 4; ++i) {
      const b2Vec2 p = engine->getBallBody(i)->GetPosition();
      ASSERT_TRUE(sameBits(p.x, r.atRest[i].x) && sameBits(p.y, r.atRest[i].y))
          << "ball " << i << ": " << p.x << "," << p.y << " vs " << r.atRest[i].x << "," << r.atRest[i].y;
    }
    m->setState(vantelo::GAMEST_AIM);
  }
  // The sample exercises what the conversion has to get right: spin and the aim overlap.
  EXPECT_EQ(shots, 40);
  EXPECT_GT(spun, 10);
  EXPECT_GT(overlapped, 5);
}

INSTANTIATE_TEST_SUITE_P(BothGames, ControllerShotPath,
                         ::testing::Values(static_cast<unsigned>(vantelo::GAMEKIND_4BALL),
                                           static_cast<unsigned>(vantelo::GAMEKIND_3BALL)),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return info.param == vantelo::GAMEKIND_4BALL ? std::string("FourBall")
                                                                        : std::string("ThreeBall");
                         });

}  // namespace
