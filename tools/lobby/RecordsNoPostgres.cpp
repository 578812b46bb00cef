// A lobby built without libpq keeps its records only in the embedded database.
#include "Records.h"

namespace lobby {

// m_pg stays null in this build, so the Records methods keep to their SQLite branches, and the pg
// methods below only satisfy the linker.
bool Records::openPostgres(const std::string&, std::string* error) {
  if (error) *error = "this lobby was built without PostgreSQL (libpq)";
  return false;
}
// The destructor calls this in either build, so it must exist even with no connection to close.
void Records::closePostgres() {}
int Records::schemaVersion() const { return 0; }
bool Records::pgReady() const { return false; }
PlayerRecord Records::pgGet(const std::string&) const { return PlayerRecord(); }
bool Records::pgRecord(const std::string&, int, const std::string&, const std::string&) { return false; }
bool Records::pgHasGame(const std::string&) const { return false; }
int64_t Records::pgGameCount() const { return 0; }
std::vector<std::pair<std::string, PlayerRecord>> Records::pgTop(int) const { return {}; }
int Records::pgPlace(const std::string&) const { return 0; }

}  // namespace lobby
