// ferrolin-lobby: pairs online players and carries their messages through the broker.
//
//   ferrolin-lobby --port PORT --password-file FILE [--host HOST] [--name lobby] [--root carom]
//                  [--max-frame BYTES] [--state-dir DIR] [--rate N] [--burst N] [--accounts FILE]
//                  [--client-id ID] [--cluster] [--postgres CONNINFO]
//
// --accounts is the broker's password file: the names in it are the players that can be invited.
// The records of players and games are in DIR/records.sqlite (without --state-dir, in the folder
// $STATE_DIRECTORY names, as systemd sets it, or else in memory for this run only). Each account may send a burst of
// --burst frames (1000), then --rate a second (100); frames past that are dropped unread.
//
// The password is the first line of FILE (scripts/online writes it). The lobby keeps one persistent
// broker session, so uplinks sent while it restarts wait for it, and rebuilds its rooms from the
// retained records at every start. It runs until INT or TERM.
//
// --client-id is the persistent session's id (the name by default). On a clustered broker
// (--cluster, scripts/online-cluster) the id must be one only the lobby knows (scripts/online-cluster
// clientid derives it), and there is no log of notices: players who leave cleanly say so
// themselves (the transport's goodbye), and any frame tells the lobby who is online. --postgres keeps
// the records in that PostgreSQL database (a libpq connection string) instead of DIR/records.sqlite;
// the lobby makes the schema, or brings it up to date, at start.
#include <mosquitto.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Lobby.h"

namespace {

// What the players' transport leaves as its last will.
const char kWill[] = "{\"command\":\"offline\"}";
constexpr std::chrono::milliseconds kWillDelay(1000);
// The broker's log of notices, as a topic (config/mosquitto/mosquitto.conf: log_dest topic).
const char kBrokerNotices[] = "$SYS/broker/log/N";

// "1798672483: New client connected from 127.0.0.1:53966 as alice (p2, c1, k60, u'alice')." is a
// player online (the client id is the account). The account, or "" for any other notice.
std::string connectedAs(const std::string& notice) {
  static const std::string head = "New client connected from ";
  const size_t at = notice.find(head);
  if (at == std::string::npos) return std::string();
  const size_t as = notice.find(" as ", at + head.size());
  if (as == std::string::npos) return std::string();
  const size_t end = notice.find(' ', as + 4);
  const std::string name = notice.substr(as + 4, end == std::string::npos ? std::string::npos : end - as - 4);
  return lobby::Lobby::validName(name) ? name : std::string();
}

// "1798672483: Client alice disconnected." is a client that said goodbye (DISCONNECT): the broker
// sends no will for it. The account, or "" for any other notice.
std::string cleanlyDisconnected(const std::string& notice) {
  static const std::string head = ": Client ";
  static const std::string tail = " disconnected.";
  const size_t at = notice.find(head);
  if (at == std::string::npos || notice.size() < tail.size() ||
      notice.compare(notice.size() - tail.size(), tail.size(), tail) != 0)
    return std::string();
  const size_t from = at + head.size();
  const size_t to = notice.size() - tail.size();
  if (to <= from) return std::string();
  const std::string name = notice.substr(from, to - from);
  return lobby::Lobby::validName(name) ? name : std::string();
}

void logLine(const std::string& line) {
  std::fprintf(stderr, "lobby: %s\n", line.c_str());
  std::fflush(stderr);
}

struct Service {
  lobby::Lobby rules;
  mosquitto* client = nullptr;
  std::mutex lock;  // the network thread and the will timer of the main thread share everything here
  std::string ownName;
  bool notices = true;              // the broker publishes its notices (one Mosquitto does, a cluster does not)
  std::atomic<int> connections{0};  // the broker accepted the session this often
  int uplinkMid = -1;               // the uplink subscription's message id
  bool announceAgain = false;       // say "connected again" when it is acknowledged
  bool restoring = true;
  bool restoredOnce = false;
  std::vector<std::pair<std::string, std::string>> held;  // uplinks that came before the records
  // Last wills wait a moment: a broker that shuts down sends every client's will, then cuts our
  // link too; those wills tell of the broker, not of players who left, and must not end rooms.
  struct Will {
    std::chrono::steady_clock::time_point due;
    std::string topic;
    std::string payload;
  };
  std::vector<Will> wills;

  explicit Service(lobby::Lobby r) : rules(std::move(r)) {}

