#include "demo/DemoDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/GLView.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "menus/MoreGame.h"
#include "menus/TitleScene.h"
#include "menus/title/TitleChoiceBox.h"
#include "menus/title/TitleSideMenu.h"
#include "scene/Ball3PauseLayer.h"
#include "scene/Ball3PlayScene.h"
#include "table/Ball3GameEngine.h"
#include "ui/CCPopLayer.h"

namespace vantelo {

namespace {

// Popups keep their answer buttons on this line of the panel.
constexpr float kPopupButtonLine = 65.0f;
// A touch id apart from the mouse's, so that a person's mouse and the demo never share a touch.
constexpr int kTouchId = 5;
// Seconds a screen is left alone before the demo acts on it: the transitions and announcements
// settle, and a person watching can follow.
constexpr float kSettle = 0.6f;
constexpr float kStepDelay = 1.0f / 30.0f;
constexpr float kResultLook = 1.2f;
// An online rematch that the other side never takes is left after this long.
constexpr float kRematchPatience = 20.0f;
// After asking the service for an online match the title is left alone this long.
constexpr float kMatchPatience = 30.0f;
// An aim of the demo's own side without a shot for this long is logged, and again each time as
// long again has passed (the aim clock gives 50 s).
constexpr float kLongAim = 15.0f;

template <class T>
T* layerOfRunningScene() {
  engine::Director* director = engine::Director::current();
  if (!director || director->getNextScene()) return nullptr;
  engine::Scene* scene = director->getRunningScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (T* layer = dynamic_cast<T*>(child)) return layer;
  return nullptr;
}

engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size& s = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
}

// The popup on top of a layer's stack, if the top is one.
CCPopLayer* topPopup(QdLayer* layer) { return dynamic_cast<CCPopLayer*>(layer->getTopLayer()); }

engine::Vec2 popupButton(CCPopLayer* popup, float widthFraction) {
  return popup->getBackImg()->convertToWorldSpace(
      engine::Vec2(popup->getPopSize().width * widthFraction, kPopupButtonLine));
}

// A popup's text on one line, for the log.
std::string popupText(CCPopLayer* popup) {
  std::string text = popup->getMessageLabel() ? popup->getMessageLabel()->getString() : std::string();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

bool inShot(int state) { return state == GAMEST_SHOT || state == GAMEST_WAIT_ACK; }

// Between games: before the first and after a result. A game starts when the state leaves these.
bool betweenGames(int state) {
  return state == GAMEST_WAIT_INIT || state == GAMEST_MATCH_END || state == GAMEST_GAME_OVER || state == GAMEST_RESULT;
}

// A person's touch would reach the scene: no question or overlay above it, not leaving. (The
// scene's own test also says no while the computer hand is in turn, which here is always.)
bool touchesReach(Ball3PlayScene* play) {
  return play->isTouchEnabled() && !play->isLeaving() && !play->isUpLayerExistAndModal();
}

}  // namespace

// ---- Table log ---------------------------------------------------------------------------------

TableLog::~TableLog() {
  if (m_pFile) std::fclose(m_pFile);
}

bool TableLog::open(const std::string& path) {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = std::fopen(path.c_str(), "w");
  return m_pFile != nullptr;
}

void TableLog::watch(Ball3PlayScene* scene) {
  if (scene != m_pScene) {
    m_pScene = scene;
    m_nLastState = -1;
    m_bInShot = false;
    m_bInGame = false;
  }
  if (!scene || !m_pFile) return;
  Ball3GameManager* m = scene->getGameManager();
  if (!m) return;
  const int state = m->getState();
  // Counted alike on both devices of an online match: each starts its game once, whether it
  // rolls the opening itself or waits for the other device's.
  if (betweenGames(state)) {
    m_bInGame = false;
  } else if (!m_bInGame) {
    m_bInGame = true;
    ++m_nGame;
    m_nShot = 0;
    m_bInShot = false;
  }
  m_nLastState = state;
  if (inShot(state)) {
    if (!m_bInShot) ++m_nShot;
    m_bInShot = true;
    return;
  }
  // A pause in the middle of a shot is not its end; a new game or a reset drops it.
  if (state == GAMEST_PAUSE || !m_bInShot) return;
  m_bInShot = false;
  if (state == GAMEST_OPENING || state == GAMEST_WAIT_INIT) return;
  Ball3GameEngine* engine = m->getGameEngine();
  if (!engine) return;
  std::fprintf(m_pFile, "game %d shot %d turn %d kind %d", m_nGame, m_nShot, m->getTurnIndex(), m->getGameKind());
  for (int i = 0; i < 4; ++i) {
    b2Body* body = engine->getBallBody(i);
    if (!body) {
      std::fprintf(m_pFile, " - - 0");
      continue;
    }
    const b2Vec2 p = body->GetPosition();
    std::fprintf(m_pFile, " %a %a %d", static_cast<double>(p.x), static_cast<double>(p.y),
                 Ball3GameEngine::getBallData(body)->inPlay ? 1 : 0);
  }
  std::fputc('\n', m_pFile);
  std::fflush(m_pFile);
  ++m_nLines;
}

// ---- Demo players ------------------------------------------------------------------------------

bool DemoDriver::parseGames(const std::string& text, std::vector<DemoGame>& out, std::string& error) {
  std::vector<DemoGame> games;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    DemoGame g;
    const bool modeOk = item.size() == 2 && (item[0] == 's' || item[0] == 't' || item[0] == 'o' || item[0] == 'w');
    const bool kindOk = item.size() == 2 && (item[1] == '3' || item[1] == '4');
    if (!modeOk || !kindOk) {
      error = "'" + item + "' is not one of s3, s4, t3, t4, o3, o4, w3, w4";
      return false;
    }
    g.m_nMode = item[0] == 's' ? GAMEMODE_SINGLE : item[0] == 't' ? GAMEMODE_TWO_PLAYERS : GAMEMODE_ONLINE;
    g.m_bWaits = item[0] == 'w';
    g.m_nKind = item[1] == '3' ? GAMEKIND_3BALL : GAMEKIND_4BALL;
    games.push_back(g);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  out = std::move(games);
  return true;
}

DemoDriver::DemoDriver(const DemoSettings& settings) : m_settings(settings), m_rng(settings.m_nSeed) {
  if (m_settings.m_games.empty())
    m_settings.m_games = {{GAMEMODE_SINGLE, GAMEKIND_3BALL},
                          {GAMEMODE_SINGLE, GAMEKIND_4BALL},
                          {GAMEMODE_TWO_PLAYERS, GAMEKIND_3BALL},
                          {GAMEMODE_TWO_PLAYERS, GAMEKIND_4BALL}};
}

int DemoDriver::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

const DemoGame& DemoDriver::currentGame() const {
  return m_settings.m_games[static_cast<size_t>(m_nEntry) % m_settings.m_games.size()];
}

void DemoDriver::queueClick(const engine::Vec2& design, float delay) {
  m_steps.push_back({Step::Down, design, delay});
  m_steps.push_back({Step::Up, design, kStepDelay});
}

void DemoDriver::queueDrag(const engine::Vec2& from, const engine::Vec2& to, int moves, float delay) {
  m_steps.push_back({Step::Down, from, delay});
  for (int i = 1; i <= moves; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(moves);
    m_steps.push_back(
        {Step::Move, engine::Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), kStepDelay});
  }
  m_steps.push_back({Step::Up, to, kStepDelay});
}

