#pragma once
// Small helpers the test areas and the benchmarks share.
#include <filesystem>
#include <string>

namespace caromtest {

constexpr float kFrameTime = 1.0f / 60.0f;

// Writes bytes to path (replacing it), making its folders first.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// n frames of the director in virtual time, dt seconds each: nothing waits on the clock.
void runFrames(int n, float dt = kFrameTime);

// A fresh directory under the system's temporary one, named carom-<tag>-XXXXXX; empty on failure.
std::filesystem::path makeTempDir(const std::string& tag);

}  // namespace caromtest
