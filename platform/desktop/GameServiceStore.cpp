/*
 * Keeps a player's achievements, four score boards, device id, sign-in flag and statistics in
 * memory, backed by one JSON file. The constructor numbers the boards and then loads the file, so
 * a new store already holds what was saved. report() and submit() change memory only and tell the
 * caller whether something was newly won; that reaches the disk when save() runs, which deviceId()
 * also calls when it has to make an id. A file that can't be used is moved aside and the store
 * starts empty.
 */
#include "platform/desktop/GameServiceStore.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"

namespace {

// The id is also the key in the saved file: rename one here and a player's old record no longer
// matches it, and is listed at the end with its raw id as title.
struct CatalogueEntry {
  const char* id;
  const char* title;
  int goal;
};

// The achievements the game reports, in the order a player meets them. Those sent only once their
// condition holds unlock on the first report; the progress ones unlock at their goal.
constexpr CatalogueEntry kCatalogue[] = {
    {"achievement_single_3ball_score_5", "3-ball single: 1,000 points", 1},
    {"achievement_single_3ball_score_10", "3-ball single: 3,000 points", 1},
    {"achievement_single_3ball_score_500", "3-ball single: 5,000 points", 1},
    {"achievement_single_4ball_score_10", "4-ball single: 1,000 points", 1},
    {"achievement_single_4ball_score_50", "4-ball single: 3,000 points", 1},
    {"achievement_single_4ball_score_1000", "4-ball single: 5,000 points", 1},
    {"achievement_single_34ball_addscore_1", "A multiplied scoring", 1},
    {"achievement_single_34ball_addscore_5", "5 multiplied scorings", 1},
    {"achievement_single_34ball_addscore_10", "10 multiplied scorings", 1},
    {"achievement_single_34ball_addscore_1000_progress", "1,000 multiplied scorings", 1000},
    {"achievement_multi_34ball_win_1", "An online win", 1},
    {"achievement_multi_34ball_win_5", "5 online wins", 1},
    {"achievement_multi_34ball_win_10", "10 online wins", 1},
    {"achievement_multi_34ball_score_3000_progress", "3,000 online scoring turns", 3000},
    {"achievement_multi_spin_master_1000_progress", "Spin master: 1,000 scorings with spin", 1000},
    {"achievement_multi_angle_master_1000_progress", "Angle master: 1,000 fine-aim scorings", 1000},
    {"achievement_multi_win_3000_progress", "3,000 online wins", 3000},
};

// Indexed by board number minus 1. The numbers are the keys in the saved file, so reordering the
// titles would put old scores under the wrong board.
constexpr const char* kBoardTitles[4] = {"3-ball high score", "4-ball high score", "3-ball online wins",
                                         "4-ball online wins"};

const CatalogueEntry* catalogueEntry(const std::string& id) {
  for (const CatalogueEntry& e : kCatalogue)
    if (id == e.id) return &e;
  return nullptr;
}

// A missing key, a wrong type or a number outside int's range all give 0.
int intMember(const Json::Value& object, const char* key) {
  const Json::Value& v = object[key];
  return v.isInt() ? v.asInt() : 0;
}

std::string newDeviceId() {
  std::random_device rd;
  std::ostringstream out;
  out << "desktop-" << std::hex;
  // Adding 0x10000 gives 0x10000 to 0x1ffff, so no leading zeros are lost: 0x2a becomes "1002a".
  // The whole id has 28 characters.
  for (int i = 0; i < 4; ++i) out << (rd() & 0xffffu) + 0x10000u;  // fixed width: 5 digits each
  return out.str();
}

}  // namespace

// Numbers come before load(), which finds each board's saved entry by its number.
GameServiceStore::GameServiceStore(std::string path) : m_strPath(std::move(path)) {
  for (int i = 0; i < 4; ++i) {
    m_boards[i].number = i + 1;
    m_boards[i].title = kBoardTitles[i];
  }
  load();
}

int GameServiceStore::goalOf(const std::string& id) {
  if (const CatalogueEntry* e = catalogueEntry(id)) return e->goal;
  // Ids the catalogue does not know: "..._<goal>_progress" advance to their number, others unlock
  // on their first report.
  static const std::string kSuffix = "_progress";
  if (id.size() <= kSuffix.size() || id.compare(id.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return 1;
  size_t end = id.size() - kSuffix.size(), begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(id[begin - 1]))) --begin;
  // Nine digits at most, so std::stoi can't overflow an int. For example "x_250_progress" gives
  // 250, while "x_progress" has no digits and gives 1.
  if (begin == end || end - begin > 9) return 1;
  // A written goal of 0 is raised to 1, which unlocks on the first report.
  return std::max(1, std::stoi(id.substr(begin, end - begin)));
}

const char* GameServiceStore::titleOf(const std::string& id) {
  const CatalogueEntry* e = catalogueEntry(id);
  return e ? e->title : nullptr;
}

// True only for the report that unlocks, so the caller can announce it once. With a goal of 1000,
// reports of 400, 1000 and 1200 return false, true and false.
bool GameServiceStore::report(const std::string& id, int count) {
  if (id.empty()) return false;
  Record& r = m_records[id];
  // The count is a running total from the caller, not an increment: the highest is kept, and a
  // repeated or late lower report changes nothing.
  if (count > r.count) r.count = count;
  if (r.unlocked) return false;
  const int goal = goalOf(id);
  // With a goal of 1 the report itself is enough, even when its count is 0.
  r.unlocked = goal == 1 || r.count >= goal;
  return r.unlocked;
}

