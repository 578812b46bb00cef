#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "utils/utils.h"

class UVarEncrypt;

namespace vantelo {

// What the game knows of one player for online play.
class PlayerDataInfo : public engine::Ref {
 public:
  PlayerDataInfo();
  ~PlayerDataInfo() override;

  // Hands one extra reference to the autorelease pool (the creator keeps its own) and clears
  // every field.
  void init();

  // Copies the names and the id; country and counters stay as they are.
  void setUserInfo(const PlayerDataInfo* other);

  // The encrypted key/value store that comes with the record.
  UVarEncrypt* getVarEncrypt() const { return m_pVarEncrypt; }

  const std::string& getRealName() const { return m_strRealName; }
  void setRealName(const std::string& name) { m_strRealName = name; }
  const std::string& getName() const { return m_strName; }
  void setName(const std::string& name) { m_strName = name; }
  const std::string& getId() const { return m_strId; }
  void setId(const std::string& id) { m_strId = id; }
  const std::string& getCountry() const { return m_strCountry; }
  // Two or three ASCII letters, else none: the code names a picture, and may come from a peer.
  void setCountry(const std::string& country) { m_strCountry = utils::countryCode(country); }

  int getWin3() const { return m_nWin3; }
  void setWin3(int n) { m_nWin3 = n; }
  int getLose3() const { return m_nLose3; }
  void setLose3(int n) { m_nLose3 = n; }
  int getWin4() const { return m_nWin4; }
  void setWin4(int n) { m_nWin4 = n; }
  int getLose4() const { return m_nLose4; }
  void setLose4(int n) { m_nLose4 = n; }
  // The four online counters at once, in the order they are saved and sent.
  void setWinLose(int win3, int lose3, int win4, int lose4);

  // The counters of one game: fourBall picks the 4-ball game, otherwise the 3-ball game.
  int getWins(bool fourBall) const { return fourBall ? m_nWin4 : m_nWin3; }
  int getLosses(bool fourBall) const { return fourBall ? m_nLose4 : m_nLose3; }
  void setWins(bool fourBall, int n) { (fourBall ? m_nWin4 : m_nWin3) = n; }
  void setLosses(bool fourBall, int n) { (fourBall ? m_nLose4 : m_nLose3) = n; }
  // Counts one finished online game of that kind: a win when won, else a loss.
  void addResult(bool fourBall, bool won);
  // Online wins over both games.
  int getTotalWins() const { return m_nWin3 + m_nWin4; }

 private:
  PlayerDataInfo(const PlayerDataInfo&) = delete;
  PlayerDataInfo& operator=(const PlayerDataInfo&) = delete;

  UVarEncrypt* m_pVarEncrypt;
  std::string m_strRealName;
  std::string m_strName;
  std::string m_strId;
  std::string m_strCountry;
  int m_nWin3;
  int m_nLose3;
  int m_nWin4;
  int m_nLose4;
};

}  // namespace vantelo
