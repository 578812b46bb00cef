/*
 * Builds a playable title world inside one test process and drives it by virtual frames and
 * synthetic touches. A test calls beginRun, which closes any earlier run and sets up files, host,
 * sound, view and launch count; then run or startTitle hands a scene to the director, and tap,
 * backKey and seconds move it on. What the game did is read back from two recorders, m_host for
 * calls to the host and m_played for sound files. The data directory is not emptied between runs,
 * so what one run saves the next one finds.
 */
#pragma once
// Headless world for the logo, the title and the promotion pages: the generated resource tree (with
// the language folder of the device), a temporary writable directory, a recording host and audio,
// a view whose frame differs from the design area. Each run is a fresh process for the singletons.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "app/VarList.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "launch/AppDelegate.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleOnlineStart.h"
#include "menus/title/TitleOptions.h"
#include "menus/title/TitleQuestions.h"
#include "menus/title/TitleSideMenu.h"
#include "platform/bridge/Bridge.h"
#include "support/CaromTest.h"
#include "support/RecordingAudio.h"
#include "support/RecordingHost.h"
#include "ui/CCPopLayer.h"

namespace titletest {

namespace fs = std::filesystem;

using caromtest::RecordingAudio;

class TitleTest : public caromtest::CaromTest {
 protected:
  // Against the 480x800 design with ShowAll the scale is min(720/480, 1280/800) = 1.5, so the
  // picture is 720x1200 with a 40-pixel bar above and below. A touch that left out the viewport's
  // origin would land off target.
  static constexpr float kFrameW = 720;
  static constexpr float kFrameH = 1280;

  TitleTest() : caromtest::CaromTest("title") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    // A fatal failure here skips the test body but not TearDown, which therefore has to cope with
    // a run that never began.
    ASSERT_TRUE(fs::exists(fs::path(CAROM_RES_DIR) / "gfx/pool/en/title/main_single.png")) << "no resource tree";
    m_quiet = std::make_unique<engine::LogCapture>();
    m_host.setLanguage("en");
    m_host.setCountry("us");
  }
  void TearDown() override {
    // The run ends first, while the log capture, the recording host and the base fixture's
    // directories still exist.
    endRun();
    m_quiet.reset();
    caromtest::CaromTest::TearDown();
  }

