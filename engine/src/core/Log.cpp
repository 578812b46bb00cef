/*
 * Formats printf-style messages into a fixed buffer and writes them to standard error as lines,
 * unless the atomic switch is off.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {
std::atomic<bool> g_enabled{true};
}

void setLogEnabled(bool enabled) { g_enabled = enabled; }

void log(const char* format, ...) {
  if (!g_enabled) return;
  char buf[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", buf);
}
}  // namespace engine
