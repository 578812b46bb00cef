#pragma once
// Engine logging: one line per call, printf-style, handed to one replaceable sink (standard error
// until a host or a test installs another).
#include <functional>
#include <memory>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each formatted line, without its newline. May be called from any thread that logs.
using LogSink = std::function<void(const std::string& line)>;

// Installs `sink` (null: back to standard error) and returns the one it replaces.
LogSink setLogSink(LogSink sink);

// Keeps every line logged while it lives (tests read them instead of standard error); the sink
// before it is restored at the end of its scope.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const;  // every line so far, each ending in '\n'
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

 private:
  struct Lines;
  std::shared_ptr<Lines> m_lines;
  LogSink m_previous;
};

}  // namespace engine
