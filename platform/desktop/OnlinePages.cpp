#include "platform/desktop/OnlinePages.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr size_t kMaxRows = 200;
constexpr size_t kMaxInvitations = 20;

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// The lobby's text, read within bounds; nothing the reader throws leaves.
bool readObject(const std::string& text, Json::Value& out) {
  if (text.size() > 65536) return false;
  Json::CharReaderBuilder b;
  b["stackLimit"] = 16;
  b["strictRoot"] = true;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
  } catch (const std::exception&) {
    return false;
  }
}

// Only account names are shown: letters, digits, '_' and '-', up to 32.
bool accountName(const Json::Value& v) {
  if (!v.isString()) return false;
  const std::string s = v.asString();
  return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

int intOf(const Json::Value& v) { return v.isInt() ? v.asInt() : 0; }

const char* gameName(int kind) { return kind == 4 ? "4-ball" : "3-ball"; }

}  // namespace

std::string OnlinePages::presenceCommand() { return "{\"command\":\"presence\"}"; }

std::string OnlinePages::leaderboardCommand() { return "{\"command\":\"leaderboard\"}"; }

std::string OnlinePages::inviteCommand(const std::string& name, int kind) {
  Json::Value c(Json::objectValue);
  c["command"] = "invite";
  c["to"] = name;
  c["kind"] = kind == 4 ? 4 : 3;
  return compact(c);
}

std::string OnlinePages::acceptCommand(const std::string& from) {
  Json::Value c(Json::objectValue);
  c["command"] = "acceptinvite";
  c["from"] = from;
  return compact(c);
}

std::string OnlinePages::declineCommand(const std::string& from) {
  Json::Value c(Json::objectValue);
  c["command"] = "declineinvite";
  c["from"] = from;
  return compact(c);
}

bool OnlinePages::onEvent(const std::string& eventJson) {
  Json::Value e, body;
  if (!readObject(eventJson, e) || !e["command"].isString() || !e["ret_msg"].isString()) return false;
  if (!readObject(e["ret_msg"].asString(), body)) return false;
  const std::string command = e["command"].asString();
  std::lock_guard<std::mutex> g(m_mutex);
  if (command == "googleinviteed") {
    if (!accountName(body["from"])) return false;
    const std::string from = body["from"].asString();
    m_invitations.erase(
        std::remove_if(m_invitations.begin(), m_invitations.end(), [&](const Invitation& i) { return i.from == from; }),
        m_invitations.end());
    if (m_invitations.size() >= kMaxInvitations) m_invitations.erase(m_invitations.begin());
    m_invitations.push_back({from, intOf(body["kind"]) == 4 ? 4 : 3});
    return true;
  }
  if (command != "onsetdata" || !body["setdatacom"].isString()) return false;
  const std::string what = body["setdatacom"].asString();
  if (what == "presence") {
    m_online.clear();
    for (const Json::Value& p : body["players"]) {
      if (m_online.size() >= kMaxRows) break;
      if (!p.isObject() || !accountName(p["name"]) || !p["state"].isString()) continue;
      const std::string state = p["state"].asString();
      if (state != "free" && state != "waiting" && state != "playing") continue;
      m_online.push_back({p["name"].asString(), state});
    }
    return true;
  }
  if (what == "leaderboard") {
    m_top.clear();
    for (const Json::Value& p : body["top"]) {
      if (m_top.size() >= kMaxRows) break;
      if (!p.isObject() || !accountName(p["name"])) continue;
      m_top.push_back({p["name"].asString(), intOf(p["rating"]), intOf(p["win3"]), intOf(p["lose3"]), intOf(p["win4"]),
                       intOf(p["lose4"])});
    }
    m_nPlace = intOf(body["place"]);
    m_me = Standing{"",
                    intOf(body["rating"]),
                    intOf(body["win3"]),
                    intOf(body["lose3"]),
                    intOf(body["win4"]),
                    intOf(body["lose4"])};
    m_bBoard = true;
    return true;
  }
  if (what == "inviteresult") {
    const std::string who = accountName(body["to"]) ? body["to"].asString() : std::string("that player");
    const std::string result = body["result"].isString() ? body["result"].asString() : std::string();
    if (result == "sent") {
      m_strNotice = "Invitation sent to " + who;
    } else if (result == "accepted") {
      m_strNotice = who + " accepted";
    } else if (result == "declined") {
      m_strNotice = who + " declined";
    } else if (result == "offline") {
      m_strNotice = who + " is not online";
    } else if (result == "busy") {
      m_strNotice = who + " is in a match";
    } else if (result == "unknown") {
      m_strNotice = "There is no player " + who;
    } else if (result == "self") {
      m_strNotice = "You cannot invite yourself";
    } else if (result == "gone") {
      m_strNotice = "The invitation from " + who + " is no longer open";
    } else {
      return false;
    }
    // An answered or gone invitation leaves the list.
    if (result == "gone")
      m_invitations.erase(std::remove_if(m_invitations.begin(), m_invitations.end(),
                                         [&](const Invitation& i) { return i.from == who; }),
                          m_invitations.end());
    return true;
  }
  return false;
}

