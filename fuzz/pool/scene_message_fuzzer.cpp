// The play scene's reader of the other device's in-game messages, fed arbitrary texts during a
// running online game. Each input is split at newlines into several messages, read in turn with a
// few frames between them. Nothing may crash or hang, and no ball may end up at a position that
// is not a finite number. A game that has ended is replaced by a fresh scene.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/SaveData.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/FileUtils.h"
#include "multiplayer/PlayerDataInfo.h"
#include "pool/Ball3GameEngine.h"
#include "pool/Ball3GameManager.h"
#include "pool/Ball3PlayScene.h"
#include "pool/Ball3SceneAppLink.h"

namespace {

using vantelo::Ball3GameManager;
using vantelo::Ball3PlayScene;

// The application side of the fuzzed device: it keeps what the scene records and drops what the
// scene sends.
class FuzzDevice : public vantelo::Ball3SceneAppLink {
 public:
  FuzzDevice() : my(new vantelo::PlayerDataInfo()), opp(new vantelo::PlayerDataInfo()) {}
  void playSound(const std::string&) override {}
  void toast(const std::string&) override {}
  std::string getString(const std::string&) override { return std::string(); }
  bool isMatchHost() override { return false; }
  void setMatchHost(bool) override {}
  vantelo::PlayerDataInfo* getMyInfo() override { return my; }
  vantelo::PlayerDataInfo* getOppInfo() override { return opp; }
  vantelo::SaveData* getSaveData() override { return &save; }
  void saveSaveData() override {}
  void setMyWinLose() override {}
  void sendMyWinLose() override {}
  void sendHostCommand(const Json::Value&) override {}
  bool getSoundOn() override { return false; }
  void setSoundOn(bool) override {}
  void setMusicOn(bool) override {}
  int getReviewPlayCnt() override { return 0; }
  void setReviewPlayCnt(int) override {}
  bool getReviewClicked() override { return true; }
  void setReviewClicked(bool) override {}
  void setAchivRegistered(int, bool) override {}
  void setMessageHold(bool) override {}
  bool isPlayShown() override { return true; }
  void setPlayShown(bool) override {}
  bool isInvitePending() override { return false; }
  void addListener(QdPlayGameListener*) override {}
  void removeListener(QdPlayGameListener*) override {}
  void setMainLayer(QdLayer*) override {}
  long long getClockMs() override { return 0; }
  unsigned playSoundId(const std::string&) override { return 0; }
  void stopSound(unsigned) override {}
  std::string getServerCountry() override { return std::string(); }

  vantelo::PlayerDataInfo* my;
  vantelo::PlayerDataInfo* opp;
  vantelo::SaveData save;
};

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
    Ball3PlayScene::m_gamemode = 2;
    Ball3PlayScene::m_gamekind = vantelo::GAMEKIND_4BALL;
    scene = Ball3PlayScene::create(&device);
    if (!scene) std::abort();
    root->addChild(scene);
    scene->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
    for (int i = 0; i < 600 && scene->getGameManager()->m_nState != vantelo::GAMEST_START_EFFECT; ++i) frame();
    scene->onMessage("{\"command\":\"msg_main_init_end\"}");
    for (int i = 0; i < 600 && scene->getGameManager()->m_nState != vantelo::GAMEST_AIM; ++i) frame();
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

  FuzzDevice device;
  engine::Scene* root = nullptr;
  Ball3PlayScene* scene = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  if (!world->scene || !world->scene->getGameManager()->m_bPlaying) world->freshScene();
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
