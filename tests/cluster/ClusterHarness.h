#pragma once
// A cluster of three broker nodes in network namespaces of the test's own (tests/cluster/cluster-net),
// made and removed by the test, with plain MQTT clients for talking to it. The test process itself
// moves into the clients' namespace for the length of a test, so every connection it makes goes
// over the private network.
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "OnlineHarness.h"

namespace cluster {

using online::Child;
using std::chrono::milliseconds;

// The namespaces, made in the constructor and removed in the destructor. ok() is false (with the
// reason) where namespaces cannot be made: the test skips.
class Net {
 public:
  explicit Net(std::string name);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  bool ok() const { return m_bOk; }
  const std::string& error() const { return m_strError; }
  const std::string& name() const { return m_name; }
  // "ip netns exec NAME-NODE", to run a program in the namespace of node "n1".."n3" or "c".
  std::vector<std::string> exec(const std::string& node) const;
  bool cut(const std::string& node);
  bool heal(const std::string& node);
  // Moves the calling thread (and the threads it starts later) into the clients' namespace; the
  // destructor moves it back.
  bool enterClients();

 private:
  std::string m_name;
  bool m_bOk = false;
  std::string m_strError;
  int m_nHomeNs = -1;
};

// The accounts and the three nodes' settings (scripts/online-cluster), and the nodes.
class Cluster {
 public:
  static constexpr int kMqttPort = 1883;
  static constexpr int kNatsPort = 4222;

  Cluster(Net& net, const std::vector<std::string>& players, int partitions = 0);
  ~Cluster();

  bool configured() const { return m_bConfigured; }
  void startNode(int node);  // 1..3
  void killNode(int node);
  bool nodeRunning(int node);
  // Until every running node takes an MQTT session with a QoS 1 subscription.
  bool waitReady(milliseconds timeout);

  static std::string address(int node) { return "10.77.0." + std::to_string(node); }
  const std::string& dir() const { return m_dir; }
  std::string password(const std::string& name) const;
  std::string clientId(const std::string& name, int instance = -1) const;
  std::string nodeLog(int node) const;
  // NAME's partition of `partitions` (scripts/online-cluster partition).
  static int partition(const std::string& name, int partitions);
  // The node that leads the cluster's metadata (0 when the logs do not say).
  int metaLeader() const;

 private:
  Net& m_net;
  std::string m_dir;
  bool m_bConfigured = false;
  std::map<int, Child> m_nodes;
};

// A plain libmosquitto client that collects what it receives.
class RawClient {
 public:
  struct Message {
    std::string topic;
    std::string payload;
    bool retained = false;
  };

  RawClient(std::string clientId, bool cleanSession = true);
  ~RawClient();

  // Connects and starts the network thread; false when the broker refused or did not answer.
  bool connect(const std::string& host, int port, const std::string& user, const std::string& password,
               milliseconds timeout = milliseconds(10000));
  // Subscribes and waits for the broker's answer: the granted QoS (128 for a refusal), -1 on time-out.
  int subscribe(const std::string& filter, int qos, milliseconds timeout = milliseconds(10000));
  // Publishes and, at QoS 1, waits for the acknowledgement.
  bool publish(const std::string& topic, const std::string& payload, int qos = 1, bool retain = false,
               milliseconds timeout = milliseconds(10000));
  bool setWill(const std::string& topic, const std::string& payload);
  // Until a message on `topic` (any, when empty) has come, taken from the inbox.
  bool take(const std::string& topic, Message& out, milliseconds timeout);
  std::vector<Message> all();
  bool connected() const { return m_bConnected; }
  void disconnect();

 private:
  static void onConnect(mosquitto*, void* self, int rc);
  static void onDisconnect(mosquitto*, void* self, int rc);
  static void onMessage(mosquitto*, void* self, const mosquitto_message* msg);
  static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void onPublish(mosquitto*, void* self, int mid);

  mosquitto* m_pClient = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_bConnected = false;
  int m_nConnectRc = -1;
  std::map<int, int> m_granted;  // subscription mid -> granted QoS
  std::map<int, bool> m_acked;   // publish mid -> acknowledged
  std::vector<Message> m_inbox;
  std::vector<bool> m_taken;
  bool m_bLoop = false;
};

// The line a plain-protocol client gets from a node after CONNECT and PING (the first line after
// the node's INFO), "" when the node closed the link without one.
std::string plainProtocolAnswer(const std::string& host, int port, const std::string& user, const std::string& password,
                                const std::string& afterConnect);

// A name for the namespaces of one test: short, unique among the tests running now.
std::string uniqueNetName(const char* prefix);

}  // namespace cluster
