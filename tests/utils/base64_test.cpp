/*
 * Checks base64_encode and base64_decode against fixed pairs, malformed text and random bytes. A
 * small helper passes the encoder a pointer and a size, so zero bytes inside a std::string are
 * encoded too. The decoder returns a byte string and has no separate error result, so bad input is
 * judged by how much of it was decoded.
 */
#include "utils/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string encode(const std::string& s) {
  return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), static_cast<unsigned int>(s.size()));
}

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(encode(v.first), v.second) << v.first;
    EXPECT_EQ(base64_decode(v.second), v.first) << v.second;
  }
  // Both ends of the alphabet.
  EXPECT_EQ(encode(std::string("\xfb\xff\xbf", 3)), "+/+/");
  EXPECT_EQ(base64_decode("+/+/"), std::string("\xfb\xff\xbf", 3));
  // Three zero bytes are 24 zero bits, or four groups of six, each written as A.
  EXPECT_EQ(encode(std::string(3, '\0')), "AAAA");
}

TEST(Base64, DecodingStopsAtTheFirstInvalidCharacter) {
  // Whatever was complete before the bad character is kept: Zm carries 12 bits, enough for the one
  // byte f.
  const std::pair<const char*, std::string> cases[] = {
      {"Zm 9v", "f"},  // a space after two characters: one byte, rest ignored
      {"Zm9v Zm9v", "foo"},
      {"Zm9vYg==Zm9v", "foob"},  // '=' ends the text even with more after it
      {"Zm9vY", "foo"},          // a lone trailing character carries no byte
      {"Zm9vYmE", "fooba"},      // unpadded final groups still decode
      {"Zm\nZm", "f"},
      {"=Zm9v", ""},
      {"*", ""},
      {"Zm9v\xc3\xa9", "foo"},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_decode(c.first), c.second) << c.first;
}

TEST(Base64, RoundTripsEveryLengthOfRandomBytes) {
  std::mt19937 rng(5);
  for (int length = 0; length < 300; ++length) {
    std::string bytes(static_cast<size_t>(length), '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    const std::string text = encode(bytes);
    ASSERT_EQ(text.size() % 4, 0u);
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    ASSERT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    ASSERT_EQ(base64_decode(text), bytes) << length;
  }
}

}  // namespace
