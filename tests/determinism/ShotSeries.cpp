#include "ShotSeries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/Ball3GameEngineController.h"

namespace shotseries {

using vantelo::Ball3GameEngine;
using vantelo::BallData;

namespace {

constexpr float kPpm = vantelo::b2table::PTM_RATIO;
// Engine spin units per pixel of the spin control.
constexpr float kSpinScale = 14.6f / 66.0f;
constexpr float kFrame = 1.0f / 60.0f;
// A shot on this table stops within a few hundred steps; this bound only keeps a fault finite.
constexpr int kMaxFrames = 60 * 600;
constexpr vantelo::GameMode kOnlineMode = vantelo::GAMEMODE_ONLINE;
constexpr int kPointsToWin = 5;

const b2Vec2 kRack4Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 611), b2Vec2(206, 200), b2Vec2(206, 528)};
const b2Vec2 kRack3Ball[4] = {b2Vec2(239, 200), b2Vec2(206, 528), b2Vec2(206, 200), b2Vec2(206, 1528)};

// splitmix64: the same numbers from the same seed on every compiler and machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : m_state(seed) {}
  uint32_t next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  uint32_t below(uint32_t n) { return next() % n; }

 private:
  uint64_t m_state;
};

// The match controller as the engine reads it during an online match: the cue ball of the player
// in turn, the aim overlap of that player's cue, no bonus targets.
class SeriesController final : public vantelo::Ball3GameEngineController {
 public:
  int getTurnCueBall() const override { return m_nCueBall; }
  float getTurnAimOverlap() const override { return m_fOverlap; }
  vantelo::GameMode getGameMode() const override { return kOnlineMode; }
  bool getBonusHit() const override { return false; }
  float getMultiplier() const override { return 1.0f; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body*) override { return nullptr; }
  void setSingleGameOver() override {}
  void setTurnScore(int score) override { m_nTurnScore = score; }
  void sendSingleScoreAchievements() override {}

  int m_nCueBall = 0;
  float m_fOverlap = 0.0f;
  int m_nTurnScore = 0;
};

int ballCount(unsigned kind) { return kind == vantelo::GAMEKIND_3BALL ? 3 : 4; }

bool isScoringResult(unsigned kind, int r) {
  if (r == vantelo::TURN_BANK_SCORE || r == vantelo::TURN_CUSHION_SCORE) return true;
  return kind == vantelo::GAMEKIND_4BALL && r == vantelo::TURN_SCORE;
}

void appendHex(std::string& out, float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  out += text;
}

void appendVec(std::string& out, const b2Vec2& v) {
  appendHex(out, v.x);
  out += ',';
  appendHex(out, v.y);
}

// A float as a JSON number carries it: written with 17 significant digits, read back as a double
// and converted to float, which gives back the same float.
float overTheWire(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
  return static_cast<float>(std::strtod(text, nullptr));
}

uint64_t fnv1a(uint64_t hash, const std::string& text) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// One engine for the whole of one game kind, as the play scene keeps one for its life.
class Match {
 public:
  Match(unsigned kind, Rng& rng, bool freshTable)
      : m_kind(kind),
        m_rng(rng),
        m_bFreshTable(freshTable),
        m_engine(std::make_unique<Ball3GameEngine>(kind, nullptr, &m_controller)) {
    // No sound and no save data, whichever application the engine is linked with.
    m_engine->setAppLink(vantelo::Ball3GameEngineAppLink::silentLink());
  }

