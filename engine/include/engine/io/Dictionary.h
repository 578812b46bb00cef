#pragma once
// Key/value dictionaries read from XML property lists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class PlistValue {
 public:
  enum class Type { String, Integer, Real, Bool, Dict, Array };
  using Dict = std::vector<std::pair<std::string, PlistValue>>;  // in file order
  using Array = std::vector<PlistValue>;

  PlistValue() = default;
  static PlistValue string(std::string s);
  static PlistValue integer(int64_t v);
  static PlistValue real(double v);
  static PlistValue boolean(bool v);
  static PlistValue dict(Dict d);
  static PlistValue array(Array a);

  Type type() const { return m_type; }
  bool isString() const { return m_type == Type::String; }
  // Scalars as text ("true"/"false" for booleans); "" for containers.
  std::string asString() const;
  int64_t asInteger() const;
  double asReal() const;
  bool asBool() const;
  const Dict& asDict() const;
  const Array& asArray() const;
  const PlistValue* find(const std::string& key) const;

 private:
  Type m_type = Type::String;
  std::string m_text;
  int64_t m_int = 0;
  double m_real = 0;
  bool m_bool = false;
  std::shared_ptr<Dict> m_dict;
  std::shared_ptr<Array> m_array;
};

class Dictionary : public Ref {
 public:
  static Dictionary* create();
  // Null when the file is missing or is not a property list whose root is a dictionary.
  static Dictionary* createWithContentsOfFile(const std::string& filename);
  static Dictionary* createWithData(const char* data, size_t size);
  bool init() { return true; }

  size_t count() const { return m_entries.size(); }
  bool hasKey(const std::string& key) const { return m_index.count(key) != 0; }
  const PlistValue* objectForKey(const std::string& key) const;
  // Scalar value as text, "" when missing.
  std::string valueForKey(const std::string& key) const;
  std::vector<std::string> allKeys() const;
  void setObject(const PlistValue& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();

 private:
  bool loadFrom(const char* data, size_t size);
  PlistValue::Dict m_entries;
  std::map<std::string, size_t> m_index;
};

}  // namespace engine
