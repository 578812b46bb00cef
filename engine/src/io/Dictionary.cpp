/*
 * Reads XML property lists into typed values and offers them as an ordered dictionary. Bytes from
 * a file or buffer go through pugixml, then parseDict and parseValue call each other down the tree
 * to build PlistValue objects. Dictionary keeps its entries in document order in m_entries, with
 * m_index mapping each key to its position, so every change must keep the two in step. A malformed
 * structure anywhere rejects the whole document.
 */
#include "engine/io/Dictionary.h"

#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

PlistValue PlistValue::string(std::string s) {
  PlistValue v;
  v.m_type = Type::String;
  v.m_text = std::move(s);
  return v;
}
PlistValue PlistValue::integer(int64_t i) {
  PlistValue v;
  v.m_type = Type::Integer;
  v.m_int = i;
  return v;
}
PlistValue PlistValue::real(double d) {
  PlistValue v;
  v.m_type = Type::Real;
  v.m_real = d;
  return v;
}
PlistValue PlistValue::boolean(bool b) {
  PlistValue v;
  v.m_type = Type::Bool;
  v.m_bool = b;
  return v;
}
PlistValue PlistValue::dict(Dict d) {
  PlistValue v;
  v.m_type = Type::Dict;
  v.m_dict = std::make_shared<Dict>(std::move(d));
  return v;
}
PlistValue PlistValue::array(Array a) {
  PlistValue v;
  v.m_type = Type::Array;
  v.m_array = std::make_shared<Array>(std::move(a));
  return v;
}

// Converts scalars to text; dictionaries, arrays and other types give an empty string.
std::string PlistValue::asString() const {
  switch (m_type) {
    case Type::String:
      return m_text;
    case Type::Integer:
      return std::to_string(m_int);
    case Type::Real: {
      char buf[64];
      // Seventeen significant digits let a double be read back exactly, at the price of longer
      // text: 0.1 becomes 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", m_real);
      return buf;
    }
    case Type::Bool:
      return m_bool ? "true" : "false";
    default:
      return "";
  }
}

int64_t PlistValue::asInteger() const {
  switch (m_type) {
    case Type::Integer:
      return m_int;
    case Type::Real:
      // The cast drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2.
      return static_cast<int64_t>(m_real);
    case Type::Bool:
      return m_bool ? 1 : 0;
    case Type::String:
      // Reads the leading number and ignores the rest: "12abc" gives 12, and text without a
      // leading number gives 0.
      return std::strtoll(m_text.c_str(), nullptr, 10);
    default:
      return 0;
  }
}

double PlistValue::asReal() const {
  switch (m_type) {
    case Type::Integer:
      return static_cast<double>(m_int);
    case Type::Real:
      return m_real;
    case Type::Bool:
      return m_bool ? 1.0 : 0.0;
    case Type::String:
      return std::strtod(m_text.c_str(), nullptr);
    default:
      return 0;
  }
}

bool PlistValue::asBool() const {
  switch (m_type) {
    case Type::Bool:
      return m_bool;
    case Type::Integer:
      return m_int != 0;
    case Type::Real:
      return m_real != 0;
    case Type::String:
      // Only these exact spellings count as true. "yes", "TRUE" and "2" are all false, although
      // asInteger would turn the last into 2.
      return m_text == "true" || m_text == "YES" || m_text == "1";
    default:
      return false;
  }
}

const PlistValue::Dict& PlistValue::asDict() const {
  // A shared empty container lets callers iterate over a value of any type without checking it
  // first; the static keeps the returned reference valid.
  static const Dict empty;
  return m_dict ? *m_dict : empty;
}

const PlistValue::Array& PlistValue::asArray() const {
  static const Array empty;
  return m_array ? *m_array : empty;
}

// Scans the entries in order. A value that is not a dictionary is treated as empty, so the result
// is null just as for a missing key.
const PlistValue* PlistValue::find(const std::string& key) const {
  for (const auto& kv : asDict())
    if (kv.first == key) return &kv.second;
  return nullptr;
}

namespace {

// Bounds the recursion so that deeply nested input cannot exhaust the stack. Values directly in
// the root dictionary have depth 1, and each enclosing dict or array adds one; depth 64 is
// accepted and 65 fails.
constexpr int kMaxDepth = 64;

bool parseValue(const pugi::xml_node& node, PlistValue& out, int depth);

// Expects elements to alternate between a key and its value, with haveKey telling which comes
// next. Nodes that are not elements, such as comments and whitespace, are skipped.
bool parseDict(const pugi::xml_node& node, PlistValue::Dict& out, int depth) {
  std::string key;
  bool haveKey = false;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (std::strcmp(child.name(), "key") == 0) {
      if (haveKey) return false;  // two keys in a row
      key = child.text().get();
      haveKey = true;
      continue;
    }
    if (!haveKey) return false;  // a value without its key
    PlistValue v;
    if (!parseValue(child, v, depth + 1)) return false;
    bool replaced = false;
    for (auto& kv : out)
      if (kv.first == key) {
        // A repeated key keeps its first position but takes the last value: a=1, b=2, a=3 yields
        // a=3, b=2. This also keeps keys unique for m_index.
        kv.second = v;
        replaced = true;
      }
    if (!replaced) out.emplace_back(key, std::move(v));
    haveKey = false;
  }
  // A key still waiting here had no value after it, which makes the dictionary invalid.
  return !haveKey;
}

