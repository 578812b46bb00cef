/*
 * Holds one player's names, id, country and win and loss counters in a reference-counted object.
 */
#include "multiplayer/PlayerDataInfo.h"

#include "utils/UVarEncrypt.h"

namespace vantelo {

PlayerDataInfo::PlayerDataInfo() : m_pVarEncrypt(new UVarEncrypt()), m_nWin3(0), m_nLose3(0), m_nWin4(0), m_nLose4(0) {
  init();
}

PlayerDataInfo::~PlayerDataInfo() { delete m_pVarEncrypt; }

void PlayerDataInfo::init() {
  // Balances the release that the pool makes later; without it the pool would take the creator's
  // reference.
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

}  // namespace vantelo
