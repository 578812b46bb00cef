/*
 * Keeps players' win and loss counts, ratings and decided games in SQLite, or passes each call to
 * the pg methods when m_pg is set. open() must succeed first; until then reads give empty or zero
 * results and record() returns false. record() is the one writer of rows: it checks the game id,
 * reads both ratings, and stores the game and both players in one transaction. The reads prepare a
 * fresh statement per call.
 */
#include "Records.h"

#include <cmath>
#include <ctime>

#include <sqlite3.h>

namespace lobby {

namespace {

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS players ("
    "  name TEXT PRIMARY KEY,"
    "  win3 INTEGER NOT NULL DEFAULT 0, lose3 INTEGER NOT NULL DEFAULT 0,"
    "  win4 INTEGER NOT NULL DEFAULT 0, lose4 INTEGER NOT NULL DEFAULT 0,"
    "  rating REAL NOT NULL DEFAULT 1500);"
    "CREATE TABLE IF NOT EXISTS games ("
    "  id TEXT PRIMARY KEY, kind INTEGER NOT NULL, winner TEXT NOT NULL, loser TEXT NOT NULL,"
    "  delta REAL NOT NULL, at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS players_by_rating ON players(rating DESC, name);";

// One prepared statement, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A null db or failed prepare leaves m_stmt null, which ok() reports, so reads on an unopened
    // Records fall back to their defaults.
    if (db) sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return m_stmt != nullptr; }
  sqlite3_stmt* get() const { return m_stmt; }
  void bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive this call.
    sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
  void bind(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
  int step() { return sqlite3_step(m_stmt); }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

// first is the column holding win3, with the other four following in this order: 0 in get(), 1 in
// top(), where the name comes first.
PlayerRecord rowRecord(sqlite3_stmt* s, int first) {
  PlayerRecord r;
  r.win3 = sqlite3_column_int(s, first);
  r.lose3 = sqlite3_column_int(s, first + 1);
  r.win4 = sqlite3_column_int(s, first + 2);
  r.lose4 = sqlite3_column_int(s, first + 3);
  r.rating = sqlite3_column_double(s, first + 4);
  return r;
}

}  // namespace

Records::~Records() {
  if (m_db) sqlite3_close(m_db);
  closePostgres();
}

bool Records::exec(const char* sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Records::open(const std::string& path, std::string* error) {
  if (m_db || m_pg) return true;
  const std::string file = path.empty() ? ":memory:" : path;
  sqlite3* db = nullptr;
  // NOMUTEX leaves the connection without its own lock, so two threads must not use it at once.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // The message belongs to the handle, so it is copied out before the close. A failed open
    // usually still yields a handle that needs closing.
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return false;
  }
  m_db = db;
  sqlite3_busy_timeout(m_db, 2000);
  // The write-ahead log: a commit is one append, and a process killed at any point leaves the last
  // commit whole. FULL syncs that append, so a commit also outlives the machine going down.
  const bool ready = (path.empty() || exec("PRAGMA journal_mode=WAL;")) && exec("PRAGMA synchronous=FULL;") &&
                     exec(kSchema) && exec("PRAGMA quick_check;");
  if (!ready) {
    if (error) *error = sqlite3_errmsg(m_db);
    sqlite3_close(m_db);
    // Cleared so that isOpen() turns false and a later open() can try again.
    m_db = nullptr;
    return false;
  }
  return true;
}

PlayerRecord Records::get(const std::string& name) const {
  if (m_pg) return pgGet(name);
  Statement s(m_db, "SELECT win3, lose3, win4, lose4, rating FROM players WHERE name = ?1");
  PlayerRecord r;
  if (!s.ok()) return r;
  s.bind(1, name);
  if (s.step() == SQLITE_ROW) r = rowRecord(s.get(), 0);
  return r;
}

// Equal ratings expect 0.5, so the winner gains 16. At 1700 against 1300 the favourite expects
// about 0.91 and gains about 2.9; if the 1300 player wins, the gain is about 29.1.
double Records::eloDelta(double winnerRating, double loserRating) {
  const double expected = 1.0 / (1.0 + std::pow(10.0, (loserRating - winnerRating) / 400.0));
  return kK * (1.0 - expected);
}

bool Records::hasGame(const std::string& gameId) const {
  if (m_pg) return pgHasGame(gameId);
  Statement s(m_db, "SELECT 1 FROM games WHERE id = ?1");
  if (!s.ok()) return false;
  s.bind(1, gameId);
  return s.step() == SQLITE_ROW;
}

int64_t Records::gameCount() const {
  if (m_pg) return pgGameCount();
  Statement s(m_db, "SELECT count(*) FROM games");
  return s.ok() && s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

bool Records::record(const std::string& gameId, int kind, const std::string& winner, const std::string& loser) {
  if (m_pg) return pgRecord(gameId, kind, winner, loser);
  if (!m_db || winner == loser || (kind != 3 && kind != 4)) return false;
  // IMMEDIATE takes the write lock before the reads below, so no other connection can change the
  // ratings between reading and updating them. It waits up to the 2000 ms busy timeout.
  if (!exec("BEGIN IMMEDIATE;")) return false;
  bool ok = !hasGame(gameId);
  const double delta = ok ? eloDelta(get(winner).rating, get(loser).rating) : 0.0;
  if (ok) {
    Statement g(m_db, "INSERT INTO games(id, kind, winner, loser, delta, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    ok = g.ok();
    if (ok) {
      g.bind(1, gameId);
      g.bind(2, static_cast<int64_t>(kind));
      g.bind(3, winner);
      g.bind(4, loser);
      g.bind(5, delta);
      g.bind(6, static_cast<int64_t>(std::time(nullptr)));
      ok = g.step() == SQLITE_DONE;
    }
  }
  const char* winColumn = kind == 4 ? "win4" : "win3";
  const char* loseColumn = kind == 4 ? "lose4" : "lose3";
  for (int side = 0; ok && side < 2; ++side) {
    const std::string& name = side == 0 ? winner : loser;
    const std::string column = side == 0 ? winColumn : loseColumn;
    // A column name cannot be a bound parameter, so one of the four literals above is spliced in.
    // With delta 16, a new winner is inserted with one win at 1516, while an existing one gets one
    // more win and 16 added.
    const std::string sql = "INSERT INTO players(name, " + column +
                            ", rating) VALUES(?1, 1, ?2) ON CONFLICT(name) DO UPDATE SET " + column + " = " + column +
                            " + 1, rating = rating + ?3";
    Statement p(m_db, sql.c_str());
    ok = p.ok();
    if (!ok) break;
    const double change = side == 0 ? delta : -delta;
    p.bind(1, name);
    p.bind(2, kInitialRating + change);
    p.bind(3, change);
    ok = p.step() == SQLITE_DONE;
  }
  if (ok && exec("COMMIT;")) return true;
  // Reached for a duplicate id, a failed write or a failed commit; ending the transaction lets the
  // next BEGIN work.
  exec("ROLLBACK;");
  return false;
}

std::vector<std::pair<std::string, PlayerRecord>> Records::top(int count) const {
  if (m_pg) return pgTop(count);
  std::vector<std::pair<std::string, PlayerRecord>> out;
  Statement s(m_db, "SELECT name, win3, lose3, win4, lose4, rating FROM players ORDER BY rating DESC, name LIMIT ?1");
  if (!s.ok()) return out;
  s.bind(1, static_cast<int64_t>(count));
  while (s.step() == SQLITE_ROW) {
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)), rowRecord(s.get(), 1));
  }
  return out;
}

// Counts the players ahead in top()'s order, plus one. With b at 1516 and a and c at 1500, a is 2
// and c is 3.
int Records::place(const std::string& name) const {
  if (m_pg) return pgPlace(name);
  Statement s(m_db,
              "SELECT 1 + (SELECT count(*) FROM players q WHERE q.rating > p.rating OR (q.rating = p.rating AND "
              "q.name < p.name)) FROM players p WHERE p.name = ?1");
  if (!s.ok()) return 0;
  s.bind(1, name);
  return s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

}  // namespace lobby
