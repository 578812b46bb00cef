/*
 * Formats printf-style messages and hands the finished line to one process-wide sink, or to
 * standard error while no sink is set. A LogCapture installs a collecting sink for its lifetime
 * and puts the previous one back when destroyed.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace engine {

namespace {
std::mutex g_sinkMutex;
LogSink g_sink;  // empty: standard error
}  // namespace

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  LogSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

void log(const char* format, ...) {
  char buf[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // The lock stays held while the sink runs, so a sink must not call log() or setLogSink() itself.
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink)
    g_sink(buf);
  else
    std::fprintf(stderr, "%s\n", buf);
}

struct LogCapture::Lines {
  std::mutex mutex;
  std::string text;
};

LogCapture::LogCapture() : m_lines(std::make_shared<Lines>()) {
  std::shared_ptr<Lines> lines = m_lines;
  // The sink shares ownership of the buffer and does not refer to this object.
  m_previous = setLogSink([lines](const std::string& line) {
    std::lock_guard<std::mutex> lock(lines->mutex);
    lines->text += line;
    lines->text += '\n';
  });
}

LogCapture::~LogCapture() { setLogSink(std::move(m_previous)); }

std::string LogCapture::text() const {
  std::lock_guard<std::mutex> lock(m_lines->mutex);
  return m_lines->text;
}

}  // namespace engine
