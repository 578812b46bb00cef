/*
 * Pairs waiting players into rooms by kind and passes messages between the two sides. onUplink
 * checks a frame, updates the shared player map and queues, and returns the frames to send, in
 * order, instead of sending them itself. Changes to a player also yield a retained record under
 * the lobby topic. After a restart those records go through restore() one by one, and then
 * finishRestore() must run once to drop broken rooms and refill the queues.
 */
#include "Lobby.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <sstream>
#include <utility>

namespace lobby {
namespace {

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// Uplink frames come from anyone with an account: only a well-formed JSON object, not too deep.
bool parseObject(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder b;
  b["allowComments"] = false;
  b["strictRoot"] = true;
  b["stackLimit"] = 32;
  b["failIfExtra"] = true;
  b["rejectDupKeys"] = true;
  b["allowSpecialFloats"] = false;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) return false;
  } catch (const std::exception&) {  // the depth limit throws
    return false;
  }
  // strictRoot lets an array through as well as an object, so the type still has to be checked.
  return out.isObject();
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Json::Value roomEvent(const char* name) {
  Json::Value e(Json::objectValue);
  e["setdatacom"] = name;
  return e;
}

}  // namespace

Lobby::Lobby(std::string topicRoot, size_t maxFrameBytes, LogSink log)
    : m_root(std::move(topicRoot)), m_maxFrame(maxFrameBytes), m_log(std::move(log)) {}

// Names become a topic level, so this keeps out '/' and the wildcards '+' and '#' along with
// everything else but letters, digits, '_' and '-'.
bool Lobby::validName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

size_t Lobby::waitingCount() const {
  size_t n = 0;
  for (const auto& q : m_queues) n += q.second.size();
  return n;
}

size_t Lobby::roomCount() const {
  size_t n = 0;
  for (const auto& p : m_players) n += p.second.opponent.empty() ? 0 : 1;
  return n / 2;
}

void Lobby::refuse(const std::string& who, const std::string& why) const {
  if (m_log) m_log("refused a frame from " + who + ": " + why);
}

std::vector<Outgoing> Lobby::onUplink(const std::string& topic, const std::string& payload) {
  std::vector<Outgoing> out;
  const std::string prefix = m_root + "/up/";
  if (topic.compare(0, prefix.size(), prefix) != 0) {
    refuse("?", "not an uplink topic");
    return out;
  }
  // With root "g", "g/up/ann" gives "ann", while "g/up/ann/x" gives "ann/x", which validName turns
  // down for its slash.
  const std::string name = topic.substr(prefix.size());
  if (!validName(name) || name == "lobby") {
    refuse("?", "not a player's uplink");
    return out;
  }
  if (payload.size() > m_maxFrame) {
    refuse(name, "oversize (" + std::to_string(payload.size()) + " bytes)");
    return out;
  }
  Json::Value frame;
  if (!parseObject(payload, frame)) {
    refuse(name, "not a JSON object (" + std::to_string(payload.size()) + " bytes)");
    return out;
  }
  // operator[] on a frame without the key yields a null value, so a missing command fails the same
  // test as one of the wrong type.
  const Json::Value& command = frame["command"];
  if (!command.isString()) {
    refuse(name, "no command");
    return out;
  }
  const std::string cmd = lower(command.asString());
  if (cmd == "startmatch" || cmd == "startmatch4ball") {
    join(name, cmd == "startmatch" ? 3 : 4, out);
  } else if (cmd == "sendmessage") {
    const Json::Value& text = frame["ret_msg"];
    if (!text.isString()) {
      refuse(name, "a message without text");
      return out;
    }
    auto it = m_players.find(name);
    // Outside a room a message has no one to go to; the sender learns of its room's end by events.
    if (it != m_players.end() && !it->second.opponent.empty())
      sendEvent(it->second.opponent, "onmessage", text.asString(), out);
  } else if (cmd == "gamestart") {
    auto it = m_players.find(name);
    if (it == m_players.end() || it->second.opponent.empty() || it->second.started) return out;
    // The first gamestart of a pair only marks and saves its sender. When the second one arrives,
    // the opponent is already marked and both sides get the event; a repeat from the same player
    // has returned above.
    it->second.started = true;
    saveRecord(name, out);
    const std::string opp = it->second.opponent;
    if (m_players[opp].started) {
      const std::string e = compact(roomEvent("gamestart"));
      sendRoomEvent(name, e, out);
      sendRoomEvent(opp, e, out);
    }
  } else if (cmd == "leavematch") {
    leave(name, true, out);
  } else if (cmd == "offline") {  // the broker's last will, or a clean goodbye
    leave(name, false, out);
  } else {
    refuse(name, "unknown command");
  }
  return out;
}

