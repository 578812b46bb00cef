/*
 * Turns numbers into text, edits strings, tests whether a file opens, draws pseudo-random numbers
 * and breaks a time into calendar fields. The digit grouping builds on the base conversion, and
 * both time entry points end in one calendar walk. Results go into buffers or structs the caller
 * supplies, with no size check. The generator's two words persist between calls without a lock, so
 * the draws depend on the order of calls.
 */
#include "utils/utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace utils {

// ---- Numbers -------------------------------------------------------------------------------

char* ltoa(long long value, char* out, int base) {
  if (base < 2 || base > 36) {
    *out = '\0';
    return out;
  }
  // Indexed by 35 + remainder: a negative value gives negative remainders, so the most
  // negative value needs no negation.
  static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
  char* p = out;
  // The sign is saved now because the loop below runs value down to 0.
  const bool negative = value < 0;
  // Runs at least once, so 0 gives "0". For -255 in base 16 the quotient is -15 and the remainder
  // -15, which picks index 20, 'f'; the second pass gives 'f' again.
  do {
    const long long quotient = value / base;
    *p++ = kDigits[35 + (value - quotient * base)];
    value = quotient;
  } while (value != 0);
  if (negative) *p++ = '-';
  *p = '\0';
  // Digits came out lowest first with the sign last, so "ff-" is reversed in place to "-ff".
  for (char *a = out, *b = p - 1; a < b; ++a, --b) {
    const char t = *a;
    *a = *b;
    *b = t;
  }
  return out;
}

char* clarify_number(long long value, char* out) {
  // The longest decimal long long takes 21 chars: sign, 19 digits and the terminator.
  char digits[24];
  ltoa(value, digits, 10);
  const int n = static_cast<int>(std::strlen(digits));
  char* p = out;
  for (int i = 0; i < n; ++i) {
    // n - i digits are still to be written; for 1234567 that is 6 at i = 1 and 3 at i = 4, giving
    // 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) *p++ = ',';
    *p++ = digits[i];
  }
  *p = '\0';
  return out;
}

// ---- Strings -------------------------------------------------------------------------------

void ReplaceString(std::string& text, const char* from, const char* to) {
  const size_t fromLen = std::strlen(from);
  if (fromLen == 0) return;  // an empty pattern matches everywhere and would never finish
  const size_t toLen = std::strlen(to);
  size_t pos = 0;
  while ((pos = text.find(from, pos, fromLen)) != std::string::npos) {
    text.replace(pos, fromLen, to, toLen);
    // Resumes at the inserted text: callers pick from/to so that this terminates.
  }
}

bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

int xstrlor(char* text) {
  int n = 0;
  for (char* p = text; *p; ++p, ++n) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  return n;
}

std::vector<std::string> split(char* text, const char* delimiters) {
  std::vector<std::string> tokens;
  // Only the first call passes text; later ones pass null to continue from strtok's hidden
  // position. Each token is copied, so the result does not depend on the buffer.
  for (char* token = std::strtok(text, delimiters); token; token = std::strtok(nullptr, delimiters))
    tokens.emplace_back(token);
  return tokens;
}

// ---- Files ---------------------------------------------------------------------------------

bool bExistFile(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// ---- Random numbers ------------------------------------------------------------------------

namespace {
// The state seeding with 1 gives.
unsigned int g_s0 = 1;
// Equals 1 ^ 0x49616E42, so drawing without seeding matches srand(1).
unsigned int g_s1 = 0x49616E43u;
}  // namespace

void srand(unsigned int seed) {
  g_s0 = seed;
  g_s1 = seed ^ 0x49616E42u;
}

void srand() { srand(static_cast<unsigned int>(std::time(nullptr))); }

unsigned int rand() {
  // Unsigned arithmetic wraps modulo 2^32. Both updates use this r, and g_s1 adds it to its own
  // old value.
  const unsigned int r = (g_s0 >> 2) + (g_s0 << 2) + g_s1;
  g_s1 = r + g_s1;
  g_s0 = r;
  return r;
}

// ---- Time ----------------------------------------------------------------------------------

namespace {

bool isLeap(long long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Quotient rounded towards minus infinity, remainder in [0, d).
void floorDiv(long long n, long long d, long long& q, long long& r) {
  q = n / d;
  r = n % d;
  // Division truncates towards zero: -1 by 1000 gives q = 0, r = -1, corrected here to q = -1, r =
  // 999.
  if (r < 0) {
    r += d;
    --q;
  }
}

}  // namespace

_timeData* _gmtime_r(const long long* ms, _timeData* out) {
  long long seconds, millis, days, secOfDay;
  floorDiv(*ms, 1000, seconds, millis);
  floorDiv(seconds, 86400, days, secOfDay);
  out->millisecond = static_cast<int>(millis);
  out->hour = static_cast<int>(secOfDay / 3600);
  out->minute = static_cast<int>(secOfDay % 3600 / 60);
  out->second = static_cast<int>(secOfDay % 60);

  // The calendar repeats every 400 years (146097 days): whole cycles first, so far-off times
  // cost no more than near ones, then year by year and month by month.
  long long cycles, dayInCycle;
  // dayInCycle lands in 0..146096, so the year loop ends within one cycle.
  floorDiv(days, 146097, cycles, dayInCycle);
  long long year = 1970 + 400 * cycles;
  for (;;) {
    const int len = isLeap(year) ? 366 : 365;
    if (dayInCycle < len) break;
    dayInCycle -= len;
    ++year;
  }
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  for (;;) {
    // Index 1 is February. Day 59 of 1970 loses 31 and 28, leaving 0 at month 2: March 1.
    const int len = kMonthDays[month] + (month == 1 && isLeap(year) ? 1 : 0);
    if (dayInCycle < len) break;
    dayInCycle -= len;
    ++month;
  }
  out->day = static_cast<int>(dayInCycle) + 1;
  out->month = month;
  out->year = static_cast<int>(year);
  return out;
}

long long gettime(_timeData* out, long long ms) {
  _gmtime_r(&ms, out);
  return ms;
}

std::string countryCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 3) return std::string();
  for (char c : code) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::string();
  }
  return code;
}

}  // namespace utils
