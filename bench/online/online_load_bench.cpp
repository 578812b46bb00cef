// Load on one machine: simulated players in concurrent matches through one broker and one lobby on
// loopback, every message timed from the sender's publish to the opponent's callback.
//
//   online_load_bench [--players 200] [--messages 300] [--rate 50] [--timeout 60] [--per-process 200]
//                     [--cluster 1] [--kill-node S]
//
// --messages is per player, --rate the messages per second each player sends (0: as fast as it can).
// The players are shared among worker processes of at most --per-process each: a client's network
// loop waits with select(), which takes descriptors below 1,024 only (about three a client), so one
// process holds a few hundred clients at most. Delivery times are taken on the monotonic clock, the
// same in every process of the machine. Prints the message rate, the 50th/99th percentile and largest
// delivery time, and the lost messages.
//
// --cluster 1 runs the same load over three broker nodes (scripts/online-cluster) in network
// namespaces of the bench's own (tests/cluster/cluster-net; root only), the players spread over the
// nodes (each given all three, its own first) and the lobby on the third. --kill-node S then kills
// node 1 S seconds into the sending, and the figures are given for the messages sent before, in the
// 30 s after the kill, and later (the players on node 1 lose their rooms: their matches end).
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClusterHarness.h"
#include "OnlineHarness.h"

using namespace online;
using namespace std::chrono_literals;

namespace {

// Sender and receiver live in this one process, so a stamp taken in a sender thread and the
// reading in hear come from the same clock and their difference is a one-way delivery time.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// What one simulated player has heard.
struct Seat {
  std::mutex mutex;
  std::string opponent;
  std::vector<int64_t> latenciesNs;
  std::vector<int64_t> sentAtNs;
  // One below the first number sent, so message 0 counts as in order.
  int64_t lastSeq = -1;
  int64_t outOfOrder = 0;
  std::atomic<int64_t> received{0};
};

void hear(Seat& seat, const std::string& eventJson) {
  Json::Value e;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  if (!reader->parse(eventJson.data(), eventJson.data() + eventJson.size(), &e, &errors)) return;
  const std::string command = e["command"].asString();
  const std::string text = e["ret_msg"].asString();
  if (command == "onsetdata") {
    Json::Value room;
    if (reader->parse(text.data(), text.data() + text.size(), &room, &errors) && room["setdatacom"] == "setopp") {
      std::lock_guard<std::mutex> g(seat.mutex);
      seat.opponent = room["name"].asString();
    }
    return;
  }
  if (command != "onmessage") return;
  long long seq = 0, sentNs = 0;
  // The game's turn-end message carries the same kind of payload; the numbers ride in front.
  if (std::sscanf(text.c_str(), "%lld %lld", &seq, &sentNs) != 2) return;
  const int64_t latency = nowNs() - sentNs;
  std::lock_guard<std::mutex> g(seat.mutex);
  seat.latenciesNs.push_back(latency);
  seat.sentAtNs.push_back(sentNs);
  if (seq <= seat.lastSeq) ++seat.outOfOrder;
  seat.lastSeq = seq;
  seat.received++;
}

// Whole lines and raw bytes over the pipes between the coordinator and its workers.
bool writeAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
bool readAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}
bool writeLine(int fd, const std::string& line) { return writeAll(fd, (line + "\n").data(), line.size() + 1); }
bool readLine(int fd, std::string& line) {
  line.clear();
  for (char c; readAll(fd, &c, 1);) {
    if (c == '\n') return true;
    line += c;
  }
  return false;
}

// One worker process and the two pipes to it.
struct Worker {
  pid_t pid = -1;
  int toWorker = -1;
  int fromWorker = -1;
  int first = 0;  // its players: names[first, first + count)
  int count = 0;
};

