// The settings file as the game reads it at launch: parse, read every setting the game has with
// its type, change one, write, read again. A malformed file must be kept aside whole, and what
// was read must come back unchanged after a write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/UserDefault.h"

namespace {

namespace fs = std::filesystem;

// The keys of the game's settings and the type it reads each with.
const char* const kBoolKeys[] = {"music_on", "snd_on",     "agree",         "clorest",    "reviewclick",
                                 "ytbshwn",  "GDPR_AGREE", "GDPR_CHECK_ON", "USERACHIV0", "USERACHIV1"};
const char* const kIntKeys[] = {"plcnt", "reviewplay"};
const char* const kStringKeys[] = {"svr_data_url", "svr_data_key", "svr_data_iv", "GDPR_COUNTRY", "gdpr_detail_url"};

const std::string kNotText = "\x02not text";

struct Snapshot {
  std::vector<int> bools, ints;
  std::vector<std::string> strings;
  bool operator==(const Snapshot& o) const { return bools == o.bools && ints == o.ints && strings == o.strings; }
};

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

Snapshot read(const engine::UserDefault& s) {
  Snapshot out;
  // Two defaults tell "missing or another type" apart from a stored value.
  for (const char* k : kBoolKeys) out.bools.push_back(s.getBoolForKey(k, false) + 2 * s.getBoolForKey(k, true));
  for (const char* k : kIntKeys) out.ints.push_back(s.getIntegerForKey(k, -7));
  // Only text: JsonCpp's writer rewrites bytes that are not UTF-8 as escapes of U+FFFD, so such a
  // string (which the game never stores) does not come back byte for byte.
  for (const char* k : kStringKeys) {
    const std::string v = s.getStringForKey(k, "\x01unset");
    out.strings.push_back(isUtf8(v) ? v : kNotText);
  }
  (void)s.getFloatForKey("plcnt", 0.5f);
  (void)s.getDoubleForKey("plcnt", 0.5);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = (fuzzsupport::quietLog(), fuzzsupport::scratchDir() / "UserDefault.json");
  static const fs::path corrupt = file.string() + ".corrupt";
  std::error_code ec;
  fs::remove(corrupt, ec);
  fuzzsupport::writeFile(file, data, size);

  engine::UserDefault store(file.string());
  if (store.wasCorrupt()) {
    // Set aside, never lost: the player's file is still there byte for byte.
    std::string kept;
    if (!fuzzsupport::readFile(corrupt, kept) || kept != std::string(reinterpret_cast<const char*>(data), size))
      __builtin_trap();
  }
  const Snapshot before = read(store);
  const bool hadCount = store.getIntegerForKey("plcnt", -7) == store.getIntegerForKey("plcnt", -8);

  // The game's first write after launch: the play counter, then a flush.
  const int plays = store.getIntegerForKey("plcnt", 0);
  store.setIntegerForKey("plcnt", plays == 2147483647 ? 0 : plays + 1);
  if (!store.flush()) return 0;
  store.setIntegerForKey("plcnt", plays);
  if (!store.flush()) return 0;

  engine::UserDefault again(file.string());
  if (again.wasCorrupt()) __builtin_trap();  // what we wrote ourselves must read back
  Snapshot after = read(again);
  if (!hadCount) after.ints[0] = before.ints[0];  // a counter now exists where none was: fine
  for (size_t i = 0; i < after.strings.size(); ++i)
    if (before.strings[i] == kNotText) after.strings[i] = kNotText;
  if (!(after == before)) __builtin_trap();
  return 0;
}
