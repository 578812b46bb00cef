#pragma once
// Typed settings by key, kept in a JSON file in the writable directory.
#include <json/value.h>

#include <string>

namespace engine {

class UserDefault {
 public:
  // The shared store: "UserDefault.json" in the writable directory.
  static UserDefault* getInstance();
  static void destroyInstance();

  // A store over any file; reads it now. A malformed file is reported, set aside as
  // "<file>.corrupt", and the store starts from defaults.
  explicit UserDefault(std::string path);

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
  std::string m_path;
  Json::Value m_values{Json::objectValue};
  bool m_bWasCorrupt = false;
};

}  // namespace engine
