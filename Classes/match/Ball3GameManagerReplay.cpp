// The replay of the last shot. Every shot starts in a freshly built world, so the same start,
// flags, targets and inputs play the same motion bit for bit: the replay lays out the recorded
// start in the engine itself, gives the recorded shot again and lets it run, with the controller
// kept out of the engine's way (the engine talks to the replay instead). When the balls rest, the
// table the player left goes back in place.
#include <cstring>
#include <vector>

#include "engine/core/Node.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "match/Ball3MatchView.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"

namespace vantelo {

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

BonusTargetInfo* targetInfoOf(uintptr_t userData) {
  engine::Node* sprite = reinterpret_cast<engine::Node*>(userData);
  return sprite ? static_cast<BonusTargetInfo*>(sprite->getUserData()) : nullptr;
}

}  // namespace

// The record of the last shot, and the engine's listener and controller while it plays again:
// it answers what the controller answered when the shot was played and keeps everything else of
// the match out of it.
struct ShotReplay final : Ball3GameEngineListener, Ball3GameEngineController {
  struct Target {
    BonusTargetInfo recorded{0, 1, false};  // as the controller kept it when the shot started
    BonusTargetInfo info{0, 1, false};      // the replay's own copy, collected as the shot goes
    engine::Node* sprite = nullptr;         // drawn while the replay runs; retained
  };

  explicit ShotReplay(Ball3GameManager* m) : manager(m) {}
  ~ShotReplay() { dropSprites(); }
  ShotReplay(const ShotReplay&) = delete;
  ShotReplay& operator=(const ShotReplay&) = delete;

  void dropSprites() {
    for (Target& t : targets) {
      if (!t.sprite) continue;
      t.sprite->removeFromParentAndCleanup(true);
      t.sprite->release();
      t.sprite = nullptr;
    }
  }

  // Controller: the shot as it was given.
  int getTurnCueBall() const override { return start.cueBall; }
  float getTurnAimOverlap() const override { return start.aimOverlap; }
  GameMode getGameMode() const override { return manager->getGameMode(); }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  BonusTargetInfo* getBonusTargetInfo(b2Body* target) override {
    Target* t = target ? reinterpret_cast<Target*>(target->GetUserData().pointer) : nullptr;
    return t ? &t->info : nullptr;
  }
  void setSingleGameOver() override {}
  void setTurnScore(int) override {}
  void sendSingleScoreAchievements() override {}

  // Listener: the balls are drawn as they move, a collected target leaves the table.
  void Step(float) override { manager->noteTableStep(); }
  void BeginContact(b2Contact* contact) override { manager->noteCushionContact(contact); }
  void StepEnd(float dt) override {
    for (Ball3GameBall* b : manager->getBalls()) b->step(dt);
  }
  void Turn_Run_end() override { stopped = true; }
  void onBlockBodyCollide(b2Body*) override { manager->getAppLink()->playSound("BLOCK_COLLIDE"); }
  void OnDestroyPenaltyBody(b2Body* body, bool) override {
    Target* t = reinterpret_cast<Target*>(body->GetUserData().pointer);
    if (!t || !t->sprite) return;
    t->sprite->removeFromParentAndCleanup(true);
    t->sprite->release();
    t->sprite = nullptr;
  }

  Ball3GameManager* manager;

  // The shot.
  bool recorded = false;
  bool ended = false;
  ShotStart start;
  std::vector<Target> targets;  // fixed while a replay runs: the bodies point into it
  b2Vec2 endPos[4];
  bool endInPlay[4] = {false, false, false, false};

  // A replay that runs.
  bool running = false;
  bool stopped = false;
  float speed = 1.0f;
  TableLayout saved;
  Ball3GameEngine::RulesRecord savedRules;
  GameSt savedState = GAMEST_AIM;
  bool savedSpinLayer = false;
  ReplayReport report;
};