  // A process start: the stored launch count is `plays` (as the launch leaves it), nothing runs.
  void beginRun(int plays = 5, float frameW = kFrameW, float frameH = kFrameH) {
    // Closing the previous run here lets a test call beginRun in a loop without ending each round
    // itself.
    endRun();
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot(m_resDir.string());
    fu->addSearchPath(CAROM_RES_DIR);
    // The language folder and the host's language both come from m_language, so a test that wants
    // another language must set it before this call.
    fu->addSearchPath((fs::path(CAROM_RES_DIR) / vantelo::languageDirectoryFor(m_language)).string());
    fu->setWritablePath(m_dataDir.string());
    m_host.setLanguage(m_language);
    // The recorders outlive a run; clearing them makes the counts of each run start from zero.
    m_host.clearCalls();
    setHostBridge(&m_host);
    m_played.clear();
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&m_played));
    engine::GLView* view = engine::GLView::create();
    view->setFrameSize(frameW, frameH);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    director()->setOpenGLView(view);
    vantelo::AppDelegate::registerSceneFactories();
    // Set before any scene runs, because the logo and the promotion pages choose their way by this
    // count.
    vantelo::AppManager::sharedAppManager()->setPlayCnt(plays);
    m_bRunning = true;
  }
  void endRun() {
    // Makes a second call harmless: beginRun and TearDown both come here whether or not a run is
    // open.
    if (!m_bRunning) return;
    endProcess();
    m_bRunning = false;
  }

  // For the first scene of a run; the frame lets the director take it up. A later scene goes
  // through replaceScene instead.
  void run(engine::Scene* scene) {
    director()->runWithScene(scene);
    frames(1);
  }
  // A title that has finished entering.
  vantelo::TitleScene* startTitle() {
    run(vantelo::TitleScene::scene());
    return title();
  }

  static engine::Director* director() { return engine::Director::getInstance(); }
  static vantelo::AppManager* app() { return vantelo::AppManager::sharedAppManager(); }
  // Sixty virtual frames make a second, rounded to the nearest frame: 0.7 gives 42.
  static void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // During a transition the running scene is the transition itself, so let it finish before asking
  // for the layer or its name.
  static engine::Node* runningLayer() {
    engine::Scene* s = director()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
  }
  static std::string runningName() {
    engine::Node* layer = runningLayer();
    return layer ? layer->getName() : std::string();
  }
  static vantelo::TitleScene* title() { return dynamic_cast<vantelo::TitleScene*>(runningLayer()); }

  // Design points count y upwards, touches count it downwards from the top of the frame. With the
  // default frame (240, 65) becomes x = 360 and y = 1280 - (40 + 97.5) = 1142.5.
  static void toScreen(const engine::Vec2& p, float* sx, float* sy) {
    engine::GLView* v = director()->getOpenGLView();
    const engine::Rect& vp = v->getViewPortRect();
    *sx = vp.origin.x + p.x * v->getScaleX();
    *sy = v->getFrameSize().height - (vp.origin.y + p.y * v->getScaleY());
  }
  static void touch(int phase, const engine::Vec2& design) {
    float sx, sy;
    toScreen(design, &sx, &sy);
    const int ids[1] = {0};
    const float xs[1] = {sx};
    const float ys[1] = {sy};
    engine::GLView* v = director()->getOpenGLView();
    if (phase == 0)
      v->handleTouchesBegin(1, ids, xs, ys);
    else if (phase == 1)
      v->handleTouchesMove(1, ids, xs, ys);
    else
      v->handleTouchesEnd(1, ids, xs, ys);
  }
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
  }
  // Press and release come with no frame between them; the one frame after lets the game act on
  // the tap.
  static void tap(const engine::Vec2& design) {
    touch(0, design);
    touch(2, design);
    frames(1);
  }
  static void tap(const engine::Node* node) { tap(centreOf(node)); }
  static void backKey() {
    director()->getOpenGLView()->handleBackKey();
    frames(1);
  }

  // The popup on top of the title's stack, or null.
  static CCPopLayer* topPopup(QdLayer* owner) {
    if (!owner || owner->getLayerList()->empty()) return nullptr;
    // The cast gives null too when the topmost layer is not a CCPopLayer.
    return dynamic_cast<CCPopLayer*>(owner->getLayerList()->back()->layer);
  }
  static std::string messageOf(CCPopLayer* popup) { return popup ? popup->getMessageLabel()->getString() : ""; }

  int playedCount(const std::string& file) const {
    int n = 0;
    for (const std::string& f : m_played) n += f == file;
    return n;
  }
  // The commands sent to the host's multiplayer service, in order.
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const RecordingHost::Call& c : m_host.callsTo("qdPlayGameMessage")) {
      // Calls whose argument does not parse as JSON are left out of the list.
      Json::Value v;
      if (Json::Reader().parse(c.args[0], v)) out.push_back(v["command"].asString());
    }
    return out;
  }
  // The string table marks line breaks with '|', while a popup's label holds real newlines;
  // expected texts pass through here before they are compared.
  static std::string withBreaks(std::string s) {
    for (char& c : s)
      if (c == '|') c = '\n';
    return s;
  }

  std::unique_ptr<engine::LogCapture> m_quiet;
  // The bridge and the sound backend are given pointers to these members, so they must outlive the
  // run.
  RecordingHost m_host;
  std::string m_language = "en";
  std::vector<std::string> m_played;
  bool m_bRunning = false;
};

}  // namespace titletest
