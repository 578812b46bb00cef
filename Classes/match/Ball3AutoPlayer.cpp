#include "match/Ball3AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/Sprite.h"
#include "match/Ball3GameCue.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "match/Ball3MatchView.h"
#include "table/Ball3GameEngine.h"

namespace vantelo {

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kFrame = 1.0f / 60.0f;
// A person's pace: a look at the table, the cue turned at up to 120 degrees a second, the spin
// set, the slider pulled and held a moment before it is let go.
constexpr float kThinkSeconds = 0.5f;
constexpr float kTurnDegreesPerSecond = 120.0f;
constexpr float kTurnMinSeconds = 0.25f;
constexpr float kTurnMaxSeconds = 1.5f;
constexpr float kSpinPauseSeconds = 0.25f;
constexpr float kSpinSeconds = 0.4f;
constexpr float kPullSeconds = 0.6f;
constexpr float kHoldSeconds = 0.2f;
// Every visible movement spans at least this many frames, however fast the pace.
constexpr int kMinFrames = 3;

uint64_t mix(uint64_t x) { return ai::mixSeed(x); }

float angleOf(float x, float y) { return std::atan2(y, x) * kRadToDeg; }

// The short way from a to b, in (-180, 180].
float shortWay(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float ease(float t) {
  t = std::min(1.0f, std::max(0.0f, t));
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// What the worker thread and the engine thread share: the worker writes the plan once, under the
// lock, and the engine thread reads it after seeing `done`. The engine thread cancels a search it
// no longer wants; the search then ends within milliseconds.
namespace {
// The part of a search that anyone may hold to stop it.
struct CancelRecord {
  ai::CancelToken cancel;
};
}  // namespace

struct Ball3AutoPlayer::Search : CancelRecord {
  std::mutex mutex;
  bool done = false;
  bool failed = false;
  ai::Plan plan;
};

namespace {

// Searches whose autoplayer went before they ended; joined once done.
class AbandonedSearches {
 public:
  static AbandonedSearches& instance() {
    static AbandonedSearches list;
    return list;
  }
  ~AbandonedSearches() { joinAll(); }

  // A search under way, so that the end of the application can cancel it before its teardown.
  void started(const std::shared_ptr<CancelRecord>& search) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.erase(
        std::remove_if(m_live.begin(), m_live.end(), [](const std::weak_ptr<CancelRecord>& w) { return w.expired(); }),
        m_live.end());
    m_live.push_back(search);
  }
  void cancelLive() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::weak_ptr<CancelRecord>& w : m_live)
      if (std::shared_ptr<CancelRecord> search = w.lock()) search->cancel.cancel();
    m_live.clear();
    for (Entry& e : m_entries)
      if (e.cancel) e.cancel();
  }

  void add(std::thread thread, std::function<bool()> done, std::function<void()> cancel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(Entry{std::move(thread), std::move(done), std::move(cancel)});
  }
  // Joins the ones that have ended; never waits.
  void reap() {
    std::vector<std::thread> ended;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->done()) {
          ended.push_back(std::move(it->thread));
          it = m_entries.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (std::thread& t : ended) t.join();
  }
  // Every search left is cancelled first, so the joins take milliseconds, not a decision.
  void joinAll() {
    std::vector<Entry> all;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      all.swap(m_entries);
    }
    for (Entry& e : all) {
      if (e.cancel) e.cancel();
    }
    for (Entry& e : all) {
      if (e.thread.joinable()) e.thread.join();
    }
  }

 private:
  struct Entry {
    std::thread thread;
    std::function<bool()> done;
    std::function<void()> cancel;
  };
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
  std::vector<std::weak_ptr<CancelRecord>> m_live;
};

}  // namespace

Ball3AutoPlayer* Ball3AutoPlayer::create(Ball3GameManager* manager, const Settings& settings) {
  Ball3AutoPlayer* player = new Ball3AutoPlayer(manager, settings);
  if (player->init()) {
    player->autorelease();
    return player;
  }
  delete player;
  return nullptr;
}

