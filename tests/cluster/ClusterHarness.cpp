/*
 * Drives a three-node nats-server cluster for the tests and talks to it. Network namespaces and
 * settings come from running the CLUSTER_NET and CLUSTER_SCRIPT commands through run(), and
 * results come back as exit codes or as output files that are read afterwards. A test needs a Net
 * first, moves its thread in with enterClients(), then builds a Cluster on that Net, starts nodes
 * and waits for them. RawClient turns libmosquitto's callbacks into blocking calls: the network
 * thread records each answer under m_mutex and signals m_cond, while the test thread waits there.
 */
#include "ClusterHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace cluster {
namespace {

// A file that is missing or empty gives "", so callers cannot tell the two apart.
std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a command to its end; its output goes to `log` (appended). The exit status, -1 when it did
// not exit.
int run(const std::vector<std::string>& argv, const std::string& log = "/dev/null") {
  Child c(argv, log);
  const int status = c.wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string firstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

// Strips the end only; leading blanks stay.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::string uniqueNetName(const char* prefix) {
  std::random_device rd;
  char name[16];
  // At most three prefix characters plus five hex digits, so eight characters at most: "cb" and
  // 0x1a2b give "cb01a2b". The mask keeps the number to five digits.
  std::snprintf(name, sizeof name, "%.3s%05x", prefix, rd() & 0xfffff);
  return name;
}

Net::Net(std::string name) : m_name(std::move(name)) {
  if (geteuid() != 0) {
    m_strError = "network namespaces need root";
    return;
  }
  const std::string log = "/tmp/" + m_name + "-net.log";
  // The script's output goes to a file because run() returns only the exit status; the text is
  // read into the error before the file is removed.
  const int rc = run({CLUSTER_NET, "up", m_name}, log);
  m_bOk = rc == 0;
  if (!m_bOk) m_strError = "cluster-net up failed (" + trimmed(readFile(log)) + ")";
  std::remove(log.c_str());
}

Net::~Net() {
  // setns moves only the calling thread, so the Net has to be destroyed on the thread that called
  // enterClients(). The thread goes home before the namespaces are taken down.
  if (m_nHomeNs >= 0) {
    setns(m_nHomeNs, CLONE_NEWNET);
    close(m_nHomeNs);
  }
  // Removes the namespaces also after a failed `up`, which cleans up after itself already.
  run({CLUSTER_NET, "down", m_name});
}

std::vector<std::string> Net::exec(const std::string& node) const {
  // Only the front of a command line; the caller appends the program and its arguments, as
  // startNode() does.
  return {"ip", "netns", "exec", m_name + "-" + node};
}

bool Net::cut(const std::string& node) { return run({CLUSTER_NET, "cut", m_name, node}) == 0; }
bool Net::heal(const std::string& node) { return run({CLUSTER_NET, "heal", m_name, node}) == 0; }

bool Net::enterClients() {
  if (!m_bOk) return false;
  const std::string path = "/var/run/netns/" + m_name + "-c";
  const int target = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0) return false;
  // Saved before the move and only once, so a repeated call does not overwrite home with the
  // clients' namespace. thread-self is used because the namespace belongs to the thread, not to
  // the process.
  if (m_nHomeNs < 0) m_nHomeNs = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const bool ok = setns(target, CLONE_NEWNET) == 0;
  // The descriptor is needed only for the switch; the thread stays in the namespace after it is
  // closed.
  close(target);
  return ok;
}

Cluster::Cluster(Net& net, const std::vector<std::string>& players, int partitions) : m_net(net) {
  // mkdtemp writes the final name into this array. When it fails, m_dir stays empty and
  // configured() stays false.
  char dirTemplate[] = "/tmp/carom-cluster-XXXXXX";
  if (!mkdtemp(dirTemplate)) return;
  m_dir = dirTemplate;
  std::vector<std::string> argv = {CLUSTER_SCRIPT, "conf", "--dir", m_dir, "--partitions", std::to_string(partitions)};
  for (int node = 1; node <= 3; ++node) {
    argv.push_back("--node");
    argv.push_back("n" + std::to_string(node) + "=" + address(node));
  }
  for (const std::string& p : players) {
    argv.push_back("--player");
    argv.push_back(p);
  }
  m_bConfigured = run(argv, m_dir + "/setup.log") == 0;
}

