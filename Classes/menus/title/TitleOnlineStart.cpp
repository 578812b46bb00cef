#include "menus/title/TitleOnlineStart.h"

#include <json/json.h>

#include <algorithm>

#include "app/AppManager.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleQuestions.h"
#include "menus/title/TitleWidgets.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3PlaySceneDef.h"
#include "utils/utils.h"

namespace vantelo {

using namespace titleparts;

namespace {

// The version of the statistics message both devices must send.
constexpr int kProtocolVersion = 2;

}  // namespace

TitleOnlineStart::TitleOnlineStart(TitleScene* title) : m_pTitle(title), m_nSelectKind(0) {}

void TitleOnlineStart::requestMatch(GameKind kind) {
  setSelectKind(kind);
  m_pTitle->lockTouches();
  sendCommand(kind == GAMEKIND_3BALL ? "startmatch" : "startmatch4ball");
}

bool TitleOnlineStart::strCompareLeftBig(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[i]);
  return true;
}

bool TitleOnlineStart::electHost(const PlayerDataInfo& me, const PlayerDataInfo& opp, GameKind kind) {
  const bool fourBall = kind == GAMEKIND_4BALL;
  const int w = me.getWins(fourBall);
  const int l = me.getLosses(fourBall);
  const int ow = opp.getWins(fourBall);
  const int ol = opp.getLosses(fourBall);
  if (ow < w) return false;
  if (w < ow) return true;
  if (ol < l) return true;
  if (ol > l) return false;
  const std::string& mine = me.getId();
  const std::string& theirs = opp.getId();
  const size_t n = std::min(mine.size(), theirs.size());
  // One id a prefix of the other: the shorter one hosts, so exactly one device does.
  if (mine.compare(0, n, theirs, 0, n) == 0) return mine.size() < theirs.size();
  return !strCompareLeftBig(mine, theirs);
}

void TitleOnlineStart::onMessage(const std::string& text) {
  AppManager* a = app();
  if (!a->isTitleShown() || m_pTitle->isLeaving()) return;
  Json::Value msg;
  Json::Reader reader;
  if (!reader.parse(text, msg) || !msg.isObject()) return;
  const std::string command = msg.get("command", "").isString() ? msg.get("command", "").asString() : "";
  auto readInt = [&msg](const char* key) { return msg[key].isInt() ? msg[key].asInt() : 0; };
  if (utils::iequals(command, "sendsavedata")) {
    const int ver = readInt("ver");
    if (ver == kProtocolVersion) {
      PlayerDataInfo* opp = a->getOppInfo();
      PlayerDataInfo* me = a->getMyInfo();
      if (!opp || !me) return;
      opp->setWin3(readInt("win3"));
      opp->setLose3(readInt("lose3"));
      opp->setWin4(readInt("win4"));
      opp->setLose4(readInt("lose4"));
      opp->setCountry(msg["country"].isString() ? msg["country"].asString() : "");
      const GameKind kind = getSelectKind();
      a->setMatchHost(electHost(*me, *opp, kind));
      m_pTitle->setTouchEnabled(false);
      Ball3PlaySceneDef def = defaultPlaySceneDef();
      def.mode = GAMEMODE_ONLINE;
      def.kind = kind;
      m_pTitle->leaveForPlay(def);
      sendCommand("gamestart");
    } else if (ver < kProtocolVersion) {
      sendCommand("leavematch");
      m_pTitle->unlockTouches();
      m_pTitle->getQuestions()->showOkPopup(a->getstringData("gameprotocolversionerror"));
    }
  } else if (utils::iequals(command, "facebook_in") || utils::iequals(command, "facebook_out")) {
    const std::string code = msg["ret_code"].isString() ? msg["ret_code"].asString() : "";
    if (utils::iequals(code, "success") || utils::iequals(code, "1")) m_pTitle->checkFacebook();
  }
}

void TitleOnlineStart::onSetData(const std::string& text) {
  if (!app()->isTitleShown()) return;
  Json::Value msg;
  Json::Reader reader;
  if (!reader.parse(text, msg) || !msg.isObject()) return;
  const std::string event = msg["setdatacom"].isString() ? msg["setdatacom"].asString() : "";
  TitleQuestions* questions = m_pTitle->getQuestions();
  if (utils::iequals(event, "disconroom"))
    questions->showOkPopup(app()->getstringData("roomdisconnected"));
  else if (utils::iequals(event, "oppout"))
    questions->showOkPopup(app()->getstringData("oppout"));
}

}  // namespace vantelo
