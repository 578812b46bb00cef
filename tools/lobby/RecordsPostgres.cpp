// The records in PostgreSQL: the same tables and the same operations as the embedded database,
// shared by every lobby instance. Each decided game is one transaction, committed (the server's
// synchronous commit) before record() returns, so before anyone hears of the result.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <libpq-fe.h>

#include "Records.h"

namespace lobby {

namespace {

// Every step from an empty database to the current schema, in order; migrations[i] brings a
// database from version i to i + 1.
const char* const kMigrations[] = {
    "CREATE TABLE players ("
    "  name TEXT PRIMARY KEY,"
    "  win3 INTEGER NOT NULL DEFAULT 0, lose3 INTEGER NOT NULL DEFAULT 0,"
    "  win4 INTEGER NOT NULL DEFAULT 0, lose4 INTEGER NOT NULL DEFAULT 0,"
    "  rating DOUBLE PRECISION NOT NULL DEFAULT 1500);"
    "CREATE TABLE games ("
    "  id TEXT PRIMARY KEY, kind INTEGER NOT NULL, winner TEXT NOT NULL, loser TEXT NOT NULL,"
    "  delta DOUBLE PRECISION NOT NULL, at BIGINT NOT NULL);",
    "CREATE INDEX players_by_rating ON players (rating DESC, name);",
};
static_assert(sizeof kMigrations / sizeof kMigrations[0] == Records::kSchemaVersion, "one migration per version");

// Any number of lobbies may open the database at once; the schema is changed by one at a time.
const char kSchemaLock[] = "SELECT pg_advisory_xact_lock(7411260)";

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Result run(PGconn* c, const char* sql) { return Result(PQexec(c, sql)); }

Result run(PGconn* c, const char* sql, std::initializer_list<std::string> params) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  return Result(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

bool ok(const Result& r) {
  const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A double as text that reads back to the same bits.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

PlayerRecord rowRecord(const PGresult* r, int row, int first) {
  PlayerRecord p;
  p.win3 = std::atoi(PQgetvalue(r, row, first));
  p.lose3 = std::atoi(PQgetvalue(r, row, first + 1));
  p.win4 = std::atoi(PQgetvalue(r, row, first + 2));
  p.lose4 = std::atoi(PQgetvalue(r, row, first + 3));
  p.rating = std::strtod(PQgetvalue(r, row, first + 4), nullptr);
  return p;
}

}  // namespace

bool Records::openPostgres(const std::string& conninfo, std::string* error) {
  if (m_db || m_pg) return true;
  PGconn* c = PQconnectdb(conninfo.c_str());
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    run(c, "ROLLBACK");
    PQfinish(c);
    return false;
  };
  if (PQstatus(c) != CONNECTION_OK) return fail(PQerrorMessage(c));
  // Notices (a table that exists already) are not the lobby's log.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  if (!ok(run(c, "BEGIN")) || !ok(run(c, kSchemaLock)) ||
      !ok(run(c, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
    return fail(PQerrorMessage(c));
  Result v = run(c, "SELECT coalesce(max(version), 0) FROM schema_version");
  if (!ok(v) || PQntuples(v.get()) != 1) return fail(PQerrorMessage(c));
  const int at = std::atoi(PQgetvalue(v.get(), 0, 0));
  if (at > kSchemaVersion)
    return fail("the records are at schema version " + std::to_string(at) + ", newer than this lobby's " +
                std::to_string(kSchemaVersion));
  for (int step = at; step < kSchemaVersion; ++step) {
    if (!ok(run(c, kMigrations[step])) ||
        !ok(run(c, "INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(step + 1)})))
      return fail(PQerrorMessage(c));
  }
  if (!ok(run(c, "COMMIT"))) return fail(PQerrorMessage(c));
  m_pg = c;
  return true;
}

void Records::closePostgres() {
  if (m_pg) PQfinish(m_pg);
  m_pg = nullptr;
}

int Records::schemaVersion() const {
  if (!pgReady()) return 0;
  Result v = run(m_pg, "SELECT coalesce(max(version), 0) FROM schema_version");
  return ok(v) && PQntuples(v.get()) == 1 ? std::atoi(PQgetvalue(v.get(), 0, 0)) : 0;
}

bool Records::pgReady() const {
  // A server restarted under us: one new connection before the operation.
  if (PQstatus(m_pg) != CONNECTION_OK) PQreset(m_pg);
  return PQstatus(m_pg) == CONNECTION_OK;
}

PlayerRecord Records::pgGet(const std::string& name) const {
  PlayerRecord p;
  if (!pgReady()) return p;
  Result r = run(m_pg, "SELECT win3, lose3, win4, lose4, rating FROM players WHERE name = $1", {name});
  if (ok(r) && PQntuples(r.get()) == 1) p = rowRecord(r.get(), 0, 0);
  return p;
}

bool Records::pgHasGame(const std::string& gameId) const {
  if (!pgReady()) return false;
  Result r = run(m_pg, "SELECT 1 FROM games WHERE id = $1", {gameId});
  return ok(r) && PQntuples(r.get()) == 1;
}

int64_t Records::pgGameCount() const {
  if (!pgReady()) return 0;
  Result r = run(m_pg, "SELECT count(*) FROM games");
  return ok(r) && PQntuples(r.get()) == 1 ? std::atoll(PQgetvalue(r.get(), 0, 0)) : 0;
}

bool Records::pgRecord(const std::string& gameId, int kind, const std::string& winner, const std::string& loser) {
  if (winner == loser || (kind != 3 && kind != 4) || !pgReady()) return false;
  auto rollback = [this] {
    run(m_pg, "ROLLBACK");
    return false;
  };
  if (!ok(run(m_pg, "BEGIN"))) return false;
  // The game's id first: a second lobby recording the same game waits here for the first one's
  // commit and then finds the id taken.
  Result g =
      run(m_pg,
          "INSERT INTO games (id, kind, winner, loser, delta, at) VALUES ($1, $2, $3, $4, 0, $5) "
          "ON CONFLICT (id) DO NOTHING RETURNING id",
          {gameId, std::to_string(kind), winner, loser, std::to_string(static_cast<int64_t>(std::time(nullptr)))});
  if (!ok(g) || PQntuples(g.get()) != 1) return rollback();
  // Both players' rows, each made if new and locked, in name order: a new row is locked by its
  // insert, so two games of the same players never wait on each other the other way round.
  double winnerRating = kInitialRating, loserRating = kInitialRating;
  const std::string* const inOrder[2] = {winner < loser ? &winner : &loser, winner < loser ? &loser : &winner};
  for (const std::string* name : inOrder) {
    if (!ok(run(m_pg, "INSERT INTO players (name) VALUES ($1) ON CONFLICT (name) DO NOTHING", {*name})))
      return rollback();
    Result row = run(m_pg, "SELECT rating FROM players WHERE name = $1 FOR UPDATE", {*name});
    if (!ok(row) || PQntuples(row.get()) != 1) return rollback();
    (*name == winner ? winnerRating : loserRating) = std::strtod(PQgetvalue(row.get(), 0, 0), nullptr);
  }
  const double delta = eloDelta(winnerRating, loserRating);
  const std::string win = kind == 4 ? "win4" : "win3";
  const std::string lose = kind == 4 ? "lose4" : "lose3";
  if (!ok(run(m_pg, "UPDATE games SET delta = $2 WHERE id = $1", {gameId, number(delta)})) ||
      !ok(run(m_pg, ("UPDATE players SET " + win + " = " + win + " + 1, rating = rating + $2 WHERE name = $1").c_str(),
              {winner, number(delta)})) ||
      !ok(run(m_pg,
              ("UPDATE players SET " + lose + " = " + lose + " + 1, rating = rating + $2 WHERE name = $1").c_str(),
              {loser, number(-delta)})))
    return rollback();
  return ok(run(m_pg, "COMMIT")) || rollback();
}

std::vector<std::pair<std::string, PlayerRecord>> Records::pgTop(int count) const {
  std::vector<std::pair<std::string, PlayerRecord>> out;
  if (!pgReady()) return out;
  Result r = run(m_pg,
                 "SELECT name, win3, lose3, win4, lose4, rating FROM players ORDER BY rating DESC, name COLLATE \"C\" "
                 "LIMIT $1",
                 {std::to_string(count)});
  if (!ok(r)) return out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0), rowRecord(r.get(), i, 1));
  return out;
}

int Records::pgPlace(const std::string& name) const {
  if (!pgReady()) return 0;
  Result r = run(m_pg,
                 "SELECT 1 + (SELECT count(*) FROM players q WHERE q.rating > p.rating OR (q.rating = p.rating AND "
                 "q.name COLLATE \"C\" < p.name COLLATE \"C\")) FROM players p WHERE p.name = $1",
                 {name});
  return ok(r) && PQntuples(r.get()) == 1 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
}

}  // namespace lobby
