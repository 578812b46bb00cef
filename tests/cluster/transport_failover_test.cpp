// The game's transport given several servers: the list, the client id and partition it derives
// (the same as the set-up script's), and how it moves on and backs off. One broker on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "OnlineHarness.h"
#include "platform/desktop/MqttTransport.h"

namespace {

using std::chrono::milliseconds;

std::string scriptOutput(const std::vector<std::string>& argv) {
  char path[] = "/tmp/carom-script-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  online::Child c(argv, path);
  c.wait();
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  std::remove(path);
  return line;
}

TEST(TransportServers, ParsesListsAndRefusesMalformedOnes) {
  std::vector<MqttTransport::Server> servers;
  ASSERT_TRUE(MqttTransport::parseServers("10.0.0.1:1883,node-2:1884,[::1]:1", servers));
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0].host, "10.0.0.1");
  EXPECT_EQ(servers[1].host, "node-2");
  EXPECT_EQ(servers[1].port, 1884);
  EXPECT_EQ(servers[2].host, "[::1]");
  EXPECT_EQ(servers[2].port, 1);
  for (const char* bad : {"", "a", "a:", ":1", "a:0", "a:65536", "a:1,", "a:1,,b:2", "a:1x"}) {
    std::vector<MqttTransport::Server> kept = {{"x", 1}};
    EXPECT_FALSE(MqttTransport::parseServers(bad, kept)) << bad;
    EXPECT_EQ(kept.size(), 1u) << bad;
  }
}

TEST(TransportServers, DerivesTheClientIdAndPartitionAsTheSetUpScriptDoes) {
  char dir[] = "/tmp/carom-ids-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string credentials = std::string(dir) + "/given";
  {
    std::ofstream f(credentials);
    f << "alice:s3cret\nbob-2:Zq9pW4\n";
  }
  online::Child setup({ONLINE_SCRIPT, "accounts", "--dir", dir, "--credentials", credentials}, "/dev/null");
  ASSERT_EQ(setup.wait(), 0);
  for (const auto& account :
       std::vector<std::pair<std::string, std::string>>{{"alice", "s3cret"}, {"bob-2", "Zq9pW4"}}) {
    const std::string id = MqttTransport::clientIdFor(account.first, account.second);
    EXPECT_EQ(id, scriptOutput({CLUSTER_SCRIPT, "clientid", "--dir", dir, "--name", account.first}));
    EXPECT_EQ(id.rfind(account.first + "-", 0), 0u);
    EXPECT_EQ(id.size(), account.first.size() + 21);
    for (int partitions : {1, 4, 7})
      EXPECT_EQ(std::to_string(MqttTransport::partitionOf(account.first, partitions)),
                scriptOutput({CLUSTER_SCRIPT, "partition", "--name", account.first, "--partitions",
                              std::to_string(partitions)}));
  }
  // The password is in the digest: the same name with another password is another id.
  EXPECT_NE(MqttTransport::clientIdFor("alice", "s3cret"), MqttTransport::clientIdFor("alice", "s3creT"));
  online::Child rm({"rm", "-rf", dir}, "/dev/null");
  rm.wait();
}

TEST(TransportServers, BackOffDoublesToItsBoundWithJitterBetweenHalfAndAll) {
  struct Case {
    int attempt;
    double unit;
    int expectMs;
  };
  for (const Case& c : {Case{0, 0.0, 125}, Case{0, 0.999, 249}, Case{1, 0.0, 250}, Case{3, 1.0, 2000},
                        Case{5, 0.0, 4000}, Case{5, 1.0, 8000}, Case{40, 0.5, 6000}})
    EXPECT_EQ(MqttTransport::backoff(c.attempt, 250, 8000, c.unit).count(), c.expectMs) << c.attempt;
}

// A port that takes connections and closes each at once, counting them: a broker that is down.
class DeadServer {
 public:
  DeadServer() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    listen(m_fd, 64);
    m_thread = std::thread([this] {
      for (;;) {
        const int c = accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        ++m_nAccepted;
        close(c);
      }
    });
  }
  ~DeadServer() {
    shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_thread.join();
  }
  int port() const { return m_port; }
  int accepted() const { return m_nAccepted.load(); }

 private:
  int m_fd = -1;
  int m_port = 0;
  std::atomic<int> m_nAccepted{0};
  std::thread m_thread;
};

TEST(TransportServers, MovesOnToTheNextServerAndBacksOffWhileNoneAnswers) {
  online::OnlineServer server({"alice"});
  server.startBroker();
  DeadServer dead;

  // The dead server first: the transport moves on to the broker and signs in there.
  MqttTransport::Options o;
  o.servers = {{"127.0.0.1", dead.port()}, {"127.0.0.1", server.port()}};
  o.name = "alice";
  o.password = server.password("alice");
  o.backoffFirstMs = 100;
  o.backoffLastMs = 800;
  MqttTransport t(o, [](const std::string&) {});
  ASSERT_FALSE(t.options().servers.empty());
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitConnected(milliseconds(5000)));
  EXPECT_EQ(t.currentServer().port, server.port());
  EXPECT_EQ(dead.accepted(), 1);

  // With the broker gone, the transport tries both in turn, waiting longer each time: in 3 s at
  // most 100/2 + 200/2 + 400/2 + 800/2... about seven attempts, not thousands.
  server.stopBroker();
  std::this_thread::sleep_for(milliseconds(3000));
  EXPECT_FALSE(t.connected());
  EXPECT_GE(dead.accepted(), 2);
  EXPECT_LE(dead.accepted(), 8);
  // The broker back: the transport finds it again.
  server.startBroker();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (t.connectionCount() < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(t.connectionCount(), 2);
  EXPECT_TRUE(t.connected());
}

TEST(TransportServers, TheRunnersServerTextMayListSeveralServers) {
  MqttTransport::Options o;
  o.host = "10.0.0.1:1883,10.0.0.2:1884,10.0.0.3";
  o.port = 1885;
  o.name = "alice";
  MqttTransport t(o, [](const std::string&) {});
  ASSERT_EQ(t.options().servers.size(), 3u);
  EXPECT_EQ(t.options().servers[1].host, "10.0.0.2");
  EXPECT_EQ(t.options().servers[2].port, 1885);
  MqttTransport one(MqttTransport::Options{}, [](const std::string&) {});
  ASSERT_EQ(one.options().servers.size(), 1u);
  EXPECT_EQ(one.options().servers[0].port, 1883);
}

}  // namespace
