// The play scene's reader of the other device's in-game messages, fed arbitrary texts during a
// running online game. Each input is split at newlines into several messages, read in turn with a
// few frames between them. Nothing may crash or hang, and no ball may end up at a position that
// is not a finite number. A game that has ended is replaced by a fresh scene.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "QuietSceneLink.h"
#include "app/SaveData.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "match/Ball3GameManager.h"
#include "multiplayer/PlayerDataInfo.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "table/Ball3GameEngine.h"

namespace {

using vantelo::Ball3GameManager;
using vantelo::Ball3PlayScene;

struct World {
  World() {
    fuzzsupport::quietLog();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const auto res = fuzzsupport::resourceTree();
    files->setResourceRoot(res.empty() ? fuzzsupport::scratchDir().string() : res.string());
    files->setWritablePath(fuzzsupport::scratchDir().string());
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    root = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(root);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
  }

  // A guest device at its first aim, the opponent in turn.
  void freshScene() {
    if (scene) scene->removeFromParentAndCleanup(true);
    vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
    def.mode = vantelo::GAMEMODE_ONLINE;
    scene = Ball3PlayScene::create(def, &device);
    if (!scene) std::abort();
    root->addChild(scene);
    scene->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
    for (int i = 0; i < 600 && scene->getGameManager()->getState() != vantelo::GAMEST_START_EFFECT; ++i) frame();
    scene->onMessage("{\"command\":\"msg_main_init_end\"}");
    for (int i = 0; i < 600 && scene->getGameManager()->getState() != vantelo::GAMEST_AIM; ++i) frame();
    engine::AutoreleasePool::getInstance().clear();
  }

  static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

  void checkBalls() const {
    Ball3GameManager* m = scene->getGameManager();
    for (int i = 0; i < 4; ++i) {
      const b2Body* body = m->getGameEngine()->getBallBody(i);
      if (body && (!std::isfinite(body->GetPosition().x) || !std::isfinite(body->GetPosition().y))) std::abort();
    }
  }

  scenetest::QuietSceneLink device{"", false};  // the guest: the host sends the opening
  engine::Scene* root = nullptr;
  Ball3PlayScene* scene = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  if (!world->scene || !world->scene->getGameManager()->isPlaying()) world->freshScene();
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int messages = 0; start <= input.size() && messages < 8; ++messages) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    world->scene->onMessage(input.substr(start, end - start));
    for (int i = 0; i < 3; ++i) World::frame();
    world->checkBalls();
    start = end + 1;
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