void DemoDriver::touch(Step::Kind kind, const engine::Vec2& design) {
  engine::GLView* view = engine::sharedGLView();
  if (!view) return;
  if (kind == Step::Back) {
    view->handleBackKey();
    return;
  }
  // The view maps window pixels to the design area by scale and offset; invert that map.
  const engine::Vec2 o = view->screenToDesign(0, 0);
  const engine::Vec2 ex = view->screenToDesign(1, 0) - o;
  const engine::Vec2 ey = view->screenToDesign(0, 1) - o;
  const float x = ex.x != 0 ? (design.x - o.x) / ex.x : 0;
  const float y = ey.y != 0 ? (design.y - o.y) / ey.y : 0;
  const int id = kTouchId;
  switch (kind) {
    case Step::Down:
      if (m_bTouchDown) view->handleTouchesCancel(1, &id, &x, &y);
      view->handleTouchesBegin(1, &id, &x, &y);
      m_bTouchDown = true;
      break;
    case Step::Move:
      if (m_bTouchDown) view->handleTouchesMove(1, &id, &x, &y);
      break;
    case Step::Up:
      if (m_bTouchDown) view->handleTouchesEnd(1, &id, &x, &y);
      m_bTouchDown = false;
      break;
    case Step::Back:
      break;
  }
}

