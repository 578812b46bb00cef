#pragma once
// The play scene on screen, headless in virtual time: the generated resource tree, a recording host
// for the bridge, and one device standing for the application with its settings and the commands
// it hands to the host. Touches go in through the GLView in screen pixels, as from a phone.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/bridge/HostBridge.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3PlayScene.h"
#include "scene/Ball3SceneAppLink.h"
#include "support/CaromTest.h"
#include "support/RecordingHost.h"
#include "table/Ball3GameEngine.h"
#include "ui/UiSound.h"

namespace scenetest {

using vantelo::Ball3GameManager;
using vantelo::Ball3PlayScene;
using vantelo::Ball3PlaySceneDef;

// One device's application side, recorded.
class SceneDevice : public vantelo::Ball3SceneAppLink {
 public:
  SceneDevice() : my(new vantelo::PlayerDataInfo()), opp(new vantelo::PlayerDataInfo()) {}
  ~SceneDevice() override {
    my->release();
    opp->release();
  }
  // A copy would hold the same two records and release them a second time.
  SceneDevice(const SceneDevice&) = delete;
  SceneDevice& operator=(const SceneDevice&) = delete;

  void playSound(const std::string& name) override { sounds.push_back(name); }
  void toast(const std::string& text) override { toasts.push_back(text); }
  // The key comes back in brackets, so key "ok" gives "[ok]" and a test can tell which text was
  // asked for without any language table.
  std::string getString(const std::string& key) override { return "[" + key + "]"; }
  bool isMatchHost() override { return host; }
  void setMatchHost(bool h) override { host = h; }
  vantelo::PlayerDataInfo* getMyInfo() override { return my; }
  vantelo::PlayerDataInfo* getOppInfo() override { return opp; }
  vantelo::SaveData* getSaveData() override { return &save; }
  void saveSaveData() override { ++saves; }
  void setMyWinLose() override {}
  void sendMyWinLose() override { ++winLoseSent; }
  void sendHostCommand(const Json::Value& command) override { commands.push_back(command); }

  bool getSoundOn() override { return soundOn; }
  void setSoundOn(bool on) override { soundOn = on; }
  void setMusicOn(bool on) override { musicOn = on; }
  int getReviewPlayCnt() override { return reviewPlays; }
  void setReviewPlayCnt(int n) override { reviewPlays = n; }
  bool getReviewClicked() override { return reviewClicked; }
  void setReviewClicked(bool c) override { reviewClicked = c; }
  void setAchivRegistered(int n, bool r) override {
    // Only registrations are noted, in order and with repeats; a call with false leaves the list
    // as it is.
    if (r) registered.push_back(n);
  }
  void setMessageHold(bool h) override { hold = h; }
  bool isPlayShown() override { return playShown; }
  void setPlayShown(bool s) override { playShown = s; }
  bool isInvitePending() override { return false; }
  void addListener(QdPlayGameListener*) override {}
  void removeListener(QdPlayGameListener*) override {}
  void setMainLayer(QdLayer*) override {}
  long long getClockMs() override { return clockMs; }
  // The ids count up from 1, which lets a test match an entry of stopped with the sound that was
  // started.
  unsigned playSoundId(const std::string& name) override {
    sounds.push_back(name);
    return ++lastSoundId;
  }
  void stopSound(unsigned id) override { stopped.push_back(id); }
  std::string getServerCountry() override { return "KR"; }

  // The commands of one name, in order.
  std::vector<Json::Value> sent(const std::string& command) const {
    std::vector<Json::Value> out;
    for (const Json::Value& c : commands)
      if (c["command"].asString() == command) out.push_back(c);
    return out;
  }
  // The in-game messages of one name.
  std::vector<Json::Value> messages(const std::string& command) const {
    std::vector<Json::Value> out;
    // A game message travels as JSON text inside the ret_msg field of a sendmessage command, so it
    // has to be parsed a second time; text that does not parse is left out without an error.
    for (const Json::Value& c : sent("sendmessage")) {
      Json::Value m;
      if (vantelo::parseJsonText(c["ret_msg"].asString(), m) && m["command"].asString() == command) out.push_back(m);
    }
    return out;
  }
  int count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
  }

  bool host = true;
  vantelo::PlayerDataInfo* my;
  vantelo::PlayerDataInfo* opp;
  vantelo::SaveData save;
  int saves = 0;
  int winLoseSent = 0;
  bool soundOn = true;
  bool musicOn = true;
  int reviewPlays = 0;
  bool reviewClicked = false;
  std::vector<int> registered;
  bool hold = false;
  bool playShown = true;
  long long clockMs = 0;
  unsigned lastSoundId = 0;
  std::vector<unsigned> stopped;
  std::vector<std::string> sounds;
  std::vector<std::string> toasts;
  std::vector<Json::Value> commands;
};

