#pragma once
// The lobby's rules, apart from the network: it pairs players, forwards their messages and ends rooms,
// and says what to publish for each frame it is given. The program around it carries the frames.
//
// Topics under the root (default "carom"): ROOT/up/NAME is what NAME sends, ROOT/down/NAME what NAME
// receives, ROOT/lobby/room/NAME the retained record of NAME's place (waiting or paired), from which a
// restarted lobby rebuilds everything it knew.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Records.h"
#include "Referee.h"

namespace Json {
class Value;
}

namespace lobby {

struct Outgoing {
  std::string topic;
  std::string payload;
  bool retain = false;
};

class Lobby {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  using Clock = std::function<double()>;  // seconds, steady

  explicit Lobby(std::string topicRoot = "carom", size_t maxFrameBytes = 16384, LogSink log = {});

  // The records of decided games and players (not owned); without them nothing is counted and the
  // players' records are not sent.
  void setRecords(Records* records) { m_pRecords = records; }
  // The clock of the rate limits (tests give their own).
  void setClock(Clock clock) { m_clock = std::move(clock); }
  // Each account's frames: a burst of `burst`, then `perSecond`; past that its frames are dropped
  // unread. Refusal log lines of one account: `logBurst`, then one a second.
  void setRateLimits(double burst, double perSecond, double logBurst);

  // One frame from a player's uplink. Oversize and malformed frames are refused (one log line
  // each) and change nothing.
  std::vector<Outgoing> onUplink(const std::string& topic, const std::string& payload);

  // Rebuilding after a restart: every retained room record, then finishRestore(), which drops
  // records that do not fit together (a room whose other half is missing) and says so.
  void restore(const std::string& topic, const std::string& payload);
  std::vector<Outgoing> finishRestore();

  // The broker lost every session (it restarted): every player's link dropped with it, so every
  // room and place in line is gone. Their records went with the broker.
  void clear();

  // Who is connected, as the broker's notices tell (any frame also tells it).
  void setPresence(const std::string& name, bool online);
  // The clean disconnect the broker reports for NAME is the older connection the lobby ended, not a
  // player leaving (true once after each such end).
  bool expectedGoodbye(const std::string& name);
  // The accounts there are; without them any well-formed name may be invited.
  void setAccounts(std::set<std::string> names);
  // The lobby's own account, never a player.
  void setOwnName(std::string name) { m_ownName = std::move(name); }

  std::string uplinkFilter() const { return m_root + "/up/+"; }
  std::string recordFilter() const { return m_root + "/lobby/room/+"; }
  std::string syncTopic() const { return m_root + "/lobby/sync"; }

  size_t waitingCount() const;
  size_t roomCount() const;
  // Shots the referees played and turn ends they let through, over this lobby's life.
  uint64_t shotsRefereed() const { return m_nShotsRefereed; }
  uint64_t turnEndsPassed() const { return m_nTurnEndsPassed; }
  uint64_t foulsCalled() const { return m_nFouls; }
  // The referee of NAME's room, null outside a room (for the tests).
  const Referee* refereeOf(const std::string& name) const;

  static bool validName(const std::string& name);

 private:
  struct Player {
    int kind = 0;                      // 3 or 4 balls
    uint64_t seq = 0;                  // arrival order while waiting
    std::string opponent;              // empty while waiting
    bool started = false;              // sent "gamestart"
    int side = 0;                      // 0 for the one who waited, 1 for the one who came
    std::shared_ptr<Referee> referee;  // shared with the opponent
  };
  // A token bucket per account.
  struct Bucket {
    double tokens = -1.0;  // below 0: not yet filled
    double at = 0.0;
    uint64_t dropped = 0;
    double lastNote = -1e9;
  };

  static constexpr size_t kMaxInvites = 20;  // invitations waiting for one player
  static constexpr unsigned kMaxPresence = 200;
  static constexpr int kLeaderboardSize = 10;

  void join(const std::string& name, int kind, std::vector<Outgoing>& out);
  void pair(const std::string& waiter, const std::string& comer, int kind, std::vector<Outgoing>& out);
  std::string stateOf(const std::string& name) const;
  void invite(const std::string& from, const std::string& to, int kind, std::vector<Outgoing>& out);
  void answerInvite(const std::string& name, const std::string& from, bool accept, std::vector<Outgoing>& out);
  void inviteResult(const std::string& to, const std::string& about, const char* result,
                    std::vector<Outgoing>& out) const;
  void sendPresence(const std::string& name, std::vector<Outgoing>& out) const;
  void sendLeaderboard(const std::string& name, std::vector<Outgoing>& out) const;
  void leave(const std::string& name, bool confirm, std::vector<Outgoing>& out);
  void removeFromQueue(const std::string& name);
  void saveRecord(const std::string& name, std::vector<Outgoing>& out) const;
  void eraseRecord(const std::string& name, std::vector<Outgoing>& out) const;
  void sendRoomEvent(const std::string& to, const std::string& roomEventJson, std::vector<Outgoing>& out) const;
  void sendEvent(const std::string& to, const std::string& command, const std::string& retMsg,
                 std::vector<Outgoing>& out) const;
  void refuse(const std::string& who, const std::string& why);
  void sendMessage(const std::string& name, const std::string& text, std::vector<Outgoing>& out);
  void foul(const std::string& name, const std::string& reason, std::vector<Outgoing>& out);
  void countResult(const std::string& winner, const std::string& loser, int kind);
  void addRecord(const std::string& name, int kind, Json::Value& into) const;
  bool take(Bucket& b, double burst, double perSecond, double now);
  double now() const;

  std::string m_root;
  size_t m_maxFrame;
  LogSink m_log;
  std::map<std::string, Player> m_players;
  std::map<int, std::deque<std::string>> m_queues;  // kind -> names, oldest first
  uint64_t m_nextSeq = 1;
  Records* m_pRecords = nullptr;
  Clock m_clock;
  double m_fBurst = 1000.0;
  double m_fPerSecond = 100.0;
  double m_fLogBurst = 1000.0;
  std::map<std::string, Bucket> m_frameBuckets;
  std::map<std::string, Bucket> m_logBuckets;
  std::map<std::string, uint64_t> m_lastSeq;  // the last sequence number of each account's frames
  std::string m_strRunId;                     // names this lobby's run in the ids of its games
  uint64_t m_nGames = 0;
  uint64_t m_nShotsRefereed = 0;
  uint64_t m_nTurnEndsPassed = 0;
  uint64_t m_nFouls = 0;
  std::set<std::string> m_online;
  std::set<std::string> m_accounts;
  bool m_bAccountsKnown = false;
  std::string m_ownName = "lobby";
  std::map<std::string, std::map<std::string, int>> m_invites;  // invited -> inviter -> kind
  struct Instances {
    std::string current;             // the run of the game holding the account
    std::vector<std::string> ended;  // runs a later one took the account from
  };
  std::map<std::string, Instances> m_instances;
  std::set<std::string> m_goodbyeExpected;
};

}  // namespace lobby