void DemoDriver::runSteps(float dt) {
  m_fWait += dt;
  while (m_nNextStep < m_steps.size() && m_fWait >= m_steps[m_nNextStep].delay) {
    const Step s = m_steps[m_nNextStep++];
    touch(s.kind, s.point);
    m_fWait = 0;
    break;  // one step a frame: the game sees each as a person's separate event
  }
  if (m_nNextStep >= m_steps.size()) {
    m_steps.clear();
    m_nNextStep = 0;
  }
}

void DemoDriver::tick(float dt) {
  watchOwnAim(dt);
  if (!m_steps.empty()) {
    runSteps(dt);
    return;
  }
  if (m_bFinished || m_bWantsClose) return;
  TitleScene* title = layerOfRunningScene<TitleScene>();
  Ball3PlayScene* play = title ? nullptr : layerOfRunningScene<Ball3PlayScene>();
  const void* screen = title ? static_cast<const void*>(title) : static_cast<const void*>(play);
  if (screen != m_pLastScreen) {
    // Back on the title from a game: the next entry of the list is played.
    if (title && m_bCameFromPlay) {
      ++m_nEntry;
      m_nRematchesThisVisit = 0;
      // A game left before its result (given up here or by the other side) is over too.
      if (m_bGameOpen) ++m_nGamesFinished;
      m_bGameOpen = false;
    }
    if (title) m_bCameFromPlay = m_bAskedSignIn = false;
    if (play) m_bCameFromPlay = true;
    m_pLastScreen = screen;
    m_pHand = nullptr;  // went with the scene it sat at
    m_bInGame = false;
    m_fIdle = 0;
    m_nLastState = -1;
  }
  m_fIdle += dt;
  // The more-games page of the first launches: its start button leads on to the title.
  if (!screen) {
    MorePageLayer* more = layerOfRunningScene<MorePageLayer>();
    if (more && more->getStartButton() && m_fIdle >= kSettle && more->isTouchEnabled()) {
      queueClick(centreOf(more->getStartButton()), 0);
      m_fIdle = 0;
    }
  }
  if (title) onTitle(title);
  if (play) onPlay(play);
}

void DemoDriver::onTitle(TitleScene* title) {
  if (m_settings.m_nCount > 0 && m_nGamesFinished >= m_settings.m_nCount) {
    m_bFinished = true;
    return;
  }
  if (m_fIdle < kSettle || !title->isActive() || title->getSideMenu()->isMoving()) return;
  if (CCPopLayer* popup = topPopup(title)) {
    // The sign-in question after the online button has its one answer in the middle; anything
    // else on entering the title (notices, offers) is closed with the back key.
    if (m_bAskedSignIn)
      queueClick(popupButton(popup, 0.5f), 0);
    else
      m_steps.push_back({Step::Back, engine::Vec2(), 0});
    m_bAskedSignIn = false;
    m_fIdle = 0;
    return;
  }
  if (!title->isTouchEnabled()) return;
  const DemoGame& g = currentGame();
  if (g.m_bWaits) return;
  if (title->getChoiceBox()->isOpen()) {
    TitleChoiceBox* box = title->getChoiceBox();
    queueClick(centreOf(g.m_nKind == GAMEKIND_3BALL ? box->getChoice3Ball() : box->getChoice4Ball()), 0);
    // Online the service looks for an opponent: leave the title alone meanwhile.
    m_fIdle = g.m_nMode == GAMEMODE_ONLINE ? -kMatchPatience : 0;
    return;
  }
  CCTouchSprite* button = g.m_nMode == GAMEMODE_SINGLE        ? title->getSingleButton()
                          : g.m_nMode == GAMEMODE_TWO_PLAYERS ? title->getTwoButton()
                                                              : title->getMultiButton();
  queueClick(centreOf(button), 0);
  m_bAskedSignIn = g.m_nMode == GAMEMODE_ONLINE;
  m_fIdle = 0;
}

