/*
 * Runs mostly table-driven checks on the text and number helpers in utils. The number formatters
 * write into a buffer supplied by the caller, while lower-casing and replacing change their
 * argument in place. The loops therefore build a fresh buffer for each case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "utils/utils.h"

namespace {

struct LtoaCase {
  long long value;
  int base;
  const char* expected;
};

TEST(Ltoa, FormatsEveryBaseAndTheExtremes) {
  // A negative value is a minus sign and its magnitude in any base, not a two's complement
  // pattern. LLONG_MIN is the hard case, since its magnitude does not fit in long long. Bases
  // outside 2 to 36 give an empty string.
  const LtoaCase cases[] = {
      {-255, 16, "-ff"},
      {0, 2, "0"},
      {0, 36, "0"},
      {255, 2, "11111111"},
      {35, 36, "z"},
      {-36, 36, "-10"},
      {123456789, 10, "123456789"},
      {LLONG_MAX, 16, "7fffffffffffffff"},
      {LLONG_MIN, 10, "-9223372036854775808"},
      {LLONG_MIN, 36, "-1y2p0ij32e8e8"},
      {LLONG_MIN, 2, "-1000000000000000000000000000000000000000000000000000000000000000"},
      {12345, 37, ""},
      {12345, 1, ""},
      {12345, 0, ""},
      {12345, -16, ""},
  };
  for (const LtoaCase& c : cases) {
    // The longest result is LLONG_MIN in base 2: a sign, 64 digits and the terminator, 66
    // characters.
    char out[80];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(utils::ltoa(c.value, out, c.base), out);
    EXPECT_STREQ(out, c.expected) << c.value << " base " << c.base;
  }
}

TEST(ClarifyNumber, GroupsThreeDigitsFromTheRight) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {1000000, "1,000,000"},
      {LLONG_MAX, "9,223,372,036,854,775,807"},
  };
  for (const auto& c : cases) {
    // LLONG_MAX needs 19 digits, 6 commas and the terminator, 26 characters in all.
    char out[32];
    EXPECT_STREQ(utils::clarify_number(c.first, out), c.second);
  }
}

TEST(Iequals, ComparesWholeTextIgnoringCase) {
  EXPECT_TRUE(utils::iequals("Korea", "KOREA"));
  EXPECT_TRUE(utils::iequals("", ""));
  EXPECT_TRUE(utils::iequals("msg_Main_Control", "MSG_MAIN_CONTROL"));
  EXPECT_FALSE(utils::iequals("Kor", "Korea"));
  EXPECT_FALSE(utils::iequals("Korea", "Kor"));
  EXPECT_FALSE(utils::iequals("korea", "korez"));
}

TEST(Xstrlor, LowersAsciiLettersOnlyAndReturnsLength) {
  // The last two bytes are one accented capital in UTF-8. They stay unchanged and count
  // separately: 8 + 2 = 10.
  char text[] = "AbC-Z 09\xC3\x89";
  EXPECT_EQ(utils::xstrlor(text), 10);
  EXPECT_STREQ(text, "abc-z 09\xC3\x89");
  char empty[] = "";
  EXPECT_EQ(utils::xstrlor(empty), 0);
}

TEST(Split, DropsEmptyTokensAndTreatsRunsAsOne) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a,,b,", ",", {"a", "b"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"one", ",", {"one"}},
      {"ko;en, ja ;;zh", ";, ", {"ko", "en", "ja", "zh"}},
  };
  for (const Case& c : cases) {
    // split takes a writable pointer, so it is given a copy instead of the literal.
    std::string buffer = c.text;
    EXPECT_EQ(utils::split(&buffer[0], c.delimiters), c.expected) << c.text;
  }
}

TEST(ReplaceString, ReplacesEveryOccurrence) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  // In the aabb case the first replacement gives aab; searching again from the inserted a finds
  // another ab and gives aa.
  const Case cases[] = {
      {"x|y|z", "|", "\n", "x\ny\nz"},
      {"|", "|", "\n", "\n"},
      {"OAOA1OA", "OA", "00",
       "00001"
       "00"},
      {"abc", "d", "e", "abc"},
      {"aaa", "a", "", ""},
      {"aabb", "ab", "a", "aa"},  // the search resumes at the inserted text
      {"abc", "", "x", "abc"},    // an empty pattern changes nothing
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    utils::ReplaceString(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

}  // namespace