// Nearest-rank percentile, nanoseconds in and milliseconds out; an empty list gives 0. With 200
// values and p = 0.99, 0.99 * 199 + 0.5 = 197.51, so element 197 in sorted order is taken.
// nth_element reorders the caller's vector but keeps its contents, so the calls can follow one
// another on the same list.
double percentileMs(std::vector<int64_t>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return static_cast<double>(v[k]) / 1e6;
}

// A worker: its share of the players, driven by the coordinator's lines (see main).
int runWorker(int in, int out, int first, int count, int players, int messages, int rate, Clock::time_point deadline) {
  std::string line;
  if (!readLine(in, line) || line.rfind("port ", 0) != 0) return 1;
  const int port = std::atoi(line.c_str() + 5);
  // On a cluster: the namespace the clients live in, and the nodes (player i starts at node i mod 3).
  if (!readLine(in, line) || line.rfind("net ", 0) != 0) return 1;
  const std::string net = line.substr(4);
  if (net != "-") {
    const int fd = ::open(("/var/run/netns/" + net + "-c").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) return 1;
    ::close(fd);
  }
  std::vector<std::string> names(static_cast<size_t>(count)), passwords(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!readLine(in, line)) return 1;
    const size_t sp = line.find(' ');
    names[static_cast<size_t>(i)] = line.substr(0, sp);
    passwords[static_cast<size_t>(i)] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  std::vector<std::unique_ptr<Seat>> seats;
  std::vector<std::unique_ptr<MqttTransport>> clients;
  for (int i = 0; i < count; ++i) {
    seats.push_back(std::make_unique<Seat>());
    MqttTransport::Options o;
    o.port = port;
    if (net != "-") {
      for (int k = 0; k < 3; ++k) {
        const int node = (first + i + k) % 3 + 1;
        o.servers.push_back({cluster::Cluster::address(node), cluster::Cluster::kMqttPort});
      }
    }
    o.name = names[static_cast<size_t>(i)];
    o.password = passwords[static_cast<size_t>(i)];
    Seat* seat = seats.back().get();
    clients.push_back(std::make_unique<MqttTransport>(o, [seat](const std::string& e) { hear(*seat, e); }));
    clients.back()->start();
  }
  for (auto& c : clients) {
    if (!c->waitConnected(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()))) {
      writeLine(out, "fail " + c->options().name + " did not connect");
      return 1;
    }
  }
  writeLine(out, "connected");
  if (!readLine(in, line) || line != "match") return 1;
  std::string reply;
  for (auto& c : clients) c->handleCommand("{\"command\": \"startmatch\"}", reply);
  for (;;) {
    int paired = 0;
    for (auto& s : seats) {
      std::lock_guard<std::mutex> g(s->mutex);
      paired += !s->opponent.empty();
    }
    if (paired == count) break;
    if (Clock::now() > deadline) {
      writeLine(out, "fail only " + std::to_string(paired) + " of " + std::to_string(count) + " paired");
      return 1;
    }
    std::this_thread::sleep_for(5ms);
  }
  writeLine(out, "paired");
  if (!readLine(in, line) || line.rfind("go ", 0) != 0) return 1;
  const Clock::time_point sendStart{std::chrono::nanoseconds(std::atoll(line.c_str() + 3))};

  // Senders: a few threads, each pacing its share of the players.
  const int threads = std::min(count, 8);
  std::atomic<int64_t> sent{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < threads; ++t) {
    senders.emplace_back([&, t] {
      const std::string pad(120, '.');  // about the size of an aim message
      for (int n = 0; n < messages && Clock::now() < deadline; ++n) {
        for (int i = t; i < count; i += threads) {
          // Players are not in step: each sends at its own phase of the period.
          if (rate > 0)
            std::this_thread::sleep_until(
                sendStart + std::chrono::microseconds((1000000LL * n + 1000000LL * (first + i) / players) / rate));
          Json::Value c(Json::objectValue);
          c["command"] = "sendmessage";
          c["ret_msg"] = std::to_string(n) + " " + std::to_string(nowNs()) + " " + pad;
          Json::StreamWriterBuilder w;
          std::string r;
          if (clients[static_cast<size_t>(i)]->handleCommand(Json::writeString(w, c), r) &&
              r.find("\"0\"") != std::string::npos)
            sent++;
        }
      }
    });
  }
  for (auto& s : senders) s.join();
  writeLine(out, "sent " + std::to_string(sent.load()));
  // Counts on request until the coordinator has them all.
  while (readLine(in, line) && line == "count") {
    int64_t n = 0;
    for (auto& s : seats) n += s->received.load();
    writeLine(out, "received " + std::to_string(n));
  }
  if (line != "end") return 1;
  std::this_thread::sleep_for(500ms);  // anything later (or duplicated) shows up in the counts
  std::vector<int64_t> all;            // pairs: sent at, delivery time
  int64_t outOfOrder = 0;
  for (auto& s : seats) {
    std::lock_guard<std::mutex> g(s->mutex);
    for (size_t k = 0; k < s->latenciesNs.size(); ++k) {
      all.push_back(s->sentAtNs[k]);
      all.push_back(s->latenciesNs[k]);
    }
    outOfOrder += s->outOfOrder;
  }
  writeLine(out, "result " + std::to_string(all.size() / 2) + " " + std::to_string(outOfOrder));
  writeAll(out, all.data(), all.size() * sizeof(int64_t));
  clients.clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int players = 200, messages = 300, rate = 50, timeoutS = 60, perProcess = 200, clustered = 0, killNodeS = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (a == "--players") players = v;
    if (a == "--messages") messages = v;
    if (a == "--rate") rate = v;
    if (a == "--timeout") timeoutS = v;
    if (a == "--per-process") perProcess = v;
    if (a == "--cluster") clustered = v;
    if (a == "--kill-node") killNodeS = v;
  }
  players = std::max(2, std::min(players, 5000)) / 2 * 2;  // bounded, and an even number
  messages = std::max(1, std::min(messages, 100000));
  timeoutS = std::max(5, std::min(timeoutS, 600));
  perProcess = std::max(1, std::min(perProcess, 300));
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutS);

  std::vector<std::string> names;
  for (int i = 0; i < players; ++i) names.push_back("p" + std::to_string(i));

  // The namespaces of a cluster run, made before any thread.
  std::unique_ptr<cluster::Net> net;
  if (clustered) {
    net = std::make_unique<cluster::Net>(cluster::uniqueNetName("lb"));
    if (!net->ok()) {
      std::fprintf(stderr, "no cluster: %s\n", net->error().c_str());
      return 1;
    }
  }
  // The workers first, while this process has no thread of its own yet.
  std::vector<Worker> workers;
  for (int first = 0; first < players; first += perProcess) {
    Worker w;
    w.first = first;
    w.count = std::min(perProcess, players - first);
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
      std::perror("pipe");
      return 1;
    }
    w.pid = ::fork();
    if (w.pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (w.pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      for (const Worker& other : workers) {
        ::close(other.toWorker);
        ::close(other.fromWorker);
      }
      const int rc = runWorker(down[0], up[1], w.first, w.count, players, messages, rate, deadline);
      std::fflush(stdout);
      ::_exit(rc);  // nothing of the coordinator's is torn down here
    }
    ::close(down[0]);
    ::close(up[1]);
    w.toWorker = down[1];
    w.fromWorker = up[0];
    workers.push_back(w);
  }
  auto stopWorkers = [&] {
    for (Worker& w : workers) {
      ::close(w.toWorker);
      ::close(w.fromWorker);
      int status = 0;
      ::waitpid(w.pid, &status, 0);
    }
  };
  // Every worker's next line; false (after saying why) when one fails or says something else.
  auto collect = [&](const std::string& want, std::vector<std::string>* lines = nullptr) {
    for (Worker& w : workers) {
      std::string line;
      if (!readLine(w.fromWorker, line) || line.rfind(want, 0) != 0) {
        std::fprintf(stderr, "worker of players %d..%d: %s\n", w.first, w.first + w.count - 1,
                     line.empty() ? "ended" : line.c_str());
        return false;
      }
      if (lines) lines->push_back(line);
    }
    return true;
  };
  auto tell = [&](const std::string& line) {
    for (Worker& w : workers) writeLine(w.toWorker, line);
  };

  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<cluster::Cluster> nodes;
  Child clusterLobby;
  std::string lobbyLog;
  if (net) {
    if (!net->enterClients()) return 1;
    nodes = std::make_unique<cluster::Cluster>(*net, names);
    for (int node = 1; node <= 3; ++node) nodes->startNode(node);
    if (!nodes->configured() || !nodes->waitReady(60s)) {
      std::fprintf(stderr, "the cluster did not start\n%s", nodes->nodeLog(1).c_str());
      stopWorkers();
      return 1;
    }
    lobbyLog = nodes->dir() + "/lobby.log";
    const std::string hosts =
        cluster::Cluster::address(3) + "," + cluster::Cluster::address(1) + "," + cluster::Cluster::address(2);
    clusterLobby = Child({LOBBY_EXE, "--host", hosts, "--port", std::to_string(cluster::Cluster::kMqttPort),
                          "--password-file", nodes->dir() + "/credentials/lobby", "--client-id",
                          nodes->clientId("lobby", 0), "--accounts", nodes->dir() + "/passwd", "--cluster"},
                         lobbyLog);
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
      std::this_thread::sleep_for(50ms);
      FILE* f = std::fopen(lobbyLog.c_str(), "r");
      char buf[4096] = {0};
      if (f) {
        buf[std::fread(buf, 1, sizeof buf - 1, f)] = 0;
        std::fclose(f);
      }
      ready = std::strstr(buf, "lobby: ready") != nullptr;
    }
    if (!ready) {
      std::fprintf(stderr, "the lobby did not start\n");
      stopWorkers();
      return 1;
    }
  } else {
    server = std::make_unique<OnlineServer>(names);
    server->startBroker();
    server->startLobby();
    if (!server->waitLobbyLine("lobby: ready", 1, 10s)) {
      std::fprintf(stderr, "the lobby did not start\n%s", server->lobbyLog().c_str());
      stopWorkers();
      return 1;
    }
  }
  for (Worker& w : workers) {
    writeLine(w.toWorker, "port " + std::to_string(server ? server->port() : cluster::Cluster::kMqttPort));
    writeLine(w.toWorker, "net " + (net ? net->name() : std::string("-")));
    for (int i = w.first; i < w.first + w.count; ++i)
      writeLine(w.toWorker, names[i] + " " + (server ? server->password(names[i]) : nodes->password(names[i])));
  }
  if (!collect("connected")) {
    stopWorkers();
    return 1;
  }
  const auto matchStart = Clock::now();
  tell("match");
  if (!collect("paired")) {
    stopWorkers();
    return 1;
  }
  const double matchMs = std::chrono::duration<double, std::milli>(Clock::now() - matchStart).count();

  const auto sendStart = Clock::now() + 200ms;  // every worker starts on the same beat
  tell("go " +
       std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(sendStart.time_since_epoch()).count()));
  // Node 1 killed under the load.
  Clock::time_point killedAt = Clock::time_point::max();
  std::thread killer;
  if (nodes && killNodeS >= 0) {
    killedAt = sendStart + std::chrono::seconds(killNodeS);
    killer = std::thread([&] {
      std::this_thread::sleep_until(killedAt);
      nodes->killNode(1);
      std::fprintf(stderr, "node 1 killed\n");
    });
  }
  std::vector<std::string> sentLines;
  if (!collect("sent ", &sentLines)) {
    stopWorkers();
    return 1;
  }
  const auto sendEnd = Clock::now();
  int64_t sent = 0;
  for (const std::string& l : sentLines) sent += std::atoll(l.c_str() + 5);
  int64_t receivedCount = 0;
  Clock::time_point lastArrival = Clock::now();
  for (;;) {
    tell("count");
    std::vector<std::string> counts;
    if (!collect("received ", &counts)) {
      stopWorkers();
      return 1;
    }
    receivedCount = 0;
    for (const std::string& l : counts) receivedCount += std::atoll(l.c_str() + 9);
    lastArrival = Clock::now();
    if (receivedCount >= sent || Clock::now() > deadline) break;
    std::this_thread::sleep_for(5ms);
  }
  tell("end");
  if (killer.joinable()) killer.join();
  std::vector<int64_t> pairs;
  int64_t outOfOrder = 0;
  for (Worker& w : workers) {
    std::string line;
    if (!readLine(w.fromWorker, line) || line.rfind("result ", 0) != 0) {
      std::fprintf(stderr, "worker of players %d..: no result\n", w.first);
      stopWorkers();
      return 1;
    }
    long long n = 0, ooo = 0;
    std::sscanf(line.c_str(), "result %lld %lld", &n, &ooo);
    const size_t at = pairs.size();
    pairs.resize(at + 2 * static_cast<size_t>(n));
    if (n > 0 && !readAll(w.fromWorker, pairs.data() + at, 2 * static_cast<size_t>(n) * sizeof(int64_t))) {
      std::fprintf(stderr, "worker of players %d..: short result\n", w.first);
      stopWorkers();
      return 1;
    }
    outOfOrder += ooo;
  }
  stopWorkers();

  std::vector<int64_t> all, before, during, after;
  const int64_t killNs =
      killedAt == Clock::time_point::max()
          ? INT64_MAX
          : std::chrono::duration_cast<std::chrono::nanoseconds>(killedAt.time_since_epoch()).count();
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    all.push_back(pairs[k + 1]);
    const int64_t sentAt = pairs[k];
    (sentAt < killNs ? before : sentAt < killNs + 30000000000LL ? during : after).push_back(pairs[k + 1]);
  }
  const int64_t received = static_cast<int64_t>(all.size());
  const double sendS = std::chrono::duration<double>(sendEnd - sendStart).count();
  const double totalS = std::chrono::duration<double>(lastArrival - sendStart).count();
  const double p50 = percentileMs(all, 0.50), p99 = percentileMs(all, 0.99);
  const double maxMs = all.empty() ? 0 : static_cast<double>(*std::max_element(all.begin(), all.end())) / 1e6;
  std::printf("%s: players %d in %zu processes, matches %d, paired in %.0f ms\n",
              nodes ? "three-node cluster" : "one broker", players, workers.size(), players / 2, matchMs);
  std::printf("messages sent %lld in %.2f s, received %lld in %.2f s: %.0f messages/s\n", static_cast<long long>(sent),
              sendS, static_cast<long long>(received), totalS, static_cast<double>(received) / totalS);
  std::printf("delivery time p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50, p99, maxMs);
  std::printf("lost %lld, out of order %lld, not sent (refused or out of time) %lld\n",
              static_cast<long long>(sent - std::min(received, sent)), static_cast<long long>(outOfOrder),
              static_cast<long long>(static_cast<int64_t>(players) * messages - sent));
  if (killNs != INT64_MAX) {
    for (auto* part : {&before, &during, &after}) {
      const char* what = part == &before ? "before the kill" : part == &during ? "the 30 s after it" : "later";
      const double pm = percentileMs(*part, 0.50), pn = percentileMs(*part, 0.99);
      const double mx = part->empty() ? 0 : static_cast<double>(*std::max_element(part->begin(), part->end())) / 1e6;
      std::printf("  sent %s: %zu delivered, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what, part->size(), pm, pn, mx);
    }
  }
  return received == sent && outOfOrder == 0 ? 0 : 1;
}