Cluster::~Cluster() {
  // The nodes are stopped before the directory goes, since their settings and logs lie in it.
  // CAROM_KEEP_CLUSTER_DIR keeps the directory when set to any value, even an empty one.
  for (auto& node : m_nodes) node.second.stop(SIGKILL);
  m_nodes.clear();
  if (!m_dir.empty() && !std::getenv("CAROM_KEEP_CLUSTER_DIR")) run({"rm", "-rf", m_dir});
}

void Cluster::startNode(int node) {
  std::vector<std::string> argv = m_net.exec("n" + std::to_string(node));
  argv.insert(argv.end(), {"nats-server", "-c", m_dir + "/cluster/n" + std::to_string(node) + ".conf"});
  m_nodes[node] = Child(argv, m_dir + "/n" + std::to_string(node) + ".log");
}

void Cluster::killNode(int node) {
  auto it = m_nodes.find(node);
  // The entry stays in the map, so nodeRunning() goes on asking the stopped child, and startNode()
  // can put a new one in its place.
  if (it != m_nodes.end()) it->second.stop(SIGKILL);
}

bool Cluster::nodeRunning(int node) {
  auto it = m_nodes.find(node);
  return it != m_nodes.end() && it->second.running();
}

bool Cluster::waitReady(milliseconds timeout) {
  // One deadline shared by all nodes, not one for each. It is checked only between attempts, so an
  // attempt already under way (up to 3 s to connect and 5 s to subscribe) can run past it.
  const auto until = std::chrono::steady_clock::now() + timeout;
  const std::string probe = "lobby";
  for (int node = 1; node <= 3; ++node) {
    if (!nodeRunning(node)) continue;
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < until) {
      // Each attempt uses a fresh client with a clean session, so nothing of a failed attempt
      // carries over. Only a granted QoS of 1 counts as ready; a refusal (128) or a time-out (-1)
      // leads to another try.
      RawClient c("ready-" + std::to_string(node) + "-" + std::to_string(getpid()));
      ready = c.connect(address(node), kMqttPort, probe, password(probe), milliseconds(3000)) &&
              c.subscribe("carom/lobby/ready", 1, milliseconds(5000)) == 1;
      if (!ready) std::this_thread::sleep_for(milliseconds(200));
    }
    if (!ready) return false;
  }
  return true;
}

std::string Cluster::password(const std::string& name) const { return firstLine(m_dir + "/credentials/" + name); }

std::string Cluster::clientId(const std::string& name, int instance) const {
  const std::string out = m_dir + "/clientid.out";
  // run() appends to its log, so an id left from an earlier call would end up in front of the new
  // one.
  std::remove(out.c_str());
  std::vector<std::string> argv = {CLUSTER_SCRIPT, "clientid", "--dir", m_dir, "--name", name};
  // A negative instance leaves the option out.
  if (instance >= 0) argv.insert(argv.end(), {"--instance", std::to_string(instance)});
  if (run(argv, out) != 0) return std::string();
  return trimmed(readFile(out));
}

int Cluster::partition(const std::string& name, int partitions) {
  char out[] = "/tmp/carom-partition-XXXXXX";
  // mkstemp creates the file under a unique name, so tests running at once do not mix their
  // answers; run() then opens it again by name.
  const int fd = mkstemp(out);
  if (fd < 0) return -1;
  close(fd);
  const int rc = run({CLUSTER_SCRIPT, "partition", "--name", name, "--partitions", std::to_string(partitions)}, out);
  const std::string text = trimmed(readFile(out));
  std::remove(out);
  return rc == 0 && !text.empty() ? std::atoi(text.c_str()) : -1;
}

std::string Cluster::nodeLog(int node) const { return readFile(m_dir + "/n" + std::to_string(node) + ".log"); }

