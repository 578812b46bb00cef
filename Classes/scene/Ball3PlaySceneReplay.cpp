// The play scene's replay controls: "replay" and "replay_half" on the bottom rail of the table,
// shown whenever the controller can play the last shot again, hidden while it does; while it does,
// the banner on the top rail and the skip button in their place.
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameManager.h"
#include "scene/Ball3PlayScene.h"

namespace vantelo {

void Ball3PlayScene::buildReplayButtons() {
  Ball3ReplayControls::Texts texts;
  texts.replay = m_pAppLink->getString("replay");
  texts.half = m_pAppLink->getString("replay_half");
  texts.skip = m_pAppLink->getString("replayskip");
  texts.banner = m_pAppLink->getString("replaybanner");
  Ball3ReplayControls::Handlers handlers;
  handlers.target = this;
  handlers.replay = click_selector(Ball3PlayScene::onClick_Replay);
  handlers.half = click_selector(Ball3PlayScene::onClick_ReplayHalf);
  handlers.skip = click_selector(Ball3PlayScene::onClick_ReplaySkip);
  m_replay.build(m_layers[5], texts, handlers);
}

void Ball3PlayScene::updateReplayButtons() {
  const bool running = m_pGameManager && !m_bLeaving && m_pGameManager->isReplaying();
  m_replay.show(m_pGameManager && !m_bLeaving && m_pGameManager->canReplay(), running);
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

bool Ball3PlayScene::onClick_ReplaySkip(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  if (!m_pGameManager || !m_pGameManager->isReplaying()) return true;
  m_pAppLink->playSound("BTN_CLICK");
  skipReplay();
  return true;
}

bool Ball3PlayScene::skipReplay() {
  if (m_bLeaving || !m_pGameManager || !m_pGameManager->skipReplay()) return false;
  updateReplayButtons();
  return true;
}

}  // namespace vantelo