Ball3AutoPlayer::Ball3AutoPlayer(Ball3GameManager* manager, const Settings& settings)
    : m_pManager(manager),
      m_settings(settings),
      m_nPhase(Phase::Idle),
      m_bHint(false),
      m_bHintShown(false),
      m_bDecided(false),
      m_nTurn(-1),
      m_nDecisions(0),
      m_nShots(0),
      m_fElapsed(0.0f),
      m_fDuration(0.0f),
      m_fStartAngle(0.0f),
      m_fTurnBy(0.0f),
      m_fTurned(0.0f),
      m_fSpinFromX(0.0f),
      m_fSpinFromY(0.0f) {
  if (!(m_settings.pace > 0.0f) || !std::isfinite(m_settings.pace)) m_settings.pace = 1.0f;
}

Ball3AutoPlayer::~Ball3AutoPlayer() { abandonSearch(); }

bool Ball3AutoPlayer::init() {
  if (!Node::init() || !m_pManager) return false;
  scheduleUpdate();
  return true;
}

void Ball3AutoPlayer::setSlotPlayed(int slot, bool played) {
  if (slot == 0 || slot == 1) m_settings.slot[slot] = played;
}

bool Ball3AutoPlayer::playsSlot(int slot) const { return (slot == 0 || slot == 1) && m_settings.slot[slot]; }

bool Ball3AutoPlayer::isPlayingTurn() const {
  const Ball3GameManager* m = m_pManager;
  if (!m || !playsSlot(m->getTurnIndex())) return false;
  // Online, the other device plays its own turns.
  if (m->getGameMode() == GAMEMODE_ONLINE && m->getTurnIndex() != 0) return false;
  if (m->getGameMode() == GAMEMODE_SINGLE && m->getTurnIndex() != 0) return false;
  return m->isPlaying() || m->getState() == GAMEST_AIM;
}

bool Ball3AutoPlayer::isBusy() const { return m_nPhase != Phase::Idle; }

uint64_t Ball3AutoPlayer::decisionSeed() const {
  const int shots = m_pManager ? m_pManager->getShotCount() : 0;
  const int turn = m_pManager ? m_pManager->getTurnIndex() : 0;
  uint64_t s = mix(m_settings.seed);
  s = mix(s ^ static_cast<uint64_t>(m_nDecisions));
  s = mix(s ^ (static_cast<uint64_t>(static_cast<uint32_t>(shots)) << 8) ^ static_cast<uint64_t>(turn & 0xff));
  return s;
}

float Ball3AutoPlayer::seconds(float atPace) const {
  return std::max(atPace / m_settings.pace, static_cast<float>(kMinFrames) * kFrame);
}

void Ball3AutoPlayer::joinAbandonedSearches() { AbandonedSearches::instance().joinAll(); }

void Ball3AutoPlayer::cancelAllSearches() { AbandonedSearches::instance().cancelLive(); }

bool Ball3AutoPlayer::isSearching() const { return m_nPhase == Phase::Searching; }

void Ball3AutoPlayer::waitForSearch() {
  if (m_nPhase == Phase::Searching && m_thread.joinable()) m_thread.join();
}

// ---- Search ------------------------------------------------------------------------------------

bool Ball3AutoPlayer::startSearch(bool hint) {
  Ball3GameManager* m = m_pManager;
  Ball3GamePlayer* cur = m ? m->getCurrentTurnPlayer() : nullptr;
  if (!cur || !m->getGameEngine()) return false;
  AbandonedSearches::instance().reap();

  const ai::TableSnapshot table = ai::snapshotOf(*m->getGameEngine(), cur->getCueBall(), m->getGameMode());
  ai::PlanOptions options;
  options.strength = m_settings.strength;
  options.seed = decisionSeed();
  options.threads = m_settings.threads;
  Planner planner = m_settings.planner ? m_settings.planner : Planner(&ai::planShot);

  auto search = std::make_shared<Search>();
  options.cancel = &search->cancel;  // lives as long as the thread's share of the record
  try {
    // The thread holds the shared record, never the autoplayer.
    m_thread = std::thread([search, table, options, planner]() {
      ai::Plan plan;
      bool failed = false;
      try {
        plan = planner(table, options);
      } catch (const std::exception&) {
        failed = true;
      }
      std::lock_guard<std::mutex> lock(search->mutex);
      search->plan = plan;
      search->failed = failed;
      search->done = true;
    });
  } catch (const std::exception&) {
    return false;
  }
  AbandonedSearches::instance().started(search);
  m_pSearch = std::move(search);
  ++m_nDecisions;
  m_bHint = hint;
  m_nTurn = m->getTurnIndex();
  m_nPhase = Phase::Searching;
  return true;
}