  // A new game: the rack, the points, the breaker on ball 0, and the opening scatter stepped to
  // rest at the triple speed the controller runs it at. Returns the opening's line.
  std::string newGame(int firstTurn) {
    const uint32_t r1 = m_rng.next();
    const uint32_t r2 = m_rng.next();
    // The match host draws them and sends them to the other device in its opening message.
    const float velA = overTheWire(static_cast<float>(r1 % 70 + 30) / 10.0f + 0.7f);
    const float velB = overTheWire(static_cast<float>(r2 % 50 + 50) / 10.0f + 0.5f);

    m_engine->setBall(velA, velB);
    m_engine->setInitScore(kPointsToWin, kPointsToWin);
    setTurn(firstTurn);
    m_cueOf[firstTurn] = 0;
    m_cueOf[firstTurn ^ 1] = 1;
    m_controller.m_nCueBall = 0;
    const bool threeBall = m_kind == vantelo::GAMEKIND_3BALL;
    const b2Vec2* rack = threeBall ? kRack3Ball : kRack4Ball;
    for (int i = 0; i < 4; ++i) m_engine->setBallPos(i, rack[i].x, rack[i].y);
    if (threeBall) m_engine->ballRemove(3);

    m_engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
    const b2Vec2 v[4] = {b2Vec2(velA, velB), b2Vec2(velB, velA), b2Vec2(-velA, velB), b2Vec2(-velB, velA)};
    for (int i = 0; i < ballCount(m_kind); ++i) m_engine->getBallBody(i)->SetLinearVelocity(v[i]);
    const int frames = runToRest(3.0f * kFrame);
    m_engine->procTurnHoleBall();

    ++m_nGames;
    std::string line = "opening kind " + std::to_string(ballCount(m_kind)) + " game " + std::to_string(m_nGames) +
                       " first " + std::to_string(firstTurn) + " vel ";
    appendVec(line, b2Vec2(velA, velB));
    appendTable(line);
    line += " | frames " + std::to_string(frames) + "\n";
    return line;
  }

  // One shot of the player in turn, from a random aim, spin and power. Returns its line.
  std::string shoot(int index, const std::function<void(const ShotRecord&)>& observer) {
    if (m_bFreshTable) layOutTable();
    ShotRecord record{};
    record.index = index;
    record.gameKind = m_kind;
    record.turnIndex = m_nTurn;
    for (int i = 0; i < 4; ++i) {
      b2Body* body = m_engine->getBallBody(i);
      record.before[i] = body->GetPosition();
      record.inPlay[i] = Ball3GameEngine::getBallData(body)->inPlay;
    }

    const int cueBall = m_cueOf[m_nTurn];
    m_controller.m_nCueBall = cueBall;
    const b2Vec2 centre = kPpm * m_engine->getBallBody(cueBall)->GetPosition();
    ShotInput input{};
    b2Vec2 aim(0.0f, 0.0f);
    while (aim.x == 0.0f && aim.y == 0.0f) {
      // Two statements: the order in which a call's arguments are evaluated differs by compiler.
      const float tx = 50.0f + static_cast<float>(m_rng.below(313 * 4)) / 4.0f;
      const float ty = 47.0f + static_cast<float>(m_rng.below(634 * 4)) / 4.0f;
      input.target.Set(tx, ty);
      aim = aimDirection(centre, input.target);
    }
    input.spin.SetZero();
    if (m_rng.below(4) != 0) {
      int sx = 0;
      int sy = 0;
      do {
        sx = static_cast<int>(m_rng.below(449)) - 224;
        sy = static_cast<int>(m_rng.below(449)) - 224;
      } while (sx * sx + sy * sy > 224 * 224);
      input.spin.Set(static_cast<float>(sx) / 4.0f, static_cast<float>(sy) / 4.0f);
    }
    input.power = 1 + static_cast<int>(m_rng.below(100));

    const float overlap = aimOverlap(*m_engine, cueBall, aim);
    const ShotCommand command = shotCommand(cueBall, aim, input.spin, input.power, overlap);
    m_controller.m_fOverlap = command.overlap;
    m_engine->applyForce(command.cueBall, command.fx, command.fy, command.sideSpin, command.followSpin);
    const int frames = runToRest(kFrame);
    for (int i = 0; i < 4; ++i) record.atRest[i] = m_engine->getBallBody(i)->GetPosition();

    const int result = static_cast<int>(m_engine->checkTurnResult());
    // The shooter's turn-end message carries the positions in pixels as JSON numbers; both devices
    // then hold them.
    for (int i = 0; i < 4; ++i) {
      const b2Vec2 p = m_engine->getBallBody(i)->GetPosition();
      m_engine->setBallPos(i, overTheWire(p.x * kPpm), overTheWire(p.y * kPpm));
    }

    std::string line = "shot " + std::to_string(index) + " kind " + std::to_string(ballCount(m_kind)) + " turn " +
                       std::to_string(m_nTurn) + " cue " + std::to_string(cueBall) + " aim ";
    appendVec(line, aim);
    line += " spin ";
    appendVec(line, input.spin);
    line += " power " + std::to_string(input.power) + " overlap ";
    appendHex(line, command.overlap);
    appendTable(line);
    line += " | result " + std::to_string(result) + " points " + std::to_string(m_engine->getTurnState(0).pointsLeft) +
            "," + std::to_string(m_engine->getTurnState(1).pointsLeft) + " frames " + std::to_string(frames) + "\n";

    record.input = input;
    record.command = command;
    record.result = result;
    if (observer) observer(record);

    if (result == vantelo::TURN_WIN) {
      line += newGame(m_nTurn);  // the winner breaks the next game
    } else if (!isScoringResult(m_kind, result)) {
      setTurn(m_nTurn ^ 1);
    }
    return line;
  }