std::vector<OnlinePages::Row> OnlinePages::playersPage() const {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<Row> rows;
  rows.push_back({"Players online", "Refresh", presenceCommand()});
  if (m_online.empty()) rows.push_back({"Nobody else is online", "", ""});
  for (const Online& p : m_online) {
    if (p.state == "playing") {
      rows.push_back({p.name + " (in a match)", "", ""});
    } else {
      rows.push_back(
          {p.name + (p.state == "waiting" ? " (looking for a match)" : ""), "Invite", inviteCommand(p.name, 3)});
    }
  }
  return rows;
}

std::vector<OnlinePages::Row> OnlinePages::invitationsPage() const {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<Row> rows;
  rows.push_back({"Invitations", "", ""});
  if (m_invitations.empty()) rows.push_back({"No invitations", "", ""});
  for (auto it = m_invitations.rbegin(); it != m_invitations.rend(); ++it) {
    rows.push_back({it->from + " invites you to a " + gameName(it->kind) + " game", "Accept", acceptCommand(it->from)});
    rows.push_back({"", "Decline", declineCommand(it->from)});
  }
  return rows;
}

std::vector<OnlinePages::Row> OnlinePages::leaderboardPage() const {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<Row> rows;
  rows.push_back({"Online leaderboard", "Refresh", leaderboardCommand()});
  if (!m_bBoard) {
    rows.push_back({"Not yet heard from the server", "", ""});
    return rows;
  }
  char line[160];
  int place = 0;
  for (const Standing& s : m_top) {
    std::snprintf(line, sizeof line, "%d. %s  %d  (3-ball %d-%d, 4-ball %d-%d)", ++place, s.name.c_str(), s.rating,
                  s.win3, s.lose3, s.win4, s.lose4);
    rows.push_back({line, "", ""});
  }
  if (m_nPlace > 0) {
    std::snprintf(line, sizeof line, "Your place: %d  %d  (3-ball %d-%d, 4-ball %d-%d)", m_nPlace, m_me.rating,
                  m_me.win3, m_me.lose3, m_me.win4, m_me.lose4);
  } else {
    std::snprintf(line, sizeof line, "You have no online games yet");
  }
  rows.push_back({line, "", ""});
  return rows;
}

std::string OnlinePages::click(const Row& row) {
  Json::Value c;
  if (readObject(row.command, c) && accountName(c["from"])) {
    const std::string from = c["from"].asString();
    std::lock_guard<std::mutex> g(m_mutex);
    m_invitations.erase(
        std::remove_if(m_invitations.begin(), m_invitations.end(), [&](const Invitation& i) { return i.from == from; }),
        m_invitations.end());
  }
  return row.command;
}

std::string OnlinePages::lastNotice() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_strNotice;
}

size_t OnlinePages::pendingInvitations() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_invitations.size();
}
