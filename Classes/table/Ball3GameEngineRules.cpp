// Turn result, scoring and the default aim target of the rules engine.
#include "table/Ball3GameEngine.h"
#include "table/Ball3GameEngineAppLink.h"

namespace vantelo {

namespace {

constexpr int kSingleScore3Ball = 300;
constexpr int kSingleScore4Ball = 100;
constexpr int kFoulChances = 2;
constexpr int kNoScoreChances = 1;
constexpr int kCushionsNeeded = 3;

// A plain TURN_SCORE counts in the 4-ball game only; the two cushion results count in either kind.
bool isScoring(unsigned gameKind, TurnResult result) {
  if (result == TURN_BANK_SCORE || result == TURN_CUSHION_SCORE) {
    return true;
  }
  return gameKind == GAMEKIND_4BALL && result == TURN_SCORE;
}

}  // namespace

// The list is emptied before the listener is told, and also when there is no listener, so the next
// shot starts without old hits.
void Ball3GameEngine::procTurnHoleBall() {
  m_hitList.clear();
  if (m_listener) {
    m_listener->Hole_EventEnd();
  }
}

TurnResult Ball3GameEngine::checkTurnResult() {
  if (m_gameKind != GAMEKIND_4BALL && m_gameKind != GAMEKIND_3BALL) {
    return TURN_BAD_KIND;
  }
  // Classification reads m_hitList, so it has to run before procTurnHoleBall() empties it. An
  // unknown kind returned above leaves both the list and the opening flag as they were.
  TurnResult result = checkEndFoulResult_4Ball();
  result = checkTurnScore(result);
  m_bOpeningShot = false;
  procTurnHoleBall();
  return result;
}

TurnResult Ball3GameEngine::checkEndFoulResult_4Ball() {
  return classifyShot(m_gameKind, controller().getTurnCueBall(), currentTurnState().firstHitBall, m_hitList);
}

TurnResult Ball3GameEngine::classifyShot(unsigned gameKind, int cueBall, int firstHitBall,
                                         const std::vector<int>& hitList) {
  // Returning on an empty list also keeps hitList.front() valid at the end.
  if (firstHitBall == 0 || hitList.empty()) {
    return TURN_FOUL;
  }
  // Flipping the lowest bit pairs cue ball 0 with 1.
  const int opponentCueBall = cueBall ^ 1;
  int ball1 = -1;
  int ball2 = -1;
  int cushions = 0;
  for (int entry : hitList) {
    // The loop runs through the whole list, so touching this ball fouls even after both other
    // balls were hit.
    if (gameKind == GAMEKIND_4BALL && entry == opponentCueBall) {
      return TURN_FOUL;
    }
    if (entry == HIT_CUSHION) {
      // Cushions count only until the second different ball is reached. For cue ball 0, the hits
      // cushion, 2, cushion, 2, cushion, 3, cushion give a count of 3 and, as a cushion came
      // first, TURN_BANK_SCORE.
      if (ball2 < 0) {
        ++cushions;
      }
    } else if (ball1 < 0) {
      ball1 = entry;
    } else if (entry != ball1 && ball2 < 0) {
      ball2 = entry;
    }
  }
  if (ball1 < 0) {
    return TURN_FOUL;
  }
  if (ball2 < 0) {
    return TURN_NOSCORE;
  }
  if (cushions < kCushionsNeeded) {
    return gameKind == GAMEKIND_4BALL ? TURN_SCORE : TURN_NOSCORE;
  }
  return hitList.front() == HIT_CUSHION ? TURN_BANK_SCORE : TURN_CUSHION_SCORE;
}

TurnResult Ball3GameEngine::checkTurnScore(TurnResult result) {
  Ball3GameEngineController& ctrl = controller();
  PlayerTurnState& state = currentTurnState();
  const GameMode mode = ctrl.getGameMode();

  if (mode == GAMEMODE_SINGLE) {
    if (result == TURN_FOUL || result == TURN_NOSCORE) {
      // A foul with one chance left takes the count to -1, hence the test for <= 0 rather than for
      // 0.
      state.chances -= result == TURN_FOUL ? kFoulChances : kNoScoreChances;
      if (state.chances <= 0) {
        ctrl.setSingleGameOver();
      }
      return result;
    }
    if (!isScoring(m_gameKind, result)) {
      return result;
    }
    const int base = m_gameKind == GAMEKIND_3BALL ? kSingleScore3Ball : kSingleScore4Ball;
    const int total = m_pAppLink->getSingleScoreTotal(m_gameKind);
    if (!ctrl.getBonusHit()) {
      state.singleScore += base;
      m_pAppLink->setSingleScoreTotal(m_gameKind, total + base);
    } else {
      // The multiplier scales this shot's base, not the sum so far: 1.5 in the 4-ball game adds
      // 150. The cast drops any fraction.
      const float multiplier = ctrl.getMultiplier();
      state.singleScore =
          static_cast<int32_t>(static_cast<float>(state.singleScore) + multiplier * static_cast<float>(base));
      m_pAppLink->setSingleScoreTotal(
          m_gameKind, static_cast<int>(static_cast<float>(total) + multiplier * static_cast<float>(base)));
      m_pAppLink->setSingleAddScoreCnt(m_pAppLink->getSingleAddScoreCnt() + 1);
    }
    // Saving follows the updates of the totals, and the achievements are reported only once the
    // save call has been made.
    m_pAppLink->saveSaveData();
    ctrl.sendSingleScoreAchievements();
    return result;
  }

  if (mode == GAMEMODE_TWO_PLAYERS || mode == GAMEMODE_ONLINE) {
    if (!isScoring(m_gameKind, result)) {
      return result;
    }
    // With 1 point left, a scoring shot brings the count to 0 and TURN_WIN replaces the shot's own
    // result. A count already at 0 wins too, but reports no turn score.
    if (state.pointsLeft > 0) {
      state.pointsLeft -= 1;
      if (mode == GAMEMODE_ONLINE) {
        ctrl.setTurnScore(1);
      }
    }
    if (state.pointsLeft <= 0) {
      state.pointsLeft = 0;
      return TURN_WIN;
    }
    return result;
  }
  return result;
}

// Picks the farthest ball in play for the opening shot and the nearest one afterwards; 0 when the
// cue ball has no body or no ball qualifies.
int Ball3GameEngine::getTargetBall() const {
  const int cueBall = controller().getTurnCueBall();
  b2Body* cueBody = getBallBody(cueBall);
  if (!cueBody) {
    return 0;
  }
  const b2Vec2 from = cueBody->GetPosition();
  int chosen = 0;
  // The start value must lose to the first candidate: 0 when seeking the largest distance, 100000
  // when seeking the smallest.
  float best = m_bOpeningShot ? 0.0f : 100000.0f;
  for (const auto& entry : m_ballMap) {
    const int index = entry.first;
    if (!getBallData(entry.second)->inPlay || index == cueBall) {
      continue;
    }
    // Hitting this ball is a foul in classifyShot(), so it is never offered as a target.
    if (m_gameKind == GAMEKIND_4BALL && index == (cueBall ^ 1)) {
      continue;
    }
    const float distance = b2Distance(from, entry.second->GetPosition());
    if (m_bOpeningShot ? distance > best : distance < best) {
      best = distance;
      chosen = index;
    }
  }
  return chosen;
}

}  // namespace vantelo
