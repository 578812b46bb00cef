#pragma once
// Shared by the fuzz targets: a scratch directory in memory for the files a parser reads, and a
// quiet log (a parser that reports every bad input would spend the run writing to the terminal).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/base/Log.h"

namespace fuzzsupport {

namespace fs = std::filesystem;

// One directory per process, removed at exit. /dev/shm keeps the fsync of atomic writes cheap.
inline const fs::path& scratchDir() {
  static const fs::path dir = [] {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string tmpl = base + "/carom_fuzz_XXXXXX";
    if (!mkdtemp(&tmpl[0])) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratchDir(), ec);
    });
    return fs::path(tmpl);
  }();
  return dir;
}

inline void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();  // the harness itself failed, not the parser
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  writeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline void quietLog() {
  engine::setLogSink([](const std::string&) {});
}

// The resource tree of the fuzz build (for pictures a parsed file refers to); empty when the
// build has none.
inline fs::path resourceTree() {
#ifdef CAROM_FUZZ_RES_DIR
  if (fs::is_directory(CAROM_FUZZ_RES_DIR)) return fs::path(CAROM_FUZZ_RES_DIR);
#endif
  return fs::path();
}

}  // namespace fuzzsupport