 private:
  void setTurn(int turn) {
    m_nTurn = turn;
    m_engine->setTurnIndex(turn);
  }

  // The in-play balls at random spots inside the cushions, none touching another.
  void layOutTable() {
    b2Vec2 placed[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      if (!Ball3GameEngine::getBallData(m_engine->getBallBody(i))->inPlay) continue;
      b2Vec2 p(0.0f, 0.0f);
      bool clear = false;
      while (!clear) {
        const float x = 64.0f + static_cast<float>(m_rng.below(284 * 4)) / 4.0f;
        const float y = 61.0f + static_cast<float>(m_rng.below(605 * 4)) / 4.0f;
        p.Set(x, y);
        clear = true;
        for (int k = 0; k < count; ++k) clear = clear && b2Distance(p, placed[k]) > 2.0f * 14.6f + 1.0f;
      }
      placed[count++] = p;
      m_engine->setBallPos(i, p.x, p.y);
    }
  }

  int runToRest(float dt) {
    int frames = 0;
    while (m_engine->isRunning() && frames < kMaxFrames) {
      m_engine->tick(dt);
      ++frames;
    }
    return m_engine->isRunning() ? -1 : frames;
  }

  void appendTable(std::string& line) const {
    for (int i = 0; i < 4; ++i) {
      b2Body* body = m_engine->getBallBody(i);
      line += " | " + std::to_string(i) + " ";
      appendVec(line, body->GetPosition());
      line += Ball3GameEngine::getBallData(body)->inPlay ? " in" : " out";
    }
  }

  unsigned m_kind;
  Rng& m_rng;
  bool m_bFreshTable;
  SeriesController m_controller;
  std::unique_ptr<Ball3GameEngine> m_engine;
  int m_nTurn = 0;
  int m_cueOf[2] = {0, 1};
  int m_nGames = 0;
};

}  // namespace

b2Vec2 aimDirection(const b2Vec2& cueCentrePx, const b2Vec2& targetPx) {
  b2Vec2 d((targetPx.x - cueCentrePx.x) / kPpm, (targetPx.y - cueCentrePx.y) / kPpm);
  d.Normalize();
  return d;
}

float aimOverlap(Ball3GameEngine& engine, int cueBall, const b2Vec2& aimDir) {
  return std::fabs(engine.findAimContact(cueBall, aimDir).overlapPx);
}

ShotCommand shotCommand(int cueBall, const b2Vec2& aimDir, const b2Vec2& spin, int power, float overlap) {
  b2Vec2 n = aimDir;
  n.Normalize();
  const float p = static_cast<float>(power);
  return ShotCommand{cueBall, p * n.x, p * n.y, spin.x * kSpinScale, spin.y * kSpinScale, overlap};
}

std::string playSeries(const SeriesOptions& options, const std::function<void(const ShotRecord&)>& observer) {
  Rng rng(options.seed);
  std::string text;
  int index = 0;
  for (unsigned kind :
       {static_cast<unsigned>(vantelo::GAMEKIND_4BALL), static_cast<unsigned>(vantelo::GAMEKIND_3BALL)}) {
    Match match(kind, rng, options.freshTable);
    text += match.newGame(0);
    for (int n = 0; n < options.shotsPerKind; ++n) text += match.shoot(index++, observer);
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, "shots %d\n", index);
  text += tail;
  std::snprintf(tail, sizeof tail, "digest %016llx\n",
                static_cast<unsigned long long>(fnv1a(0xCBF29CE484222325ull, text)));
  text += tail;
  return text;
}

}  // namespace shotseries