void Ball3AutoPlayer::abandonSearch() {
  std::shared_ptr<Search> search = std::move(m_pSearch);
  m_pSearch.reset();
  if (!m_thread.joinable()) return;
  bool done = true;
  if (search) {
    std::lock_guard<std::mutex> lock(search->mutex);
    done = search->done;
  }
  if (done) {
    m_thread.join();
    return;
  }
  // Nobody wants its shot any more: it stops at its next look at the token.
  search->cancel.cancel();
  AbandonedSearches::instance().add(
      std::move(m_thread),
      [search] {
        std::lock_guard<std::mutex> lock(search->mutex);
        return search->done;
      },
      [search] { search->cancel.cancel(); });
}

// ---- The frame ---------------------------------------------------------------------------------

bool Ball3AutoPlayer::turnStillOurs() const {
  const Ball3GameManager* m = m_pManager;
  if (!m || m->getTurnIndex() != m_nTurn) return false;
  if (m->getState() != GAMEST_AIM && m->getState() != GAMEST_PAUSE) return false;
  if (!m_bHint && !isPlayingTurn()) return false;
  const Ball3MatchView* view = m->getView();
  return !(view && view->isLeaving());
}

// Input waits while the match is paused or a modal layer (a question, the pause overlay) lies
// above the table, as a person's would.
bool Ball3AutoPlayer::inputHeld() const {
  const Ball3GameManager* m = m_pManager;
  if (m->getState() == GAMEST_PAUSE) return true;
  const Ball3MatchView* view = m->getView();
  return view && view->isTouchBlocked();
}

void Ball3AutoPlayer::update(float dt) {
  Ball3GameManager* m = m_pManager;
  if (!m) return;
  const GameSt state = m->getState();
  // A new aim needs a new decision: any state between two aims but the pause starts one.
  if ((state != GAMEST_AIM && state != GAMEST_PAUSE) || m->getTurnIndex() != m_nTurn) m_bDecided = false;

  if (m_nPhase != Phase::Idle && !turnStillOurs()) {
    stopAction();
    return;
  }
  if (m_nPhase == Phase::Idle) {
    if (m_bDecided || state != GAMEST_AIM || !isPlayingTurn() || inputHeld()) return;
    if (m->getGameEngine()->isRunning()) return;
    m_bDecided = true;
    m_nTurn = m->getTurnIndex();
    startSearch(false);
    return;
  }
  if (m_nPhase == Phase::Searching) {
    bool done = false;
    {
      std::lock_guard<std::mutex> lock(m_pSearch->mutex);
      done = m_pSearch->done;
    }
    if (!done) return;
    if (m_thread.joinable()) m_thread.join();
    const bool failed = m_pSearch->failed;
    m_plan = m_pSearch->plan;
    m_pSearch.reset();
    // Cancelled from outside (the application is ending): no decision was made, nothing is played.
    if (m_plan.cancelled) {
      m_nPhase = Phase::Idle;
      return;
    }
    if (failed || !std::isfinite(m_plan.shot.aimX) || !std::isfinite(m_plan.shot.aimY) ||
        (m_plan.shot.aimX == 0.0f && m_plan.shot.aimY == 0.0f)) {
      // No shot to play: a straight shot at the target ball, as a person in doubt plays.
      m_nPhase = Phase::Idle;
      if (m_bHint) return;
      Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
      const b2Vec2 d = cur ? cur->getCue()->getAimDir() : b2Vec2(1.0f, 0.0f);
      m_plan = ai::Plan();
      m_plan.shot.aimX = d.x;
      m_plan.shot.aimY = d.y;
      m_plan.intended = m_plan.shot;
    }
    m_plan.shot.power = std::min(100, std::max(1, m_plan.shot.power));
    if (onPlanned) onPlanned(m_plan);
    // onPlanned may have ended the match or removed this node's manager's scene state.
    if (!turnStillOurs()) {
      stopAction();
      return;
    }
    m_nPhase = Phase::Thinking;
    m_fElapsed = 0.0f;
    m_fDuration = seconds(m_bHint ? 0.0f : kThinkSeconds);
    return;
  }
  if (inputHeld()) return;
  advance(dt);
}

