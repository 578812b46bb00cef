#pragma once
// Whole files inside the engine's writable directory (the save file and the download list).

namespace utils {

// Replaces the file name inside the writable directory with length bytes of data. The bytes go
// to a temporary file beside it that is flushed to disk and then renamed over the target, so a
// crash leaves either the old or the new file, never a torn one. False when it could not be
// written (the old file is then left as it was).
[[nodiscard]] bool saveFile(const char* name, void* data, int length);

// Whole file name inside the writable directory in a new[] array the caller deletes; *length gets
// the byte count. Null when the file cannot be opened or is empty (*length is 0 then).
char* loadFile(const char* name, const char* mode, unsigned long* length);

}  // namespace utils
