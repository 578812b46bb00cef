/*
 * Keeps one player's names, id, country and online win and loss counters, and owns the encrypted
 * store created and deleted with the record.
 */
#include "multiplayer/PlayerDataInfo.h"

#include "utils/UVarEncrypt.h"

namespace vantelo {

PlayerDataInfo::PlayerDataInfo() : m_pVarEncrypt(new UVarEncrypt()), m_nWin3(0), m_nLose3(0), m_nWin4(0), m_nLose4(0) {
  init();
}

PlayerDataInfo::~PlayerDataInfo() { delete m_pVarEncrypt; }

void PlayerDataInfo::init() {
  // The added reference is the one the pool later releases, so the creator's own survives.
  retain();
  autorelease();
  m_strRealName.clear();
  m_strName.clear();
  m_strId.clear();
  m_strCountry.clear();
  m_nWin3 = m_nLose3 = m_nWin4 = m_nLose4 = 0;
}

void PlayerDataInfo::setUserInfo(const PlayerDataInfo* other) {
  if (!other) return;
  m_strRealName = other->m_strRealName;
  m_strName = other->m_strName;
  m_strId = other->m_strId;
}

void PlayerDataInfo::setWinLose(int win3, int lose3, int win4, int lose4) {
  m_nWin3 = win3;
  m_nLose3 = lose3;
  m_nWin4 = win4;
  m_nLose4 = lose4;
}

void PlayerDataInfo::addResult(bool fourBall, bool won) {
  // Binds to the one counter concerned: a lost 4-ball game raises m_nLose4 alone.
  int& counter = won ? (fourBall ? m_nWin4 : m_nWin3) : (fourBall ? m_nLose4 : m_nLose3);
  ++counter;
}

}  // namespace vantelo
