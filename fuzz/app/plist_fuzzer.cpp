// Property-list dictionaries (string tables, sound catalogue) from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/io/Dictionary.h"

namespace {
// Containers recurse and every other type goes through all four conversions, so a text is also
// read as a number and a flag. The root is depth 0; values deeper than 64 are left unread, which
// bounds the stack on heavily nested input.
void walk(const engine::PlistValue& v, int depth) {
  if (depth > 64) return;
  switch (v.type()) {
    case engine::PlistValue::Type::Dict:
      for (const auto& entry : v.asDict()) walk(entry.second, depth + 1);
      break;
    case engine::PlistValue::Type::Array:
      for (const auto& item : v.asArray()) walk(item, depth + 1);
      break;
    default:
      (void)v.asString();
      (void)v.asInteger();
      (void)v.asReal();
      (void)v.asBool();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Dictionary* dict = engine::Dictionary::createWithData(reinterpret_cast<const char*>(data), size);
  if (dict) {
    for (const std::string& key : dict->allKeys()) {
      if (const engine::PlistValue* v = dict->objectForKey(key)) walk(*v, 0);
      (void)dict->valueForKey(key);
    }
  }
  // Drained on every run, so that autoreleased objects do not pile up over the many inputs of one
  // process.
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
