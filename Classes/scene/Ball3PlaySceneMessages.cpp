// The play scene as the multiplayer listener: the other device's in-game messages (read by
// Ball3MessageReader), the room events, the ping that measures the link, and the achievement and
// leaderboard commands.
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "scene/parts/Ball3MessageReader.h"
#include "table/Ball3GameEngine.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTiledSprite.h"
#include "utils/utils.h"

namespace vantelo {

// ---- In-game messages --------------------------------------------------------------------------

void Ball3PlayScene::onMessage(std::string text) {
  // Messages that come while the play scene is not shown are dropped, not kept for later.
  if (!m_pSceneLink->isPlayShown()) return;
  Ball3GameManager* m = m_pGameManager;
  if (!m) return;
  const Ball3MessageReader::Result r = Ball3MessageReader::read(text, *m);
  if (!r.parsed) {
    m_pAppLink->toast("Message Parse ERROR!!");
    return;
  }
  // The reader is given the manager along with the text; only what it hands back for the screen is
  // dealt with here. A text that does not parse ends above with a toast.
  switch (r.what) {
    case Ball3MessageReader::ForScreen::Ping:
      sendPingAckMessage();
      break;
    case Ball3MessageReader::ForScreen::PingAck:
      checkPingAckMessage();
      break;
    case Ball3MessageReader::ForScreen::OppRecord:
      if (PlayerDataInfo* opp = m_pAppLink->getOppInfo()) {
        opp->setWinLose(r.win3, r.lose3, r.win4, r.lose4);
      }
      // The win and loss display is refreshed even when there is no opponent record to fill.
      batttle_winlose_reset();
      break;
    case Ball3MessageReader::ForScreen::Opening:
      checkGameSt();
      break;
    case Ball3MessageReader::ForScreen::TargetHole:
      m_nTargetHole = r.targetHole;
      break;
    case Ball3MessageReader::ForScreen::Nothing:
      break;
  }
}

void Ball3PlayScene::sendRetry() {
  if (m_pGameManager) m_pGameManager->sendMsg_Retry();
}

void Ball3PlayScene::sendGiveup() {
  if (m_pGameManager) m_pGameManager->sendMsg_Giveup();
}

void Ball3PlayScene::sendCommand(const Json::Value& command) { m_pSceneLink->sendHostCommand(command); }

// ---- Room events -------------------------------------------------------------------------------

void Ball3PlayScene::onSetData(std::string text) {
  if (!m_pSceneLink->isPlayShown()) return;
  Json::Value msg;
  if (!parseJsonText(text, msg) || !msg.isObject()) {
    m_pAppLink->toast("Message Parse ERROR!!");
    return;
  }
  const Json::Value& c = msg["setdatacom"];
  // A missing or non-string event becomes an empty string, which matches no branch below, so the
  // message is ignored.
  const std::string event = c.isString() ? c.asString() : std::string();
  Ball3GameManager* m = m_pGameManager;
  // Shows a warning whose OK button leads to OnClick_Quit_End. If the popup cannot be made,
  // nothing is shown and no sound plays.
  auto notice = [this](const char* key) {
    CCPopLayer* popup = makePopup(m_pAppLink->getString(key));
    if (!popup) return;
    popup->addOkBtn("common/button_done.png", popup->getPopSize().width * 0.5f, 65, this,
                    popcallfunc_selector(Ball3PlayScene::OnClick_Quit_End));
    addLayer(popup, true, 0);
    m_pAppLink->playSound("POP_WARN");
  };
  if (utils::iequals(event, "disconroom")) {
    // The popup is only for a running match that neither side has left yet. After "oppout" or
    // "myoutend" the closing of the room is expected, and a toast is enough.
    if (m && m->isPlaying() && !m_bMyOutEnd && !m_bOppOut)
      notice("roomdisconnected");
    else
      m_pAppLink->toast(m_pAppLink->getString("roomdisconnected"));
  } else if (utils::iequals(event, "oppout")) {
    m_bOppOut = true;
    notice("oppout");
    // The opponent leaving a running match counts as a win. It is counted before the reports go
    // out, because those read the win totals. Playing is switched off last, so a second "oppout"
    // shows the notice again but does not count another win.
    if (m && m->isPlaying()) {
      showEffectLayer(3, 2);
      countOnlineResult(true);
      sendLeaderBoardScore(m->getGameKind() == GAMEKIND_3BALL ? 2 : 3);
      sendMultiWinProgressAchievement(1);
      m_pAppLink->playSound("WIN");
      m->setPlaying(false);
    }
  } else if (utils::iequals(event, "myoutend")) {
    m_bMyOutEnd = true;
  }
}

// ---- Ping --------------------------------------------------------------------------------------

void Ball3PlayScene::pingTick(float dt) {
  (void)dt;
  sendPingMessage();
}

// One tick of the link check. While the link allows it, a ping is sent and its time noted.
// Otherwise the ticking stops and the player is asked: Yes schedules it again, No takes the error
// exit.
void Ball3PlayScene::sendPingMessage() {
  if (m_link.canPing()) {
    Json::Value ping(Json::objectValue);
    ping["command"] = "ping";
    sendInGameMessage(ping);
    m_link.notePingSent(m_pSceneLink->getClockMs());
  } else {
    m_link.giveUp();
    unschedule(&Ball3PlayScene::pingTick);
    if (CCPopLayer* popup = makePopup(m_pAppLink->getString("pingerror"))) {
      const float w = popup->getPopSize().width;
      popup->addYesBtn("common/button_yes.png", w * 0.75f, 65, this,
                       popcallfunc_selector(Ball3PlayScene::onPingErrorEndYesClicked));
      popup->addNoBtn("common/button_no.png", w * 0.25f, 65, this,
                      popcallfunc_selector(Ball3PlayScene::onPingErrorEndNoClicked));
      addLayer(popup, true, 0);
    }
    m_pAppLink->playSound("POP_WARN");
  }
  if (mode() == GAMEMODE_ONLINE) m_link.showStep();
}

// The answer carries no time or number; the device that sent the ping does the measuring.
void Ball3PlayScene::sendPingAckMessage() {
  Json::Value ack(Json::objectValue);
  ack["command"] = "pingack";
  sendInGameMessage(ack);
}

void Ball3PlayScene::checkPingAckMessage() {
  // The sending time and this one both come from this device's clock, so the two devices' clocks
  // need not agree.
  m_link.noteAck(static_cast<int64_t>(m_pSceneLink->getClockMs()));
  if (mode() == GAMEMODE_ONLINE) m_link.showStep();
}

void Ball3PlayScene::onPingErrorEndYesClicked() { schedule(&Ball3PlayScene::pingTick, kPingInterval); }

void Ball3PlayScene::onPingErrorEndNoClicked() { onErrorEndClicked(); }

// Wraps a message for the other device in a host command. The message travels as JSON text inside
// "ret_msg", so {"command": "ping"} becomes a string there, not a nested object.
void Ball3PlayScene::sendInGameMessage(const Json::Value& message) {
  Json::Value command(Json::objectValue);
  command["command"] = "sendmessage";
  command["ret_msg"] = styledJson(message);
  m_pAppLink->sendHostCommand(command);
}

// ---- Achievements and leaderboards -------------------------------------------------------------

void Ball3PlayScene::sendUnlock(const char* id, int count) {
  Json::Value command(Json::objectValue);
  command["command"] = "unlockachivement";
  command["value"] = id;
  command["subvalue"] = count;
  sendCommand(command);
}

int Ball3PlayScene::onlineWins() const {
  PlayerDataInfo* me = m_pAppLink->getMyInfo();
  return me ? me->getTotalWins() : 0;
}

// Sends an unlock for every rule already met, again on each call. The table's limits decide, not
// the numbers in the ids: a 3-ball total of 3000 is above 999 and 2999 but not 4999, so two of the
// first three go out.
void Ball3PlayScene::sendSingleAchievement() {
  SaveData* data = m_pAppLink->getSaveData();
  if (!data) return;
  struct Rule {
    const char* id;
    int value;
    int above;
  };
  const int total3 = data->get3BallScore();
  const int total4 = data->get4BallScore();
  const int multiplied = data->getSingleAddScoreCnt();
  const Rule rules[9] = {
      {"achievement_single_3ball_score_5", total3, 999},        {"achievement_single_3ball_score_10", total3, 2999},
      {"achievement_single_3ball_score_500", total3, 4999},     {"achievement_single_4ball_score_10", total4, 999},
      {"achievement_single_4ball_score_50", total4, 2999},      {"achievement_single_4ball_score_1000", total4, 4999},
      {"achievement_single_34ball_addscore_1", multiplied, 0},  {"achievement_single_34ball_addscore_5", multiplied, 4},
      {"achievement_single_34ball_addscore_10", multiplied, 9},
  };
  for (int i = 0; i < 9; ++i) {
    if (rules[i].value <= rules[i].above) continue;
    sendUnlock(rules[i].id, rules[i].value);
    // The row's place in the table is its registration slot, 0 to 8, so rows must not be
    // reordered. The online wins use slots from 10 on.
    m_pSceneLink->setAchivRegistered(i, true);
  }
}

void Ball3PlayScene::sendSingleScoreAchievement(int unused) {
  (void)unused;
  SaveData* data = m_pAppLink->getSaveData();
  if (!data || data->get3BallHighScore() < 0) return;
  sendUnlock("achievement_single_34ball_addscore_1000_progress", data->getSingleAddScoreCnt());
}

void Ball3PlayScene::sendSingleScoreAchievements() {
  sendSingleAchievement();
  sendSingleScoreAchievement(0);
}

void Ball3PlayScene::sendMultiAchievement() {
  const int w = onlineWins();
  const struct {
    const char* id;
    int at;
  } rules[3] = {{"achievement_multi_34ball_win_1", 1},
                {"achievement_multi_34ball_win_5", 5},
                {"achievement_multi_34ball_win_10", 10}};
  for (int i = 0; i < 3; ++i) {
    // Here the limit itself is enough: with 7 wins the rules for 1 and 5 are sent, into slots 10
    // and 11, and the one for 10 is skipped.
    if (w < rules[i].at) continue;
    sendUnlock(rules[i].id, w);
    m_pSceneLink->setAchivRegistered(10 + i, true);
  }
}

void Ball3PlayScene::sendMultiScoreProgressAchievement(int unused) {
  (void)unused;
  SaveData* data = m_pAppLink->getSaveData();
  // Progress is sent as the running total, not as a step, and not at all while it is 0. The spin,
  // angle and win reports below do the same.
  if (data && data->getMultiScoreCnt() > 0)
    sendUnlock("achievement_multi_34ball_score_3000_progress", data->getMultiScoreCnt());
}

void Ball3PlayScene::sendMultiSpinHoleInProgressAchievement(int unused) {
  (void)unused;
  SaveData* data = m_pAppLink->getSaveData();
  if (data && data->getSpinScoreCnt() > 0)
    sendUnlock("achievement_multi_spin_master_1000_progress", data->getSpinScoreCnt());
}

void Ball3PlayScene::sendMultiAngleHoleInPorgressAchievement(int unused) {
  (void)unused;
  SaveData* data = m_pAppLink->getSaveData();
  if (data && data->getAngleScoreCnt() > 0)
    sendUnlock("achievement_multi_angle_master_1000_progress", data->getAngleScoreCnt());
}

void Ball3PlayScene::sendMultiWinProgressAchievement(int unused) {
  (void)unused;
  // The argument plays no part: a caller passing 1 still reports the total of online wins.
  const int w = onlineWins();
  if (w > 0) sendUnlock("achievement_multi_win_3000_progress", w);
}

// Boards 0 and 1 report the 3-ball and 4-ball high scores from the save data, 2 and 3 the player's
// 3-ball and 4-ball wins. If the source is missing, 0 is sent.
void Ball3PlayScene::sendLeaderBoardScore(int board) {
  Json::Value command(Json::objectValue);
  SaveData* data = m_pAppLink->getSaveData();
  PlayerDataInfo* me = m_pAppLink->getMyInfo();
  switch (board) {
    case 0:
      command["command"] = "changeleaderboard1";
      command["value"] = data ? data->get3BallHighScore() : 0;
      break;
    case 1:
      command["command"] = "changeleaderboard2";
      command["value"] = data ? data->get4BallHighScore() : 0;
      break;
    case 2:
      command["command"] = "changeleaderboard3";
      command["value"] = me ? me->getWin3() : 0;
      break;
    case 3:
      command["command"] = "changeleaderboard4";
      command["value"] = me ? me->getWin4() : 0;
      break;
    default:
      break;
  }
  sendCommand(command);
  ++m_nLeaderBoardReports;
  // Follows a report to any board, so the online win milestones are sent again after single-play
  // scores too.
  sendMultiAchievement();
}

}  // namespace vantelo
