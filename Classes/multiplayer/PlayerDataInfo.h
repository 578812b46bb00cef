#pragma once

#include <string>

#include "engine/core/Ref.h"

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