void Ball3GameManager::recordShot() {
  // Only a shot that started counts: a ball out of play takes none.
  if (!m_pEngine->isRunning() || !m_pEngine->getLastShotStart().valid) {
    clearShotRecord();
    return;
  }
  if (!m_pShotReplay) m_pShotReplay = new ShotReplay(this);
  ShotReplay& r = *m_pShotReplay;
  r.start = m_pEngine->getLastShotStart();
  r.recorded = true;
  r.ended = false;
  r.targets.assign(r.start.table.targets.size(), ShotReplay::Target());
  for (size_t i = 0; i < r.targets.size(); ++i) {
    if (const BonusTargetInfo* info = targetInfoOf(r.start.table.targets[i].userData)) r.targets[i].recorded = *info;
  }
}

void Ball3GameManager::noteShotEnd() {
  if (!m_pShotReplay || !m_pShotReplay->recorded || m_pShotReplay->ended) return;
  ShotReplay& r = *m_pShotReplay;
  for (int i = 0; i < 4; ++i) {
    const b2Body* body = m_pEngine->getBallBody(i);
    r.endPos[i] = body ? body->GetPosition() : b2Vec2(0.0f, 0.0f);
    r.endInPlay[i] = body && Ball3GameEngine::getBallData(const_cast<b2Body*>(body))->inPlay;
  }
  r.ended = true;
}

void Ball3GameManager::clearShotRecord() {
  if (!m_pShotReplay) return;
  endReplay();
  delete m_pShotReplay;
  m_pShotReplay = nullptr;
}

bool Ball3GameManager::isReplaying() const { return m_pShotReplay && m_pShotReplay->running; }

const ReplayReport& Ball3GameManager::getReplayReport() const {
  static const ReplayReport kNone;
  return m_pShotReplay ? m_pShotReplay->report : kNone;
}

bool Ball3GameManager::canReplay() const {
  const ShotReplay* r = m_pShotReplay;
  if (!r || !r->recorded || !r->ended || r->running) return false;
  // The table waits for a shot of this device's player; online the turn's exchange is over.
  if (m_nState != GAMEST_AIM || !m_bPlaying || isRemoteTurn()) return false;
  if (m_nGameMode == GAMEMODE_ONLINE && m_bTurnEndReceived) return false;
  if (!m_pView) return true;
  // A search of the computer hand (a hint) would turn the cue while the replay runs.
  if (m_pView->getAutoPlayer() && m_pView->getAutoPlayer()->isBusy()) return false;
  return m_pView->isGameTouchEnabled();
}

bool Ball3GameManager::startReplay(bool halfSpeed) {
  if (!canReplay()) return false;
  ShotReplay& r = *m_pShotReplay;

  r.saved = m_pEngine->getTableLayout();
  r.savedRules = m_pEngine->getRulesRecord();
  r.savedState = m_nState;

  // What the player sees now that the shot did not: the cue, targets placed since, the spin control.
  if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->hideCue();
  for (const PenaltyTarget& t : r.saved.targets) {
    if (engine::Node* sprite = reinterpret_cast<engine::Node*>(t.userData)) sprite->setVisible(false);
  }
  r.savedSpinLayer = m_pView && m_pView->isSpinLayerVisible();
  if (r.savedSpinLayer) m_pView->setSpinLayerVisible(false);

  // The shot's own targets, each with the record it had then.
  TableLayout layout = r.start.table;
  for (size_t i = 0; i < r.targets.size(); ++i) {
    ShotReplay::Target& t = r.targets[i];
    t.info = t.recorded;
    layout.targets[i].userData = reinterpret_cast<uintptr_t>(&t);
    if (t.sprite) continue;
    t.sprite =
        createBonusTargetSprite(t.recorded.kind, t.recorded.multiplier, layout.targets[i].radius * b2table::PTM_RATIO);
    t.sprite->retain();
    t.sprite->setPosition(layout.targets[i].pos.x * b2table::PTM_RATIO, layout.targets[i].pos.y * b2table::PTM_RATIO);
    if (m_pShadowLayer) m_pShadowLayer->addChild(t.sprite);
  }

  m_pEngine->setListener(&r);
  m_pEngine->setController(&r);
  m_pEngine->setTableLayout(layout);
  m_pEngine->applyForce(r.start.ball, r.start.fx, r.start.fy, r.start.sideSpin, r.start.followSpin);

  r.running = true;
  r.stopped = false;
  r.speed = halfSpeed ? 0.5f : 1.0f;
  r.report = ReplayReport();
  m_nState = GAMEST_REPLAY;
  if (!m_pEngine->isRunning()) {
    // The recorded ball took no shot after all: nothing to show, the table goes back at once.
    finishReplay(false);
    return false;
  }
  for (Ball3GameBall* b : m_pBalls) b->step(0.0f);
  m_pAppLink->playSound("CUE_COLLIDE_S");
  return true;
}

