// The demo's and the table log's native entry points, over the game-side driver.
#include <memory>

#include "demo/DemoDriver.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "match/Ball3GameManager.h"
#include "menus/Logo.h"
#include "menus/MoreGame.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleOptions.h"
#include "platform/entry/NativeEntry.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3PlayScene.h"
#include "ui/CCPopLayer.h"
#include "utils/utils.h"

namespace {

// Both stay null until their start or open call succeeds, and the frame hooks below do nothing for
// a null one.
std::unique_ptr<vantelo::DemoDriver> g_demo;
std::unique_ptr<vantelo::TableLog> g_tableLog;

// Searches only the direct children of the running scene and returns the first of type T, or null
// without a director or scene. Unlike playOnScreen, it does not look inside a transition.
template <class T>
T* layerOnScreen() {
  engine::Director* director = engine::Director::current();
  engine::Scene* scene = director ? director->getRunningScene() : nullptr;
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* layer = dynamic_cast<T*>(child)) return layer;
  return nullptr;
}

// The play scene on screen, also while it fades in or out: the opening roll starts under the fade.
vantelo::Ball3PlayScene* playOnScreen() {
  engine::Director* director = engine::Director::current();
  engine::Scene* scene = director ? director->getRunningScene() : nullptr;
  // During a transition the running scene is the transition itself, so the search moves to the
  // scene coming in. The cast gives null for a null scene, so the null check can wait until after
  // it.
  if (auto* transition = dynamic_cast<engine::TransitionScene*>(scene)) scene = transition->getInScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* play = dynamic_cast<vantelo::Ball3PlayScene*>(child)) return play;
  return nullptr;
}

// With no layer on top the cast yields null, and the answer is false.
bool questionOnTop(QdLayer* layer) { return dynamic_cast<CCPopLayer*>(layer->getTopLayer()) != nullptr; }

}  // namespace

// All checks come before the driver is made, so a refused start leaves an existing g_demo as it
// was and puts the reason in error.
bool NativeDemoStart(const NativeDemoOptions& o, std::string& error) {
  vantelo::DemoSettings s;
  // An empty games text skips the parse and leaves the setting's default in place.
  if (!o.games.empty() && !vantelo::DemoDriver::parseGames(o.games, s.m_games, error)) return false;
  if (o.count < 0 || o.giveUpGame < 0 || o.closeGame < 0 || o.giveUpShot < 0 || o.closeShot < 0) {
    error = "counts cannot be negative";
    return false;
  }
  // Accepts -1 through 3; -2 and 4 are refused.
  if (o.strength < -1 || o.strength > 3) {
    error = "the strength is easy, normal, hard or champion";
    return false;
  }
  s.m_nStrength = o.strength;
  s.m_nCount = o.count;
  s.m_nSeed = o.seed;
  s.m_nRematches = o.rematches;
  s.m_nGiveUpGame = o.giveUpGame;
  s.m_nGiveUpShot = o.giveUpShot;
  s.m_nCloseGame = o.closeGame;
  s.m_nCloseShot = o.closeShot;
  s.m_bPauses = o.pauses;
  s.m_bDrags = o.drags;
  s.m_fPace = o.pace;
  s.m_bVirtualTime = o.virtualTime;
  g_demo = std::make_unique<vantelo::DemoDriver>(s);
  // The game's own generator (the opening roll) repeats with the demo's seed.
  utils::srand(static_cast<unsigned>(o.seed));
  return true;
}

// The log is dropped again if the file does not open, so NativeDemoAfterFrame never watches with
// an unopened log. A log from an earlier call is replaced either way.
bool NativeTableLogOpen(const std::string& path) {
  g_tableLog = std::make_unique<vantelo::TableLog>();
  if (g_tableLog->open(path)) return true;
  g_tableLog.reset();
  return false;
}

void NativeDemoBeforeFrame(float dt) {
  if (g_demo) g_demo->tick(dt);
}

// Runs every frame while a log is open, passing null when no play scene is on screen.
void NativeDemoAfterFrame() {
  if (g_tableLog) g_tableLog->watch(playOnScreen());
}

bool NativeDemoFinished() { return g_demo && g_demo->isFinished(); }
bool NativeDemoWantsClose() { return g_demo && g_demo->wantsClose(); }

// Returns 1 during the opening, 2 while aiming and 0 otherwise. It uses playOnScreen, so the
// opening is reported even while the scene is still fading in.
int NativeFramePhase() {
  vantelo::Ball3PlayScene* play = playOnScreen();
  vantelo::Ball3GameManager* m = play ? play->getGameManager() : nullptr;
  if (!m) return 0;
  if (m->getState() == vantelo::GAMEST_OPENING) return 1;
  if (m->getState() == vantelo::GAMEST_AIM) return 2;
  return 0;
}

// Names the screen from the top down: a question or open box hides what lies under it, so it is
// tested first. An empty name means no settled or known screen, including while a next scene is
// waiting to take over.
std::string NativeScreenName() {
  engine::Director* director = engine::Director::current();
  if (!director || director->getNextScene()) return "";
  if (vantelo::TitleScene* title = layerOnScreen<vantelo::TitleScene>()) {
    if (questionOnTop(title)) return "title-question";
    if (title->getChoiceBox()->isOpen()) return "title-choice";
    if (title->getOptions()->isOpen()) return "title-options";
    return "title";
  }
  if (vantelo::Ball3PlayScene* play = layerOnScreen<vantelo::Ball3PlayScene>()) {
    vantelo::Ball3GameManager* m = play->getGameManager();
    if (!m) return "";
    const char* mode = m->getGameMode() == vantelo::GAMEMODE_SINGLE        ? "single"
                       : m->getGameMode() == vantelo::GAMEMODE_TWO_PLAYERS ? "two"
                                                                           : "online";
    // Builds the common prefix, for example "single3-" or "online4-", to which the state is added,
    // as in "single3-aim".
    const std::string game = std::string(mode) + (m->getGameKind() == vantelo::GAMEKIND_3BALL ? "3" : "4") + "-";
    if (QdLayer* top = play->getTopLayer()) {
      // The pause layer is recognised by comparing pointers, a question by its type. Any other
      // layer on top falls through to the match state.
      if (top == static_cast<QdLayer*>(play->getPauseLayer())) return game + "pause";
      if (questionOnTop(play)) return game + "question";
    }
    switch (m->getState()) {
      case vantelo::GAMEST_OPENING:
        return game + "scatter";
      case vantelo::GAMEST_START_EFFECT:
        return game + "start";
      case vantelo::GAMEST_AIM:
        return game + (play->isComputerTurn() ? "computer-aim" : "aim");
      case vantelo::GAMEST_SHOT:
      // Waiting for the acknowledgement is reported as part of the shot, so the name does not
      // change between the two states.
      case vantelo::GAMEST_WAIT_ACK:
        return game + "shot";
      case vantelo::GAMEST_RESULT:
        // The same result state is called "game-over" in single mode and "result" in the others.
        return game + (m->getGameMode() == vantelo::GAMEMODE_SINGLE ? "game-over" : "result");
      default:
        return "";
    }
  }
  if (layerOnScreen<vantelo::Logo>()) return "logo";
  if (layerOnScreen<vantelo::MorePageLayer>()) return "more-games";
  return "";
}

// Destroys the driver before the log; either may already be null.
void NativeDemoStop() {
  g_demo.reset();
  g_tableLog.reset();
}
