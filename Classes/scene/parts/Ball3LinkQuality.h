#pragma once
// The quality of the online link, as the play scene measures it: a ping every few seconds, the
// round trip of its acknowledgement shown as a five-step icon (4 best, 0 lost), and the misses
// counted until the link is given up.
#include <cstdint>

class CCTiledSprite;

namespace engine {
class Node;
}  // namespace engine

namespace vantelo {

class Ball3LinkQuality {
 public:
  // Pings sent without an acknowledgement before the link counts as lost.
  static constexpr int kMissLimit = 3;

  // The icon, at the top of the online HUD in `parent`, showing the current step.
  void buildIcon(engine::Node* parent);
  // Back to a fresh link: acknowledged, best step, no misses.
  void reset();

  // A ping may go out: the last one was acknowledged, or not too many have been missed.
  bool canPing() const { return m_bAcked || m_nMisses <= kMissLimit; }
  // A ping went out at `nowMs`: it awaits its acknowledgement.
  void notePingSent(int64_t nowMs);
  // The link is given up: the icon shows it lost, and the count starts again.
  void giveUp();
  // The acknowledgement came at `nowMs`: the step of the round trip.
  void noteAck(int64_t nowMs);
  // The icon shows the current step.
  void showStep();

  CCTiledSprite* getIcon() const { return m_pIcon; }
  int getStep() const { return m_nStep; }
  int getMisses() const { return m_nMisses; }
  bool isAcked() const { return m_bAcked; }
  int64_t getSentTime() const { return m_sentTime; }

 private:
  CCTiledSprite* m_pIcon = nullptr;  // a child of the HUD; null outside online play
  int m_nStep = 4;
  int m_nMisses = 0;
  bool m_bAcked = true;
  int64_t m_sentTime = 0;
};

}  // namespace vantelo