// A device that shows the texts of one of the shipped string tables ("de" for
// raw/string_de.xml), read from the resource tree; a key the table lacks reads as empty.
class TableDevice : public SceneDevice {
 public:
  explicit TableDevice(const std::string& table) {
    engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile("raw/string_" + table + ".xml");
    if (!dict) return;
    for (const std::string& key : dict->allKeys()) {
      const engine::PlistValue* v = dict->objectForKey(key);
      if (v && v->isString()) texts[key] = v->asString();
    }
  }
  std::string getString(const std::string& key) override {
    const auto it = texts.find(key);
    return it == texts.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> texts;
};

constexpr float kFrame = 1.0f / 60.0f;

class SceneTest : public caromtest::CaromTest {
 protected:
  SceneTest() : CaromTest("scene") {}

  void SetUp() override {
    CaromTest::SetUp();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(CAROM_RES_DIR);
    files->addSearchPath("gfx/pool/small");
    files->addSearchPath("gfx/pool/en");
    setHostBridge(&host);
    // The lambda holds this fixture's address, so TearDown must take the hook away before the
    // fixture is gone.
    setUiSoundHook([this](const std::string& key) { device.sounds.push_back(key); });
    engine::GLView* view = engine::GLView::create();
    // Frame and design size are equal, so one design unit is one screen pixel and touch() only has
    // to flip y.
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Director::getInstance()->setOpenGLView(view);
    m_root = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(m_root);
    frames(1);
    Ball3PlayScene::setTitleSceneMaker([this] {
      ++titles;
      return engine::Scene::create();
    });
  }

  void TearDown() override {
    // The scene goes before its device.
    if (scene && scene->getParent()) scene->removeFromParentAndCleanup(true);
    scene = nullptr;
    Ball3PlayScene::setTitleSceneMaker(nullptr);
    setUiSoundHook(nullptr);
    setHostBridge(nullptr);
    CaromTest::TearDown();
  }

  // A play scene of the given mode and kind, entered into the running scene.
  Ball3PlayScene* play(int mode, int kind = vantelo::GAMEKIND_4BALL) {
    Ball3PlaySceneDef def = definition;
    def.mode = static_cast<vantelo::GameMode>(mode);
    def.kind = static_cast<vantelo::GameKind>(kind);
    scene = Ball3PlayScene::create(def, &device);
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    m_root->addChild(scene);
    m = scene->getGameManager();
    return scene;
  }

  static bool runUntil(const std::function<bool()>& pred, float maxSeconds = 60.0f) {
    const int limit = static_cast<int>(maxSeconds * 60.0f);
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      frames(1);
    }
    return pred();
  }
  bool reachAim() {
    return runUntil([this] { return m->getState() == vantelo::GAMEST_AIM; });
  }

  // An online guest: the host's opening arrives, then its opening end, and play begins.
  bool onlineToAim() {
    scene->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
    if (!runUntil([this] { return m->getState() == vantelo::GAMEST_START_EFFECT; })) return false;
    scene->onMessage("{\"command\":\"msg_main_init_end\"}");
    return reachAim();
  }

  // Touches in design coordinates (y up), given to the view as screen pixels.
  static void touch(int phase, float x, float y) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const int id = 1;
    const float sx = x;
    // The screen counts y downwards: design y 180 becomes screen y 620.
    const float sy = 800.0f - y;
    if (phase == 0)
      view->handleTouchesBegin(1, &id, &sx, &sy);
    else if (phase == 1)
      view->handleTouchesMove(1, &id, &sx, &sy);
    else
      view->handleTouchesEnd(1, &id, &sx, &sy);
  }
  static void tap(float x, float y) {
    touch(0, x, y);
    touch(2, x, y);
  }
  // A tap on the centre of a node.
  static void tap(engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    // The centre is taken in the node's own space and then converted, so the position, scale and
    // parents of the node are taken into account.
    const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    tap(p.x, p.y);
  }
  static void backKey() { engine::Director::getInstance()->getOpenGLView()->handleBackKey(); }

  // The design point of a drag height on the shot slider.
  static engine::Vec2 slider(float dragY) { return engine::Vec2(444.0f, 180.0f + dragY); }

  SceneDevice device;
  RecordingHost host;
  engine::Scene* m_root = nullptr;
  // What play() makes the scene play, besides its mode and kind.
  Ball3PlaySceneDef definition = vantelo::defaultPlaySceneDef();
  Ball3PlayScene* scene = nullptr;
  Ball3GameManager* m = nullptr;
  int titles = 0;
};

}  // namespace scenetest