bool DemoDriver::wantRematch() {
  if (m_settings.m_nCount > 0 && m_nGamesFinished >= m_settings.m_nCount) return false;
  if (m_settings.m_nRematches >= 0) return m_nRematchesThisVisit < m_settings.m_nRematches;
  return m_nRematchesThisVisit < 2 && uniform(0, 2) == 0;
}

void DemoDriver::onPlay(Ball3PlayScene* play) {
  Ball3GameManager* m = play->getGameManager();
  if (!m || play->isLeaving()) return;
  const int state = m->getState();
  if (betweenGames(state)) m_bInGame = false;
  if (state != m_nLastState) {
    if (!betweenGames(state) && !m_bInGame) {
      m_bInGame = true;
      m_bGameOpen = true;
      ++m_nGameNumber;
      m_nShotsThisGame = 0;
      m_bPausedThisGame = false;
      m_bResultCounted = false;
      m_bGivingUp = false;
    }
    m_nLastState = state;
    m_fIdle = 0;
  }
  if (!m_settings.m_bDrags) {
    if (play->getAutoPlayer() != m_pHand || !m_pHand) seatComputerHand(play);
    if (m_pHand) {
      if (m_settings.m_bVirtualTime && m_pHand->isSearching()) m_pHand->waitForSearch();
      // The hand's shots count as the demo's own (give-up, close and pause points).
      while (m_nHandShots < m_pHand->shotsPlayed()) {
        ++m_nHandShots;
        ++m_nShotsThisGame;
        ++m_nShots;
      }
    }
  }
  // The close and the give-up come at the first frame of an aim of theirs: the computer hand
  // may shoot before a look at the table would be over.
  const bool ownAim = state == GAMEST_AIM && !m->isRemoteTurn() && m->getInputMode() == 0 && touchesReach(play);
  if (ownAim && !m_bGivingUp) {
    if (m_settings.m_nCloseGame > 0 && m_settings.m_nCloseGame == m_nGameNumber &&
        m_nShotsThisGame >= m_settings.m_nCloseShot) {
      m_bWantsClose = true;
      return;
    }
    if (m_settings.m_nGiveUpGame > 0 && m_settings.m_nGiveUpGame == m_nGameNumber &&
        m_nShotsThisGame >= m_settings.m_nGiveUpShot) {
      // The back key asks whether to give up; the answer comes when the question is on top.
      m_bGivingUp = true;
      m_steps.push_back({Step::Back, engine::Vec2(), 0});
      m_fIdle = 0;
      return;
    }
  }
  // A layer that comes on top (a question, a notice, the pause overlay) is read before it is
  // answered.
  QdLayer* top = play->getTopLayer();
  if (top != m_pLastTop) {
    m_pLastTop = top;
    m_fIdle = 0;
  }
  if (m_fIdle < kSettle) return;

  // Overlays first: the pause overlay, then any question on top of the scene.
  if (top) {
    if (top == static_cast<QdLayer*>(play->getPauseLayer())) {
      queueClick(centreOf(play->getPauseLayer()->getContinueButton()), 0);
    } else if (CCPopLayer* popup = topPopup(play)) {
      answerPopup(popup);
    }
    m_fIdle = 0;
    return;
  }

  if (state == GAMEST_RESULT) {
    if (!m_bResultCounted) {
      m_bResultCounted = true;
      m_bGameOpen = false;
      ++m_nGamesFinished;
    }
    if (m_fIdle < kResultLook) return;
    if (m->getGameMode() == GAMEMODE_SINGLE) {
      if (play->getGameOverLayer()->isVisible()) queueClick(centreOf(play->getContinueNo()), 0);
      m_fIdle = 0;
      return;
    }
    if (!play->getResultLayer()->isVisible()) return;
    const bool retryShown = play->getResultRetry()->isVisible();
    if (m->isMyRetry()) {
      // Waiting for the other side's answer to the rematch.
      if (m_fIdle < kRematchPatience) return;
      queueClick(centreOf(play->getResultMenu()), 0);
    } else if (retryShown && wantRematch()) {
      ++m_nRematchesThisVisit;
      queueClick(centreOf(play->getResultRetry()), 0);
    } else {
      queueClick(centreOf(play->getResultMenu()), 0);
    }
    m_fIdle = 0;
    return;
  }

  // With the computer hand at the table the pause comes while the balls roll, between its shots.
  if (!m_settings.m_bDrags && m_settings.m_bPauses && state == GAMEST_SHOT && !m_bPausedThisGame &&
      m_nShotsThisGame > 0 && !m->isRemoteTurn() && touchesReach(play)) {
    m_bPausedThisGame = true;
    if (uniform(0, 2) == 0) {
      queueClick(centreOf(play->getPauseButton()), 0);
      m_fIdle = 0;
      return;
    }
  }
  if (state != GAMEST_AIM || m->isRemoteTurn() || m->getInputMode() != 0 || !touchesReach(play)) return;
  if (m_settings.m_bDrags && m_settings.m_bPauses && !m_bPausedThisGame && m_nShotsThisGame > 0 && uniform(0, 3) == 0) {
    m_bPausedThisGame = true;
    queueClick(centreOf(play->getPauseButton()), 0);
    m_fIdle = 0;
    return;
  }
  if (!m_settings.m_bDrags) return;  // the computer hand takes the shot
  planShot(play);
  m_fIdle = 0;
}

