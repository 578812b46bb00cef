// What the other device cannot make this one do for ever: hold it paused, keep it waiting for an
// acknowledgement past the match, or keep it waiting for an opening that never comes.
#include <algorithm>

#include "SceneTestSupport.h"

namespace scenetest {
namespace {

using vantelo::GAMEST_AIM;
using vantelo::GAMEST_PAUSE;

int countOf(const std::vector<std::string>& texts, const std::string& what) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), what));
}

class PeerLimits : public SceneTest {};

TEST_F(PeerLimits, ThePeersPausesHoldAGameFiftySecondsInAllAndNeverEndALocalPause) {
  device.host = false;
  play(2);
  ASSERT_TRUE(onlineToAim());
  scene->onMessage("{\"command\":\"msg_main_pause\"}");
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  // A flood of further pauses and a resume of another kind change nothing of the limit.
  for (int i = 0; i < 1000; ++i) scene->onMessage("{\"command\":\"msg_main_pause\",\"n\":" + std::to_string(i) + "}");
  frames(60 * 30);
  EXPECT_EQ(m->getState(), GAMEST_PAUSE);
  scene->onMessage("{\"command\":\"msg_main_resume\"}");
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "the peer's resume ends the peer's pause";
  scene->onMessage("{\"command\":\"msg_main_pause\"}");
  ASSERT_EQ(m->getState(), GAMEST_PAUSE);
  frames(60 * 19);
  EXPECT_EQ(m->getState(), GAMEST_PAUSE) << "30 + 19 s so far";
  frames(60 * 2);
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "50 s in all: play goes on by itself";
  scene->onMessage("{\"command\":\"msg_main_pause\"}");
  EXPECT_EQ(m->getState(), GAMEST_AIM) << "no time is left for the peer's pauses in this game";

  // This device's own pause is its own: the peer's resume does not end it.
  m->setPause();
  scene->onMessage("{\"command\":\"msg_main_resume\"}");
  EXPECT_EQ(m->getState(), GAMEST_PAUSE);
  m->setResume();
  EXPECT_EQ(m->getState(), GAMEST_AIM);
}

TEST_F(PeerLimits, TheAcknowledgementWaitEndsWithTheMatch) {
  device.host = true;
  play(2);
  ASSERT_TRUE(runUntil([this] { return !m->getGameEngine()->isRunning() && m->isOpeningStarted(); }));
  scene->onMessage("{\"command\":\"msg_main_init_end\"}");
  ASSERT_TRUE(reachAim());
  ASSERT_FALSE(m->isRemoteTurn());
  m->setPower(15);
  ASSERT_TRUE(runUntil([this] { return m->getState() == vantelo::GAMEST_WAIT_ACK; }));
  // The opponent gives up instead of acknowledging: this device wins, and neither the late
  // acknowledgement nor the end of the wait changes that.
  scene->onMessage("{\"command\":\"msg_main_giveup\"}");
  ASSERT_TRUE(m->isGameOver());
  ASSERT_TRUE(m->getIWon());
  const vantelo::GameSt result = m->getState();
  scene->onMessage("{\"command\":\"msg_main_trunend_Ack\"}");
  EXPECT_EQ(m->getState(), result);
  frames(60 * 65);
  EXPECT_EQ(m->getState(), result);
  EXPECT_EQ(countOf(device.toasts, "WAIT TIME ERROR!!!"), 0);
  EXPECT_EQ(titles, 0) << "the winner stays on its result";
}

TEST_F(PeerLimits, AnOpeningThatNeverComesEndsTheMatchAfterAMinute) {
  device.host = false;
  play(2);
  ASSERT_EQ(m->getState(), vantelo::GAMEST_WAIT_INIT);
  frames(60 * 59);
  EXPECT_EQ(m->getState(), vantelo::GAMEST_WAIT_INIT);
  EXPECT_EQ(countOf(device.toasts, "WAIT TIME ERROR!!!"), 0);
  frames(60 * 2);
  EXPECT_EQ(countOf(device.toasts, "WAIT TIME ERROR!!!"), 1);
  EXPECT_NE(m->getState(), vantelo::GAMEST_WAIT_INIT);
  // An opening after the match has ended starts nothing.
  scene->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
  EXPECT_NE(m->getState(), vantelo::GAMEST_OPENING);
}

}  // namespace
}  // namespace scenetest