void Ball3AutoPlayer::advance(float dt) {
  Ball3GameManager* m = m_pManager;
  Ball3GamePlayer* cur = m->getCurrentTurnPlayer();
  if (!cur) {
    stopAction();
    return;
  }
  Ball3GameCue* cue = cur->getCue();
  m_fElapsed += dt;
  switch (m_nPhase) {
    case Phase::Thinking:
      if (m_fElapsed < m_fDuration) return;
      m_fStartAngle = angleOf(cue->getAimDir().x, cue->getAimDir().y);
      m_fTurnBy = shortWay(m_fStartAngle, angleOf(m_plan.shot.aimX, m_plan.shot.aimY));
      m_fTurned = 0.0f;
      m_nPhase = Phase::Turning;
      m_fElapsed = 0.0f;
      m_fDuration =
          seconds(std::min(kTurnMaxSeconds, std::max(kTurnMinSeconds, std::fabs(m_fTurnBy) / kTurnDegreesPerSecond)));
      return;
    case Phase::Turning:
      stepTurn();
      return;
    case Phase::SpinOpen:
      if (m_fElapsed < m_fDuration) return;
      if (!m_bHint && m->getView()) m->getView()->showSpinControl(true);
      m_fSpinFromX = cue->getSpin().x;
      m_fSpinFromY = cue->getSpin().y;
      m_nPhase = Phase::Spinning;
      m_fElapsed = 0.0f;
      m_fDuration = seconds(kSpinSeconds);
      return;
    case Phase::Spinning:
      stepSpin();
      return;
    case Phase::SpinClose:
      if (m_fElapsed < m_fDuration) return;
      if (Ball3MatchView* view = m->getView()) {
        if (m_bHint)
          showSpinMark(m_plan.shot.spinX, m_plan.shot.spinY);
        else if (view->isSpinControlShown())
          view->showSpinControl(false);
      }
      m_nPhase = Phase::Pulling;
      m_fElapsed = 0.0f;
      m_fDuration = seconds(kPullSeconds);
      return;
    case Phase::Pulling:
      stepPull();
      return;
    case Phase::Holding: {
      if (m_fElapsed < m_fDuration) return;
      m_nPhase = Phase::Idle;
      setSlider(0.0f);
      ++m_nShots;
      m->setPower(m_plan.shot.power);
      return;
    }
    default:
      return;
  }
}

// The cue turns as a drag turns it, a little each frame; the last step puts the plan's own
// direction on the cue, so the shot leaves exactly as planned.
void Ball3AutoPlayer::stepTurn() {
  Ball3GameManager* m = m_pManager;
  Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  if (m_fElapsed < m_fDuration) {
    const float to = m_fTurnBy * ease(m_fElapsed / m_fDuration);
    cue->addAng(to - m_fTurned);
    m_fTurned = to;
    return;
  }
  const float x = m_plan.shot.aimX;
  const float y = m_plan.shot.aimY;
  m->setCueRotate(x, y, angleOf(x, y));
  // Online the other device sees the aim when the finger lifts.
  if (m->getGameMode() == GAMEMODE_ONLINE && !m_bHint) {
    m->sendMsg_Control(cue->getAimDir().x, cue->getAimDir().y, cue->getAimAngle(), cue->getSpin().x, cue->getSpin().y,
                       0);
  }
  const bool spin =
      m_plan.shot.spinX != 0.0f || m_plan.shot.spinY != 0.0f || cue->getSpin().x != 0.0f || cue->getSpin().y != 0.0f;
  m_fElapsed = 0.0f;
  if (spin) {
    m_nPhase = Phase::SpinOpen;
    m_fDuration = seconds(kSpinPauseSeconds);
  } else {
    m_nPhase = Phase::Pulling;
    m_fDuration = seconds(kPullSeconds);
  }
}