  void publish(const std::vector<lobby::Outgoing>& out) {
    for (const lobby::Outgoing& o : out) {
      const int rc = mosquitto_publish(client, nullptr, o.topic.c_str(), static_cast<int>(o.payload.size()),
                                       o.payload.data(), 1, o.retain);
      if (rc != MOSQ_ERR_SUCCESS) logLine("publish to " + o.topic + " failed: " + mosquitto_strerror(rc));
    }
  }
};

void onConnect(mosquitto* m, void* self, int rc) {
  auto* s = static_cast<Service*>(self);
  if (rc != 0) {
    logLine(std::string("broker refused the connection: ") + mosquitto_connack_string(rc));
    return;
  }
  ++s->connections;
  std::lock_guard<std::mutex> g(s->lock);
  // Subscriptions are made again at every connection: a restarted broker has none.
  mosquitto_subscribe(m, &s->uplinkMid, s->rules.uplinkFilter().c_str(), 1);
  // The broker's notices tell of clean disconnects, which leave no last will.
  if (s->notices) mosquitto_subscribe(m, nullptr, kBrokerNotices, 0);
  if (!s->restoredOnce) {
    // The retained records come on this subscription, then our own sync marker behind them.
    s->restoring = true;
    mosquitto_subscribe(m, nullptr, s->rules.recordFilter().c_str(), 1);
    mosquitto_subscribe(m, nullptr, s->rules.syncTopic().c_str(), 1);
    mosquitto_publish(m, nullptr, s->rules.syncTopic().c_str(), 4, "sync", 1, false);
  } else {
    s->announceAgain = true;  // once the broker holds the subscription again (onSubscribe)
  }
}

void onSubscribe(mosquitto*, void* self, int mid, int, const int*) {
  auto* s = static_cast<Service*>(self);
  std::lock_guard<std::mutex> g(s->lock);
  if (mid != s->uplinkMid || !s->announceAgain) return;
  s->announceAgain = false;
  logLine("connected again");
}

void onConnectFlags(mosquitto* m, void* self, int rc, int flags) {
  auto* s = static_cast<Service*>(self);
  if (rc == 0 && !(flags & 1) && s->restoredOnce) {
    // No session survived: the broker restarted, every player's link was cut and the rooms with them.
    std::lock_guard<std::mutex> g(s->lock);
    if (s->rules.roomCount() || s->rules.waitingCount()) logLine("broker lost its sessions; all rooms ended");
    s->rules.clear();
  }
  onConnect(m, self, rc);
}

void onDisconnect(mosquitto*, void* self, int) {
  auto* s = static_cast<Service*>(self);
  std::lock_guard<std::mutex> g(s->lock);
  s->wills.clear();
}

// Called every tenth of a second on the main thread.
void applyDueWills(Service& s) {
  std::lock_guard<std::mutex> g(s.lock);
  const auto now = std::chrono::steady_clock::now();
  std::vector<Service::Will> later;
  for (Service::Will& w : s.wills) {
    if (w.due <= now) {
      s.publish(s.rules.onUplink(w.topic, w.payload));
    } else {
      later.push_back(std::move(w));
    }
  }
  s.wills.swap(later);
}

void onMessage(mosquitto* m, void* self, const mosquitto_message* msg) {
  auto* s = static_cast<Service*>(self);
  const std::string topic = msg->topic ? msg->topic : "";
  std::string payload;
  if (msg->payload && msg->payloadlen > 0) payload.assign(static_cast<const char*>(msg->payload), msg->payloadlen);
  std::lock_guard<std::mutex> g(s->lock);
  if (topic == kBrokerNotices) {
    const std::string came = connectedAs(payload);
    if (!came.empty() && came != s->ownName) s->rules.setPresence(came, true);
    // A player gone without a word leaves as its will would say, after the same delay.
    const std::string gone = cleanlyDisconnected(payload);
    if (!gone.empty() && gone != s->ownName && !s->restoring && !s->rules.expectedGoodbye(gone))
      s->wills.push_back({std::chrono::steady_clock::now() + kWillDelay,
                          s->rules.uplinkFilter().substr(0, s->rules.uplinkFilter().size() - 1) + gone, kWill});
    return;
  }
  if (topic == s->rules.syncTopic()) {
    if (!s->restoring) return;
    s->restoring = false;
    s->restoredOnce = true;
    mosquitto_unsubscribe(m, nullptr, s->rules.recordFilter().c_str());
    mosquitto_unsubscribe(m, nullptr, s->rules.syncTopic().c_str());
    s->publish(s->rules.finishRestore());
    for (const auto& h : s->held) s->publish(s->rules.onUplink(h.first, h.second));
    s->held.clear();
    logLine("ready");
    return;
  }
  if (topic.rfind(s->rules.recordFilter().substr(0, s->rules.recordFilter().size() - 1), 0) == 0) {
    if (s->restoring) s->rules.restore(topic, payload);
    return;  // our own records echoed back
  }
  if (s->restoring) {
    s->held.emplace_back(topic, std::move(payload));
    return;
  }
  if (payload == kWill) {
    s->wills.push_back({std::chrono::steady_clock::now() + kWillDelay, topic, std::move(payload)});
    return;
  }
  // A player heard from after its will has come back; the will is stale.
  s->wills.erase(
      std::remove_if(s->wills.begin(), s->wills.end(), [&](const Service::Will& w) { return w.topic == topic; }),
      s->wills.end());
  s->publish(s->rules.onUplink(topic, payload));
}

// The link to a clustered broker: run until it drops, then on to the next node after a wait that
// doubles from 0.2 s up to 2 s (at random between half and all of it), back to 0.2 s once a node
// has taken the session. An attempt without an answer within 5 s moves on. The lobby is one client,
// not a crowd: it comes back as soon as it can (an election holds sessions up for some seconds).
void runNetwork(Service& s, const std::vector<std::string>& hosts, size_t at, int port,
                const std::atomic<bool>& stopping) {
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> unit(0.5, 1.0);
  int attempt = 0;
  bool connecting = false;  // the first connection is made already
  while (!stopping.load()) {
    const int accepted = s.connections.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (!connecting ||
        mosquitto_connect_async(s.client, hosts[at % hosts.size()].c_str(), port, 30) == MOSQ_ERR_SUCCESS) {
      while (mosquitto_loop(s.client, 100, 1) == MOSQ_ERR_SUCCESS) {
        if (s.connections.load() == accepted && connecting &&
            (stopping.load() || std::chrono::steady_clock::now() > until))
          break;
      }
      if (s.connections.load() != accepted) attempt = 0;
    }
    connecting = true;
    if (stopping.load()) break;
    ++at;
    const double wait = std::min(2.0, 0.2 * std::pow(2.0, attempt++)) * unit(random);
    for (double waited = 0; waited < wait && !stopping.load(); waited += 0.05) {
      timespec t{0, 50 * 1000 * 1000};
      nanosleep(&t, nullptr);
    }
  }
}

std::string readFirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

int usage() {
  std::fprintf(stderr,
               "usage: ferrolin-lobby --port PORT --password-file FILE [--host HOST] [--name NAME] [--root ROOT]"
               " [--max-frame BYTES] [--state-dir DIR] [--rate N] [--burst N] [--accounts FILE] [--client-id ID]"
               " [--cluster] [--postgres CONNINFO]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", name = "lobby", root = "carom", passwordFile, stateDir, accountsFile, clientId;
  bool clustered = false;
  std::string postgres;
  int port = 0;
  long maxFrame = 16384;
  double rate = 100.0, burst = 1000.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cluster") {
      clustered = true;
      continue;
    }
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    if (a == "--host") {
      host = v;
    } else if (a == "--port") {
      port = std::atoi(v);
    } else if (a == "--name") {
      name = v;
    } else if (a == "--root") {
      root = v;
    } else if (a == "--password-file") {
      passwordFile = v;
    } else if (a == "--max-frame") {
      maxFrame = std::atol(v);
    } else if (a == "--state-dir") {
      stateDir = v;
    } else if (a == "--accounts") {
      accountsFile = v;
    } else if (a == "--rate") {
      rate = std::atof(v);
    } else if (a == "--burst") {
      burst = std::atof(v);
    } else if (a == "--client-id") {
      clientId = v;
    } else if (a == "--postgres") {
      postgres = v;
    } else {
      return usage();
    }
  }
  if (port <= 0 || port > 65535 || passwordFile.empty() || maxFrame <= 0 || !(rate > 0) || !(burst >= 1))
    return usage();
  const std::string password = readFirstLine(passwordFile);
  if (password.empty()) {
    logLine("no password in " + passwordFile);
    return 1;
  }

