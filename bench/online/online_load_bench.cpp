// Load on one machine: simulated players in concurrent matches through one broker and one lobby on
// loopback, every message timed from the sender's publish to the opponent's callback.
//
//   online_load_bench [--players 200] [--messages 300] [--rate 50] [--timeout 60]
//
// --messages is per player, --rate the messages per second each player sends (0: as fast as it can).
// Prints the message rate, the 50th/99th percentile and largest delivery time, and the lost messages.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  // Guards the plain fields below, which the client's callback writes while main reads them.
  // `received` is atomic so that the wait for the last messages can add up every seat without
  // taking a lock.
  std::mutex mutex;
  std::string opponent;
  std::vector<int64_t> latenciesNs;
  // One below the first number sent, so message 0 counts as in order.
  int64_t lastSeq = -1;
  int64_t outOfOrder = 0;
  std::atomic<int64_t> received{0};
};

// Runs as the transport's event callback. It takes in two events: "onsetdata", which names the
// opponent, and "onmessage", which is timed. JSON that fails to parse and other commands are
// dropped without a count.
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
    // The event's text is itself JSON and needs a second parse. Main polls `opponent` and takes a
    // non-empty name as the sign that this seat is paired.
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
  // Read before the lock is taken, so waiting for the mutex does not add to the delivery time.
  const int64_t latency = nowNs() - sentNs;
  std::lock_guard<std::mutex> g(seat.mutex);
  seat.latenciesNs.push_back(latency);
  // Each number is compared with the one just before it, not with the highest so far: 5, 3, 4
  // counts once, for the 3. A number repeated at once counts too.
  if (seq <= seat.lastSeq) ++seat.outOfOrder;
  seat.lastSeq = seq;
  seat.received++;
}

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

}  // namespace

