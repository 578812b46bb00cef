// The host service's events, arbitrary texts through the real path: queued as a host thread would
// queue them, handed out by the manager's pump one per tick, dispatched by the command table to the
// manager and to the title or the online play scene on screen (onSetData, onMessage). The first byte
// may put a fresh title or play scene on screen; the rest is split at newlines into up to eight
// events. Nothing may crash, hang or leak; an application a text ended is started again.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/AppManager.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "menus/TitleScene.h"
#include "scene/Ball3PlayScene.h"
#include "table/Ball3GameEngine.h"

namespace {

void frames(int n) {
  for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

// A launched application with the title on screen.
void start() {
  fuzzsupport::quietLog();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const auto res = fuzzsupport::resourceTree();
  files->setResourceRoot(res.empty() ? fuzzsupport::scratchDir().string() : res.string());
  files->addSearchPath("gfx/pool/small");
  files->addSearchPath("gfx/pool/en");
  files->setWritablePath(fuzzsupport::scratchDir().string());
  engine::GLView* view = engine::GLView::create();
  view->setFrameSize(480, 800);
  view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
  engine::Director::getInstance()->setOpenGLView(view);
  vantelo::AppManager::sharedAppManager();
  engine::Director::getInstance()->runWithScene(vantelo::TitleScene::scene());
  frames(2);
}

// Everything a run left, as a new process would not have it.
void stop() {
  engine::Director::destroyInstance();
  vantelo::AppManager::resetSharedAppManagerForNewRun();
  vantelo::AppManager::clearQdPlayGameMessages();
  engine::AutoreleasePool::getInstance().clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    start();
    started = true;
  }
  engine::Director* director = engine::Director::getInstance();
  if (size > 0 && data[0] == 1) {
    vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
    def.mode = vantelo::GAMEMODE_ONLINE;
    director->replaceScene(vantelo::Ball3PlayScene::scene(def));
  } else if (size > 0 && data[0] == 2) {
    director->replaceScene(vantelo::TitleScene::scene());
  }
  frames(2);
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t begin = size > 0 && (data[0] == 1 || data[0] == 2) ? 1 : 0;
  for (int events = 0; begin <= input.size() && events < 8; ++events) {
    size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    vantelo::AppManager::appendQdPlayGameMessage(input.substr(begin, end - begin));
    begin = end + 1;
  }
  frames(12);  // the pump hands out one event every 0.02 s
  if (engine::Director::getInstance()->isEnded() || !vantelo::AppManager::existingAppManager()) {
    stop();
    start();
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
