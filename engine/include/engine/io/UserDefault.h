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
  static void destroyInstance();

  // Settings are a few hundred bytes; a file beyond this is damage (or hostile) and is not read.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  // A store over any file; reads it now. A file that cannot be loaded (malformed, nested too deep,
  // larger than kMaxFileBytes, not a regular file) is reported, set aside as "<file>.corrupt", and
  // the store starts from defaults.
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

  // Writes the file atomically (see AtomicFile.h). Returns false when it could not.
  [[nodiscard]] bool flush();
  // Re-reads the file, dropping unflushed changes.
  void reload();
  const std::string& getFilePath() const { return m_path; }
  bool wasCorrupt() const { return m_bWasCorrupt; }

 private:
  // The value under `key` when it passes `fits`; null when unset or of another type (logged).
  const Json::Value* valueOf(const std::string& key, const char* wanted, bool (Json::Value::*fits)() const) const;
  void set(const std::string& key, Json::Value value);

  std::string m_path;
  Json::Value m_values{Json::objectValue};
  bool m_bWasCorrupt = false;
  mutable std::set<std::string> m_reportedKeys;  // wrongly typed keys already logged
};

}  // namespace engine
