#pragma once
// Reads a whole regular file with a size cap, without exceptions: what a file a user or a broken disk
// left behind (a directory in its place, a huge or unreadable file) costs is one result code.
#include <cstddef>
#include <string>

namespace engine {

enum class ReadFileResult { Ok, Missing, NotAFile, TooLarge, Unreadable };

// On Ok `out` holds the file's bytes; on anything else `out` is left empty.
[[nodiscard]] ReadFileResult readWholeFile(const std::string& path, std::string& out, size_t maxBytes);

// "missing", "not a regular file", ... for log lines.
const char* describe(ReadFileResult r);

}  // namespace engine