// Chooses the type by element name and writes out only on success. An unknown element fails, and
// the failure passes up through every caller.
bool parseValue(const pugi::xml_node& node, PlistValue& out, int depth) {
  if (depth > kMaxDepth) return false;
  const char* name = node.name();
  // Dates and data are kept as their raw text, with no decoding.
  if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
    out = PlistValue::string(node.text().get());
  } else if (std::strcmp(name, "integer") == 0) {
    out = PlistValue::integer(std::strtoll(node.text().get(), nullptr, 10));
  } else if (std::strcmp(name, "real") == 0) {
    out = PlistValue::real(std::strtod(node.text().get(), nullptr));
  } else if (std::strcmp(name, "true") == 0) {
    out = PlistValue::boolean(true);
  } else if (std::strcmp(name, "false") == 0) {
    out = PlistValue::boolean(false);
  } else if (std::strcmp(name, "dict") == 0) {
    PlistValue::Dict d;
    if (!parseDict(node, d, depth)) return false;
    out = PlistValue::dict(std::move(d));
  } else if (std::strcmp(name, "array") == 0) {
    PlistValue::Array a;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      PlistValue v;
      if (!parseValue(child, v, depth + 1)) return false;
      a.push_back(std::move(v));
    }
    out = PlistValue::array(std::move(a));
  } else {
    return false;
  }
  return true;
}

}  // namespace

Dictionary* Dictionary::create() { return createRef<Dictionary>(); }

Dictionary* Dictionary::createWithContentsOfFile(const std::string& filename) {
  bool ok = false;
  std::vector<uint8_t> data = FileUtils::getInstance()->getFileData(filename, &ok);
  // An unreadable file returns null without the message below, which is meant for files that were
  // read but did not parse.
  if (!ok) return nullptr;
  Dictionary* d = createWithData(reinterpret_cast<const char*>(data.data()), data.size());
  if (!d) log("Dictionary: %s is not a property-list dictionary", filename.c_str());
  return d;
}

Dictionary* Dictionary::createWithData(const char* data, size_t size) {
  Dictionary* d = new Dictionary();
  if (!d->loadFrom(data, size)) {
    // A plain delete is right here because the object has not yet been given to autorelease.
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

bool Dictionary::loadFrom(const char* data, size_t size) {
  pugi::xml_document doc;
  // Entities are expanded by pugixml only for the predefined five; no external DTDs are read.
  const pugi::xml_parse_result r = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
  if (!r) return false;
  pugi::xml_node plist = doc.child("plist");
  pugi::xml_node root;
  // Takes the first element under plist, passing over comments. Without a plist element the loop
  // does not run, and the null root is refused below.
  for (pugi::xml_node c = plist.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      root = c;
      break;
    }
  if (!root || std::strcmp(root.name(), "dict") != 0) return false;
  // Parsing into a local keeps the present entries and index intact when the document turns out to
  // be bad.
  PlistValue::Dict entries;
  if (!parseDict(root, entries, 0)) return false;
  m_entries = std::move(entries);
  m_index.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) m_index[m_entries[i].first] = i;
  return true;
}

// The pointer refers into m_entries, so adding, removing or reloading entries can invalidate it.
// Use it before the next change.
const PlistValue* Dictionary::objectForKey(const std::string& key) const {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

// Missing keys, dictionaries and arrays all give an empty string; use objectForKey to tell them
// apart.
std::string Dictionary::valueForKey(const std::string& key) const {
  const PlistValue* v = objectForKey(key);
  return v ? v->asString() : std::string();
}

std::vector<std::string> Dictionary::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(m_entries.size());
  for (const auto& kv : m_entries) keys.push_back(kv.first);
  return keys;
}

void Dictionary::setObject(const PlistValue& value, const std::string& key) {
  auto it = m_index.find(key);
  if (it != m_index.end()) {
    m_entries[it->second].second = value;
    return;
  }
  // The index is recorded before the append, while size() still equals the position the new entry
  // will get.
  m_index[key] = m_entries.size();
  m_entries.emplace_back(key, value);
}

void Dictionary::removeObjectForKey(const std::string& key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) return;
  m_entries.erase(m_entries.begin() + static_cast<long>(it->second));
  // Erasing shifts every later entry down, so the positions are rebuilt. Removing b from a, b, c
  // moves c from 2 to 1.
  m_index.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) m_index[m_entries[i].first] = i;
}

void Dictionary::removeAllObjects() {
  m_entries.clear();
  m_index.clear();
}

}  // namespace engine