// The play scene's popups keep their answers at fixed places on the panel's button line: a
// notice's one answer in the middle, a question's yes on the right and its no on the left.
void DemoDriver::answerPopup(CCPopLayer* popup) {
  const char* answer = nullptr;
  float at = 0.5f;
  if (popup->getOkCallBack()) {
    answer = "ok";
  } else if (popup->getYesCallBack() &&
             (m_bGivingUp ||
              popup->getYesCallBack() == popcallfunc_selector(Ball3PlayScene::onPingErrorEndYesClicked))) {
    // The give-up question the demo asked, or the lost link's: yes waits on for the other side.
    answer = "yes";
    at = 0.75f;
  } else if (popup->getNoCallBack()) {
    answer = "no";
    at = 0.25f;
  } else if (popup->getYesCallBack()) {
    answer = "yes";
    at = 0.75f;
  }
  m_bGivingUp = false;
  if (!answer) {
    engine::log("demo: popup \"%s\" has no answer; closed with the back key", popupText(popup).c_str());
    m_steps.push_back({Step::Back, engine::Vec2(), 0});
    return;
  }
  engine::log("demo: popup \"%s\" answered %s", popupText(popup).c_str(), answer);
  queueClick(popupButton(popup, at), 0);
}

void DemoDriver::watchOwnAim(float dt) {
  Ball3PlayScene* play = layerOfRunningScene<Ball3PlayScene>();
  Ball3GameManager* m = play ? play->getGameManager() : nullptr;
  const bool ownAim = m && m->getState() == GAMEST_AIM && !m->isRemoteTurn();
  if (!ownAim || play != m_pAimScene) {
    m_pAimScene = play;
    m_fOwnAim = 0;
    m_fOwnAimLogged = 0;
    return;
  }
  m_fOwnAim += dt;
  if (m_fOwnAim < m_fOwnAimLogged + kLongAim) return;
  m_fOwnAimLogged = m_fOwnAim;
  engine::log("demo: own aim for %.1f s without a shot: %s", static_cast<double>(m_fOwnAim), whyNoShot(play).c_str());
}

