// The play scene's frames allocate nothing on the engine thread while the balls scatter at the
// opening, while a player drags the shot slider through every power and while the computer turns
// the cue and pulls: what a frame shows there is made once, before. Counted with the benchmarks'
// replacement operator new, linked into this program alone. A phase's first frames and the frame
// that ends it (the shot, the start announcement) make what comes next and are not counted.
#include <set>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "QuietSceneLink.h"
#include "SceneTestSupport.h"
#include "engine/render/Label.h"
#include "match/Ball3AutoPlayer.h"
#include "platform/bridge/HostBridge.h"

namespace scenetest {
namespace {

using vantelo::GAMEST_AIM;
using vantelo::GAMEST_OPENING;

constexpr int kWarmupFrames = 10;

// The application side and the host record nothing here, so that what is counted is the game's.
class SoundOnLink : public QuietSceneLink {
 public:
  bool getSoundOn() override { return true; }
};

class SceneAllocations : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    setHostBridge(&m_host);
  }
  // A play scene of two players on this device, entered into the running scene.
  void playTwo() {
    Ball3PlaySceneDef def = definition;
    def.mode = vantelo::GAMEMODE_TWO_PLAYERS;
    scene = Ball3PlayScene::create(def, &m_link);
    ASSERT_NE(scene, nullptr);
    m_root->addChild(scene);
    m = scene->getGameManager();
  }
  // Runs `step` (touches, then a frame) and gives the engine thread's allocations it made.
  template <class Step>
  static unsigned long long allocationsOf(const Step& step) {
    const unsigned long long before = benchsupport::threadAllocations();
    step();
    return benchsupport::threadAllocations() - before;
  }
  engine::Vec2 slider(float dragY) const {
    return scene->getPowerGauge()->convertToWorldSpace(engine::Vec2(30.0f, dragY));
  }

  void TearDown() override {
    SceneTest::TearDown();
    vantelo::Ball3AutoPlayer::joinAbandonedSearches();
  }

  SoundOnLink m_link;
  HostBridge m_host;
};

int* volatile g_pKept = nullptr;

TEST_F(SceneAllocations, TheCounterSeesTheAllocationsOfThisThread) {
  // So that a zero below means no allocation, not a counter left out of the program.
  const unsigned long long n = allocationsOf([] { g_pKept = new int(1); });
  delete g_pKept;
  EXPECT_EQ(n, 1u);
}

TEST_F(SceneAllocations, TheOpeningScatterAllocatesNothingFrameByFrame) {
  playTwo();
  ASSERT_TRUE(runUntil([this] { return m->getState() == GAMEST_OPENING; }));
  frames(kWarmupFrames);
  int counted = 0;
  std::vector<std::string> allocating;
  while (m->getState() == GAMEST_OPENING && counted < 600) {
    const unsigned long long n = allocationsOf([] { frames(1); });
    if (m->getState() != GAMEST_OPENING) break;  // the frame that ends the scatter
    ++counted;
    if (n) allocating.push_back("frame " + std::to_string(counted) + ": " + std::to_string(n));
  }
  EXPECT_GE(counted, 20) << "the scatter lasted too few frames to tell";
  EXPECT_TRUE(allocating.empty()) << ::testing::PrintToString(allocating);
}

TEST_F(SceneAllocations, AimingAndPullingThroughEveryPowerAllocatesNothingFrameByFrame) {
  playTwo();
  ASSERT_TRUE(reachAim());
  frames(kWarmupFrames);
  engine::Label* label = m->getCurrentTurnPlayer()->getCue()->getPowerLabel();
  std::set<std::string> shown;
  std::vector<std::string> allocating;
  auto step = [&](const char* what, auto&& touches) {
    const unsigned long long n = allocationsOf([&] {
      touches();
      frames(1);
    });
    ASSERT_EQ(m->getState(), GAMEST_AIM) << what;
    if (label->isVisible()) shown.insert(label->getString());
    if (n) allocating.push_back(std::string(what) + " at " + label->getString() + ": " + std::to_string(n));
  };
  for (int i = 0; i < 30; ++i) step("aiming", [] {});
  // The slider from its top (no power) to its foot (full power) and back, a little each frame.
  const engine::Vec2 start = slider(200);
  // A press makes its touch (the view's record of the finger); the drag after it makes nothing.
  touch(0, start.x, start.y);
  for (float y = 324.0f; y >= 33.0f; y -= 1.5f) {
    const engine::Vec2 p = slider(y);
    step("pull", [&] { touch(1, p.x, p.y); });
  }
  for (float y = 33.0f; y <= 324.0f; y += 2.5f) {
    const engine::Vec2 p = slider(y);
    step("ease", [&] { touch(1, p.x, p.y); });
  }
  const engine::Vec2 top = slider(324);
  step("release at the top", [&] { touch(2, top.x, top.y); });
  for (int i = 0; i < 30; ++i) step("aiming", [] {});
  EXPECT_EQ(shown.size(), 100u) << "every power from 1% to 100% was shown";
  EXPECT_TRUE(allocating.empty()) << ::testing::PrintToString(allocating);
}

TEST_F(SceneAllocations, TheComputerAimingAndPullingToFullPowerAllocatesNothingFrameByFrame) {
  // As in the demo: the computer hand turns the cue, sets the spin and pulls, a little each frame.
  playTwo();
  vantelo::Ball3AutoPlayer::Settings settings;
  settings.slot[0] = true;
  settings.pace = 0.5f;
  settings.planner = [](const vantelo::ai::TableSnapshot&, const vantelo::ai::PlanOptions&) {
    vantelo::ai::Plan plan;
    plan.shot.aimX = -0.6f;
    plan.shot.aimY = 0.8f;
    plan.shot.power = 100;
    plan.shot.spinX = 10.0f;
    plan.intended = plan.shot;
    return plan;
  };
  scene->setAutoPlayer(vantelo::Ball3AutoPlayer::create(m, settings));
  ASSERT_TRUE(reachAim());
  frames(kWarmupFrames);
  engine::Label* label = m->getCurrentTurnPlayer()->getCue()->getPowerLabel();
  std::set<std::string> shown;
  std::vector<std::string> allocating;
  int counted = 0;
  while (m->getState() == GAMEST_AIM && counted < 3000) {
    const unsigned long long n = allocationsOf([] { frames(1); });
    if (m->getState() != GAMEST_AIM) break;  // the shot
    ++counted;
    if (label->isVisible()) shown.insert(label->getString());
    if (n) allocating.push_back("frame " + std::to_string(counted) + ": " + std::to_string(n));
  }
  ASSERT_EQ(m->getState(), vantelo::GAMEST_SHOT) << "the computer shot";
  EXPECT_GE(shown.size(), 50u) << "the pull showed its powers on the way to 100%";
  EXPECT_TRUE(shown.count("100%"));
  EXPECT_TRUE(allocating.empty()) << ::testing::PrintToString(allocating);
}

}  // namespace
}  // namespace scenetest
