#pragma once
// A broker and a lobby of our own on a free loopback port, and players that talk through them.
// Shared by the online suites and the load benchmark.
#include <json/json.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/MqttTransport.h"

namespace online {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int freeLoopbackPort();

// Reading the games' logs: a whole file ("" when it cannot be read), how often `what` occurs in
// `text`, its lines, and the balls of a table-log line (what follows "game G shot S turn T kind K").
std::string readFile(const std::string& path);
int count(const std::string& text, const std::string& what);
std::vector<std::string> lines(const std::string& text);
std::string balls(const std::string& line);

// A child process with its output in a log file; killed (TERM, then KILL) when destroyed.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::string& logPath);
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;

  pid_t pid() const { return m_pid; }
  bool running();
  // The exit status (as waitpid gives it) of a process that running() found ended; -1 before.
  int status() const { return m_status; }
  // Waits for the process to end by itself; the exit status as waitpid gives it.
  int wait();
  // Sends the signal and reaps the process; the exit status as waitpid gives it.
  int stop(int signal);

 private:
  pid_t m_pid = -1;
  int m_status = -1;
};

// A private directory with the account files that scripts/online writes, a broker using them and
// the lobby. Player passwords are random per run.
class OnlineServer {
 public:
  // The broker listens on `bind` (a loopback address unless a test made another interface).
  explicit OnlineServer(const std::vector<std::string>& players, const std::string& bind = "127.0.0.1");
  ~OnlineServer();

  void startBroker();
  void stopBroker();
  void startLobby();
  // With more of the lobby's options ("--state-dir", DIR ...).
  void startLobby(const std::vector<std::string>& options);
  // The lobby's exit status as waitpid gives it.
  int stopLobby(int signal);
  // Waits until the lobby's log holds the line this many times.
  bool waitLobbyLine(const std::string& line, int times, milliseconds timeout);

  int port() const { return m_port; }
  const std::string& host() const { return m_host; }
  const std::string& dir() const { return m_dir; }
  std::string password(const std::string& name) const;
  std::string lobbyLog() const;
  bool lobbyRunning() { return m_lobby.running(); }

 private:
  std::string m_dir;
  std::string m_host;
  int m_port = 0;
  Child m_broker;
  Child m_lobby;
};

// The events one player has received, decoded, with waits for the next one of a kind.
struct Event {
  std::string command;  // "onsetdata", "onmessage", "googlelogin"...
  std::string code;     // ret_code
  std::string text;     // ret_msg as sent
  std::string room;     // "setdatacom" of a room event
  Json::Value roomEvent;
};

class Inbox {
 public:
  void push(const std::string& eventJson);
  // The first not yet taken event that satisfies `match`, taken; false on time-out.
  bool take(const std::function<bool(const Event&)>& match, Event& out, milliseconds timeout);
  bool takeRoom(const std::string& room, Event& out, milliseconds timeout);
  bool takeMessage(std::string& text, milliseconds timeout);
  // Every event received so far, taken or not.
  std::vector<Event> all();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cond;
  std::vector<Event> m_events;
  std::vector<bool> m_taken;
};

// A game's online service as the desktop host holds it, with its events collected.
class Player {
 public:
  Player(const OnlineServer& server, const std::string& name, int keepAliveSeconds = 60);
  Player(const std::string& name, const std::string& password, int port, int keepAliveSeconds = 60);

  bool connect(milliseconds timeout = milliseconds(5000));
  // A host command; true when the transport took it.
  bool command(const Json::Value& command);
  bool send(const std::string& messageText);  // "sendmessage"

  const std::string& name() const { return m_name; }
  Inbox& inbox() { return *m_inbox; }
  MqttTransport& transport() { return *m_transport; }

 private:
  std::string m_name;
  std::shared_ptr<Inbox> m_inbox;  // outlives the transport's last callback
  std::unique_ptr<MqttTransport> m_transport;
};

Json::Value cmd(const char* name);

}  // namespace online
