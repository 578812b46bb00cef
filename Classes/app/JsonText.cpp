#include "app/JsonText.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "utils/BoundedJson.h"

namespace vantelo {

bool parseJsonText(const std::string& text, Json::Value& out) {
  return utils::parseBoundedJson(text, out, utils::kDocumentBounds);
}

int jsonInt(const Json::Value& obj, const char* key, int def) {
  // Looking up a key in a value that is not an object would throw. A missing key gives a null
  // value, which falls through to the default.
  if (!obj.isObject()) return def;
  const Json::Value& v = obj[key];
  if (v.isInt()) return v.asInt();
  // Fractions are cut, so 3.9 gives 3; 3000000000 also arrives here and, being above INT_MAX,
  // gives the default.
  if (v.isDouble()) {
    const double d = v.asDouble();
    if (std::isfinite(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    return def;
  }
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isString()) {
    const std::string s = v.asString();
    // Reading stops at the first character that is not a digit, so "12abc" gives 12.
    const long long n = std::strtoll(s.c_str(), nullptr, 10);
    if (n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
  }
  return def;
}

std::string jsonString(const Json::Value& obj, const char* key, const std::string& def) {
  if (!obj.isObject()) return def;
  const Json::Value& v = obj[key];
  if (v.isString()) return v.asString();
  return def;
}

std::string styledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace vantelo
