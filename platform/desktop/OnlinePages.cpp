/*
 * Keeps what the lobby last said and turns it into rows of text and buttons. onEvent parses an
 * event, checks its names and updates the lists; the page methods later read those lists and put a
 * finished JSON command into each button's row, which click hands back to the caller for sending.
 * One mutex guards the lists, the last answer and the text function. It is not recursive, so the
 * private text() takes no lock and relies on its caller holding it.
 */
#include "platform/desktop/OnlinePages.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <iterator>
#include <memory>

namespace {

// Caps the players list and the leaderboard alike, so one answer cannot grow a page without limit.
constexpr size_t kMaxRows = 200;
constexpr size_t kMaxInvitations = 20;

// The empty indentation makes the writer put the command on one line. Going through the writer
// also escapes quotes and backslashes in a name, which joining strings would not.
std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// The lobby's text, read within bounds; nothing the reader throws leaves.
bool readObject(const std::string& text, Json::Value& out) {
  // The size is checked before parsing, so an oversized text costs no parse; exactly 65536 bytes
  // still passes.
  if (text.size() > 65536) return false;
  Json::CharReaderBuilder b;
  // Nesting deeper than this makes the reader throw instead of returning false, which is why the
  // parse sits in a try block.
  b["stackLimit"] = 16;
  b["strictRoot"] = true;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  try {
    // strictRoot still lets an array through as the root. The isObject test matters because
    // callers index the result by key, and jsoncpp throws when an array is indexed that way.
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
  } catch (const std::exception&) {
    return false;
  }
}

// Only account names are shown: letters, digits, '_' and '-', up to 32.
bool accountName(const Json::Value& v) {
  if (!v.isString()) return false;
  const std::string s = v.asString();
  // The cast to unsigned char is needed because isalnum is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// A missing field, a text or a number too large for int reads as 0; calling asInt directly would
// throw for some of these.
int intOf(const Json::Value& v) { return v.isInt() ? v.asInt() : 0; }

}  // namespace

void OnlinePages::setTexts(Texts texts) {
  std::lock_guard<std::mutex> g(m_mutex);
  m_texts = std::move(texts);
}

bool OnlinePages::hasTexts() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return static_cast<bool>(m_texts);
}

// Reads m_texts without locking, so call it with m_mutex held. The text function runs under that
// lock and must not call back into this object's locking methods, or it would deadlock.
std::string OnlinePages::text(const char* key, const char* fallback) const {
  return m_texts ? m_texts(key, fallback) : std::string(fallback);
}

std::string OnlinePages::fill(std::string format, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& v : values) {
    const std::string mark = "{" + v.first + "}";
    // The search resumes after the inserted value, so a value containing its own mark cannot loop
    // forever. With "{name} declined" and bob, the mark is found at 0, replaced, and the next
    // search starts at 3.
    for (size_t at = format.find(mark); at != std::string::npos; at = format.find(mark, at + v.second.size()))
      format.replace(at, mark.size(), v.second);
  }
  return format;
}

std::string OnlinePages::presenceCommand() { return "{\"command\":\"presence\"}"; }

std::string OnlinePages::leaderboardCommand() { return "{\"command\":\"leaderboard\"}"; }

std::string OnlinePages::inviteCommand(const std::string& name, int kind) {
  Json::Value c(Json::objectValue);
  c["command"] = "invite";
  c["to"] = name;
  // Any kind other than 4 is sent as 3, the same rule onEvent applies to incoming invitations.
  c["kind"] = kind == 4 ? 4 : 3;
  return compact(c);
}

// The "from" key is also what click looks for to recognise an answer to an invitation, here and in
// declineCommand.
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

