#include "engine/io/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <json/json.h>
#include <memory>
#include <sstream>

#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
UserDefault* g_userDefault = nullptr;
}

UserDefault* UserDefault::getInstance() {
  if (!g_userDefault) g_userDefault = new UserDefault(FileUtils::getInstance()->getWritablePath() + "UserDefault.json");
  return g_userDefault;
}

void UserDefault::destroyInstance() {
  delete g_userDefault;
  g_userDefault = nullptr;
}

UserDefault::UserDefault(std::string path) : m_path(std::move(path)) { reload(); }

void UserDefault::reload() {
  m_values = Json::Value(Json::objectValue);
  m_bWasCorrupt = false;
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return;  // no file yet: defaults
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!text.empty() && reader->parse(text.data(), text.data() + text.size(), &root, &errors) &&
      root.isObject()) {
    m_values = root;
    return;
  }
  m_bWasCorrupt = true;
  log("UserDefault: %s is malformed; starting from defaults (old file kept as .corrupt)", m_path.c_str());
  std::rename(m_path.c_str(), (m_path + ".corrupt").c_str());
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
  const Json::Value& v = m_values[key];
  return v.isBool() ? v.asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
  const Json::Value& v = m_values[key];
  return v.isInt() ? v.asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
  const Json::Value& v = m_values[key];
  return v.isNumeric() ? v.asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
  const Json::Value& v = m_values[key];
  return v.isNumeric() ? v.asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
  const Json::Value& v = m_values[key];
  return v.isString() ? v.asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { m_values[key] = value; }
void UserDefault::setIntegerForKey(const std::string& key, int value) { m_values[key] = value; }
void UserDefault::setFloatForKey(const std::string& key, float value) { m_values[key] = value; }
void UserDefault::setDoubleForKey(const std::string& key, double value) { m_values[key] = value; }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { m_values[key] = value; }
void UserDefault::deleteValueForKey(const std::string& key) { m_values.removeMember(key); }

bool UserDefault::flush() {
  Json::StreamWriterBuilder w;
  w["indentation"] = "  ";
  const std::string text = Json::writeString(w, m_values) + "\n";
  if (writeFileAtomically(m_path, text)) return true;
  log("UserDefault: cannot write %s", m_path.c_str());
  return false;
}

}  // namespace engine