std::string DemoDriver::whyNoShot(Ball3PlayScene* play) const {
  Ball3GameManager* m = play->getGameManager();
  if (m_nNextStep < m_steps.size())
    return "touches queued (step " + std::to_string(m_nNextStep + 1) + " of " + std::to_string(m_steps.size()) + ")";
  if (play->isLeaving()) return "the scene is leaving";
  if (QdLayer* top = play->getTopLayer()) {
    if (top == static_cast<QdLayer*>(play->getPauseLayer())) return "the pause overlay is on top";
    if (CCPopLayer* popup = topPopup(play)) return "a popup is on top: \"" + popupText(popup) + "\"";
    return "a layer that is no popup is on top";
  }
  if (m->getInputMode() != 0) return "the spin control is shown (input mode " + std::to_string(m->getInputMode()) + ")";
  if (!play->isTouchEnabled()) return "the scene takes no touches";
  if (play->isUpLayerExistAndModal()) return "a modal layer covers the table";
  if (m->getGameEngine() && m->getGameEngine()->isRunning()) return "the balls still roll";
  if (m_settings.m_bDrags) return "no drag planned yet";
  if (!m_pHand) return "no computer hand is seated";
  if (play->getAutoPlayer() != m_pHand) return "the computer hand at the table is not the demo's";
  if (m_pHand->isSearching()) return "the computer hand is searching";
  if (m_pHand->isBusy()) return "the computer hand is playing its shot";
  if (!m_pHand->isPlayingTurn()) return "the computer hand does not play this turn";
  return "the computer hand is idle (its decision for this aim is made)";
}

void DemoDriver::seatComputerHand(Ball3PlayScene* play) {
  Ball3GameManager* m = play->getGameManager();
  Ball3AutoPlayer::Settings s;
  const bool easy = uniform(0, 1) == 0;  // drawn whatever the setting, so the seeds that follow repeat
  s.strength = m_settings.m_nStrength >= 0 ? static_cast<ai::Strength>(m_settings.m_nStrength)
                                           : (easy ? ai::Strength::Easy : ai::Strength::Medium);
  s.seed = m_rng();
  s.threads = 2;
  s.pace = m_settings.m_fPace;
  // Online the other device plays its own side; single play has one side.
  s.slot[0] = true;
  s.slot[1] = m->getGameMode() == GAMEMODE_TWO_PLAYERS;
  m_pHand = Ball3AutoPlayer::create(m, s);
  m_nHandShots = 0;
  play->setAutoPlayer(m_pHand);
}

void DemoDriver::planShot(Ball3PlayScene* play) {
  Ball3GameManager* m = play->getGameManager();
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur) return;
  // The aim: the cue starts on the target ball; a sideways drag on the cloth turns it a little.
  if (uniform(0, 9) < 7) {
    std::vector<engine::Vec2> balls;
    for (int i = 0; i < 4; ++i)
      if (Ball3GameBall* ball = m->getBall(i)) balls.push_back(centreOf(ball->getTouchSprite()));
    engine::Vec2 from;
    for (int tries = 0; tries < 20; ++tries) {
      from = engine::Vec2(static_cast<float>(uniform(120, 300)), static_cast<float>(uniform(120, 620)));
      bool clear = true;
      for (const engine::Vec2& b : balls) clear = clear && std::hypot(b.x - from.x, b.y - from.y) > 50.0f;
      if (clear) break;
    }
    const float dx = static_cast<float>(uniform(-110, 110));
    queueDrag(from, engine::Vec2(std::clamp(from.x + dx, 60.0f, 380.0f), from.y), 5, 0);
  }
  // The shot slider: pulled down to the power's height and let go.
  const int power = uniform(30, 95);
  const float dragY =
      Ball3PlayScene::kDragMaxY - (Ball3PlayScene::kDragMaxY - Ball3PlayScene::kDragMinY) * power / 100.0f;
  engine::Node* gauge = play->getPowerGauge();
  const engine::Vec2 top = gauge->convertToWorldSpace(engine::Vec2(Ball3PlayScene::kShotRestX, 320.0f));
  const engine::Vec2 pulled = gauge->convertToWorldSpace(engine::Vec2(Ball3PlayScene::kShotRestX, dragY));
  queueDrag(top, pulled, 6, 0.3f);
  ++m_nShotsThisGame;
  ++m_nShots;
}

}  // namespace vantelo
