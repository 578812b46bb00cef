#pragma once
// Typed settings by key, kept in a JSON file in the writable directory.
#include <json/value.h>

#include <cstddef>
#include <set>
#include <string>

namespace engine {

class UserDefault {
 public:
  // The shared store: "UserDefault.json" in the writable directory.
  static UserDefault* getInstance();
  // Waits for the writes already asked for (SaveWriter), then drops the store.
  static void destroyInstance();

  // Settings are a few hundred bytes; a file beyond this is damage (or hostile) and is not read.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  // A store over any file; reads it now. A file that cannot be loaded (malformed, nested too deep,
  // larger than kMaxFileBytes, not a regular file) is reported, set aside as "<file>.corrupt", and
  // the store starts from defaults. When it cannot be set aside it stays as it is: the store then
  // never writes over it (every flush fails) until a reload finds the file readable or gone.
  explicit UserDefault(std::string path);

  // A value of another type than asked for gives the default, with one log line per key.
  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
  double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
  bool hasKey(const std::string& key) const { return m_values.isMember(key); }

  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setFloatForKey(const std::string& key, float value);
  void setDoubleForKey(const std::string& key, double value);
  void setStringForKey(const std::string& key, const std::string& value);
  void deleteValueForKey(const std::string& key);

  // Writes the file atomically (see AtomicFile.h) through the shared SaveWriter, after the writes
  // asked for before it, and waits for it. Returns false when it could not.
  [[nodiscard]] bool flush();
  // The same write handed to the shared SaveWriter without waiting for the disk (what the game does
  // at every change, on the engine thread). False when nothing was queued (a damaged file that could
  // not be set aside is not written over); a write that fails later is logged by the writer.
  bool flushInBackground();
  // Re-reads the file, dropping unflushed changes (after the writes already asked for are done).
  void reload();
  const std::string& getFilePath() const { return m_path; }
  bool wasCorrupt() const { return m_bWasCorrupt; }
  // The file could not be loaded nor set aside: flushes leave it as it is.
  bool isWriteBlocked() const { return m_bWriteBlocked; }

 private:
  // The value under `key` when it passes `fits`; null when unset or of another type (logged).
  const Json::Value* valueOf(const std::string& key, const char* wanted, bool (Json::Value::*fits)() const) const;
  void set(const std::string& key, Json::Value value);
  std::string text() const;

  std::string m_path;
  Json::Value m_values{Json::objectValue};
  bool m_bWasCorrupt = false;
  bool m_bWriteBlocked = false;
  mutable std::set<std::string> m_reportedKeys;  // wrongly typed keys already logged
};

}  // namespace engine