void Ball3AutoPlayer::stepSpin() {
  Ball3GameManager* m = m_pManager;
  const float t = m_fElapsed < m_fDuration ? ease(m_fElapsed / m_fDuration) : 1.0f;
  float x = m_fSpinFromX + (m_plan.shot.spinX - m_fSpinFromX) * t;
  float y = m_fSpinFromY + (m_plan.shot.spinY - m_fSpinFromY) * t;
  if (t >= 1.0f) {
    x = m_plan.shot.spinX;
    y = m_plan.shot.spinY;
  }
  m->setSpin(x, y);
  if (!m_bHint) showSpinMark(x, y);
  if (t < 1.0f) return;
  m_nPhase = Phase::SpinClose;
  m_fElapsed = 0.0f;
  m_fDuration = seconds(kSpinPauseSeconds);
}

void Ball3AutoPlayer::stepPull() {
  Ball3GameManager* m = m_pManager;
  Ball3GameCue* cue = m->getCurrentTurnPlayer()->getCue();
  const float target = static_cast<float>(m_plan.shot.power);
  const float t = m_fElapsed < m_fDuration ? m_fElapsed / m_fDuration : 1.0f;
  const float power = t >= 1.0f ? target : std::floor(target * t);
  cue->setPower(power);
  if (!m_bHint) setSlider(power);
  if (t < 1.0f) return;
  m_fElapsed = 0.0f;
  if (m_bHint) {
    // The hint ends here: the cue shows the aim, the spin and the pull of the shot found.
    m_nPhase = Phase::Idle;
    m_bHintShown = true;
    return;
  }
  m_nPhase = Phase::Holding;
  m_fDuration = seconds(kHoldSeconds);
}

void Ball3AutoPlayer::showSpinMark(float x, float y) {
  Ball3MatchView* view = m_pManager->getView();
  if (!view) return;
  view->setSpinMark(x, y);
  // The hint shows where the spin sits without taking the table's drags for the spin control.
  if (m_bHint) view->setSpinLayerVisible(x != 0.0f || y != 0.0f);
}

void Ball3AutoPlayer::setSlider(float power) {
  if (Ball3MatchView* view = m_pManager->getView()) view->showShotPull(power);
}

void Ball3AutoPlayer::stopAction() {
  const Phase was = m_nPhase;
  abandonSearch();
  m_nPhase = Phase::Idle;
  if (was == Phase::Idle || was == Phase::Searching) return;
  setSlider(0.0f);
  Ball3MatchView* view = m_pManager ? m_pManager->getView() : nullptr;
  if (!m_bHint && view && was >= Phase::SpinOpen && was <= Phase::SpinClose && view->isSpinControlShown() &&
      m_pManager->getState() == GAMEST_AIM) {
    view->showSpinControl(false);
  }
}

// ---- Hint --------------------------------------------------------------------------------------

void Ball3AutoPlayer::showHint() {
  Ball3GameManager* m = m_pManager;
  if (!m || isBusy() || m->getState() != GAMEST_AIM || m->isRemoteTurn()) return;
  if (m->getGameEngine()->isRunning()) return;
  clearHint();
  startSearch(true);
}

void Ball3AutoPlayer::clearHint() {
  if (!m_bHintShown) return;
  m_bHintShown = false;
  Ball3GameManager* m = m_pManager;
  if (Ball3GamePlayer* cur = m->getCurrentTurnPlayer()) {
    if (m->getState() == GAMEST_AIM) cur->getCue()->setPower(0.0f);
  }
  Ball3MatchView* view = m->getView();
  if (view && !view->isSpinControlShown()) view->setSpinLayerVisible(false);
}

}  // namespace vantelo
