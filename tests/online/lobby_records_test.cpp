// The lobby's records: ratings and counts of decided games, and results that survive the lobby's
// process being killed at any moment while it commits them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "Records.h"

namespace {

std::string tempDir() {
  char pattern[] = "/tmp/carom-records-XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "";
}

TEST(LobbyRecords, CountsWinsAndLossesPerKindAndMovesRatingsByElo) {
  lobby::Records r;
  ASSERT_TRUE(r.open(""));
  EXPECT_EQ(r.get("nobody").rating, lobby::Records::kInitialRating);
  EXPECT_EQ(r.place("nobody"), 0);
  ASSERT_TRUE(r.record("g1", 3, "alice", "bob"));
  EXPECT_FALSE(r.record("g1", 3, "alice", "bob")) << "a game is counted once";
  EXPECT_FALSE(r.record("g2", 5, "alice", "bob")) << "no such kind";
  EXPECT_FALSE(r.record("g3", 3, "alice", "alice"));
  ASSERT_TRUE(r.record("g4", 4, "bob", "alice"));
  ASSERT_TRUE(r.record("g5", 4, "carol", "bob"));
  EXPECT_EQ(r.gameCount(), 3);
  const lobby::PlayerRecord a = r.get("alice"), b = r.get("bob"), c = r.get("carol");
  EXPECT_EQ(a.win3, 1);
  EXPECT_EQ(a.lose4, 1);
  EXPECT_EQ(b.lose3, 1);
  EXPECT_EQ(b.win4, 1);
  EXPECT_EQ(b.lose4, 1);
  EXPECT_EQ(c.win4, 1);
  // Equal ratings move by half the factor; points are neither made nor lost.
  EXPECT_DOUBLE_EQ(lobby::Records::eloDelta(1500, 1500), 16.0);
  EXPECT_LT(lobby::Records::eloDelta(1700, 1500), 16.0) << "beating a weaker player is worth less";
  EXPECT_NEAR(a.rating + b.rating + c.rating, 3 * lobby::Records::kInitialRating, 1e-9);
  const auto best = r.top(2);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].first, "carol");
  EXPECT_EQ(r.place("carol"), 1);
  EXPECT_EQ(r.place(best[1].first), 2);
  EXPECT_EQ(r.place("bob") + r.place("alice") + r.place("carol"), 6);
}

TEST(LobbyRecords, NotAFileOfRecordsIsRefused) {
  const std::string dir = tempDir();
  const std::string path = dir + "/records.sqlite";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a database, only some text that is long enough to look like one", f);
  std::fclose(f);
  lobby::Records r;
  std::string error;
  EXPECT_FALSE(r.open(path, &error));
  EXPECT_FALSE(error.empty());
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// The lobby commits results one after another, announcing each once its commit returned, and is
// killed at a random moment; started again it carries on with the games not yet recorded. Every
// announced result is then in the database, none twice, and the counts agree with the games.
TEST(LobbyRecords, KilledTwoHundredTimesWhileCommittingItLosesAndDoublesNothing) {
  const std::string dir = tempDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/records.sqlite";
  const char* names[] = {"ann", "ben", "cat", "dan", "eve"};
  std::mt19937 random(12345);
  std::set<int> announced;
  for (int round = 0; round < 200; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      lobby::Records r;
      if (!r.open(path)) _exit(3);
      for (int g = 1;; ++g) {
        const std::string id = "game-" + std::to_string(g);
        if (r.hasGame(id)) continue;
        if (!r.record(id, 3 + g % 2, names[g % 5], names[(g * 3 + 1) % 5 == g % 5 ? (g + 1) % 5 : (g * 3 + 1) % 5]))
          _exit(4);
        const std::string line = std::to_string(g) + "\n";
        if (write(fds[1], line.data(), line.size()) < 0) _exit(5);
      }
    }
    close(fds[1]);
    // Let it announce a few, then kill it somewhere inside a commit or between two.
    const int wantAnnounced = static_cast<int>(random() % 4);
    std::string got;
    char buffer[256];
    int lines = 0;
    while (lines < wantAnnounced) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      lines = 0;
      for (char c : got) lines += c == '\n';
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    size_t start = 0;
    for (size_t end; (end = got.find('\n', start)) != std::string::npos; start = end + 1) {
      const int g = std::atoi(got.substr(start, end - start).c_str());
      EXPECT_TRUE(announced.insert(g).second) << "game " << g << " announced twice";
    }

    // The database opens every time and holds every announced result.
    lobby::Records check;
    ASSERT_TRUE(check.open(path)) << "round " << round;
    for (int g : announced)
      ASSERT_TRUE(check.hasGame("game-" + std::to_string(g))) << "round " << round << " game " << g;
  }
  lobby::Records last;
  ASSERT_TRUE(last.open(path));
  // Some of the killed commits may have been made without being announced; none twice, and the
  // counts are those of the games.
  EXPECT_GE(last.gameCount(), static_cast<int64_t>(announced.size()));
  EXPECT_GT(announced.size(), 100u);
  int wins = 0, losses = 0;
  double ratings = 0;
  for (const char* n : names) {
    const lobby::PlayerRecord r = last.get(n);
    wins += r.win3 + r.win4;
    losses += r.lose3 + r.lose4;
    ratings += r.rating;
  }
  EXPECT_EQ(wins, last.gameCount());
  EXPECT_EQ(losses, last.gameCount());
  EXPECT_NEAR(ratings, 5 * lobby::Records::kInitialRating, 1e-6);
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  rmdir(dir.c_str());
}

}  // namespace
