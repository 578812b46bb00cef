/*
 * Saves and loads whole files, with both directions prefixing the same writable path so that a
 * saved name is found again on loading.
 */
#include "app/WritableFiles.h"

#include <cstdio>
#include <string>

#include "engine/base/AtomicFile.h"
#include "engine/io/FileUtils.h"

namespace utils {

namespace {

std::string writablePath(const char* name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

}  // namespace

bool saveFile(const char* name, void* data, int length) {
  // A negative length must stop here, as the size_t cast below would make it huge; zero passes
  // even with null data.
  if (!name || length < 0 || (length > 0 && !data)) return false;
  return engine::writeFileAtomically(writablePath(name), data, static_cast<size_t>(length));
}

char* loadFile(const char* name, const char* mode, unsigned long* length) {
  if (length) *length = 0;
  if (!name || !mode) return nullptr;
  FILE* f = std::fopen(writablePath(name).c_str(), mode);
  if (!f) return nullptr;
  char* bytes = nullptr;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
    bytes = new char[static_cast<size_t>(size)];
    // A short read still succeeds: *length gets the bytes read, not the file size, and no
    // terminating zero is added.
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(size), f);
    if (got == 0) {
      delete[] bytes;
      bytes = nullptr;
    } else if (length) {
      *length = static_cast<unsigned long>(got);
    }
  }
  std::fclose(f);
  return bytes;
}

}  // namespace utils