  // Signals are taken by sigwait below; the network thread started later inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Under systemd the unit's state folder (StateDirectory=) holds the records.
  if (stateDir.empty() && std::getenv("STATE_DIRECTORY")) {
    stateDir = std::getenv("STATE_DIRECTORY");
    stateDir = stateDir.substr(0, stateDir.find(':'));
  }
  lobby::Records records;
  {
    std::string error;
    const std::string file = stateDir.empty() ? std::string() : stateDir + "/records.sqlite";
    if (!stateDir.empty()) mkdir(stateDir.c_str(), 0700);
    if (!postgres.empty()) {
      // Retried while the server starts; the password in the string is never logged.
      for (int attempt = 0; !records.openPostgres(postgres, &error); ++attempt) {
        if (attempt == 50) {
          logLine("cannot open the records in PostgreSQL: " + error);
          return 1;
        }
        timespec t{0, 200 * 1000 * 1000};
        nanosleep(&t, nullptr);
      }
    } else if (!records.open(file, &error)) {
      logLine("cannot open the records " + file + ": " + error);
      return 1;
    }
  }

  mosquitto_lib_init();
  Service service(lobby::Lobby(root, static_cast<size_t>(maxFrame), logLine));
  service.rules.setRecords(&records);
  service.rules.setOwnName(name);
  service.ownName = name;
  service.notices = !clustered;
  if (!accountsFile.empty()) {
    // The broker's password file: "name:hash" lines. Only the names are read.
    std::ifstream f(accountsFile);
    std::set<std::string> accounts;
    for (std::string line; std::getline(f, line);) {
      const std::string account = line.substr(0, line.find(':'));
      if (lobby::Lobby::validName(account) && account != name) accounts.insert(account);
    }
    service.rules.setAccounts(std::move(accounts));
  }
  service.rules.setRateLimits(burst, rate, 1000.0);
  // A persistent session (clean session off) under the fixed client id keeps uplinks for us while
  // the lobby restarts.
  service.client = mosquitto_new(clientId.empty() ? name.c_str() : clientId.c_str(), false, &service);
  if (!service.client) {
    logLine("cannot make a client");
    return 1;
  }
  mosquitto_username_pw_set(service.client, name.c_str(), password.c_str());
  mosquitto_connect_with_flags_callback_set(service.client, onConnectFlags);
  mosquitto_message_callback_set(service.client, onMessage);
  mosquitto_subscribe_callback_set(service.client, onSubscribe);
  mosquitto_disconnect_callback_set(service.client, onDisconnect);
  mosquitto_reconnect_delay_set(service.client, 1, 5, false);
  mosquitto_max_inflight_messages_set(service.client, 100);
  mosquitto_int_option(service.client, MOSQ_OPT_TCP_NODELAY, 1);
  // The first connection is made here, retried until the broker is up; after that the network
  // thread reconnects by itself.
  // --host may list the nodes of a clustered broker ("A,B,C", all on --port): the lobby tries them
  // in turn, now and whenever its link is lost.
  std::vector<std::string> hosts;
  for (size_t from = 0; from <= host.size();) {
    const size_t to = std::min(host.find(',', from), host.size());
    if (to > from) hosts.push_back(host.substr(from, to - from));
    from = to + 1;
  }
  if (hosts.empty()) return usage();
  size_t hostIndex = 0;
  for (;; ++hostIndex) {
    const int rc = mosquitto_connect(service.client, hosts[hostIndex % hosts.size()].c_str(), port, 30);
    if (rc == MOSQ_ERR_SUCCESS) break;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGINT) || sigismember(&pending, SIGTERM)) {
      mosquitto_destroy(service.client);
      return 0;
    }
    static bool said = false;
    if (!said) logLine(std::string("no broker yet (") + mosquitto_strerror(rc) + "); retrying");
    said = true;
    timespec t{0, 200 * 1000 * 1000};
    nanosleep(&t, nullptr);
  }
  std::atomic<bool> stopping{false};
  std::thread network;
  if (hosts.size() == 1) {
    const int rc = mosquitto_loop_start(service.client);
    if (rc != MOSQ_ERR_SUCCESS) {
      logLine(std::string("cannot start the network thread: ") + mosquitto_strerror(rc));
      return 1;
    }
  } else {
    mosquitto_threaded_set(service.client, true);
    network = std::thread([&] { runNetwork(service, hosts, hostIndex, port, stopping); });
  }
  int sig = 0;
  const timespec tick{0, 100 * 1000 * 1000};
  while ((sig = sigtimedwait(&stopSignals, nullptr, &tick)) < 0) applyDueWills(service);
  logLine(std::string("stopping on ") + strsignal(sig));
  stopping = true;
  mosquitto_disconnect(service.client);
  if (network.joinable()) {
    network.join();
  } else {
    mosquitto_loop_stop(service.client, false);
  }
  logLine("refereed " + std::to_string(service.rules.shotsRefereed()) + " shots, passed " +
          std::to_string(service.rules.turnEndsPassed()) + " turn ends, called " +
          std::to_string(service.rules.foulsCalled()) + " fouls");
  mosquitto_destroy(service.client);
  mosquitto_lib_cleanup();
  return 0;
}
