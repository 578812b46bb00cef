/*
 * Plays three fixed shots on one table and writes the state after each as a line of text, so two
 * runs can be compared as plain strings. Each shot starts from where the last one left the balls,
 * so an early difference carries into the later lines.
 */
#include "ShotReplay.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "EngineTestSupport.h"

namespace pooltest {

namespace {

// Writes the bit pattern, not a rounded decimal, so even a last-bit difference shows: 1.0f becomes
// 3f800000. Eight digits, the space and the terminator take 10 of the 12 bytes.
void appendBits(std::string& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[12];
  std::snprintf(text, sizeof text, "%08x ", bits);
  out += text;
}

void appendTable(std::string& out, const Table& t) {
  for (int i = 0; i < 4; ++i) {
    const b2Body* b = t.ball(i);
    appendBits(out, b->GetPosition().x);
    appendBits(out, b->GetPosition().y);
    appendBits(out, b->GetAngle());
    appendBits(out, b->GetAngularVelocity());
  }
  out += "| hits";
  for (int e : t.engine.getHitList()) {
    out += " " + std::to_string(e);
  }
  out += " | first " + std::to_string(t.engine.getTurnState(t.engine.getTurnIndex()).firstHitBall);
}

}  // namespace

std::string replayShots(bool withListener) {
  Table t(vantelo::GAMEKIND_4BALL, withListener);
  t.controller.mode = 0;
  t.engine.setBall(0, 0);
  t.engine.setInitScore(5, 5);
  b2Body* target = t.engine.addPenaltyCircleBody(150, 420, 18);
  // A refused spot gives null; the shots then run without a target.
  if (target) {
    t.controller.targets[target] = vantelo::BonusTargetInfo{1, 2, true};
  }

  struct Shot {
    float fx, fy, side, follow, overlap;
  };
  const Shot shots[] = {
      {-10.01f, 99.5f, 6.3f, 9.1f, 20.5f},  // the break, towards ball 3
      {71.0f, -70.4f, -14.6f, 0.0f, 0.0f},
      {-35.0f, -52.0f, 3.0f, -11.0f, 27.0f},
  };
  std::string out;
  for (const Shot& s : shots) {
    t.controller.overlap = s.overlap;
    t.engine.applyForce(0, s.fx, s.fy, s.side, s.follow);
    float frame = 0.011f;
    // The cap ends a shot that never comes to rest; its state is written all the same.
    for (int n = 0; n < 5000 && t.engine.isRunning(); ++n) {
      // Uneven frames: the fixed steps make the outcome independent of them.
      t.engine.tick(frame);
      // Cycles through 0.011, 0.018, 0.025 and 0.032, then starts again.
      frame = frame > 0.03f ? 0.011f : frame + 0.007f;
    }
    appendTable(out, t);
    out += " | result " + std::to_string(static_cast<int>(t.engine.checkTurnResult()));
    out += " chances " + std::to_string(t.engine.getTurnState(0).chances);
    out += "\n";
  }
  out += "targets left " + std::to_string(t.engine.getPenaltyList().size()) + "\n";
  return out;
}

}  // namespace pooltest
