#include "menus/title/TitleOnlineStart.h"

#include <json/json.h>

#include <algorithm>

#include "app/AppManager.h"
#include "engine/base/Log.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleQuestions.h"
#include "menus/title/TitleWidgets.h"
#include "multiplayer/MessageRules.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3PlaySceneDef.h"
#include "utils/BoundedJson.h"
#include "utils/utils.h"

namespace vantelo {

using namespace titleparts;

namespace {

// The version of the statistics message both devices must send.
constexpr int kProtocolVersion = 2;
// Seconds from the pairing to the opponent's statistics before the match is given up.
constexpr float kElectionSeconds = 30.0f;
const char kElectionTimer[] = "onlineElection";

// The name by which the other side knows a player: the id the service gave, else the name.
const std::string& knownAs(const PlayerDataInfo& p) { return p.getId().empty() ? p.getName() : p.getId(); }

}  // namespace

TitleOnlineStart::TitleOnlineStart(TitleScene* title)
    : m_pTitle(title), m_nSelectKind(0), m_bMatchAsked(false), m_nServiceHost(-1) {}

void TitleOnlineStart::requestMatch(GameKind kind) {
  setSelectKind(kind);
  m_bMatchAsked = true;
  m_nServiceHost = -1;
  m_pTitle->lockTouches();
  sendCommand(kind == GAMEKIND_3BALL ? "startmatch" : "startmatch4ball");
}

void TitleOnlineStart::endMatchRequest() {
  m_bMatchAsked = false;
  m_pTitle->unschedule(kElectionTimer);
}

void TitleOnlineStart::onElectionTimeOut() {
  if (!m_bMatchAsked || !app()->isTitleShown() || m_pTitle->isLeaving()) return;
  engine::log("online: no host could be elected; the match is left");
  abandonMatch(app()->getstringData("roomdisconnected"));
}

void TitleOnlineStart::abandonMatch(const std::string& notice) {
  endMatchRequest();
  sendCommand("leavematch");
  m_pTitle->unlockTouches();
  m_pTitle->getQuestions()->showOkPopup(notice);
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
  const std::string& mine = knownAs(me);
  const std::string& theirs = knownAs(opp);
  const size_t n = std::min(mine.size(), theirs.size());
  // One id a prefix of the other: the shorter one hosts, so exactly one device does.
  if (mine.compare(0, n, theirs, 0, n) == 0) return mine.size() < theirs.size();
  return !strCompareLeftBig(mine, theirs);
}

bool TitleOnlineStart::canElectHost(const PlayerDataInfo& me, const PlayerDataInfo& opp, GameKind kind) {
  const bool fourBall = kind == GAMEKIND_4BALL;
  if (me.getWins(fourBall) != opp.getWins(fourBall) || me.getLosses(fourBall) != opp.getLosses(fourBall)) return true;
  // Equal records: the two names must differ, or both sides would decide alike.
  return knownAs(me) != knownAs(opp);
}

void TitleOnlineStart::onMessage(const std::string& text) {
  AppManager* a = app();
  if (!a->isTitleShown() || m_pTitle->isLeaving()) return;
  Json::Value msg;
  if (!utils::parseBoundedJson(text, msg, utils::kPeerMessageBounds) || !msg.isObject()) return;
  const std::string command = msg["command"].isString() ? msg["command"].asString() : "";
  if (utils::iequals(command, "sendsavedata")) {
    // Only a match this device asked for starts; the statistics are read by the message table.
    msgrules::Message stats;
    if (!m_bMatchAsked || msgrules::parse(text, stats) != msgrules::Drop::None) return;
    const int ver = stats.ver;
    if (ver == kProtocolVersion) {
      PlayerDataInfo* opp = a->getOppInfo();
      PlayerDataInfo* me = a->getMyInfo();
      if (!opp || !me) return;
      opp->setWin3(stats.win3);
      opp->setLose3(stats.lose3);
      opp->setWin4(stats.win4);
      opp->setLose4(stats.lose4);
      opp->setCountry(stats.country);
      const GameKind kind = getSelectKind();
      // A service that decides who hosts (it keeps both records) is followed as it is.
      const bool serviceDecides = m_nServiceHost >= 0;
      if (!serviceDecides && !canElectHost(*me, *opp, kind)) {
        engine::log("online: both sides are known by the same name; no host can be elected");
        abandonMatch(a->getstringData("roomdisconnected"));
        return;
      }
      endMatchRequest();
      a->setMatchHost(serviceDecides ? m_nServiceHost == 1 : electHost(*me, *opp, kind));
      m_pTitle->setTouchEnabled(false);
      Ball3PlaySceneDef def = defaultPlaySceneDef();
      def.mode = GAMEMODE_ONLINE;
      def.kind = kind;
      m_pTitle->leaveForPlay(def);
      sendCommand("gamestart");
    } else if (ver < kProtocolVersion) {
      m_pTitle->unschedule(kElectionTimer);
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
  if (!utils::parseBoundedJson(text, msg, utils::kHostEventBounds) || !msg.isObject()) return;
  const std::string event = msg["setdatacom"].isString() ? msg["setdatacom"].asString() : "";
  TitleQuestions* questions = m_pTitle->getQuestions();
  if (utils::iequals(event, "setmy")) {
    const Json::Value& host = msg["host"];
    m_nServiceHost = host.isBool() ? (host.asBool() ? 1 : 0) : -1;
  } else if (utils::iequals(event, "setopp")) {
    // Paired: the opponent's statistics must follow, or the match is given up.
    m_bMatchAsked = true;
    m_pTitle->scheduleOnce([this](float) { onElectionTimeOut(); }, kElectionTimer, kElectionSeconds);
  } else if (utils::iequals(event, "disconroom")) {
    endMatchRequest();
    questions->showOkPopup(app()->getstringData("roomdisconnected"));
  } else if (utils::iequals(event, "oppout")) {
    endMatchRequest();
    questions->showOkPopup(app()->getstringData("oppout"));
  }
}

}  // namespace vantelo
