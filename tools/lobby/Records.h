#pragma once
// The players' records, kept by the lobby in an embedded database (a file in its state directory,
// write-ahead log): wins and losses per game kind and a rating. Each decided game is one
// transaction, committed before the result is announced to anyone.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace lobby {

struct PlayerRecord {
  int win3 = 0;
  int lose3 = 0;
  int win4 = 0;
  int lose4 = 0;
  double rating = 1500.0;
  int wins(int kind) const { return kind == 4 ? win4 : win3; }
  int losses(int kind) const { return kind == 4 ? lose4 : lose3; }
};

class Records {
 public:
  static constexpr double kInitialRating = 1500.0;
  static constexpr double kK = 32.0;  // the most a rating moves in one game

  Records() = default;
  ~Records();
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // An empty path keeps the records in memory, for this run only. False (with the reason) when the
  // file cannot be opened or is not a records database.
  bool open(const std::string& path, std::string* error = nullptr);
  // The records in a PostgreSQL database instead (a libpq connection string), which every lobby
  // instance of a clustered service shares. The schema is made, or brought up to this lobby's
  // version, at open (one instance at a time). False (with the reason) when the server cannot be
  // reached, refuses, or holds a schema newer than this lobby knows.
  bool openPostgres(const std::string& conninfo, std::string* error = nullptr);
  bool isOpen() const { return m_db != nullptr || m_pg != nullptr; }
  // The schema version a PostgreSQL database is at (0 for the embedded one).
  int schemaVersion() const;
  static constexpr int kSchemaVersion = 2;

  // A player without a game yet has an empty record at the initial rating.
  PlayerRecord get(const std::string& name) const;
  // One decided game, committed (durably) before this returns true. A game id already recorded
  // changes nothing and gives false, as does a failed commit.
  bool record(const std::string& gameId, int kind, const std::string& winner, const std::string& loser);
  bool hasGame(const std::string& gameId) const;
  int64_t gameCount() const;

  // The best ratings, best first (ties by name), and a player's place among all (1 the best; 0 for
  // a player without a record).
  std::vector<std::pair<std::string, PlayerRecord>> top(int count) const;
  int place(const std::string& name) const;

  // The rating change of a game: the winner gains what the loser loses.
  static double eloDelta(double winnerRating, double loserRating);

 private:
  bool exec(const char* sql) const;
  // The same operations on PostgreSQL (RecordsPostgres.cpp).
  void closePostgres();
  bool pgReady() const;
  PlayerRecord pgGet(const std::string& name) const;
  bool pgRecord(const std::string& gameId, int kind, const std::string& winner, const std::string& loser);
  bool pgHasGame(const std::string& gameId) const;
  int64_t pgGameCount() const;
  std::vector<std::pair<std::string, PlayerRecord>> pgTop(int count) const;
  int pgPlace(const std::string& name) const;
  sqlite3* m_db = nullptr;
  pg_conn* m_pg = nullptr;
};

}  // namespace lobby
