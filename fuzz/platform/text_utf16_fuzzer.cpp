// The UTF-8 / UTF-16 conversion of texts crossing to and from the Java host. The first byte picks
// the direction; the rest is the text (UTF-16 as little-endian code units). The C library's iconv
// is the reference: where it finds the text well formed, ours must give the same units; where it
// does not, ours must still give well-formed text, which then converts back unchanged.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bridge/TextUtf16.h"

namespace {

enum class To { Utf8, Utf16 };

// iconv's conversion of `in` (UTF-16LE bytes or UTF-8); false when the input is not well formed.
bool reference(To to, const std::string& in, std::string& out) {
  static iconv_t toUtf16 = iconv_open("UTF-16LE", "UTF-8");
  static iconv_t toUtf8 = iconv_open("UTF-8", "UTF-16LE");
  iconv_t cd = to == To::Utf8 ? toUtf8 : toUtf16;
  if (cd == reinterpret_cast<iconv_t>(-1)) __builtin_trap();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.assign(in.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

std::string bytesOf(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

bool wellFormedUtf16(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string expected;
  if (data[0] & 1) {
    std::u16string units(text.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) | static_cast<uint8_t>(text[2 * i + 1]) << 8);
    const std::string utf8 = utf16ToUtf8(units);
    if (reference(To::Utf8, bytesOf(units), expected)) {
      if (utf8 != expected) __builtin_trap();
    }
    std::string check;
    if (!reference(To::Utf16, utf8, check)) __builtin_trap();  // never malformed UTF-8
    if (utf16ToUtf8(utf8ToUtf16(utf8)) != utf8) __builtin_trap();
  } else {
    const std::u16string utf16 = utf8ToUtf16(text);
    if (!wellFormedUtf16(utf16)) __builtin_trap();
    if (reference(To::Utf16, text, expected)) {
      if (bytesOf(utf16) != expected) __builtin_trap();
    }
    if (utf8ToUtf16(utf16ToUtf8(utf16)) != utf16) __builtin_trap();
  }
  return 0;
}