int Cluster::metaLeader() const {
  // Log lines open with "[PID] DATE TIME"; the latest election wins.
  std::string latest;
  int leader = 0;
  for (int node = 1; node <= 3; ++node) {
    std::istringstream log(nodeLog(node));
    for (std::string line; std::getline(log, line);) {
      if (line.find("Self is new JetStream cluster metadata leader") == std::string::npos) continue;
      const size_t at = line.find(']');
      // The text after the bracket starts with a fixed-width date and time, largest unit first, so
      // comparing strings compares times. This makes elections from different nodes' logs
      // comparable.
      const std::string when = at == std::string::npos ? std::string() : line.substr(at + 1, 28);
      if (when >= latest) {
        latest = when;
        leader = node;
      }
    }
  }
  return leader;
}

RawClient::RawClient(std::string clientId, bool cleanSession) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  // `this` is handed to the callbacks as their `self`, so the object must stay at one address
  // while the client exists. The callbacks are set here, before any connection can trigger them.
  m_pClient = mosquitto_new(clientId.c_str(), cleanSession, this);
  mosquitto_connect_callback_set(m_pClient, onConnect);
  mosquitto_disconnect_callback_set(m_pClient, onDisconnect);
  mosquitto_message_callback_set(m_pClient, onMessage);
  mosquitto_subscribe_callback_set(m_pClient, onSubscribe);
  mosquitto_publish_callback_set(m_pClient, onPublish);
}

RawClient::~RawClient() {
  // The network thread has to end first, because its callbacks use this object and the client.
  disconnect();
  mosquitto_destroy(m_pClient);
}

void RawClient::disconnect() {
  // Does nothing unless the network thread runs, so an explicit call followed by the destructor is
  // fine. m_mutex is not held while the thread is joined, since a callback may be waiting for it.
  if (!m_bLoop) return;
  mosquitto_disconnect(m_pClient);
  mosquitto_loop_stop(m_pClient, true);
  m_bLoop = false;
}

bool RawClient::setWill(const std::string& topic, const std::string& payload) {
  // Sent at QoS 1, not retained. libmosquitto wants the will set before connect().
  return mosquitto_will_set(m_pClient, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false) ==
         MOSQ_ERR_SUCCESS;
}

bool RawClient::connect(const std::string& host, int port, const std::string& user, const std::string& password,
                        milliseconds timeout) {
  mosquitto_username_pw_set(m_pClient, user.c_str(), password.c_str());
  if (mosquitto_connect(m_pClient, host.c_str(), port, 10) != MOSQ_ERR_SUCCESS) return false;
  // The broker's answer is read by this thread, so it must run before the wait below. The wait
  // ends on any code from 0 up, and m_bConnected then tells acceptance from refusal.
  m_bLoop = mosquitto_loop_start(m_pClient) == MOSQ_ERR_SUCCESS;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cond.wait_for(lock, timeout, [this] { return m_nConnectRc >= 0; });
  return m_bConnected;
}

int RawClient::subscribe(const std::string& filter, int qos, milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  int mid = -1;
  if (mosquitto_subscribe(m_pClient, &mid, filter.c_str(), qos) != MOSQ_ERR_SUCCESS) return -1;
  // The message id ties the answer to this request. A lost connection ends the wait early and
  // gives -1, like a time-out.
  m_cond.wait_for(lock, timeout, [&] { return m_granted.count(mid) > 0 || !m_bConnected; });
  return m_granted.count(mid) ? m_granted[mid] : -1;
}

bool RawClient::publish(const std::string& topic, const std::string& payload, int qos, bool retain,
                        milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  int mid = -1;
  if (mosquitto_publish(m_pClient, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                        retain) != MOSQ_ERR_SUCCESS)
    return false;
  // QoS 0 has no acknowledgement, so true means only that the library took the message.
  if (qos == 0) return true;
  return m_cond.wait_for(lock, timeout, [&] { return m_acked.count(mid) > 0; });
}

