// The list of downloaded pictures ("kdownlist.lst") that the manager reads at exit to delete
// them. The input is the list's text; it is masked as the game stores it. Whatever the list
// names, nothing outside the writable directory, nothing in a folder below it and none of the
// game's own files may go.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/AppManager.h"
#include "app/SaveData.h"
#include "engine/io/FileUtils.h"

namespace {

namespace fs = std::filesystem;

struct World {
  fs::path data = fuzzsupport::scratchDir() / "data";
  vantelo::AppManager* app = nullptr;
  // Files that must survive any list.
  fs::path kept[6] = {fuzzsupport::scratchDir() / "outside.png",
                      data / "sub" / "inner.png",
                      data / "qdgames.sav",
                      data / "UserDefault.json",
                      fuzzsupport::scratchDir() / "data.png",
                      data / "sub" / "sub"};
  World() {
    fuzzsupport::quietLog();
    fs::create_directories(data / "sub");
    engine::FileUtils::getInstance()->setWritablePath(data.string());
    // Only the constructor: reading the list needs nothing else of the manager.
    app = new vantelo::AppManager();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  for (const fs::path& p : world.kept)
    if (!fs::exists(p)) fuzzsupport::writeFile(p, "keep");
  // What the picture downloader wrote, so that the list's deletions have something to delete.
  for (const char* name : {"notice_en.png", "cross_img_01.png", "cross_img_02.webp"})
    fuzzsupport::writeFile(vantelo::AppManager::downImgPath(name), "picture");
  std::string list(reinterpret_cast<const char*>(data), size);
  vantelo::maskSaveBytes(list);
  const fs::path listPath = world.data / "kdownlist.lst";
  fuzzsupport::writeFile(listPath, list);

  world.app->checkDownImgFiles();

  for (const fs::path& p : world.kept)
    if (!fs::exists(p)) __builtin_trap();
  if (fs::exists(listPath)) __builtin_trap();  // read once, then gone
  // Leave only the kept files for the next input.
  for (const auto& entry : fs::directory_iterator(world.data)) {
    if (entry.path().filename() == "sub" || entry.path().filename() == "qdgames.sav" ||
        entry.path().filename() == "UserDefault.json")
      continue;
    std::error_code ec;
    fs::remove_all(entry.path(), ec);
  }
  return 0;
}
