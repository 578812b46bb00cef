/*
 * Converts bytes to base64 text and back in 24-bit groups: three bytes or four 6-bit values are
 * gathered in one integer and then split the other way. kAlphabet maps values to characters and
 * sextet does the reverse, so the two must agree.
 */
#include "utils/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of c in the alphabet, -1 for anything else (including '=').
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, unsigned int length) {
  std::string out;
  out.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
  unsigned int i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const unsigned int rest = length - i;
  if (rest > 0) {
    // One or two leftover bytes fill the top of the group and the remaining bits stay zero: the
    // single byte 0x4D gives TQ==.
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned v = 0;
  int n = 0;  // characters in the current group
  for (unsigned char c : text) {
    const int s = sextet(c);
    if (s < 0) break;
    v = (v << 6) | unsigned(s);
    if (++n == 4) {
      out += static_cast<char>((v >> 16) & 0xff);
      out += static_cast<char>((v >> 8) & 0xff);
      out += static_cast<char>(v & 0xff);
      v = 0;
      n = 0;
    }
  }
  // A final group of n characters carries n - 1 whole bytes.
  if (n >= 2) {
    // Moves a short group to where a full one would stand, so the same byte positions apply: TQ
    // leaves 0x4D0, which becomes 0x4D0000 and gives 0x4D.
    v <<= 6 * (4 - n);
    out += static_cast<char>((v >> 16) & 0xff);
    if (n == 3) out += static_cast<char>((v >> 8) & 0xff);
  }
  return out;
}
