/*
 * Checks the length and bracket depth of a JSON text in a plain scan before the parser sees it,
 * and turns a failed or throwing parse into false.
 */
#include "utils/BoundedJson.h"

#include <exception>
#include <memory>

namespace utils {

int jsonNestingDepth(const char* data, size_t size, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With limit 8 the ninth open bracket returns 9 at once, which is enough for the caller's
      // comparison.
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

bool parseBoundedJson(const std::string& text, Json::Value& out, const JsonBounds& bounds) {
  if (text.size() > bounds.maxBytes) return false;
  // Brackets inside comments count too: a document may be refused for them, never let through.
  if (jsonNestingDepth(text.data(), text.size(), bounds.maxDepth) > bounds.maxDepth) return false;
  try {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = bounds.allowComments;
    builder["collectComments"] = false;
    // A value inside the deepest allowed bracket is one level further for the parser: with
    // maxDepth 8, a number in the eighth array needs 9.
    builder["stackLimit"] = bounds.maxDepth + 1;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return false;
    // Only a finished parse gets as far as touching out.
    out.swap(value);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace utils
