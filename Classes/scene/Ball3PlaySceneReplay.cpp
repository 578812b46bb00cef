// The play scene's replay buttons: "replay" and "replay_half" on the bottom rail of the table,
// shown whenever the controller can play the last shot again, hidden while it does.
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameManager.h"
#include "scene/Ball3PlayScene.h"

namespace vantelo {

void Ball3PlayScene::buildReplayButtons() {
  m_replay.build(m_layers[5], m_pAppLink->getString("replay"), m_pAppLink->getString("replay_half"), this,
                 click_selector(Ball3PlayScene::onClick_Replay), click_selector(Ball3PlayScene::onClick_ReplayHalf));
}

void Ball3PlayScene::updateReplayButtons() {
  m_replay.show(m_pGameManager && !m_bLeaving && m_pGameManager->canReplay());
}

bool Ball3PlayScene::replayClicked(tagCLICK_EVENT_ID phase, bool inside, bool halfSpeed) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  if (!m_pGameManager || !m_pGameManager->canReplay()) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m_pGameManager->startReplay(halfSpeed);
  updateReplayButtons();
  return true;
}

bool Ball3PlayScene::onClick_Replay(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return replayClicked(phase, inside, false);
}

bool Ball3PlayScene::onClick_ReplayHalf(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return replayClicked(phase, inside, true);
}

}  // namespace vantelo
