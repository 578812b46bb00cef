#pragma once
// The knock of a ball on the cushion, chosen by the match from the contacts the rules engine
// reports: louder the faster the ball meets the cushion, nothing for a ball that only grazes or
// rolls along it, and at most one knock per ball in a short while, so a ball that rolls against
// the cushion and touches it again and again is heard once.
#include <box2d/box2d.h>

namespace vantelo {

class Ball3CushionSound {
 public:
  // The effects of the sound catalogue, quiet to loud.
  static constexpr const char* kSoft = "CUSHION_SOFT";
  static constexpr const char* kMedium = "CUSHION_MEDIUM";
  static constexpr const char* kHard = "CUSHION_HARD";
  // Speeds (metres per second) towards the cushion: below the first nothing is heard, from the
  // second the medium knock, from the third the hard one. A shot at full power meets the first
  // cushion at about 11 m/s; a ball that only grazes it, at a few hundredths.
  static constexpr float kQuietBelow = 0.3f;
  static constexpr float kMediumFrom = 2.0f;
  static constexpr float kHardFrom = 5.0f;
  // Steps of the table (60 a second) after one knock of a ball before the next one of that ball.
  static constexpr int kStepsBetween = 9;

  // The effect for a ball meeting the cushion at `speed`, or null when too slow to be heard.
  static const char* effectForSpeed(float speed);

  // One step of the table gone.
  void step() { ++m_nStep; }
  // The effect a contact that begins plays, or null: a ball against the cushion, fast enough, and
  // not again too soon after its last knock.
  const char* onContact(b2Contact* contact);
  // The knock of a ball index at a speed towards the cushion, with the limit above.
  const char* onCushionHit(int ball, float speed);

 private:
  long long m_nStep = 0;
  long long m_nLast[4] = {-kStepsBetween, -kStepsBetween, -kStepsBetween, -kStepsBetween};
};

}  // namespace vantelo
