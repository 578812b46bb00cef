#include "engine/base/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

ReadFileResult readWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  // Non-blocking, so that a FIFO in the file's place is refused instead of waiting for a writer;
  // reads of a regular file are not affected.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadFileResult::Missing : ReadFileResult::Unreadable;
  struct stat st;
  ReadFileResult result = ReadFileResult::Ok;
  if (::fstat(fd, &st) != 0) {
    result = ReadFileResult::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    result = ReadFileResult::NotAFile;
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    result = ReadFileResult::TooLarge;
  } else {
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::read(fd, &data[done], data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the file shrank while read: keep what is there
      done += static_cast<size_t>(n);
    }
    data.resize(done);
    // A file that grew past the cap since fstat is still refused.
    char extra;
    if (::read(fd, &extra, 1) > 0)
      result = ReadFileResult::TooLarge;
    else
      out.swap(data);
  }
  ::close(fd);
  return result;
}

const char* describe(ReadFileResult r) {
  switch (r) {
    case ReadFileResult::Ok:
      return "read";
    case ReadFileResult::Missing:
      return "missing";
    case ReadFileResult::NotAFile:
      return "not a regular file";
    case ReadFileResult::TooLarge:
      return "too large";
    case ReadFileResult::Unreadable:
      return "unreadable";
  }
  return "unreadable";
}

}  // namespace engine