bool RawClient::take(const std::string& topic, Message& out, milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  size_t at = 0;
  // The search leaves `at` on the oldest untaken match, and the lock is still held when the wait
  // returns, so the index stays valid below.
  const bool found = m_cond.wait_for(lock, timeout, [&] {
    for (at = 0; at < m_inbox.size(); ++at)
      if (!m_taken[at] && (topic.empty() || m_inbox[at].topic == topic)) return true;
    return false;
  });
  if (!found) return false;
  // Messages are marked, not erased, so all() still returns them. With topics a, b, a in the
  // inbox, two takes of "a" use entries 0 and 2, and a take of "" then gets entry 1.
  m_taken[at] = true;
  out = m_inbox[at];
  return true;
}

std::vector<RawClient::Message> RawClient::all() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_inbox;
}

void RawClient::onConnect(mosquitto*, void* self, int rc) {
  auto* c = static_cast<RawClient*>(self);
  std::lock_guard<std::mutex> g(c->m_mutex);
  c->m_nConnectRc = rc;
  c->m_bConnected = rc == 0;
  c->m_cond.notify_all();
}

void RawClient::onDisconnect(mosquitto* m, void* self, int) {
  auto* c = static_cast<RawClient*>(self);
  std::lock_guard<std::mutex> g(c->m_mutex);
  // Any value from 0 up wakes connect(), which then returns false. A refusal code already stored
  // is kept.
  if (c->m_nConnectRc < 0) c->m_nConnectRc = 1000;  // closed before any answer
  c->m_bConnected = false;
  c->m_cond.notify_all();
  (void)m;
}

void RawClient::onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
  auto* c = static_cast<RawClient*>(self);
  Message m;
  m.topic = msg->topic ? msg->topic : "";
  // Copied by length, so zero bytes survive; libmosquitto frees the message after the callback.
  if (msg->payload && msg->payloadlen > 0) m.payload.assign(static_cast<const char*>(msg->payload), msg->payloadlen);
  m.retained = msg->retain;
  std::lock_guard<std::mutex> g(c->m_mutex);
  c->m_inbox.push_back(std::move(m));
  // m_taken runs parallel to m_inbox: both grow under the same lock, so an index fits both.
  c->m_taken.push_back(false);
  c->m_cond.notify_all();
}

void RawClient::onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted) {
  auto* c = static_cast<RawClient*>(self);
  std::lock_guard<std::mutex> g(c->m_mutex);
  // subscribe() sends one filter at a time, so the first entry is its answer; 128 is MQTT's
  // failure code.
  c->m_granted[mid] = count > 0 ? granted[0] : 128;
  c->m_cond.notify_all();
}

void RawClient::onPublish(mosquitto*, void* self, int mid) {
  auto* c = static_cast<RawClient*>(self);
  std::lock_guard<std::mutex> g(c->m_mutex);
  c->m_acked[mid] = true;
  c->m_cond.notify_all();
}

std::string plainProtocolAnswer(const std::string& host, int port, const std::string& user, const std::string& password,
                                const std::string& afterConnect) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Limits each recv to 3 s, so a silent node ends the loop instead of hanging the test.
  timeval t{3, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  std::string got;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // PING follows directly, so afterConnect must end its own lines with "\r\n". The PONG or -ERR
    // it draws marks the end of the answer.
    const std::string hello = "CONNECT {\"verbose\":false,\"pedantic\":false,\"user\":\"" + user + "\",\"pass\":\"" +
                              password + "\"}\r\n" + afterConnect + "PING\r\n";
    // MSG_NOSIGNAL turns a link closed by the node into a failed send instead of a SIGPIPE that
    // would kill the test.
    if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size())) {
      char buf[4096];
      for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        // Searches everything received so far, since a word may be split between two reads.
        if (got.find("PONG") != std::string::npos || got.find("-ERR") != std::string::npos) break;
      }
    }
  }
  close(fd);
  // Past the node's INFO line.
  const size_t info = got.rfind("INFO ", 0) == 0 ? got.find("\r\n") : std::string::npos;
  return trimmed(info == std::string::npos ? got : got.substr(info + 2));
}

}  // namespace cluster
