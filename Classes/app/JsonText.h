#pragma once

#include <json/json.h>

#include <string>

namespace vantelo {

// Parses JSON text (comments allowed, trailing bytes after the value ignored). Never throws:
// malformed or too deeply nested text gives false.
bool parseJsonText(const std::string& text, Json::Value& out);

// Readers that never throw, whatever the member's type: the member's value where it has the
// asked type (numbers in range, texts of leading decimal digits for integers), else the default.
int jsonInt(const Json::Value& obj, const char* key, int def);
std::string jsonString(const Json::Value& obj, const char* key, const std::string& def);

// Styled text (one member per line, members sorted by key).
std::string styledJson(const Json::Value& value);

}  // namespace vantelo
