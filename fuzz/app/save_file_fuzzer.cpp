// The save file as the game reads it: unmask, parse, take the statistics, write them again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  vantelo::maskSaveBytes(text);
  vantelo::SaveData record;
  if (record.setfromJsonString(text)) {
    // Whatever was read must survive a save and a reload unchanged.
    const std::string saved = record.toJsonStr();
    vantelo::SaveData again;
    if (!again.setData(saved) || again.toJsonStr() != saved) __builtin_trap();
  }
  vantelo::SaveData cloud;
  if (cloud.setData(std::string(reinterpret_cast<const char*>(data), size))) record.takeLarger(cloud);
  return 0;
}
