// Prints a seeded shot series: shot_series [--seed N] [--shots N] [--fresh-table]. --shots counts
// the shots of both games together (half each, the 4-ball game first); --fresh-table lays the balls
// out at random before every shot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ShotSeries.h"

namespace {

bool parseNumber(const char* text, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 0);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  shotseries::SeriesOptions options;
  for (int i = 1; i < argc; ++i) {
    unsigned long long value = 0;
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc && parseNumber(argv[i + 1], value)) {
      options.seed = value;
      ++i;
    } else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc && parseNumber(argv[i + 1], value) && value >= 2 &&
               value <= 1000000) {
      options.shotsPerKind = static_cast<int>(value / 2);
      ++i;
    } else if (std::strcmp(argv[i], "--fresh-table") == 0) {
      options.freshTable = true;
    } else {
      std::fprintf(stderr, "usage: %s [--seed N] [--shots N (2..1000000)] [--fresh-table]\n", argv[0]);
      return 2;
    }
  }
  const std::string text = shotseries::playSeries(options);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
