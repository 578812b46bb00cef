#include "scene/parts/Ball3MessageReader.h"

#include "engine/base/Log.h"
#include "match/Ball3GameManager.h"
#include "multiplayer/MessageRules.h"

namespace vantelo {

Ball3MessageReader::Result Ball3MessageReader::read(const std::string& text, Ball3GameManager& m) {
  Result r;
  msgrules::Message msg;
  // Every message is read by the table against what the match is now: one that is not a message,
  // or not the sender's to send, or not read in this state, or with a value out of its bounds is
  // dropped whole and changes nothing.
  const msgrules::Drop drop = msgrules::read(text, m.messageFacts(), msg);
  if (drop == msgrules::Drop::NotJson) return r;
  r.parsed = true;
  if (drop != msgrules::Drop::None) {
    if (msgrules::noteDrop(msg.kind, drop)) {
      engine::log("online: dropped %s (%s) in state %d; further ones are not logged", msgrules::kindName(msg.kind),
                  msgrules::dropName(drop), static_cast<int>(m.getState()));
    }
    return r;
  }

  switch (msg.kind) {
    case msgrules::Kind::Ping:
      r.what = ForScreen::Ping;
      break;
    case msgrules::Kind::PingAck:
      r.what = ForScreen::PingAck;
      break;
    case msgrules::Kind::SaveData:
      r.what = ForScreen::OppRecord;
      r.win3 = msg.win3;
      r.lose3 = msg.lose3;
      r.win4 = msg.win4;
      r.lose4 = msg.lose4;
      break;
    case msgrules::Kind::Init:
      m.receiveOpening(msg.x, msg.y);
      r.what = ForScreen::Opening;
      break;
    case msgrules::Kind::InitEnd:
      m.setOpeningEnd();
      break;
    case msgrules::Kind::BallPos:
      m.receiveBallPos(msg.index, msg.x, msg.y);
      break;
    case msgrules::Kind::Control:
      m.setControlMsg(msg.cueX, msg.cueY, msg.cueAng, msg.spinX, msg.spinY, msg.power);
      break;
    case msgrules::Kind::TurnEnd:
      for (int i = 0; i < 4; ++i) m.setRecvBall(i, msg.balls[i].x, msg.balls[i].y, msg.balls[i].alive);
      m.setTurnEndReceived(true);
      break;
    case msgrules::Kind::TurnEndAck:
      m.receiveTurnEndAck();
      break;
    case msgrules::Kind::TargetHole:
      r.what = ForScreen::TargetHole;
      r.targetHole = msg.index;
      break;
    case msgrules::Kind::TimeOver:
      m.setTimeOver(TIMEOVER_AIM);
      break;
    case msgrules::Kind::Pause:
      m.receivePeerPause();
      break;
    case msgrules::Kind::Resume:
      m.receivePeerResume();
      break;
    case msgrules::Kind::GiveUp:
      m.setGiveup(true);
      break;
    case msgrules::Kind::Retry:
      m.setOppRetry(true);
      break;
    case msgrules::Kind::MyData:  // the application manager keeps the opponent's names
    case msgrules::Kind::End:
    case msgrules::Kind::Unknown:
      break;
  }
  return r;
}

}  // namespace vantelo
