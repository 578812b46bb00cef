// The in-game messages this device sends to the other one. Each message goes out as styled JSON
// text inside a "sendmessage" command on the host command path. Floats are written as doubles with
// enough digits that the other side reads back the very same float.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/JsonText.h"
#include "engine/base/Log.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameManager.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"

namespace vantelo {

namespace {

Json::Value message(const char* command) {
  Json::Value m(Json::objectValue);
  m["command"] = command;
  return m;
}

}  // namespace

// The table of messages keeps its own copy of the table's size: it must be this one.
static_assert(msgrules::kClothLeft == b2table::TABLE_LEFT_PX && msgrules::kClothRight == b2table::TABLE_RIGHT_PX &&
                  msgrules::kClothBottom == b2table::TABLE_BOTTOM_PX && msgrules::kClothTop == b2table::TABLE_TOP_PX &&
                  msgrules::kBallRadius == b2table::BALL_RADIUS_PX,
              "the message table's cloth is the table's");

msgrules::Facts Ball3GameManager::messageFacts() const {
  msgrules::Facts f;
  f.state = m_nState;
  // The sender is the other device, whose player sits in slot 1 here.
  f.senderInTurn = m_nTurnIndex == 1;
  f.senderIsHost = !m_pAppLink->isMatchHost();
  f.fourBall = m_nGameKind == GAMEKIND_4BALL;
  f.gameOver = m_bGameOver;
  f.turnEndKept = m_bTurnEndReceived;
  f.ackAwaited = m_nState == GAMEST_WAIT_ACK && !m_bAckReceived;
  f.pausedByPeer = m_bPeerPaused;
  f.peerPauseLeft = m_fPeerPauseSeconds < kPeerPauseSeconds;
  f.senderCueBall = getTurnCueBall();
  for (int i = 0; i < 4; ++i) {
    b2Body* body = m_pEngine->getBallBody(i);
    if (!body) continue;
    f.table[i].x = body->GetPosition().x * b2table::PTM_RATIO;
    f.table[i].y = body->GetPosition().y * b2table::PTM_RATIO;
    f.table[i].alive = Ball3GameEngine::getBallData(body)->inPlay;
  }
  return f;
}

void Ball3GameManager::sendMessage(const Json::Value& msg) {
  Json::Value command(Json::objectValue);
  command["command"] = "sendmessage";
  command["ret_msg"] = styledJson(msg);
  m_pAppLink->sendHostCommand(command);
}

void Ball3GameManager::sendMsg_initGame(int unused, float x, float y) {
  (void)unused;
  Json::Value m = message("msg_main_init");
  m["x"] = static_cast<double>(x);
  m["y"] = static_cast<double>(y);
  sendMessage(m);
}

void Ball3GameManager::sendMsg_initGameEnd() { sendMessage(message("msg_main_init_end")); }

void Ball3GameManager::sendMsg_Control(float cueX, float cueY, float cueAng, float spinX, float spinY, int power) {
  Json::Value m = message("msg_main_control");
  m["cue_x"] = static_cast<double>(cueX);
  m["cue_y"] = static_cast<double>(cueY);
  m["cue_ang"] = static_cast<double>(cueAng);
  m["spin_x"] = static_cast<double>(spinX);
  m["spin_y"] = static_cast<double>(spinY);
  m["power"] = power;
  sendMessage(m);
}

void Ball3GameManager::sendMsg_TurnEnd(const float* x, const float* y, const bool* alive) {
  Json::Value m = message("msg_main_trunend");
  m["ballcnt"] = 4;
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < 4; ++i) {
    Json::Value ball(Json::objectValue);
    ball["index"] = i;
    ball["ball_x"] = static_cast<double>(x[i]);
    ball["ball_y"] = static_cast<double>(y[i]);
    ball["alive"] = alive[i];
    list.append(ball);
  }
  m["balllist"] = list;
  sendMessage(m);
}

void Ball3GameManager::sendMsg_TurnEnd_ACk() { sendMessage(message("msg_main_trunend_Ack")); }

void Ball3GameManager::logTurnEndCorrection() const {
  // The shooter's positions are what its table computed; the same binary on the same input
  // computes the same bits, so any difference here is a divergence of the two simulations.
  auto bits = [](float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  std::string diff;
  for (int i = 0; i < 4; ++i) {
    b2Body* body = m_pEngine->getBallBody(i);
    if (!body) continue;
    const bool alive = Ball3GameEngine::getBallData(body)->inPlay;
    const float x = body->GetPosition().x * b2table::PTM_RATIO;
    const float y = body->GetPosition().y * b2table::PTM_RATIO;
    const bool same =
        alive == m_bRecvAlive[i] && (!alive || (bits(x) == bits(m_fRecvX[i]) && bits(y) == bits(m_fRecvY[i])));
    if (same) continue;
    char line[160];
    std::snprintf(line, sizeof line, " ball %d own (%a, %a, %d) received (%a, %a, %d)", i, static_cast<double>(x),
                  static_cast<double>(y), alive ? 1 : 0, static_cast<double>(m_fRecvX[i]),
                  static_cast<double>(m_fRecvY[i]), m_bRecvAlive[i] ? 1 : 0);
    diff += line;
  }
  if (diff.empty())
    engine::log("turn end received: same as this table");
  else
    engine::log("turn end received: differs from this table:%s", diff.c_str());
}

void Ball3GameManager::sendMsg_TimeOver() { sendMessage(message("msg_main_timeover")); }

void Ball3GameManager::sendMsg_Giveup() { sendMessage(message("msg_main_giveup")); }

void Ball3GameManager::sendMsg_Retry() { sendMessage(message("msg_main_retry")); }

void Ball3GameManager::sendMsg_BallPos(int index, float x, float y) {
  Json::Value m = message("msg_main_ball");
  m["index"] = index;
  m["x"] = static_cast<double>(x);
  m["y"] = static_cast<double>(y);
  sendMessage(m);
}

void Ball3GameManager::sendMsg_TargetHole(int index) {
  Json::Value m = message("msg_main_targethole");
  m["targetHoleIndex"] = index;
  sendMessage(m);
}

void Ball3GameManager::checkAndSendPause() {
  if (m_nGameMode == GAMEMODE_ONLINE) sendMessage(message("msg_main_pause"));
}

void Ball3GameManager::checkAndSendResume() {
  // The application manager keeps no pause thread here; only the message remains.
  if (m_nGameMode == GAMEMODE_ONLINE) sendMessage(message("msg_main_resume"));
}

}  // namespace vantelo
