// The lobby's records in PostgreSQL: a server of the test's own (initdb in a temporary folder, its
// socket there, no TCP), the same results as the embedded database, the schema made and migrated by
// the lobby, two instances recording at once.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include <libpq-fe.h>

#include "OnlineHarness.h"
#include "Records.h"

namespace {

using lobby::PlayerRecord;
using lobby::Records;
using std::chrono::milliseconds;

class PgServer {
 public:
  PgServer() {
    char dir[] = "/tmp/carom-pg-XXXXXX";
    if (!mkdtemp(dir)) return;
    m_dir = dir;
    // The server refuses to run as root: then it runs as the postgres account.
    std::vector<std::string> as;
    if (geteuid() == 0) {
      const passwd* pw = getpwnam("postgres");
      if (!pw || chown(dir, pw->pw_uid, pw->pw_gid) != 0) return;
      as = {"setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups", "--"};
    }
    std::vector<std::string> init = as;
    init.insert(init.end(), {INITDB_EXE, "-D", m_dir + "/data", "-U", "lobby", "--auth=trust", "-E", "UTF8",
                             "--no-sync", "--no-instructions"});
    online::Child initdb(init, m_dir + "/initdb.log");
    if (initdb.wait() != 0) return;
    std::vector<std::string> run = as;
    run.insert(run.end(), {POSTGRES_EXE, "-D", m_dir + "/data", "-k", m_dir, "-c", "listen_addresses=", "-p", "5432"});
    m_server = online::Child(run, m_dir + "/server.log");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_bUp && std::chrono::steady_clock::now() < until) {
      PGconn* c = PQconnectdb(conninfo().c_str());
      m_bUp = PQstatus(c) == CONNECTION_OK;
      PQfinish(c);
      if (!m_bUp) std::this_thread::sleep_for(milliseconds(100));
    }
  }
  ~PgServer() {
    m_server.stop(SIGINT);  // a fast shutdown
    if (!m_dir.empty()) online::Child({"rm", "-rf", m_dir}, "/dev/null").wait();
  }
  bool up() const { return m_bUp; }
  std::string conninfo(const std::string& db = "postgres") const {
    return "host=" + m_dir + " port=5432 user=lobby dbname=" + db;
  }
  std::string dir() const { return m_dir; }
  // Runs SQL on a connection of its own; false on any error.
  bool sql(const std::string& text, const std::string& db = "postgres") const {
    PGconn* c = PQconnectdb(conninfo(db).c_str());
    PGresult* r = PQexec(c, text.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    PQfinish(c);
    return ok;
  }
  std::string value(const std::string& query, const std::string& db = "postgres") const {
    PGconn* c = PQconnectdb(conninfo(db).c_str());
    PGresult* r = PQexec(c, query.c_str());
    const std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return v;
  }

 private:
  std::string m_dir;
  online::Child m_server;
  bool m_bUp = false;
};

class RecordsPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pServer = std::make_unique<PgServer>();
    ASSERT_TRUE(m_pServer->up()) << "no PostgreSQL server in " << m_pServer->dir();
  }
  std::unique_ptr<PgServer> m_pServer;
};

void expectSame(const PlayerRecord& a, const PlayerRecord& b, const std::string& who) {
  EXPECT_EQ(a.win3, b.win3) << who;
  EXPECT_EQ(a.lose3, b.lose3) << who;
  EXPECT_EQ(a.win4, b.win4) << who;
  EXPECT_EQ(a.lose4, b.lose4) << who;
  EXPECT_EQ(a.rating, b.rating) << who << ": the same bits";
}

TEST_F(RecordsPostgres, TheSameGamesGiveTheSameRecordsAsTheEmbeddedDatabase) {
  Records embedded, pg;
  ASSERT_TRUE(embedded.open(""));
  std::string error;
  ASSERT_TRUE(pg.openPostgres(m_pServer->conninfo(), &error)) << error;
  const std::vector<std::string> names = {"alice", "bob", "Carol", "dave-2", "eve_x"};
  struct Game {
    std::string id;
    int kind;
    int winner, loser;
  };
  std::vector<Game> games;
  for (int i = 0; i < 40; ++i)
    games.push_back({"run1-" + std::to_string(i), i % 3 == 0 ? 4 : 3, (i * 7) % 5, (i * 3 + 1) % 5});
  games.push_back({"run1-3", 3, 0, 1});  // an id already recorded
  games.push_back({"run1-x", 5, 0, 1});  // no such game kind
  games.push_back({"run1-y", 3, 2, 2});  // no game against oneself
  for (const Game& g : games) {
    EXPECT_EQ(pg.record(g.id, g.kind, names[g.winner], names[g.loser]),
              embedded.record(g.id, g.kind, names[g.winner], names[g.loser]))
        << g.id;
  }
  EXPECT_EQ(pg.gameCount(), embedded.gameCount());
  EXPECT_GT(pg.gameCount(), 20);
  for (const std::string& n : names) {
    expectSame(pg.get(n), embedded.get(n), n);
    EXPECT_EQ(pg.place(n), embedded.place(n)) << n;
  }
  EXPECT_EQ(pg.place("nobody"), 0);
  const auto a = pg.top(3), b = embedded.top(3);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first) << i;
    expectSame(a[i].second, b[i].second, a[i].first);
  }
}

