#pragma once
// Free helpers shared across the game: number formatting, small string edits, whole-file reads and
// writes in the writable directory, the game's random generator and calendar fields of a time.
#include <string>
#include <vector>

#include "utils/SeedCipher.h"

namespace utils {

// ---- Numbers -------------------------------------------------------------------------------

// value in base 2..36 (digits 0-9 then a-z, leading '-' when negative) into out; returns out.
// Any other base writes "". out must hold 66 chars for base 2 (sign, 64 digits, zero).
char* ltoa(long long value, char* out, int base);

// Decimal with ',' before every group of three digits from the right (1234567 -> "1,234,567").
// Meant for values >= 0; a '-' would be counted as a digit.
char* clarify_number(long long value, char* out);

// ---- Strings -------------------------------------------------------------------------------

// Replaces every from by to in place. The search resumes where the replacement was inserted,
// so no occurrence of from may begin inside to (or this never ends).
void ReplaceString(std::string& text, const char* from, const char* to);

// Same length and equal after lower-casing both.
bool iequals(const std::string& a, const std::string& b);

// Lower-cases ASCII A-Z in place; returns the length.
int xstrlor(char* text);

// A country code as the game shows it (its flag's picture is named by it): two or three ASCII
// letters as given, anything else nothing.
std::string countryCode(const std::string& code);

// Tokens of text separated by any of delimiters; empty tokens dropped. Overwrites the
// delimiters in text and uses strtok, so do not interleave it with another strtok on this thread.
std::vector<std::string> split(char* text, const char* delimiters);

// ---- Files ---------------------------------------------------------------------------------

// Whether path (used as given, not joined to the writable directory) opens for reading.
bool bExistFile(const char* path);

// The whole-file reads and writes inside the engine's writable directory are in app/WritableFiles.h.

// ---- Random numbers ------------------------------------------------------------------------

// The game's only generator: two 32-bit words, process-wide, engine thread only.
void srand(unsigned int seed);
void srand();  // seeds with the current time in seconds
unsigned int rand();

// ---- Time ----------------------------------------------------------------------------------

struct _timeData {
  int millisecond;  // 0..999
  int second;       // 0..59
  int minute;       // 0..59
  int hour;         // 0..23
  int day;          // 1..31
  int month;        // 0..11, January is 0
  int year;         // full year
};

// Calendar fields (UTC) of *ms milliseconds since 1970-01-01 00:00:00; times before 1970 are not
// supported. Returns out.
_timeData* _gmtime_r(const long long* ms, _timeData* out);
// _gmtime_r(&ms, out); returns ms.
long long gettime(_timeData* out, long long ms);

}  // namespace utils
