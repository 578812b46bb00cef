#include "engine/io/UserDefault.h"

#include <json/json.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/base/ReadFile.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveWriter.h"

namespace engine {

namespace {
UserDefault* g_userDefault = nullptr;

// The parser throws on some inputs (nesting beyond its stack limit); a settings file is outside
// input, so every way it can fail ends as "not parsed".
bool parseObject(const std::string& text, Json::Value& root, std::string& errors) {
  if (text.empty()) {
    errors = "empty file";
    return false;
  }
  Json::CharReaderBuilder builder;
  // Comments in the file are dropped on reading, so a later flush does not write them back.
  builder["collectComments"] = false;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
  } catch (const std::exception& e) {
    errors = e.what();
    return false;
  }
  // Lookups by key need an object; valid JSON such as [1, 2] is therefore refused too.
  if (!root.isObject()) {
    errors = "the top level is not an object";
    return false;
  }
  return true;
}

const char* typeName(const Json::Value& v) {
  switch (v.type()) {
    case Json::nullValue:
      return "null";
    case Json::intValue:
    case Json::uintValue:
      return "an integer";
    case Json::realValue:
      return "a real number";
    case Json::stringValue:
      return "a string";
    case Json::booleanValue:
      return "a boolean";
    case Json::arrayValue:
      return "an array";
    case Json::objectValue:
      return "an object";
  }
  return "an unknown type";
}
}  // namespace

UserDefault* UserDefault::getInstance() {
  // The path is fixed when the instance is created, so the writable directory has to be set before
  // the first call.
  if (!g_userDefault) g_userDefault = new UserDefault(FileUtils::getInstance()->getWritablePath() + "UserDefault.json");
  return g_userDefault;
}

void UserDefault::destroyInstance() {
  if (g_userDefault) SaveWriter::shared().waitUntilIdle();
  delete g_userDefault;
  g_userDefault = nullptr;
}

UserDefault::UserDefault(std::string path) : m_path(std::move(path)) { reload(); }

void UserDefault::reload() {
  // A write still on its way would otherwise be read as the old file, or land after the read.
  SaveWriter::shared().waitUntilIdle();
  m_values = Json::Value(Json::objectValue);
  m_bWasCorrupt = false;
  m_bWriteBlocked = false;
  m_reportedKeys.clear();
  std::string text;
  const ReadFileResult read = readWholeFile(m_path, text, kMaxFileBytes);
  if (read == ReadFileResult::Missing) return;  // no file yet: defaults
  std::string why;
  if (read == ReadFileResult::Ok) {
    Json::Value root;
    std::string errors;
    if (parseObject(text, root, errors)) {
      m_values = std::move(root);
      return;
    }
    why = "malformed (" + errors.substr(0, errors.find('\n')) + ")";
  } else if (read == ReadFileResult::TooLarge) {
    why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else {
    why = describe(read);
  }
  // Kept aside rather than read again: a file that cannot be loaded would otherwise fail every launch
  // and be overwritten by the next flush.
  m_bWasCorrupt = true;
  const std::string aside = m_path + ".corrupt";
  if (std::rename(m_path.c_str(), aside.c_str()) == 0) {
    log("UserDefault: %s is %s; starting from defaults (old file kept as %s)", m_path.c_str(), why.c_str(),
        aside.c_str());
  } else {
    // The only copy of whatever it held: left for whoever can mend it, never written over.
    m_bWriteBlocked = true;
    log("UserDefault: %s is %s; starting from defaults (could not keep it as %s, so it is not written over)",
        m_path.c_str(), why.c_str(), aside.c_str());
  }
}

// Returns the stored value if the fits predicate accepts it, otherwise null, which makes the
// getters use their default. The const lookup does not add missing keys. A null written in the
// file counts as not set and is not reported.
const Json::Value* UserDefault::valueOf(const std::string& key, const char* wanted,
                                        bool (Json::Value::*fits)() const) const {
  const Json::Value& v = m_values[key];
  if (v.isNull()) return nullptr;  // not set
  if ((v.*fits)()) return &v;
  // Once per key until it is set again: getters are often called every frame.
  if (m_reportedKeys.insert(key).second) {
    // isInt also fails for whole numbers that are too big: 3000000000 is integral but no int, and
    // calling it "an integer, not an integer" would confuse.
    const char* what = fits == &Json::Value::isInt && v.isIntegral() ? "an integer beyond the int range" : typeName(v);
    log("UserDefault: setting \"%s\" is %s, not %s; the default is used", key.c_str(), what, wanted);
  }
  return nullptr;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
  const Json::Value* v = valueOf(key, "a boolean", &Json::Value::isBool);
  return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
  // isInt goes by value, so a stored 3.0 is accepted as 3 while 3.5 gives the default.
  const Json::Value* v = valueOf(key, "an integer", &Json::Value::isInt);
  return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
  // Integers are numeric too, so a setting written as 1 can be read as 1.0.
  const Json::Value* v = valueOf(key, "a number", &Json::Value::isNumeric);
  return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
  const Json::Value* v = valueOf(key, "a number", &Json::Value::isNumeric);
  return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
  const Json::Value* v = valueOf(key, "a string", &Json::Value::isString);
  return v ? v->asString() : defaultValue;
}

void UserDefault::set(const std::string& key, Json::Value value) {
  m_values[key] = std::move(value);
  // The key may be reported again if the new value has the wrong type for a getter.
  m_reportedKeys.erase(key);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, value); }
// The float is widened to double, which is exact, so getFloatForKey gives the same float back.
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, value); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, value); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }
void UserDefault::deleteValueForKey(const std::string& key) {
  m_values.removeMember(key);
  m_reportedKeys.erase(key);
}

std::string UserDefault::text() const {
  Json::StreamWriterBuilder w;
  w["indentation"] = "  ";
  // Texts are written as they are: escaping would turn bytes that are not UTF-8 into U+FFFD.
  w["emitUTF8"] = true;
  return Json::writeString(w, m_values) + "\n";
}

bool UserDefault::flush() {
  if (m_bWriteBlocked) {
    log("UserDefault: not writing over the damaged %s", m_path.c_str());
    return false;
  }
  if (SaveWriter::shared().writeAndWait(m_path, text(), "the settings " + m_path)) return true;
  log("UserDefault: cannot write %s", m_path.c_str());
  return false;
}

bool UserDefault::flushInBackground() {
  if (m_bWriteBlocked) {
    log("UserDefault: not writing over the damaged %s", m_path.c_str());
    return false;
  }
  SaveWriter::shared().write(m_path, text(), "the settings " + m_path);
  return true;
}

}  // namespace engine
