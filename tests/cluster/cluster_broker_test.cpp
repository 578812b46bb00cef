// The clustered broker as the online service uses it: three nodes in namespaces of the test's own,
// plain MQTT clients on different nodes, the settings scripts/online-cluster makes.
#include <gtest/gtest.h>

#include <memory>

#include "ClusterHarness.h"

namespace {

using cluster::Cluster;
using cluster::RawClient;
using std::chrono::milliseconds;

constexpr int kPartitions = 4;

class ClusterBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pNet = std::make_unique<cluster::Net>(cluster::uniqueNetName("cb"));
    if (!m_pNet->ok()) GTEST_SKIP() << "network namespaces cannot be made here: " << m_pNet->error();
    ASSERT_TRUE(m_pNet->enterClients());
    m_pCluster = std::make_unique<Cluster>(*m_pNet, std::vector<std::string>{"alice", "bob", "mallory"}, kPartitions);
    ASSERT_TRUE(m_pCluster->configured()) << m_pCluster->dir();
    for (int node = 1; node <= 3; ++node) m_pCluster->startNode(node);
    ASSERT_TRUE(m_pCluster->waitReady(milliseconds(40000))) << m_pCluster->nodeLog(1);
  }

  std::string uplink(const std::string& name) const {
    return "carom/up/" + std::to_string(Cluster::partition(name, kPartitions)) + "/" + name;
  }

  // A player's own connection: its secret client id, its downlink read at QoS 1.
  std::unique_ptr<RawClient> player(const std::string& name, int node) {
    auto c = std::make_unique<RawClient>(m_pCluster->clientId(name));
    if (!c->connect(Cluster::address(node), Cluster::kMqttPort, name, m_pCluster->password(name)) ||
        c->subscribe("carom/down/" + name, 1) != 1)
      return nullptr;
    return c;
  }

  std::unique_ptr<RawClient> lobby(int node, bool clean = false) {
    auto c = std::make_unique<RawClient>(m_pCluster->clientId("lobby", 0), clean);
    if (!c->connect(Cluster::address(node), Cluster::kMqttPort, "lobby", m_pCluster->password("lobby")) ||
        c->subscribe("carom/up/+/+", 1) != 1)
      return nullptr;
    return c;
  }

  std::unique_ptr<cluster::Net> m_pNet;
  std::unique_ptr<Cluster> m_pCluster;
};

TEST_F(ClusterBroker, CarriesQos1AcrossNodesKeepsRetainedRecordsAndSessions) {
  auto service = lobby(1);
  auto alice = player("alice", 2);
  ASSERT_TRUE(service && alice);

  // Uplinks from node 2 reach the lobby on node 1 in order, and downlinks come back.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(alice->publish(uplink("alice"), "up " + std::to_string(i)));
  for (int i = 0; i < 20; ++i) {
    RawClient::Message m;
    ASSERT_TRUE(service->take("", m, milliseconds(5000))) << i;
    EXPECT_EQ(m.topic, uplink("alice"));
    EXPECT_EQ(m.payload, "up " + std::to_string(i));
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(service->publish("carom/down/alice", "down " + std::to_string(i)));
  for (int i = 0; i < 20; ++i) {
    RawClient::Message m;
    ASSERT_TRUE(alice->take("carom/down/alice", m, milliseconds(5000))) << i;
    EXPECT_EQ(m.payload, "down " + std::to_string(i));
  }

  // A room record written on node 1 is read back on node 3.
  ASSERT_TRUE(service->publish("carom/lobby/room/alice", "{\"kind\":3,\"seq\":1}", 1, true));
  RawClient reader(m_pCluster->clientId("lobby", 1));
  ASSERT_TRUE(reader.connect(Cluster::address(3), Cluster::kMqttPort, "lobby", m_pCluster->password("lobby")));
  ASSERT_EQ(reader.subscribe("carom/lobby/room/+", 1), 1);
  RawClient::Message record;
  ASSERT_TRUE(reader.take("carom/lobby/room/alice", record, milliseconds(5000)));
  EXPECT_TRUE(record.retained);
  EXPECT_EQ(record.payload, "{\"kind\":3,\"seq\":1}");

  // The lobby's persistent session keeps what came while it was away, and the same client id
  // takes it up on another node.
  service->disconnect();
  service.reset();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(alice->publish(uplink("alice"), "while away " + std::to_string(i)));
  auto standby = std::make_unique<RawClient>(m_pCluster->clientId("lobby", 0), false);
  ASSERT_TRUE(standby->connect(Cluster::address(3), Cluster::kMqttPort, "lobby", m_pCluster->password("lobby")));
  for (int i = 0; i < 5; ++i) {
    RawClient::Message m;
    ASSERT_TRUE(standby->take("", m, milliseconds(10000))) << i;
    EXPECT_EQ(m.payload, "while away " + std::to_string(i));
  }
}

TEST_F(ClusterBroker, NoPlayerReadsAnotherOnesTraffic) {
  auto service = lobby(1);
  auto alice = player("alice", 1);
  ASSERT_TRUE(service && alice);

  // Mallory takes alice's name as client id (the id a broker without secret ids would give her) on
  // another node: the broker lets her in, but it is not alice's session, and none of alice's
  // topics is hers to read or write.
  RawClient mallory("alice");
  ASSERT_TRUE(mallory.connect(Cluster::address(2), Cluster::kMqttPort, "mallory", m_pCluster->password("mallory")));
  for (const char* filter : {"carom/down/alice", "carom/down/+", "#", "carom/up/+/+", "carom/lobby/room/+"})
    EXPECT_EQ(mallory.subscribe(filter, 1), 128) << filter;
  ASSERT_EQ(mallory.subscribe("carom/down/mallory", 1), 1);
  // A forged uplink is acknowledged and dropped.
  EXPECT_TRUE(mallory.publish(uplink("alice"), "forged"));
  EXPECT_TRUE(mallory.publish("carom/down/alice", "forged"));

  ASSERT_TRUE(alice->publish(uplink("alice"), "real"));
  RawClient::Message m;
  ASSERT_TRUE(service->take("", m, milliseconds(5000)));
  EXPECT_EQ(m.payload, "real");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(service->publish("carom/down/alice", "for alice " + std::to_string(i)));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(alice->take("carom/down/alice", m, milliseconds(5000))) << i;
    EXPECT_EQ(m.payload, "for alice " + std::to_string(i));
  }
  EXPECT_FALSE(service->take("", m, milliseconds(1000))) << "forged uplink came through: " << m.payload;
  EXPECT_FALSE(alice->take("carom/down/alice", m, milliseconds(200))) << "forged downlink came through";
  EXPECT_TRUE(mallory.all().empty());
  EXPECT_TRUE(alice->connected());

  // Over the plain protocol no account gets in, so the grant every MQTT session needs cannot be
  // used to read the queued messages of all of them.
  for (const char* account : {"mallory", "alice", "lobby"}) {
    const std::string answer = cluster::plainProtocolAnswer(Cluster::address(2), Cluster::kNatsPort, account,
                                                            m_pCluster->password(account), "SUB $MQTT.sub.> 1\r\n");
    EXPECT_EQ(answer.find("PONG"), std::string::npos) << account << ": " << answer;
    EXPECT_EQ(answer.find("MSG "), std::string::npos) << account << ": " << answer;
  }
}

}  // namespace
