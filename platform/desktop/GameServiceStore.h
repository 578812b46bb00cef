#pragma once
// What a phone's game service keeps for the player, kept on the computer instead: achievements with
// their progress, the best score of each leaderboard, the local sign-in, a device id and the
// statistics record the game hands over for safe keeping. One JSON file in the writable directory,
// replaced atomically after every change.
#include <json/value.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class GameServiceStore {
 public:
  // A file beyond this is not ours (or damaged) and is not read.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  // Reads `path` now. A file that cannot be read as ours is set aside as "<path>.corrupt" (so the
  // player's data is never silently written over) and the store starts empty.
  explicit GameServiceStore(std::string path);

  struct Achievement {
    std::string id;
    std::string title;  // the id itself for ids the catalogue does not know
    int goal = 1;       // count at which it unlocks; 1 for those unlocked once
    int count = 0;      // highest count reported
    bool unlocked = false;
  };
  struct Board {
    int number = 0;  // 1 ... 4, as in "changeleaderboard1"
    std::string title;
    bool hasScore = false;
    int best = 0;
    int submissions = 0;
  };

  // An "unlockachivement" report: the count only ever rises; an id outside the catalogue is kept
  // too. True when this report unlocked it.
  bool report(const std::string& id, int count);
  // A leaderboard submission; boards outside 1 ... 4 are refused. True when it is a new best.
  bool submit(int board, int score);

  // The catalogue in its order, then any other ids reported, in id order.
  std::vector<Achievement> achievements() const;
  std::vector<Board> boards() const;

  bool isSignedIn() const { return m_bSignedIn; }
  void setSignedIn(bool on) { m_bSignedIn = on; }
  // Made on first use and kept, so the game's server sees one device across runs.
  const std::string& deviceId();
  void setStatistics(const Json::Value& record) { m_statistics = record; }
  const Json::Value& statistics() const { return m_statistics; }

  // False (logged) when the file could not be written.
  [[nodiscard]] bool save() const;
  const std::string& path() const { return m_strPath; }
  bool wasCorrupt() const { return m_bWasCorrupt; }

 private:
  struct Record {
    int count = 0;
    bool unlocked = false;
  };
  void load();
  static int goalOf(const std::string& id);
  static const char* titleOf(const std::string& id);

  std::string m_strPath;
  std::map<std::string, Record> m_records;
  Board m_boards[4];
  bool m_bSignedIn = false;
  std::string m_strDeviceId;
  Json::Value m_statistics;
  bool m_bWasCorrupt = false;
};
