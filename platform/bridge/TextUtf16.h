#pragma once

#include <string>

// UTF-8 <-> UTF-16 for texts crossing to hosts whose strings are UTF-16 (Java). Characters
// outside the BMP become surrogate pairs and back; malformed input becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }
