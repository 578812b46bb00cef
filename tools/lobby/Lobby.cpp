/*
 * Turns each frame from a player's uplink topic into a list of messages to publish, and keeps the
 * state behind them: who waits, who is paired, who is connected and who invited whom. onUplink
 * filters a frame by topic, rate, size, shape and sequence number, then passes it to a handler
 * that appends to the shared `out` list. A player's place lives in m_players, with waiting names
 * also in m_queues and a retained room record as its copy at the broker. After a restart, restore
 * takes in those records before finishRestore checks them and rebuilds rooms and queues. Nothing
 * is sent from here.
 */
#include "Lobby.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <utility>

namespace lobby {
namespace {

// One-line JSON, used for whole frames and for the event texts that travel as strings inside them.
std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// Uplink frames come from anyone with an account: only a well-formed JSON object, not too deep (the
// referee's reader, which the in-game messages inside them also go through).
bool parseObject(const std::string& text, Json::Value& out) { return Referee::readObject(text, out); }

// Lets command words match in any case. The cast matters because std::tolower is undefined for
// negative values, which a plain char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Starts an event; callers add its fields, then hand the compact text to sendRoomEvent.
Json::Value roomEvent(const char* name) {
  Json::Value e(Json::objectValue);
  e["setdatacom"] = name;
  return e;
}

}  // namespace

Lobby::Lobby(std::string topicRoot, size_t maxFrameBytes, LogSink log)
    : m_root(std::move(topicRoot)), m_maxFrame(maxFrameBytes), m_log(std::move(log)) {
  // Two random 32-bit values become 16 hex digits: 1 and 255 give 00000001000000ff. countResult
  // numbers games from 1 in each run, so this part keeps its ids apart from those of other runs.
  std::random_device random;
  char id[24];
  std::snprintf(id, sizeof id, "%08x%08x", random(), random());
  m_strRunId = id;
}

// Takes effect at the next frame: a bucket already in use keeps its tokens, cut down to the new
// burst if it holds more. A burst below 1 would let nothing through, since take needs a whole
// token.
void Lobby::setRateLimits(double burst, double perSecond, double logBurst) {
  m_fBurst = burst;
  m_fPerSecond = perSecond;
  m_fLogBurst = logBurst;
}

// A clock given through setClock wins. The steady clock is the default because it does not jump
// when the system time is changed, which would upset the refill in take.
double Lobby::now() const {
  if (m_clock) return m_clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Refills on demand from the time since the last call, so no timer is needed. With a burst of 1000
// and 100 a second, an empty bucket asked 0.05 seconds later holds 5 tokens. The time stamp moves
// on a refusal too, because the part refill is already in the count.
bool Lobby::take(Bucket& b, double burst, double perSecond, double t) {
  if (b.tokens < 0.0) {
    b.tokens = burst;
    b.at = t;
  }
  b.tokens = std::min(burst, b.tokens + (t - b.at) * perSecond);
  b.at = t;
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

// Null for an unknown player and for one still waiting. The room owns the referee, so the pointer
// must not be kept past the room's end.
const Referee* Lobby::refereeOf(const std::string& name) const {
  auto it = m_players.find(name);
  return it == m_players.end() ? nullptr : it->second.referee.get();
}

// A name becomes the last level of a topic, so the allowed set leaves out the separator and the
// wildcards of MQTT. 32 characters pass, 33 do not.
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

// Both players of a room have an opponent set, hence the halving: four paired players and one
// waiting give 4 / 2 = 2 rooms.
size_t Lobby::roomCount() const {
  size_t n = 0;
  for (const auto& p : m_players) n += p.second.opponent.empty() ? 0 : 1;
  return n / 2;
}

// Topics that give no usable player name are all logged under "?", so they share one bucket.
void Lobby::refuse(const std::string& who, const std::string& why) {
  if (!m_log) return;
  // One account's refusals are logged up to a burst, then one a second, with a count of the rest.
  Bucket& b = m_logBuckets[who];
  const double t = now();
  if (!take(b, m_fLogBurst, 1.0, t)) {
    ++b.dropped;
    return;
  }
  // The count of skipped lines goes out just before the first line that passes again, then starts
  // over.
  if (b.dropped) {
    m_log(std::to_string(b.dropped) + " more refusals of frames from " + who + " were not logged");
    b.dropped = 0;
  }
  m_log("refused a frame from " + who + ": " + why);
}

// A frame that fails a check returns before any room, queue or invitation changes. The checks run
// from cheap to costly, so the JSON is parsed only after topic, name, rate and size have passed.
std::vector<Outgoing> Lobby::onUplink(const std::string& topic, const std::string& payload) {
  std::vector<Outgoing> out;
  const std::string prefix = m_root + "/up/";
  if (topic.compare(0, prefix.size(), prefix) != 0) {
    refuse("?", "not an uplink topic");
    return out;
  }
  const std::string name = topic.substr(prefix.size());
  if (!validName(name) || name == "lobby") {
    refuse("?", "not a player's uplink");
    return out;
  }
  // Compared byte for byte so that it is known before any parsing. An offline command spelled
  // otherwise, with spaces or a sequence number, counts against the rate like other frames.
  const bool goodbye = payload == "{\"command\":\"offline\"}";
  {
    // A flood is dropped before it is read; the last will always gets through.
    Bucket& b = m_frameBuckets[name];
    const double t = now();
    if (!goodbye && !take(b, m_fBurst, m_fPerSecond, t)) {
      ++b.dropped;
      // One note in ten seconds at most. lastNote starts far in the past, so the first drop is
      // noted at once; the count is not reset here and is a running total.
      if (m_log && t - b.lastNote >= 10.0) {
        m_log("dropping frames from " + name + " over its rate (" + std::to_string(b.dropped) + " so far)");
        b.lastNote = t;
      }
      return out;
    }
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
  // On a non-const value the lookup yields null for a missing key, so the one isString test covers
  // both an absent and a mistyped command.
  const Json::Value& command = frame["command"];
  if (!command.isString()) {
    refuse(name, "no command");
    return out;
  }
  // The game's transport numbers its frames; a number seen before is a frame delivered again. A
  // connection starts with a hello, from which its run's numbers count (a second run of the game
  // on the account numbers from its own start).
  const std::string cmd = lower(command.asString());
  const Json::Value& seq = frame["seq"];
  // The number is optional; a frame without one skips the duplicate check.
  if (!seq.isNull()) {
    if (!seq.isUInt64()) {
      refuse(name, "a bad sequence number");
      return out;
    }
    // An account not seen before starts at 0, so its first number must be at least 1 unless it
    // comes with a hello. After 57, a hello numbered 1 sets the mark back to 1; then 2 passes and
    // a second 2 is refused.
    uint64_t& last = m_lastSeq[name];
    if (cmd != "hello" && seq.asUInt64() <= last) {
      refuse(name, "delivered again (sequence " + std::to_string(seq.asUInt64()) + ")");
      return out;
    }
    last = seq.asUInt64();
  }
  // Done before the command is looked at, so even an unknown command shows that the player is
  // connected.
  if (cmd != "offline") m_online.insert(name);
  if (cmd == "startmatch" || cmd == "startmatch4ball") {
    join(name, cmd == "startmatch" ? 3 : 4, out);
  } else if (cmd == "sendmessage") {
    const Json::Value& text = frame["ret_msg"];
    if (!text.isString()) {
      refuse(name, "a message without text");
      return out;
    }
    sendMessage(name, text.asString(), out);
  } else if (cmd == "gamestart") {
    auto it = m_players.find(name);
    // Ignored outside a room and when sent again, so the start is announced once.
    if (it == m_players.end() || it->second.opponent.empty() || it->second.started) return out;
    it->second.started = true;
    saveRecord(name, out);
    const std::string opp = it->second.opponent;
    // The first gamestart of a room is only saved; the second finds both flags set, tells the
    // referee and then both games. The lookup relies on both players of a room being in m_players.
    if (m_players[opp].started) {
      if (it->second.referee) it->second.referee->bothStarted();
      const std::string e = compact(roomEvent("gamestart"));
      sendRoomEvent(name, e, out);
      sendRoomEvent(opp, e, out);
    }
  } else if (cmd == "leavematch") {
    // It also withdraws the invitations the player sent (a host's cancel of the wait for the answer).
    for (auto& pending : m_invites) pending.second.erase(name);
    leave(name, true, out);
  } else if (cmd == "offline") {  // the broker's last will, or a clean goodbye
    // No confirmation here, as the player is gone. Only invitations addressed to it are dropped
    // below; those it sent are checked when someone answers them.
    leave(name, false, out);
    m_online.erase(name);
    m_invites.erase(name);
  } else if (cmd == "invite" || cmd == "acceptinvite" || cmd == "declineinvite") {
    const Json::Value& who = frame[cmd == "invite" ? "to" : "from"];
    if (!who.isString()) {
      refuse(name, "an invitation without a player");
      return out;
    }
    if (cmd == "invite") {
      const Json::Value& k = frame["kind"];
      // Only the integer 4 asks for four balls; a missing kind, another number or the string "4"
      // all give 3.
      invite(name, who.asString(), k.isInt() && k.asInt() == 4 ? 4 : 3, out);
    } else {
      answerInvite(name, who.asString(), cmd == "acceptinvite", out);
    }
  } else if (cmd == "hello") {
    // A run of the game names itself on each connection. A second run on the account takes the
    // session over at the broker; when the first connects again (taking it back), it is told to
    // stop, once, and the second keeps the account.
    const Json::Value& id = frame["instance"];
    if (!id.isString() || id.asString().empty() || id.asString().size() > 64) {
      refuse(name, "a hello without its name");
      return out;
    }
    Instances& in = m_instances[name];
    const std::string instance = id.asString();
    // Say run A says hello, then run B: B becomes current and A moves to the ended list. A's next
    // hello ends here, before current is touched, so B keeps the account.
    if (std::find(in.ended.begin(), in.ended.end(), instance) != in.ended.end()) {
      Json::Value e = roomEvent("takenover");
      e["instance"] = instance;
      sendRoomEvent(name, compact(e), out);
      m_goodbyeExpected.insert(name);
      if (m_log) m_log("ended the older of two connections on " + name);
      return out;
    }
    if (!in.current.empty() && in.current != instance) {
      in.ended.push_back(in.current);
      // Keeps the eight latest ended runs, so that one account's list cannot grow without bound.
      if (in.ended.size() > 8) in.ended.erase(in.ended.begin());
    }
    in.current = instance;
  } else if (cmd == "presence") {
    sendPresence(name, out);
  } else if (cmd == "leaderboard") {
    sendLeaderboard(name, out);
  } else {
    refuse(name, "unknown command");
  }
  return out;
}

// Takes the oldest waiting player of the same kind, or lines up if there is none. The old place is
// given up first, so a player can't meet its own name at the front of the queue.
void Lobby::join(const std::string& name, int kind, std::vector<Outgoing>& out) {
  if (m_players.count(name)) leave(name, false, out);  // asking again gives up the old place
  std::deque<std::string>& queue = m_queues[kind];
  if (queue.empty()) {
    Player& p = m_players[name];
    p.kind = kind;
    p.seq = m_nextSeq++;
    queue.push_back(name);
    saveRecord(name, out);
    return;
  }
  // A copy, since pop_front destroys the string in the queue.
  const std::string opp = queue.front();
  queue.pop_front();
  pair(opp, name, kind, out);
}

// Makes a room of two players, from the queue, from an accepted invitation or from a rebuild. The
// first is the one who waited and gets side 0. Both records are queued for publishing before the
// events that tell the games.
void Lobby::pair(const std::string& opp, const std::string& name, int kind, std::vector<Outgoing>& out) {
  Player& them = m_players[opp];
  // A player from the queue keeps its arrival number; after an accepted invitation the entry is
  // new and its number still 0. Either way the waiting player's number is the lower one, from
  // which finishRestore works out the sides.
  if (them.seq == 0) them.seq = m_nextSeq++;
  them.kind = kind;
  // Adding this entry leaves `them` valid, because a std::map does not move its elements.
  Player& me = m_players[name];
  me.kind = kind;
  me.seq = m_nextSeq++;
  me.opponent = opp;
  me.side = 1;
  // One referee for both players, so that it sees the messages of both sides.
  me.referee = std::make_shared<Referee>(kind);
  them.opponent = name;
  them.side = 0;
  them.referee = me.referee;
  // Invitations waiting for either player lapse now. Those they sent stay listed, but answerInvite
  // turns them down while the sender plays.
  m_invites.erase(name);
  m_invites.erase(opp);
  saveRecord(opp, out);
  saveRecord(name, out);
  // Who hosts (and so breaks the first game): the weaker record of this kind, by wins, then by
  // losses (more hosts), then the lower rating, then the one who waited. Exactly one of the two.
  const PlayerRecord rOpp = m_pRecords ? m_pRecords->get(opp) : PlayerRecord();
  const PlayerRecord rMe = m_pRecords ? m_pRecords->get(name) : PlayerRecord();
  bool oppHosts = true;
  if (rOpp.wins(kind) != rMe.wins(kind)) {
    oppHosts = rOpp.wins(kind) < rMe.wins(kind);
  } else if (rOpp.losses(kind) != rMe.losses(kind)) {
    oppHosts = rOpp.losses(kind) > rMe.losses(kind);
  } else if (rOpp.rating != rMe.rating) {
    oppHosts = rOpp.rating < rMe.rating;
  }
  for (const auto& side : {std::make_pair(opp, name), std::make_pair(name, opp)}) {
    Json::Value my = roomEvent("setmy");
    my["name"] = side.first;
    my["realname"] = side.first;
    my["id"] = side.first;
    addRecord(side.first, kind, my);
    // For the one who waited this is oppHosts, for the other its opposite, so exactly one side
    // gets true.
    my["host"] = (side.first == opp) == oppHosts;
    sendRoomEvent(side.first, compact(my), out);
    Json::Value other = roomEvent("setopp");
    other["name"] = side.second;
    addRecord(side.second, kind, other);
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

// Gives up a place of either sort. A waiting player just leaves the line; a paired one takes the
// whole room down, and the opponent is told but not queued again. A player without a place gets
// only the confirmation, if asked for.
void Lobby::leave(const std::string& name, bool confirm, std::vector<Outgoing>& out) {
  auto it = m_players.find(name);
  if (it != m_players.end()) {
    const std::string opp = it->second.opponent;
    if (opp.empty()) {
      removeFromQueue(name);
    } else {
      // Leaving a game under way loses it; the result is kept before anyone hears of the leave.
      if (it->second.referee && it->second.referee->onLeave(it->second.side) >= 0)
        countResult(opp, name, it->second.kind);
      m_players.erase(opp);
      eraseRecord(opp, out);
      sendRoomEvent(opp, compact(roomEvent("oppout")), out);
    }
    m_players.erase(name);
    eraseRecord(name, out);
  }
  if (confirm) sendRoomEvent(name, compact(roomEvent("myoutend")), out);
}

// Fills the same five fields for setmy, setopp and the leaderboard. Ratings are rounded to the
// nearest whole number, so 1499.5 goes out as 1500.
void Lobby::addRecord(const std::string& name, int kind, Json::Value& into) const {
  (void)kind;
  const PlayerRecord r = m_pRecords ? m_pRecords->get(name) : PlayerRecord();
  into["win3"] = r.win3;
  into["lose3"] = r.lose3;
  into["win4"] = r.win4;
  into["lose4"] = r.lose4;
  into["rating"] = static_cast<int>(std::lround(r.rating));
}

void Lobby::countResult(const std::string& winner, const std::string& loser, int kind) {
  if (!m_pRecords) return;
  // The counter goes up even when the store does not keep the result, so an id is not used twice
  // in a run. The third game's id ends in "-3".
  const std::string id = m_strRunId + "-" + std::to_string(++m_nGames);
  if (!m_pRecords->record(id, kind, winner, loser)) {
    if (m_log) m_log("could not keep the result of " + winner + " against " + loser);
    return;
  }
  if (m_log) {
    // Read after the result was recorded, so the log shows the ratings the store holds now.
    const PlayerRecord w = m_pRecords->get(winner);
    const PlayerRecord l = m_pRecords->get(loser);
    char line[200];
    std::snprintf(line, sizeof line, "result %s: %s beat %s (%d-ball), ratings %.0f and %.0f", id.c_str(),
                  winner.c_str(), loser.c_str(), kind, w.rating, l.rating);
    m_log(line);
  }
}

// Passes a message to the opponent as the referee's verdict allows: unchanged, replaced, dropped,
// or ending the room. A room without a referee forwards the text as it is.
void Lobby::sendMessage(const std::string& name, const std::string& text, std::vector<Outgoing>& out) {
  auto it = m_players.find(name);
  // Outside a room a message has no one to go to; the sender learns of its room's end by events.
  if (it == m_players.end() || it->second.opponent.empty()) return;
  Player& me = it->second;
  const std::string opp = me.opponent;
  if (!me.referee) {
    sendEvent(opp, "onmessage", text, out);
    return;
  }
  // Its own share keeps the referee alive to the end of this call, even when the verdict erases
  // both players.
  std::shared_ptr<Referee> referee = me.referee;
  // The referee's counters run over its whole life, so only the growth during this message is
  // added to the lobby's totals: 7 before and 8 after adds 1.
  const uint64_t shots = referee->shotsRefereed();
  const uint64_t ends = referee->turnEndsPassed();
  Verdict v = referee->onMessage(me.side, text);
  m_nShotsRefereed += referee->shotsRefereed() - shots;
  m_nTurnEndsPassed += referee->turnEndsPassed() - ends;
  switch (v.kind) {
    case Verdict::Foul:
      // foul erases both players and leaves `me` dangling, so nothing may follow it but the
      // return.
      foul(name, v.reason, out);
      return;
    case Verdict::NoContest:
      if (m_log) m_log("referee: no contest between " + name + " and " + opp + ": " + v.reason);
      // Nobody wins here: both games hear the same event and no result is counted. The list holds
      // copies of the names, so they outlive the erased entries.
      for (const std::string& who : {name, opp}) {
        sendRoomEvent(who, compact(roomEvent("disconroom")), out);
        m_players.erase(who);
        eraseRecord(who, out);
      }
      return;
    case Verdict::Drop:
      return;
    case Verdict::Replace:
    case Verdict::Forward:
      break;
  }
  std::string forward = v.kind == Verdict::Replace ? v.text : text;
  // A game's own record of itself is the lobby's: whatever the sender claims, the opponent hears
  // the server's numbers, and a country of two or three letters or none.
  Json::Value m;
  if (Referee::readObject(text, m) && m["command"].isString() && lower(m["command"].asString()) == "sendsavedata") {
    // Built from scratch with the known fields only, so extra ones from the sender do not reach
    // the opponent.
    Json::Value fixed(Json::objectValue);
    fixed["command"] = m["command"];
    const PlayerRecord r = m_pRecords ? m_pRecords->get(name) : PlayerRecord();
    if (m_pRecords) {
      fixed["win3"] = r.win3;
      fixed["lose3"] = r.lose3;
      fixed["win4"] = r.win4;
      fixed["lose4"] = r.lose4;
    } else {
      // With no store to ask, the sender's own integers pass and anything else becomes 0.
      for (const char* k : {"win3", "lose3", "win4", "lose4"}) fixed[k] = m[k].isInt() ? m[k].asInt() : 0;
    }
    fixed["ver"] = m["ver"].isInt() ? m["ver"].asInt() : 0;
    std::string country = m["country"].isString() ? m["country"].asString() : std::string();
    // "DE" and "DEU" pass; "D1" and "DEUX" are sent on as an empty country.
    const bool letters = (country.size() == 2 || country.size() == 3) &&
                         std::all_of(country.begin(), country.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    fixed["country"] = letters ? country : std::string();
    forward = compact(fixed);
  }
  // The winner is a side number. If side 1 sends the message and the winner is 0, the opponent has
  // won. A negative number means the game is not decided.
  if (v.winner >= 0) {
    const bool iWon = v.winner == me.side;
    countResult(iWon ? name : opp, iWon ? opp : name, me.kind);
  }
  sendEvent(opp, "onmessage", forward, out);
}

// Ends the room against the player who broke the rules. The opponent's name and the kind are
// copied first because the entries holding them are erased below. The caller has already checked
// that the player is in a room.
void Lobby::foul(const std::string& name, const std::string& reason, std::vector<Outgoing>& out) {
  auto it = m_players.find(name);
  if (it == m_players.end()) return;
  const std::string opp = it->second.opponent;
  const int kind = it->second.kind;
  ++m_nFouls;
  if (m_log) m_log("referee: ended the match of " + name + " against " + opp + ": " + name + " " + reason);
  if (it->second.referee && it->second.referee->onLeave(it->second.side) >= 0) countResult(opp, name, kind);
  // The cheater's room ends as a broken one; its game hears why first.
  sendEvent(name, "onerror", "The lobby ended the match: your game " + reason + ".", out);
  sendRoomEvent(name, compact(roomEvent("disconroom")), out);
  m_players.erase(opp);
  eraseRecord(opp, out);
  sendRoomEvent(opp, compact(roomEvent("oppout")), out);
  m_players.erase(name);
  eraseRecord(name, out);
}

// Touches presence and the invitations waiting for the player, not its place; a room ends through
// the offline command in onUplink.
void Lobby::setPresence(const std::string& name, bool online) {
  if (online) {
    m_online.insert(name);
  } else {
    m_online.erase(name);
    m_invites.erase(name);
  }
}

bool Lobby::expectedGoodbye(const std::string& name) { return m_goodbyeExpected.erase(name) > 0; }

void Lobby::setAccounts(std::set<std::string> names) {
  m_accounts = std::move(names);
  // Tells an empty list of accounts, where nobody may be invited, from a list never given, where
  // any well-formed name may.
  m_bAccountsKnown = true;
}

// A place in a queue or room counts before presence, so a player restored from a record shows as
// waiting or playing even before a frame from it arrives.
std::string Lobby::stateOf(const std::string& name) const {
  auto it = m_players.find(name);
  if (it != m_players.end()) return it->second.opponent.empty() ? "waiting" : "playing";
  return m_online.count(name) ? "free" : "offline";
}

// The event goes to `to`, while its "to" field carries `about`, the other player of the
// invitation.
void Lobby::inviteResult(const std::string& to, const std::string& about, const char* result,
                         std::vector<Outgoing>& out) const {
  Json::Value e = roomEvent("inviteresult");
  e["to"] = about;
  e["result"] = result;
  sendRoomEvent(to, compact(e), out);
}

// Answers the inviter in every case, with the reason or with "sent". A player waiting in line can
// be invited; only one in a room is busy.
void Lobby::invite(const std::string& from, const std::string& to, int kind, std::vector<Outgoing>& out) {
  const bool known = validName(to) && to != m_ownName && (m_bAccountsKnown ? m_accounts.count(to) > 0 : true);
  if (!known || to == from) {
    inviteResult(from, to, to == from ? "self" : "unknown", out);
    return;
  }
  const std::string state = stateOf(to);
  if (state == "offline") {
    inviteResult(from, to, "offline", out);
    return;
  }
  if (state == "playing" || stateOf(from) == "playing") {
    inviteResult(from, to, "busy", out);
    return;
  }
  std::map<std::string, int>& pending = m_invites[to];
  // The limit holds for new inviters only. With 20 waiting, a further player is told "busy", but
  // one of the 20 can ask again and change the kind.
  if (!pending.count(from) && pending.size() >= kMaxInvites) {
    inviteResult(from, to, "busy", out);
    return;
  }
  pending[from] = kind;
  inviteResult(from, to, "sent", out);
  // The invited game hears of it as a phone's service tells of an invitation; who and which game
  // come along for the host's own pages.
  Json::Value detail(Json::objectValue);
  detail["from"] = from;
  detail["kind"] = kind;
  sendEvent(to, "googleinviteed", compact(detail), out);
}

// An invitation is used up by either answer, so answering it a second time gives "gone".
void Lobby::answerInvite(const std::string& name, const std::string& from, bool accept, std::vector<Outgoing>& out) {
  auto it = m_invites.find(name);
  // The empty iterator only fills the gap when nobody invited this player; the next test looks at
  // `it` first and does not compare it.
  auto inv = it == m_invites.end() ? std::map<std::string, int>::iterator() : it->second.find(from);
  if (it == m_invites.end() || inv == it->second.end()) {
    inviteResult(name, from, "gone", out);
    return;
  }
  const int kind = inv->second;
  it->second.erase(inv);
  if (!accept) {
    inviteResult(from, name, "declined", out);
    return;
  }
  // Checked again because either player's state may have changed since the invitation was sent.
  if (stateOf(from) == "offline" || stateOf(from) == "playing" || stateOf(name) == "playing") {
    inviteResult(name, from, "gone", out);
    return;
  }
  // Both leave any line they stood in; the one who invited is the one who waited.
  for (const std::string& who : {from, name}) {
    if (m_players.count(who)) {
      // Players in a room were turned away above, so only places in line are left to give up.
      // Their retained records need no clearing, as pair overwrites both on the same topics.
      removeFromQueue(who);
      m_players.erase(who);
    }
  }
  inviteResult(from, name, "accepted", out);
  pair(from, name, kind, out);
}

// Lists the others in name order up to the limit: with 250 others connected, the first 200 are
// sent.
void Lobby::sendPresence(const std::string& name, std::vector<Outgoing>& out) const {
  Json::Value e = roomEvent("presence");
  Json::Value list(Json::arrayValue);
  for (const std::string& other : m_online) {
    if (other == name || list.size() >= kMaxPresence) continue;
    Json::Value p(Json::objectValue);
    p["name"] = other;
    p["state"] = stateOf(other);
    list.append(p);
  }
  e["players"] = list;
  sendRoomEvent(name, compact(e), out);
}

// Sends the best players together with the asker's own place and record. Without a store the list
// is empty and the place is 0.
void Lobby::sendLeaderboard(const std::string& name, std::vector<Outgoing>& out) const {
  Json::Value e = roomEvent("leaderboard");
  Json::Value list(Json::arrayValue);
  if (m_pRecords) {
    for (const auto& entry : m_pRecords->top(kLeaderboardSize)) {
      Json::Value p(Json::objectValue);
      p["name"] = entry.first;
      p["rating"] = static_cast<int>(std::lround(entry.second.rating));
      p["win3"] = entry.second.win3;
      p["lose3"] = entry.second.lose3;
      p["win4"] = entry.second.win4;
      p["lose4"] = entry.second.lose4;
      list.append(p);
    }
  }
  e["top"] = list;
  e["place"] = m_pRecords ? m_pRecords->place(name) : 0;
  addRecord(name, 0, e);
  sendRoomEvent(name, compact(e), out);
}

// Looks through the queues of all kinds, so the caller need not know the kind. A name that is not
// there changes nothing, and the others keep their order.
void Lobby::removeFromQueue(const std::string& name) {
  for (auto& q : m_queues) {
    auto& names = q.second;
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
  }
}

// The player must already be in m_players, or at() throws. The side is not stored, since the
// arrival numbers give it back; a record without "opp" is read back as a waiting player.
void Lobby::saveRecord(const std::string& name, std::vector<Outgoing>& out) const {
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

// The event is itself JSON but travels as a string in ret_msg, so the game parses twice.
void Lobby::sendRoomEvent(const std::string& to, const std::string& roomEventJson, std::vector<Outgoing>& out) const {
  sendEvent(to, "onsetdata", roomEventJson, out);
}

void Lobby::sendEvent(const std::string& to, const std::string& command, const std::string& retMsg,
                      std::vector<Outgoing>& out) const {
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = "0";
  e["ret_msg"] = retMsg;
  // Not retained, so the broker does not hand an old event to a later connection.
  out.push_back({m_root + "/down/" + to, compact(e), false});
}

// Takes each record as it comes, in any order; whether two records match is left to finishRestore.
// An empty payload is a cleared record and is skipped.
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
  Player& p = m_players[name];
  p.kind = kind;
  p.seq = r["seq"].asUInt64();
  p.opponent = r["opp"].isString() ? r["opp"].asString() : std::string();
  p.started = r["started"].isBool() && r["started"].asBool();
  // New arrivals must be numbered after all restored ones: after a record with 7 the next number
  // is at least 8.
  m_nextSeq = std::max(m_nextSeq, p.seq + 1);
}

// Works in a fixed order: broken rooms go first, so that referees are given only to matching
// pairs, and the waiting players line up last.
std::vector<Outgoing> Lobby::finishRestore() {
  std::vector<Outgoing> out;
  std::vector<std::string> broken;
  for (const auto& entry : m_players) {
    const Player& p = entry.second;
    if (p.opponent.empty()) continue;
    auto opp = m_players.find(p.opponent);
    // Both halves must name each other and agree on the kind. If A names B but B's record says it
    // is waiting, A's room is ended and B stays in line. Names are collected first because erasing
    // inside this loop would break it.
    if (opp == m_players.end() || opp->second.opponent != entry.first || opp->second.kind != p.kind)
      broken.push_back(entry.first);
  }
  for (const std::string& name : broken) {
    if (m_log) m_log("room of " + name + " could not be rebuilt; ending it");
    m_players.erase(name);
    eraseRecord(name, out);
    sendRoomEvent(name, compact(roomEvent("disconroom")), out);
  }
  // A rebuilt room's referee does not know the table: it judges again from the next opening.
  for (auto& entry : m_players) {
    Player& p = entry.second;
    // The first half of a room sets up both, so the second is skipped here.
    if (p.opponent.empty() || p.referee) continue;
    Player& q = m_players[p.opponent];
    // With numbers 4 and 9 the player with 4 waited and gets side 0, as pair had it.
    p.side = p.seq < q.seq ? 0 : 1;
    q.side = p.side ^ 1;
    p.referee = std::make_shared<Referee>(p.kind, true);
    q.referee = p.referee;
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
    // Erased first so that join sees a newcomer; otherwise it would treat this as giving up a
    // place and publish a cleared record.
    m_players.erase(name);
    join(name, kind, out);
  }
  std::ostringstream line;
  line << "rebuilt " << roomCount() << " rooms and " << waitingCount() << " waiting players";
  if (m_log) m_log(line.str());
  return out;
}

// Rooms end here without a result or a message, and each referee goes with the last player that
// shares it.
void Lobby::clear() {
  m_players.clear();
  m_queues.clear();
}

}  // namespace lobby
