/*
 * File access, scratch directories and stepping of the director for tests, with no state kept
 * between calls.
 */
#include "support/Helpers.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Director.h"

namespace caromtest {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
  // A bare file name has an empty parent, so there is no folder to make.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void runFrames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
}

fs::path makeTempDir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("carom-" + tag + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // buffer, from which the chosen name is then read back.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return fs::path();
  return fs::path(buf.data());
}

}  // namespace caromtest