int main(int argc, char** argv) {
  int players = 200, messages = 300, rate = 50, timeoutS = 60;
  // Arguments are read as name and value pairs; an unknown name or a last name without a value is
  // ignored. Text that is not a number reads as 0, which the bounds below raise to their minimum,
  // while a rate of 0 turns pacing off.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (a == "--players") players = v;
    if (a == "--messages") messages = v;
    if (a == "--rate") rate = v;
    if (a == "--timeout") timeoutS = v;
  }
  // Matches need pairs: 201 becomes 200, and 1 becomes 2.
  players = std::max(2, std::min(players, 1000)) / 2 * 2;  // bounded, and an even number
  messages = std::max(1, std::min(messages, 100000));
  timeoutS = std::max(5, std::min(timeoutS, 600));
  // One time limit shared by connecting, pairing, sending and waiting for the last arrivals.
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutS);

  std::vector<std::string> names;
  for (int i = 0; i < players; ++i) names.push_back("p" + std::to_string(i));
  OnlineServer server(names);
  server.startBroker();
  server.startLobby();
  if (!server.waitLobbyLine("lobby: ready", 1, 10s)) {
    std::fprintf(stderr, "the lobby did not start\n%s", server.lobbyLog().c_str());
    return 1;
  }

  std::vector<std::unique_ptr<Seat>> seats;
  std::vector<std::unique_ptr<MqttTransport>> clients;
  for (int i = 0; i < players; ++i) {
    seats.push_back(std::make_unique<Seat>());
    MqttTransport::Options o;
    o.port = server.port();
    o.name = names[i];
    o.password = server.password(names[i]);
    // The seat is on the heap, so this pointer stays good when `seats` grows. `seats` is declared
    // before `clients`, so on every return the clients are destroyed first and no callback
    // outlives its seat.
    Seat* seat = seats.back().get();
    clients.push_back(std::make_unique<MqttTransport>(o, [seat](const std::string& e) { hear(*seat, e); }));
    clients.back()->start();
  }
  // Everyone is connected before the first match request, so the pairing time leaves out
  // connection time.
  for (auto& c : clients) {
    if (!c->waitConnected(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()))) {
      std::fprintf(stderr, "%s did not connect\n", c->options().name.c_str());
      return 1;
    }
  }
  const auto matchStart = Clock::now();
  std::string reply;
  for (auto& c : clients) c->handleCommand("{\"command\": \"startmatch\"}", reply);
  std::map<std::string, int> byName;
  for (int i = 0; i < players; ++i) byName[names[i]] = i;
  for (;;) {
    int paired = 0;
    for (auto& s : seats) {
      std::lock_guard<std::mutex> g(s->mutex);
      paired += !s->opponent.empty();
    }
    if (paired == players) break;
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "only %d of %d players were paired\n", paired, players);
      return 1;
    }
    std::this_thread::sleep_for(5ms);
  }
  const double matchMs = std::chrono::duration<double, std::milli>(Clock::now() - matchStart).count();

  // Senders: a few threads, each pacing its share of the players.
  const int threads = std::min(players, 8);
  // Counts accepted messages only; the wait after sending uses it as its target.
  std::atomic<int64_t> sent{0};
  const auto sendStart = Clock::now();
  std::vector<std::thread> senders;
  for (int t = 0; t < threads; ++t) {
    senders.emplace_back([&, t] {
      const std::string pad(120, '.');  // about the size of an aim message
      for (int n = 0; n < messages && Clock::now() < deadline; ++n) {
        // Thread t serves players t, t + threads and so on, so one client is used by one sender
        // and its numbers leave in order. Send times are absolute: with 200 players at rate 50,
        // message 1 of player 100 is due at (1000000 + 500000) / 50 = 30000 microseconds. A thread
        // that falls behind does not sleep until it has caught up.
        for (int i = t; i < players; i += threads) {
          // Players are not in step: each sends at its own phase of the period.
          if (rate > 0)
            std::this_thread::sleep_until(sendStart +
                                          std::chrono::microseconds((1000000LL * n + 1000000LL * i / players) / rate));
          Json::Value c(Json::objectValue);
          c["command"] = "sendmessage";
          // Number and send time come first because hear scans them from the front. The time is
          // read after the pacing sleep, which therefore stays out of the latency.
          c["ret_msg"] = std::to_string(n) + " " + std::to_string(nowNs()) + " " + pad;
          Json::StreamWriterBuilder w;
          std::string r;
          if (clients[i]->handleCommand(Json::writeString(w, c), r) && r.find("\"0\"") != std::string::npos) sent++;
        }
      }
    });
  }
  for (auto& s : senders) s.join();
  const auto sendEnd = Clock::now();
  auto receivedTotal = [&] {
    int64_t n = 0;
    for (auto& s : seats) n += s->received.load();
    return n;
  };
  while (receivedTotal() < sent.load() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // Taken before the half-second pause, so that the pause does not lower the message rate.
  const auto lastArrival = Clock::now();
  std::this_thread::sleep_for(500ms);  // anything later (or duplicated) shows up in the counts

  std::vector<int64_t> all;
  int64_t outOfOrder = 0;
  for (auto& s : seats) {
    std::lock_guard<std::mutex> g(s->mutex);
    all.insert(all.end(), s->latenciesNs.begin(), s->latenciesNs.end());
    outOfOrder += s->outOfOrder;
  }
  const int64_t received = static_cast<int64_t>(all.size());
  const double sendS = std::chrono::duration<double>(sendEnd - sendStart).count();
  const double totalS = std::chrono::duration<double>(lastArrival - sendStart).count();
  const double p50 = percentileMs(all, 0.50), p99 = percentileMs(all, 0.99);
  // Searched in full, since percentileMs leaves the list only partly ordered.
  const double maxMs = all.empty() ? 0 : static_cast<double>(*std::max_element(all.begin(), all.end())) / 1e6;
  std::printf("players %d, matches %d, paired in %.0f ms\n", players, players / 2, matchMs);
  std::printf("messages sent %lld in %.2f s, received %lld in %.2f s: %.0f messages/s\n",
              static_cast<long long>(sent.load()), sendS, static_cast<long long>(received), totalS,
              static_cast<double>(received) / totalS);
  std::printf("delivery time p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50, p99, maxMs);
  // Lost is bounded at zero: 1000 sent and 1002 received, with two duplicates, prints 0 and not
  // -2.
  std::printf("lost %lld, out of order %lld, not sent (refused or out of time) %lld\n",
              static_cast<long long>(sent.load() - std::min(received, sent.load())), static_cast<long long>(outOfOrder),
              static_cast<long long>(static_cast<int64_t>(players) * messages - sent.load()));
  clients.clear();
  // A duplicate makes the two counts differ just as a loss does, so either one fails the run.
  return received == sent.load() && outOfOrder == 0 ? 0 : 1;
}