void Lobby::join(const std::string& name, int kind, std::vector<Outgoing>& out) {
  if (m_players.count(name)) leave(name, false, out);  // asking again gives up the old place
  // At most one player of a kind waits at a time, since the next to ask is paired with the front
  // at once.
  std::deque<std::string>& queue = m_queues[kind];
  if (queue.empty()) {
    Player& p = m_players[name];
    p.kind = kind;
    p.seq = m_nextSeq++;
    queue.push_back(name);
    saveRecord(name, out);
    return;
  }
  const std::string opp = queue.front();
  queue.pop_front();
  Player& me = m_players[name];
  me.kind = kind;
  me.seq = m_nextSeq++;
  me.opponent = opp;
  // Both entries are linked before either record is saved, so that the saved records name each
  // other, as finishRestore() requires.
  m_players[opp].opponent = name;
  saveRecord(opp, out);
  saveRecord(name, out);
  for (const auto& side : {std::make_pair(opp, name), std::make_pair(name, opp)}) {
    Json::Value my = roomEvent("setmy");
    my["name"] = side.first;
    my["realname"] = side.first;
    my["id"] = side.first;
    sendRoomEvent(side.first, compact(my), out);
    Json::Value other = roomEvent("setopp");
    other["name"] = side.second;
    sendRoomEvent(side.first, compact(other), out);
    // The opponent's id, which decides who hosts when the records tie, comes as the message a
    // phone's service would carry; it is here before the opponent can say anything itself.
    Json::Value whoOpp(Json::objectValue);
    whoOpp["command"] = "sendmydata";
    whoOpp["name"] = side.second;
    whoOpp["realname"] = side.second;
    whoOpp["id"] = side.second;
    sendEvent(side.first, "onmessage", compact(whoOpp), out);
  }
}

void Lobby::leave(const std::string& name, bool confirm, std::vector<Outgoing>& out) {
  auto it = m_players.find(name);
  if (it != m_players.end()) {
    const std::string opp = it->second.opponent;
    if (opp.empty()) {
      removeFromQueue(name);
    } else {
      // Leaving ends the room for both: the opponent is not put back in the queue and has to ask
      // for a match again.
      m_players.erase(opp);
      eraseRecord(opp, out);
      sendRoomEvent(opp, compact(roomEvent("oppout")), out);
    }
    m_players.erase(name);
    eraseRecord(name, out);
  }
  // Sent even when the player was not in the lobby, so a repeated leavematch is still answered.
  if (confirm) sendRoomEvent(name, compact(roomEvent("myoutend")), out);
}

void Lobby::removeFromQueue(const std::string& name) {
  for (auto& q : m_queues) {
    auto& names = q.second;
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
  }
}

void Lobby::saveRecord(const std::string& name, std::vector<Outgoing>& out) const {
  // at() throws for an unknown name, so the entry must exist before this is called. A waiting
  // player's record leaves out opp and started, which restore() reads as empty and false.
  const Player& p = m_players.at(name);
  Json::Value r(Json::objectValue);
  r["kind"] = p.kind;
  r["seq"] = Json::UInt64(p.seq);
  if (!p.opponent.empty()) {
    r["opp"] = p.opponent;
    r["started"] = p.started;
  }
  out.push_back({m_root + "/lobby/room/" + name, compact(r), true});
}

