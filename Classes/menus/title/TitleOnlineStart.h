#pragma once
// The title's online match start: the match request for the game chosen, then, through the host's
// messages, the opponent's statistics, the election of the device that opens the game and the
// switch to the play scene; the room's events while the title is shown.
#include <string>

#include "table/GameTypes.h"

namespace vantelo {

class PlayerDataInfo;
class TitleScene;

class TitleOnlineStart {
 public:
  explicit TitleOnlineStart(TitleScene* title);

  // Asks the host's service for a match of kind; the title's touches are off meanwhile.
  void requestMatch(GameKind kind);
  // The game of the match asked for (the 3-ball game before any request).
  GameKind getSelectKind() const { return m_nSelectKind == 1 ? GAMEKIND_4BALL : GAMEKIND_3BALL; }
  void setSelectKind(GameKind kind) { m_nSelectKind = kind == GAMEKIND_4BALL ? 1 : 0; }

  // Whether this device opens the game, from both records of the game of kind: the weaker record
  // (fewer wins, then more losses) hosts; between equal records the id comparison decides (a
  // player's id as the service gave it, its name when it gave none).
  static bool electHost(const PlayerDataInfo& me, const PlayerDataInfo& opp, GameKind kind);
  // Whether electHost names exactly one host: not when the records are equal and both players
  // are known by the same id.
  static bool canElectHost(const PlayerDataInfo& me, const PlayerDataInfo& opp, GameKind kind);
  // A match was asked for (or the service paired this device) and has not started or ended yet:
  // only then does the opponent's statistics message start one.
  bool isMatchAsked() const { return m_bMatchAsked; }
  // The id comparison of the host election: at the first differing character, true when
  // a's is the larger; true when none differs up to the shorter length.
  static bool strCompareLeftBig(const std::string& a, const std::string& b);

  // The host's in-game messages and room events while the title is shown.
  void onMessage(const std::string& text);
  void onSetData(const std::string& text);

 private:
  void endMatchRequest();
  void onElectionTimeOut();
  // Leaves the match being made, with a notice.
  void abandonMatch(const std::string& notice);

  TitleScene* m_pTitle;  // the owner
  int m_nSelectKind;     // 0 the 3-ball game, 1 the 4-ball game
  bool m_bMatchAsked;
  int m_nServiceHost;  // the service's "host" of this pairing: 1 this device, 0 the other, -1 none given
};

}  // namespace vantelo
