// Prints the replayed shots, for the determinism test to compare across processes.
#include <cstdio>

#include "ShotReplay.h"

int main() {
  std::fputs(pooltest::replayShots(true).c_str(), stdout);
  return 0;
}