void Ball3GameManager::updateReplay(float dt) {
  ShotReplay* r = m_pShotReplay;
  if (!r || !r->running) {
    m_nState = GAMEST_AIM;
    return;
  }
  m_pEngine->tick(dt * r->speed);
  ++r->report.frames;
  if (r->stopped) finishReplay(true);
}

void Ball3GameManager::endReplay() {
  if (isReplaying()) finishReplay(false);
}

bool Ball3GameManager::skipReplay() {
  if (!isReplaying()) return false;
  ShotReplay& r = *m_pShotReplay;
  // The shot played out from its start in an engine of its own, with no listener and the silent
  // application link: a fresh world plays it bit for bit as the match's engine would, without a
  // burst of every click and knock still to come.
  Ball3GameEngine quiet(static_cast<unsigned>(m_nGameKind), nullptr, &r);
  TableLayout layout = r.start.table;
  for (size_t i = 0; i < r.targets.size(); ++i) {
    r.targets[i].info = r.targets[i].recorded;
    layout.targets[i].userData = reinterpret_cast<uintptr_t>(&r.targets[i]);
  }
  quiet.setTableLayout(layout);
  quiet.applyForce(r.start.ball, r.start.fx, r.start.fy, r.start.sideSpin, r.start.followSpin);
  // A shot comes to rest within seconds; the bound only keeps a fault from hanging the screen.
  const int maxSteps = 600 * static_cast<int>(b2table::STEP_HZ);
  for (int n = 0; n < maxSteps && quiet.isRunning(); ++n) quiet.tick(b2table::STEP_TIME);
  finishReplay(!quiet.isRunning(), &quiet);
  r.report.skipped = true;
  return true;
}

void Ball3GameManager::finishReplay(bool finished, Ball3GameEngine* endEngine) {
  ShotReplay& r = *m_pShotReplay;
  ReplayReport& report = r.report;
  report.finished = finished;
  report.exact = finished;
  Ball3GameEngine* ended = endEngine ? endEngine : m_pEngine;
  for (int i = 0; i < 4; ++i) {
    b2Body* body = ended->getBallBody(i);
    if (!body) continue;
    report.end[i] = body->GetPosition();
    const bool inPlay = Ball3GameEngine::getBallData(body)->inPlay;
    if (!sameBits(report.end[i].x, r.endPos[i].x) || !sameBits(report.end[i].y, r.endPos[i].y) ||
        inPlay != r.endInPlay[i]) {
      report.exact = false;
    }
  }

  // The replay's targets leave with their pictures; the table the player left comes back.
  r.dropSprites();
  m_pEngine->setListener(this);
  m_pEngine->setController(this);
  m_pEngine->setTableLayout(r.saved);
  m_pEngine->setRulesRecord(r.savedRules);  // no shot under way after it
  m_pEngine->setLastShotStart(r.start);
  r.running = false;

  for (const PenaltyTarget& t : r.saved.targets) {
    if (engine::Node* sprite = reinterpret_cast<engine::Node*>(t.userData)) sprite->setVisible(true);
  }
  if (r.savedSpinLayer && m_pView) m_pView->setSpinLayerVisible(true);
  // A pause that came during the replay resumes into the aiming it interrupted.
  if (m_nState == GAMEST_REPLAY) m_nState = r.savedState;
  if (m_nState == GAMEST_PAUSE && m_nPauseState == GAMEST_REPLAY) m_nPauseState = r.savedState;
  if (m_nState == GAMEST_AIM || (m_nState == GAMEST_PAUSE && m_nPauseState == GAMEST_AIM)) {
    if (Ball3GamePlayer* cur = getCurrentTurnPlayer()) cur->showCue();
  }
  for (Ball3GameBall* b : m_pBalls) b->step(0.0f);
}

}  // namespace vantelo
