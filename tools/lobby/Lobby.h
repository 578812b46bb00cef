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
#include <string>
#include <vector>

namespace lobby {

struct Outgoing {
  std::string topic;
  std::string payload;
  bool retain = false;
};

class Lobby {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  explicit Lobby(std::string topicRoot = "carom", size_t maxFrameBytes = 16384, LogSink log = {});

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

  std::string uplinkFilter() const { return m_root + "/up/+"; }
  std::string recordFilter() const { return m_root + "/lobby/room/+"; }
  std::string syncTopic() const { return m_root + "/lobby/sync"; }

  size_t waitingCount() const;
  size_t roomCount() const;

  static bool validName(const std::string& name);

 private:
  struct Player {
    int kind = 0;          // 3 or 4 balls
    uint64_t seq = 0;      // arrival order while waiting
    std::string opponent;  // empty while waiting
    bool started = false;  // sent "gamestart"
  };

  void join(const std::string& name, int kind, std::vector<Outgoing>& out);
  void leave(const std::string& name, bool confirm, std::vector<Outgoing>& out);
  void removeFromQueue(const std::string& name);
  void saveRecord(const std::string& name, std::vector<Outgoing>& out) const;
  void eraseRecord(const std::string& name, std::vector<Outgoing>& out) const;
  void sendRoomEvent(const std::string& to, const std::string& roomEventJson, std::vector<Outgoing>& out) const;
  void sendEvent(const std::string& to, const std::string& command, const std::string& retMsg,
                 std::vector<Outgoing>& out) const;
  void refuse(const std::string& who, const std::string& why) const;

  std::string m_root;
  size_t m_maxFrame;
  LogSink m_log;
  std::map<std::string, Player> m_players;
  std::map<int, std::deque<std::string>> m_queues;  // kind -> names, oldest first
  uint64_t m_nextSeq = 1;
};

}  // namespace lobby