// An event is JSON whose "ret_msg" is a string holding a second JSON object, so it is parsed
// twice. False means the event was not kept; the lists are then unchanged.
bool OnlinePages::onEvent(const std::string& eventJson) {
  Json::Value e, body;
  if (!readObject(eventJson, e) || !e["command"].isString() || !e["ret_msg"].isString()) return false;
  if (!readObject(e["ret_msg"].asString(), body)) return false;
  const std::string command = e["command"].asString();
  // Taken only after both parses, so the engine thread never waits for the JSON work while it
  // reads a page.
  std::lock_guard<std::mutex> g(m_mutex);
  if (command == "googleinviteed") {
    if (!accountName(body["from"])) return false;
    const std::string from = body["from"].asString();
    // Each sender has at most one open invitation. A repeated one replaces the earlier and moves
    // to the end, which keeps the list ordered from oldest to newest.
    m_invitations.erase(
        std::remove_if(m_invitations.begin(), m_invitations.end(), [&](const Invitation& i) { return i.from == from; }),
        m_invitations.end());
    // When the list is full, the oldest invitation makes way for the new one.
    if (m_invitations.size() >= kMaxInvitations) m_invitations.erase(m_invitations.begin());
    m_invitations.push_back({from, intOf(body["kind"]) == 4 ? 4 : 3});
    // Counts arrivals, not open invitations: it never goes down when one is answered, so a caller
    // can compare it with an earlier value to notice a new one.
    ++m_nInvitations;
    m_strNewest = from;
    return true;
  }
  if (command != "onsetdata" || !body["setdatacom"].isString()) return false;
  const std::string what = body["setdatacom"].asString();
  if (what == "presence") {
    // A presence answer replaces the whole list. If "players" is missing, the loop runs zero times
    // and the list ends up empty.
    m_online.clear();
    for (const Json::Value& p : body["players"]) {
      if (m_online.size() >= kMaxRows) break;
      // isObject must come first, since indexing a number or text by key throws in jsoncpp. A bad
      // entry is skipped without losing the rest, and does not count towards the cap.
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
    // A missing place reads as 0, which leaderboardPage shows as having no online games.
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
    const bool named = accountName(body["to"]);
    const std::string who = named ? body["to"].asString() : std::string("that player");
    const std::string result = body["result"].isString() ? body["result"].asString() : std::string();
    static const char* const kResults[] = {"sent", "accepted", "declined", "offline",
                                           "busy", "unknown",  "self",     "gone"};
    // An unlisted result is refused before m_answer changes, so the serial stays put. lastNotice
    // relies on this list: its final branch takes whatever is left to be "gone".
    if (std::find_if(std::begin(kResults), std::end(kResults), [&](const char* r) { return result == r; }) ==
        std::end(kResults))
      return false;
    m_bAnswerNamed = named;
    m_answer = Answer{who, result, m_answer.serial + 1};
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
  rows.push_back({text("online_players", "Players online"), text("online_refresh", "Refresh"), presenceCommand()});
  if (m_online.empty()) rows.push_back({text("online_nobody", "Nobody else is online"), "", ""});
  const std::string invite = text("online_invite", "Invite");
  for (const Online& p : m_online) {
    // Someone already in a match is listed without a button, so no invitation can be sent from
    // that row.
    if (p.state == "playing") {
      rows.push_back({fill(text("online_in_match", "{name} (in a match)"), {{"name", p.name}}), "", ""});
    } else {
      const std::string line = p.state == "waiting"
                                   ? fill(text("online_looking", "{name} (looking for a match)"), {{"name", p.name}})
                                   : p.name;
      rows.push_back({line, invite, inviteCommand(p.name, 3)});
    }
  }
  return rows;
}

std::vector<OnlinePages::Row> OnlinePages::invitationsPage() const {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<Row> rows;
  rows.push_back({text("online_invitations", "Invitations"), "", ""});
  if (m_invitations.empty()) rows.push_back({text("online_no_invitations", "No invitations"), "", ""});
  const std::string accept = text("invite_accept", "Accept"), decline = text("invite_decline", "Decline");
  const std::string invites3 = text("online_invites3", "{name} invites you to a 3-ball game");
  const std::string invites4 = text("online_invites4", "{name} invites you to a 4-ball game");
  // Walks backwards so the newest invitation is on top. A row holds one button, so each invitation
  // takes two rows, the second with empty text.
  for (auto it = m_invitations.rbegin(); it != m_invitations.rend(); ++it) {
    rows.push_back({fill(it->kind == 4 ? invites4 : invites3, {{"name", it->from}}), accept, acceptCommand(it->from)});
    rows.push_back({"", decline, declineCommand(it->from)});
  }
  return rows;
}

std::vector<OnlinePages::Row> OnlinePages::leaderboardPage() const {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<Row> rows;
  rows.push_back({text("online_board_heading", "Best ratings on the server"), text("online_refresh", "Refresh"),
                  leaderboardCommand()});
  // Tells "no answer yet" apart from an answer with an empty top list, which still goes on to show
  // the player's own place.
  if (!m_bBoard) {
    rows.push_back({text("online_board_waiting", "Not yet heard from the server"), "", ""});
    return rows;
  }
  // A standing's rating and games: "1612  (3-ball 2-0, 4-ball 0-1)".
  const std::string record = text("online_record", "3-ball {win3}-{lose3}, 4-ball {win4}-{lose4}");
  auto standing = [&](const Standing& s) {
    return std::to_string(s.rating) + "  (" +
           fill(record, {{"win3", std::to_string(s.win3)},
                         {"lose3", std::to_string(s.lose3)},
                         {"win4", std::to_string(s.win4)},
                         {"lose4", std::to_string(s.lose4)}}) +
           ")";
  };
  int place = 0;
  for (const Standing& s : m_top)
    rows.push_back({std::to_string(++place) + ". " + s.name + "  " + standing(s), "", ""});
  if (m_nPlace > 0) {
    rows.push_back({fill(text("online_your_place", "Your place: {place}"), {{"place", std::to_string(m_nPlace)}}) +
                        "  " + standing(m_me),
                    "", ""});
  } else {
    rows.push_back({text("online_no_games", "You have no online games yet"), "", ""});
  }
  return rows;
}

// Only accept and decline commands carry "from"; invite uses "to" and the refresh commands have
// neither. The invitation is thus dropped as soon as it is answered, without waiting for the
// lobby, and every command is returned unchanged.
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
  if (m_answer.serial == 0) return "";
  const std::string& r = m_answer.result;
  const std::string format = r == "sent"       ? text("online_sent", "Invitation sent to {name}")
                             : r == "accepted" ? text("online_accepted", "{name} accepted")
                             : r == "declined" ? text("online_declined", "{name} declined")
                             : r == "offline"  ? text("online_offline", "{name} is not online")
                             : r == "busy"     ? text("online_busy", "{name} is in a match")
                             : r == "unknown"  ? text("online_unknown", "There is no player {name}")
                             : r == "self"     ? text("online_self", "You cannot invite yourself")
                                               : text("online_gone", "The invitation from {name} is no longer open");
  // The unnamed case is looked up again here rather than using the stored English words, so it
  // follows the current language.
  const std::string who = m_bAnswerNamed ? m_answer.who : text("online_that_player", "that player");
  return fill(format, {{"name", who}});
}

size_t OnlinePages::pendingInvitations() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_invitations.size();
}

OnlinePages::Answer OnlinePages::lastAnswer() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_answer;
}

// The serial is written even when the result is false, while from and kind are then left alone. It
// does not fall back to older invitations: if alice and then bob invite and bob is declined, this
// returns false with serial 2 although alice is still open.
bool OnlinePages::newestInvitation(std::string& from, int& kind, unsigned& serial) const {
  std::lock_guard<std::mutex> g(m_mutex);
  serial = m_nInvitations;
  for (const Invitation& i : m_invitations) {
    if (i.from != m_strNewest) continue;
    from = i.from;
    kind = i.kind;
    return true;
  }
  return false;
}
