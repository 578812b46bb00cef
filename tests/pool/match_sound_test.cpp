// The knock of a ball on the cushion: chosen by the match from the engine's contacts, louder the
// faster the ball meets the cushion, once per contact, and not again and again for a ball that keeps
// touching the cushion.
#include <algorithm>
#include <cmath>

#include "MatchTestSupport.h"
#include "match/Ball3CushionSound.h"
#include "utils/utils.h"

namespace matchtest {
namespace {

using vantelo::Ball3CushionSound;

bool isKnock(const std::string& s) {
  return s == Ball3CushionSound::kSoft || s == Ball3CushionSound::kMedium || s == Ball3CushionSound::kHard;
}

TEST(CushionSound, LouderTheFasterTheBallMeetsTheCushion) {
  struct Case {
    float speed;
    const char* effect;
  };
  for (const Case& c : {Case{0.0f, nullptr}, Case{0.29f, nullptr}, Case{0.3f, Ball3CushionSound::kSoft},
                        Case{1.99f, Ball3CushionSound::kSoft}, Case{2.0f, Ball3CushionSound::kMedium},
                        Case{4.99f, Ball3CushionSound::kMedium}, Case{5.0f, Ball3CushionSound::kHard},
                        Case{11.0f, Ball3CushionSound::kHard}, Case{std::nanf(""), nullptr}}) {
    SCOPED_TRACE(c.speed);
    const char* effect = Ball3CushionSound::effectForSpeed(c.speed);
    if (c.effect)
      EXPECT_STREQ(effect, c.effect);
    else
      EXPECT_EQ(effect, nullptr);
  }
}

TEST(CushionSound, ABallIsHeardOnceInAShortWhileOtherBallsStillAre) {
  Ball3CushionSound sound;
  EXPECT_NE(sound.onCushionHit(0, 1.0f), nullptr);
  for (int i = 1; i < Ball3CushionSound::kStepsBetween; ++i) {
    sound.step();
    EXPECT_EQ(sound.onCushionHit(0, 3.0f), nullptr) << "step " << i;
  }
  EXPECT_NE(sound.onCushionHit(1, 1.0f), nullptr) << "another ball";
  sound.step();
  EXPECT_NE(sound.onCushionHit(0, 1.0f), nullptr) << "after the quiet steps";
  EXPECT_EQ(sound.onCushionHit(4, 1.0f), nullptr) << "no such ball";
  // A hit too soft to hear does not start the quiet steps.
  Ball3CushionSound quiet;
  EXPECT_EQ(quiet.onCushionHit(2, 0.05f), nullptr);
  EXPECT_NE(quiet.onCushionHit(2, 1.0f), nullptr);
}

class CushionKnock : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    utils::srand(7);
    scene = play(0, vantelo::GAMEKIND_4BALL, device);
    ASSERT_NE(scene, nullptr);
    m = scene->getGameManager();
    ASSERT_TRUE(reachAim(m));
  }
  // The knocks heard since `from`.
  std::vector<std::string> knocks(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < device.sounds.size(); ++i)
      if (isKnock(device.sounds[i])) out.push_back(device.sounds[i]);
    return out;
  }
  Device device;
  Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
};

TEST_F(CushionKnock, EveryCushionContactOfTheShotIsHeardOnceHardFirstSofterAfter) {
  // The cue ball alone across the table and back between the side cushions, the others far away.
  const b2Vec2 pos[4] = {b2Vec2(206, 380), b2Vec2(335, 80), b2Vec2(330, 650), b2Vec2(80, 650)};
  place(m, pos);
  const size_t from = device.sounds.size();
  shootAt(m, b2Vec2(100, 380), 60);
  // The engine's record of the shot, as it grows (the turn's end clears it).
  int cushions = 0;
  ASSERT_TRUE(runUntil([&] {
    int n = 0;
    for (int hit : m->getGameEngine()->getHitList()) n += hit == vantelo::HIT_CUSHION ? 1 : 0;
    cushions = std::max(cushions, n);
    return m->getState() != vantelo::GAMEST_SHOT;
  }));
  ASSERT_TRUE(settle(m));
  const std::vector<std::string> heard = knocks(from);
  ASSERT_GE(cushions, 3);
  // Each contact heard once; only the last, slowest ones may be too soft to hear.
  EXPECT_LE(static_cast<int>(heard.size()), cushions);
  EXPECT_GE(static_cast<int>(heard.size()), cushions - 1);
  ASSERT_FALSE(heard.empty());
  EXPECT_NE(heard.front(), Ball3CushionSound::kSoft) << "a fast shot's first knock is loud";
  EXPECT_EQ(heard.back(), Ball3CushionSound::kSoft) << "the ball slows down";
}

}  // namespace
}  // namespace matchtest