TEST_F(RecordsPostgres, TheSchemaIsMadeOnceAndAnOlderOneIsBroughtUpToDate) {
  {
    Records first, second;
    ASSERT_TRUE(first.openPostgres(m_pServer->conninfo()));
    ASSERT_TRUE(second.openPostgres(m_pServer->conninfo())) << "a second instance on the same database";
    EXPECT_EQ(first.schemaVersion(), Records::kSchemaVersion);
    EXPECT_EQ(m_pServer->value("SELECT count(*) FROM schema_version"), std::to_string(Records::kSchemaVersion));
  }
  // A database at the first version, with a record in it.
  ASSERT_TRUE(m_pServer->sql("CREATE DATABASE old"));
  ASSERT_TRUE(m_pServer->sql(
      "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
      "CREATE TABLE players (name TEXT PRIMARY KEY, win3 INTEGER NOT NULL DEFAULT 0, lose3 INTEGER NOT NULL DEFAULT 0,"
      " win4 INTEGER NOT NULL DEFAULT 0, lose4 INTEGER NOT NULL DEFAULT 0,"
      " rating DOUBLE PRECISION NOT NULL DEFAULT 1500);"
      "CREATE TABLE games (id TEXT PRIMARY KEY, kind INTEGER NOT NULL, winner TEXT NOT NULL, loser TEXT NOT NULL,"
      " delta DOUBLE PRECISION NOT NULL, at BIGINT NOT NULL);"
      "INSERT INTO players (name, win3, rating) VALUES ('alice', 2, 1531.5)",
      "old"));
  Records migrated;
  std::string error;
  ASSERT_TRUE(migrated.openPostgres(m_pServer->conninfo("old"), &error)) << error;
  EXPECT_EQ(migrated.schemaVersion(), Records::kSchemaVersion);
  EXPECT_EQ(migrated.get("alice").win3, 2);
  EXPECT_EQ(migrated.get("alice").rating, 1531.5);
  EXPECT_EQ(m_pServer->value("SELECT count(*) FROM pg_indexes WHERE indexname = 'players_by_rating'", "old"), "1");
  EXPECT_TRUE(migrated.record("g1", 3, "bob", "alice"));

  // A schema newer than this lobby's is left alone.
  ASSERT_TRUE(
      m_pServer->sql("INSERT INTO schema_version VALUES (" + std::to_string(Records::kSchemaVersion + 1) + ")", "old"));
  Records refused;
  EXPECT_FALSE(refused.openPostgres(m_pServer->conninfo("old"), &error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  // Nor is a server that is not there.
  EXPECT_FALSE(refused.openPostgres("host=" + m_pServer->dir() + " port=1 user=lobby connect_timeout=2", &error));
}

TEST_F(RecordsPostgres, TwoInstancesRecordingAtOnceCountEveryGameOnceAndLoseNoUpdate) {
  // Two lobbies, and for each a third connection that reads what it has recorded (a connection
  // serves one thread at a time).
  Records one, two, observer, observerOfTwo;
  for (Records* r : {&one, &two, &observer, &observerOfTwo}) ASSERT_TRUE(r->openPostgres(m_pServer->conninfo()));
  // Both record games of alice (her row is in every transaction) and both try the shared ones.
  constexpr int kOwn = 60, kShared = 40;
  std::atomic<int> sharedWins{0}, unseen{0};
  auto instance = [&](Records& r, Records& reader, const std::string& tag) {
    for (int i = 0; i < kOwn + kShared; ++i) {
      const bool shared = i >= kOwn;
      const std::string id = shared ? "shared-" + std::to_string(i) : tag + "-" + std::to_string(i);
      const std::string other = "p" + std::to_string(i % 7);
      const bool won = i % 2 == 0 ? r.record(id, 3, "alice", other) : r.record(id, 4, other, "alice");
      if (!shared) {
        EXPECT_TRUE(won) << id;
      }
      if (won && shared) ++sharedWins;
      // Committed before record() returned: any other connection sees it at once.
      if (won && !reader.hasGame(id)) ++unseen;
    }
  };
  std::thread a([&] { instance(one, observer, "one"); });
  std::thread b([&] { instance(two, observerOfTwo, "two"); });
  a.join();
  b.join();
  EXPECT_EQ(sharedWins.load(), kShared) << "each shared game counted by exactly one instance";
  EXPECT_EQ(unseen.load(), 0);
  const int64_t games = 2 * kOwn + kShared;
  EXPECT_EQ(observer.gameCount(), games);
  const PlayerRecord alice = observer.get("alice");
  EXPECT_EQ(alice.win3 + alice.lose3 + alice.win4 + alice.lose4, games);
  // What the winners gained the losers lost: every update is there.
  double total = alice.rating;
  for (int i = 0; i < 7; ++i) total += observer.get("p" + std::to_string(i)).rating;
  EXPECT_NEAR(total, 8 * Records::kInitialRating, 1e-6);
}

}  // namespace