void Lobby::eraseRecord(const std::string& name, std::vector<Outgoing>& out) const {
  out.push_back({m_root + "/lobby/room/" + name, std::string(), true});  // an empty retained message clears it
}

void Lobby::sendRoomEvent(const std::string& to, const std::string& roomEventJson, std::vector<Outgoing>& out) const {
  sendEvent(to, "onsetdata", roomEventJson, out);
}

void Lobby::sendEvent(const std::string& to, const std::string& command, const std::string& retMsg,
                      std::vector<Outgoing>& out) const {
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = "0";
  // retMsg goes in as a string, so a room event is JSON inside JSON and the receiver has to parse
  // it a second time.
  e["ret_msg"] = retMsg;
  out.push_back({m_root + "/down/" + to, compact(e), false});
}

void Lobby::restore(const std::string& topic, const std::string& payload) {
  const std::string prefix = m_root + "/lobby/room/";
  if (payload.empty() || topic.compare(0, prefix.size(), prefix) != 0) return;
  const std::string name = topic.substr(prefix.size());
  Json::Value r;
  if (!validName(name) || !parseObject(payload, r) || !r["kind"].isInt() || !r["seq"].isUInt64()) {
    if (m_log) m_log("dropped an unreadable room record of " + name);
    return;
  }
  const int kind = r["kind"].asInt();
  if (kind != 3 && kind != 4) return;
  // Fills the player map only; the queues wait for finishRestore(), which needs to see every
  // record first.
  Player& p = m_players[name];
  p.kind = kind;
  p.seq = r["seq"].asUInt64();
  p.opponent = r["opp"].isString() ? r["opp"].asString() : std::string();
  p.started = r["started"].isBool() && r["started"].asBool();
  // Keeps new numbers above the restored ones: after a record with seq 7 the next is at least 8,
  // so a later arrival sorts behind.
  m_nextSeq = std::max(m_nextSeq, p.seq + 1);
}

std::vector<Outgoing> Lobby::finishRestore() {
  std::vector<Outgoing> out;
  std::vector<std::string> broken;
  for (const auto& entry : m_players) {
    const Player& p = entry.second;
    if (p.opponent.empty()) continue;
    auto opp = m_players.find(p.opponent);
    // A link must point both ways with the same kind. If a names b, but b and c name each other
    // and their kinds agree, only a is broken. The names are collected first because erasing
    // inside the loop would disturb the iteration.
    if (opp == m_players.end() || opp->second.opponent != entry.first || opp->second.kind != p.kind)
      broken.push_back(entry.first);
  }
  for (const std::string& name : broken) {
    if (m_log) m_log("room of " + name + " could not be rebuilt; ending it");
    m_players.erase(name);
    eraseRecord(name, out);
    sendRoomEvent(name, compact(roomEvent("disconroom")), out);
  }
  // Waiting players line up again in their old order; two of a kind left waiting are paired now.
  std::vector<std::pair<uint64_t, std::string>> waiting;
  for (const auto& entry : m_players)
    if (entry.second.opponent.empty()) waiting.emplace_back(entry.second.seq, entry.first);
  std::sort(waiting.begin(), waiting.end());
  m_queues.clear();
  for (const auto& w : waiting) {
    const std::string name = w.second;
    const int kind = m_players[name].kind;
    // The entry has to go before join(), which would otherwise treat the player as asking again
    // and call leave(). join() then saves a record with a new seq.
    m_players.erase(name);
    join(name, kind, out);
  }
  std::ostringstream line;
  line << "rebuilt " << roomCount() << " rooms and " << waitingCount() << " waiting players";
  if (m_log) m_log(line.str());
  return out;
}

void Lobby::clear() {
  // No frames are produced, so the retained records stay as they are, and m_nextSeq keeps
  // counting.
  m_players.clear();
  m_queues.clear();
}

}  // namespace lobby
