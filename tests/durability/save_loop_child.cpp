// The child of the kill test: starts like the game (the manager's launch), then saves the statistics
// and the settings in a loop, each time with the next number, until it is killed.
#include <cstdio>
#include <string>

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: save_loop_child RESOURCE_ROOT WRITABLE_DIR\n");
    return 2;
  }
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(argv[1]);
  files->setWritablePath(argv[2]);
  vantelo::AppManager* app = vantelo::AppManager::sharedAppManager();
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  int n = settings->getIntegerForKey("plcnt", 0);
  for (bool first = true;; first = false) {
    ++n;
    app->getSaveData()->setWin3(n);
    app->saveSaveData();
    settings->setIntegerForKey("plcnt", n);
    if (!settings->flush()) {
      std::fprintf(stderr, "save_loop_child: the settings could not be written\n");
      return 1;
    }
    if (first) {
      // Both files exist from here on: the parent's kills land among saves, never before the first.
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
