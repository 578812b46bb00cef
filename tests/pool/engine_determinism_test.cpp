// The same shots from the same positions end bit for bit alike: in one process, in two
// processes, and whether or not anyone listens to the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ShotReplay.h"

#ifndef POOL_SHOT_REPLAY
#error "POOL_SHOT_REPLAY must name the replay helper executable"
#endif

namespace pooltest {
namespace {

std::string runHelper() {
  std::string out;
  FILE* pipe = popen(POOL_SHOT_REPLAY, "r");
  if (!pipe) {
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, n);
  }
  EXPECT_EQ(pclose(pipe), 0);
  return out;
}

TEST(EngineDeterminism, RepeatedShotsInOneProcessAreBitIdentical) {
  const std::string first = replayShots(true);
  ASSERT_NE(first.find("result"), std::string::npos);
  EXPECT_EQ(replayShots(true), first);
}

TEST(EngineDeterminism, TwoProcessesComputeTheSameShots) {
  const std::string a = runHelper();
  const std::string b = runHelper();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, replayShots(true));
}

TEST(EngineDeterminism, NullListenerGivesTheSameSimulationAndRules) {
  EXPECT_EQ(replayShots(false), replayShots(true));
}

}  // namespace
}  // namespace pooltest
