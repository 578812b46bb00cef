#pragma once
// Whole-file replace that a crash can never leave torn: the bytes go to a unique temporary file beside
// the target, which is flushed to disk and renamed over it; then the directory is flushed so that the
// rename itself lasts. Readers see the old file or the new one, never a mix.
#include <cstddef>
#include <string>

namespace engine {

// False (and the target untouched, no temporary file left) when any step fails.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const void* data, size_t size);
[[nodiscard]] inline bool writeFileAtomically(const std::string& path, const std::string& bytes) {
  return writeFileAtomically(path, bytes.data(), bytes.size());
}

// Removes the temporary files that writes of `path` left behind when the process was killed
// mid-write ("<name>.XXXXXX" beside it). Call it only while nothing else writes that file (at launch).
// Returns how many were removed.
size_t removeStaleTempFiles(const std::string& path);

}  // namespace engine
