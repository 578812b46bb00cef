/*
 * Pins down the random generator and the conversion of milliseconds since 1970 into calendar
 * fields. The generator keeps its state between calls, so the tests seed it before drawing, except
 * for the one that checks the unseeded state. Calendar months count from 0 and days from 1; chosen
 * dates are checked first, then a long run of days against gmtime_r.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "utils/utils.h"

namespace {

TEST(Random, SeedOneGivesTheKnownSequence) {
  utils::srand(1);
  // With seed 1 the state is s0 = 1 and s1 = 1 ^ 0x49616E42 = 0x49616E43, so the first value is 0
  // + 4 + 0x49616E43 = 0x49616E47.
  EXPECT_EQ(utils::rand(), 0x49616E47u);
  EXPECT_EQ(utils::rand(), 0xCAA0F137u);
}

TEST(Random, SequenceFollowsTheRecurrenceForAnySeed) {
  for (unsigned seed : {0u, 7u, 0xdeadbeefu, 0xffffffffu}) {
    utils::srand(seed);
    unsigned s0 = seed, s1 = seed ^ 0x49616E42u;
    for (int i = 0; i < 1000; ++i) {
      // Unsigned arithmetic wraps at 32 bits, and the expected sequence depends on that wrapping.
      const unsigned r = (s0 >> 2) + (s0 << 2) + s1;
      s1 += r;
      s0 = r;
      ASSERT_EQ(utils::rand(), r) << "seed " << seed << " step " << i;
    }
  }
}

TEST(Random, ReseedingRepeatsTheSequence) {
  utils::srand(42);
  const unsigned a = utils::rand(), b = utils::rand();
  utils::srand(42);
  EXPECT_EQ(utils::rand(), a);
  EXPECT_EQ(utils::rand(), b);
}

// The state before any seeding is the one seeding with 1 gives; checked in a fresh process.
TEST(RandomDeathTest, UnseededStateEqualsSeedOne) {
  // This style runs the test binary again for the child process, so no srand call from an earlier
  // test has touched the state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool first = utils::rand() == 0x49616E47u;
        const bool second = utils::rand() == 0xCAA0F137u;
        std::exit(first && second ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct CalendarCase {
  long long ms;
  int year, month, day, hour, minute, second, millisecond;
};

TEST(Calendar, FieldsOfMillisecondTimes) {
  // Month 1 is February: 68169600000 ms is 789 days, or 365 + 365 + 31 + 28, which lands on 29
  // February 1972. The time -1 must round down to the last millisecond of 1969, not towards zero.
  const CalendarCase cases[] = {
      {0LL, 1970, 0, 1, 0, 0, 0, 0},
      {1000LL, 1970, 0, 1, 0, 0, 1, 0},
      {1999LL, 1970, 0, 1, 0, 0, 1, 999},
      {86399999LL, 1970, 0, 1, 23, 59, 59, 999},
      {86400000LL, 1970, 0, 2, 0, 0, 0, 0},
      {68169600000LL, 1972, 1, 29, 0, 0, 0, 0},   // first leap day after 1970
      {951782400000LL, 2000, 1, 29, 0, 0, 0, 0},  // 2000 is a leap year
      {951868800000LL, 2000, 2, 1, 0, 0, 0, 0},
      {978307199000LL, 2000, 11, 31, 23, 59, 59, 0},  // 366th day of 2000
      {1420070400000LL, 2015, 0, 1, 0, 0, 0, 0},
      {1709251199999LL, 2024, 1, 29, 23, 59, 59, 999},
      {4107542400000LL, 2100, 2, 1, 0, 0, 0, 0},  // 2100 is not
      {4107456000000LL, 2100, 1, 28, 0, 0, 0, 0},
      {253402300799000LL, 9999, 11, 31, 23, 59, 59, 0},
      {-1LL, 1969, 11, 31, 23, 59, 59, 999},  // before 1970: still a real date
  };
  for (const CalendarCase& c : cases) {
    utils::_timeData t{};
    EXPECT_EQ(utils::gettime(&t, c.ms), c.ms);
    EXPECT_EQ(t.year, c.year) << c.ms;
    EXPECT_EQ(t.month, c.month) << c.ms;
    EXPECT_EQ(t.day, c.day) << c.ms;
    EXPECT_EQ(t.hour, c.hour) << c.ms;
    EXPECT_EQ(t.minute, c.minute) << c.ms;
    EXPECT_EQ(t.second, c.second) << c.ms;
    EXPECT_EQ(t.millisecond, c.millisecond) << c.ms;
  }
}

// Day by day over four centuries against the C library's own calendar.
TEST(Calendar, AgreesWithGmtimeEveryDayFor400Years) {
  // 400 Gregorian years have 400 * 365 + 97 = 146097 days, after which the leap-year pattern
  // repeats.
  for (long long day = 0; day < 146097; ++day) {
    // The offset is 3600000 + 120000 + 3000 + 4, so a mix-up between the time fields would show.
    const long long ms = day * 86400000LL + 3723004;  // 01:02:03.004
    const time_t secs = static_cast<time_t>(ms / 1000);
    struct tm ref;
    ASSERT_NE(gmtime_r(&secs, &ref), nullptr);
    utils::_timeData t{};
    ASSERT_EQ(utils::_gmtime_r(&ms, &t), &t);
    // tm_year counts from 1900 and needs the offset; tm_mon starts at 0 like our month and is
    // compared directly.
    ASSERT_EQ(t.year, ref.tm_year + 1900) << day;
    ASSERT_EQ(t.month, ref.tm_mon) << day;
    ASSERT_EQ(t.day, ref.tm_mday) << day;
    ASSERT_EQ(t.hour, 1);
    ASSERT_EQ(t.minute, 2);
    ASSERT_EQ(t.second, 3);
    ASSERT_EQ(t.millisecond, 4);
  }
}

}  // namespace
