#pragma once
// Engine logging: one line to stderr per call, printf-style.
namespace engine {
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Silence or restore logging (tests that provoke errors keep their output readable).
void setLogEnabled(bool enabled);
}  // namespace engine