// Boards count from 1. Each valid submission is counted, but only a new best returns true; an
// equal score does not.
bool GameServiceStore::submit(int board, int score) {
  if (board < 1 || board > 4) return false;
  Board& b = m_boards[board - 1];
  ++b.submissions;
  // hasScore lets a first score of 0 or less stand as the best.
  if (b.hasScore && score <= b.best) return false;
  b.hasScore = true;
  b.best = score;
  return true;
}

// Catalogue entries come first, reported or not, then recorded ids the catalogue lacks, titled by
// their id.
std::vector<GameServiceStore::Achievement> GameServiceStore::achievements() const {
  std::vector<Achievement> list;
  auto add = [&](const std::string& id) {
    Achievement a;
    a.id = id;
    const char* title = titleOf(id);
    a.title = title ? title : id;
    a.goal = goalOf(id);
    auto it = m_records.find(id);
    if (it != m_records.end()) {
      a.count = it->second.count;
      a.unlocked = it->second.unlocked;
    }
    list.push_back(a);
  };
  for (const CatalogueEntry& e : kCatalogue) add(e.id);
  for (const auto& kv : m_records)
    if (!catalogueEntry(kv.first)) add(kv.first);
  return list;
}

std::vector<GameServiceStore::Board> GameServiceStore::boards() const {
  return std::vector<Board>(std::begin(m_boards), std::end(m_boards));
}

const std::string& GameServiceStore::deviceId() {
  if (m_strDeviceId.empty()) {
    m_strDeviceId = newDeviceId();
    // Saved at once so the next run finds the same id. If that fails, this run still uses it, and
    // a later run makes another.
    if (!save()) engine::log("game service: the device id is not kept");
  }
  return m_strDeviceId;
}

void GameServiceStore::load() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(m_strPath, ec)) return;
  std::string text;
  // The size is checked before reading, so an oversized file is never pulled into memory.
  bool ok = fs::is_regular_file(m_strPath, ec) && fs::file_size(m_strPath, ec) <= kMaxFileBytes && !ec;
  if (ok) {
    std::ifstream in(m_strPath, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ok = static_cast<bool>(in) || in.eof();
  }
  Json::Value root;
  if (ok) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // An array or a bare value at the top is refused too, since the lookups below need an object.
    ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors) && root.isObject();
  }
  if (!ok) {
    m_bWasCorrupt = true;
    const std::string aside = m_strPath + ".corrupt";
    // Moved away so that the next save() doesn't write over it. An earlier .corrupt file is
    // replaced.
    fs::rename(m_strPath, aside, ec);
    engine::log("game service: %s is unreadable; %s", m_strPath.c_str(),
                ec ? "it could not be moved aside" : "kept aside as .corrupt, starting afresh");
    return;
  }
  // Members of the wrong type are skipped one by one: the rest of the player's record stays.
  const Json::Value& achievements = root["achievements"];
  if (achievements.isObject()) {
    for (const std::string& id : achievements.getMemberNames()) {
      const Json::Value& a = achievements[id];
      if (!a.isObject() || id.empty()) continue;
      Record& r = m_records[id];
      r.count = intMember(a, "count");
      // Read as stored, not worked out from the count, because a goal of 1 can be unlocked with a
      // count of 0.
      r.unlocked = a["unlocked"].isBool() && a["unlocked"].asBool();
    }
  }
  const Json::Value& boards = root["leaderboards"];
  if (boards.isObject()) {
    for (Board& b : m_boards) {
      const Json::Value& v = boards[std::to_string(b.number)];
      if (!v.isObject() || !v["best"].isInt()) continue;
      b.hasScore = true;
      b.best = v["best"].asInt();
      // A board with a best score has had at least one submission, whatever the file says.
      b.submissions = std::max(1, intMember(v, "submissions"));
    }
  }
  m_bSignedIn = root["signed_in"].isBool() && root["signed_in"].asBool();
  if (root["device_id"].isString()) m_strDeviceId = root["device_id"].asString();
  if (root["statistics"].isObject()) m_statistics = root["statistics"];
}

bool GameServiceStore::save() const {
  Json::Value root(Json::objectValue);
  root["version"] = 1;
  root["device_id"] = m_strDeviceId;
  root["signed_in"] = m_bSignedIn;
  // The reference stays valid while further members are added to root. The object is written even
  // when there are no records.
  Json::Value& achievements = root["achievements"] = Json::Value(Json::objectValue);
  for (const auto& kv : m_records) {
    Json::Value& a = achievements[kv.first];
    a["count"] = kv.second.count;
    a["unlocked"] = kv.second.unlocked;
  }
  Json::Value& boards = root["leaderboards"] = Json::Value(Json::objectValue);
  for (const Board& b : m_boards) {
    if (!b.hasScore) continue;
    Json::Value& v = boards[std::to_string(b.number)];
    v["best"] = b.best;
    v["submissions"] = b.submissions;
  }
  if (!m_statistics.isNull()) root["statistics"] = m_statistics;

  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(m_strPath).parent_path();
  // An error here is not checked, as the write below then fails and reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!engine::writeFileAtomically(m_strPath, Json::StyledWriter().write(root))) {
    engine::log("game service: %s could not be written", m_strPath.c_str());
    return false;
  }
  return true;
}
