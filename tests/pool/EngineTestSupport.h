#pragma once
// Doubles and helpers shared by the rules-engine suites.
#include <map>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"
#include "table/Ball3GameEngineController.h"
#include "table/Ball3GameEngineListener.h"

namespace pooltest {

using vantelo::Ball3GameEngine;
using vantelo::BallData;

constexpr float kPpm = vantelo::b2table::PTM_RATIO;
constexpr float kStep = vantelo::b2table::STEP_TIME;
constexpr float kDampingKeep = 0.98416667f;  // 1 - h * 0.95
constexpr float kCentreOnOverlapPx = 28.324f;

// The match controller as the engine sees it, with values a test sets directly.
struct FakeController : vantelo::Ball3GameEngineController {
  int cueBall = 0;
  float overlap = 0.0f;
  int mode = 0;
  bool bonusHit = false;
  float multiplier = 1.0f;
  std::map<b2Body*, vantelo::BonusTargetInfo> targets;

  int singleGameOverCalls = 0;
  int turnScore = 0;
  int achievementCalls = 0;

  int getTurnCueBall() const override { return cueBall; }
  float getTurnAimOverlap() const override { return overlap; }
  vantelo::GameMode getGameMode() const override { return static_cast<vantelo::GameMode>(mode); }
  bool getBonusHit() const override { return bonusHit; }
  float getMultiplier() const override { return multiplier; }
  vantelo::BonusTargetInfo* getBonusTargetInfo(b2Body* target) override {
    auto it = targets.find(target);
    return it == targets.end() ? nullptr : &it->second;
  }
  // Every shot starts in a new world: the records follow the targets' new bodies.
  void penaltyBodyRebuilt(b2Body* oldBody, b2Body* newBody) override {
    auto it = targets.find(oldBody);
    if (it == targets.end()) return;
    const vantelo::BonusTargetInfo info = it->second;
    targets.erase(it);
    targets[newBody] = info;
  }
  void setSingleGameOver() override { ++singleGameOverCalls; }
  void setTurnScore(int score) override { turnScore = score; }
  void sendSingleScoreAchievements() override { ++achievementCalls; }
};

// The application side: counts sounds and keeps the save-data totals in memory.
struct FakeAppLink : vantelo::Ball3GameEngineAppLink {
  int sounds = 0;
  std::map<unsigned, int> totals;
  int addScoreCnt = 0;
  int saves = 0;

  void playBallCollideSound() override { ++sounds; }
  int getSingleScoreTotal(unsigned kind) override { return totals[kind]; }
  void setSingleScoreTotal(unsigned kind, int total) override { totals[kind] = total; }
  int getSingleAddScoreCnt() override { return addScoreCnt; }
  void setSingleAddScoreCnt(int count) override { addScoreCnt = count; }
  void saveSaveData() override { ++saves; }
};

// Writes every event as one short text, in the order raised.
struct RecordingListener : vantelo::Ball3GameEngineListener {
  std::vector<std::string> events;
  std::vector<std::pair<b2Body*, bool>> destroyed;
  std::vector<b2Body*> blocked;
  std::vector<b2Contact*> begun;
  int steps = 0;
  int stepEnds = 0;

  void Step(float) override {
    ++steps;
    events.push_back("Step");
  }
  void StepEnd(float) override {
    ++stepEnds;
    events.push_back("StepEnd");
  }
  void BeginContact(b2Contact* contact) override {
    begun.push_back(contact);
    events.push_back("BeginContact");
  }
  void EndContact(b2Contact*) override { events.push_back("EndContact"); }
  void Turn_Run_start() override { events.push_back("Turn_Run_start"); }
  void Turn_Run_end() override { events.push_back("Turn_Run_end"); }
  void Hole_EventEnd() override { events.push_back("Hole_EventEnd"); }
  void OnDestroyPenaltyBody(b2Body* body, bool collected) override {
    destroyed.emplace_back(body, collected);
    events.push_back(collected ? "OnDestroyPenaltyBody(true)" : "OnDestroyPenaltyBody(false)");
  }
  void onBlockBodyCollide(b2Body* body) override {
    blocked.push_back(body);
    events.push_back("onBlockBodyCollide");
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) {
      n += e == name ? 1 : 0;
    }
    return n;
  }
};

// An engine wired to the doubles, with every ball parked at a spot the test chooses.
struct Table {
  FakeController controller;
  FakeAppLink app;
  RecordingListener listener;
  Ball3GameEngine engine;

  explicit Table(unsigned kind = vantelo::GAMEKIND_4BALL, bool withListener = true)
      : engine(kind, withListener ? &listener : nullptr, &controller) {
    engine.setAppLink(&app);
  }

  b2Body* ball(int i) const { return engine.getBallBody(i); }
  BallData* data(int i) const { return Ball3GameEngine::getBallData(ball(i)); }
  b2Vec2 posPx(int i) const { return kPpm * ball(i)->GetPosition(); }
  b2Vec2 velPx(int i) const { return kPpm * ball(i)->GetLinearVelocity(); }
  float speedPx(int i) const { return velPx(i).Length(); }

  // Ball 0 at a, ball 2 at b, balls 1 and 3 in the top corners where nothing reaches them.
  void place(b2Vec2 ball0, b2Vec2 ball2, b2Vec2 ball1 = b2Vec2(80, 650), b2Vec2 ball3 = b2Vec2(332, 650)) {
    engine.setBallPos(0, ball0.x, ball0.y);
    engine.setBallPos(1, ball1.x, ball1.y);
    engine.setBallPos(2, ball2.x, ball2.y);
    engine.setBallPos(3, ball3.x, ball3.y);
  }

  // Gives a ball a velocity in pixels per second, as a shot would leave it.
  void push(int i, b2Vec2 vPx) { ball(i)->SetLinearVelocity((1.0f / kPpm) * vPx); }

  // One world step through the engine.
  void step() { engine.tick(kStep); }

  // Steps until the shot has ended (or a limit is reached); returns the steps made.
  int runShot(int limit = 3000) {
    int n = 0;
    while (engine.isRunning() && n < limit) {
      step();
      ++n;
    }
    return n;
  }
};

}  // namespace pooltest
