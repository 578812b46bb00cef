/*
 * Rates the online link by how long a ping waits for its acknowledgement. notePingSent starts a
 * measurement and noteAck ends it, through the shared send time. A new step reaches the icon only
 * with the next showStep.
 */
#include "scene/parts/Ball3LinkQuality.h"

#include "engine/core/Node.h"
#include "ui/CCTiledSprite.h"

namespace vantelo {

void Ball3LinkQuality::buildIcon(engine::Node* parent) {
  m_pIcon = CCTiledSprite::create("game/ping0.png", "game/ping1.png", "game/ping2.png", "game/ping3.png",
                                  "game/ping4.png", nullptr);
  m_pIcon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pIcon->setPosition(240, 787);
  m_pIcon->setTileIndex(m_nStep);
  parent->addChild(m_pIcon);
}

void Ball3LinkQuality::reset() {
  m_bAcked = true;
  m_nStep = 4;
  m_nMisses = 0;
}

void Ball3LinkQuality::notePingSent(int64_t nowMs) {
  m_bAcked = false;
  // Counted as missed until noteAck clears it; after a fourth unanswered ping canPing refuses, as
  // 4 > 3.
  ++m_nMisses;
  m_sentTime = nowMs;
}

void Ball3LinkQuality::giveUp() {
  // Lets canPing allow a new ping although none was answered.
  m_bAcked = true;
  m_nStep = 0;
  m_nMisses = 0;
}

void Ball3LinkQuality::noteAck(int64_t nowMs) {
  m_bAcked = true;
  m_nMisses = 0;
  // Limits are inclusive: 1000 ms gives step 3, 1001 ms step 2, and anything over 5000 ms step 0.
  const int64_t t = nowMs - m_sentTime;
  int step = 0;
  if (t <= 500)
    step = 4;
  else if (t <= 1000)
    step = 3;
  else if (t <= 3000)
    step = 2;
  else if (t <= 5000)
    step = 1;
  m_nStep = step;
}

void Ball3LinkQuality::showStep() {
  if (m_pIcon) m_pIcon->setTileIndex(m_nStep);
}

}  // namespace vantelo
