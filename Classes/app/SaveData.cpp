/*
 * Keeps the player's statistics in a UVarEncrypt store and moves them to and from JSON text. One
 * table pairs the store key of a statistic with its JSON member, and construction, export, import
 * and merge all loop over it. The named accessors reach the same store entries by key, so a new
 * statistic needs both a table row and an accessor pair.
 */
#include "app/SaveData.h"

#include <json/json.h>

#include "app/JsonText.h"
#include "utils/UVarEncrypt.h"

namespace vantelo {

namespace {

// The two names are independent: the value under SVDT_QSTIDX is written as s_best4. Renaming a
// jsonKey makes records already saved load that statistic as 0.
struct Statistic {
  const char* storeKey;
  const char* jsonKey;
};

// In the order the cloud merge walks them.
const Statistic kStatistics[] = {
    {"SVDT_WIN3", "m_win3"},        {"SVDT_LOSE3", "m_lose3"},        {"SVDT_WIN4", "m_win4"},
    {"SVDT_LOSE4", "m_lose4"},      {"SVDT_3BSCR", "s_score3"},       {"SVDT_4BSCR", "s_score4"},
    {"SVDT_QSTIDX", "s_best4"},     {"SVDT_CLRQSTIDX", "s_best3"},    {"SVDT_MVITMCNT", "s_addscore34"},
    {"SVDT_HLINCNT", "m_scorecnt"}, {"SVDT_SPNHLINCNT", "m_spincnt"}, {"SVDT_ANGHLINCNT", "m_angcnt"},
};

}  // namespace

void maskSaveBytes(std::string& data) {
  // A byte equal to the mask becomes 0, so masked data must be handled by its length and not as a
  // C string.
  for (char& c : data) c = static_cast<char>(static_cast<unsigned char>(c) ^ kSaveFileMask);
}

SaveData::SaveData() : m_pStore(new UVarEncrypt()) {
  for (const Statistic& s : kStatistics) m_pStore->SetVarInt32(s.storeKey, 0);
}

SaveData::~SaveData() { delete m_pStore; }

// The key must also stand in kStatistics, or the value would be left out of saving, loading and
// merging.
#define SAVEDATA_ACCESSORS(Setter, Getter, key)                   \
  void SaveData::Setter(int v) { m_pStore->SetVarInt32(key, v); } \
  int SaveData::Getter() const { return m_pStore->GetVarInt32(key); }

SAVEDATA_ACCESSORS(setWin3, getWin3, "SVDT_WIN3")
SAVEDATA_ACCESSORS(setLose3, getLose3, "SVDT_LOSE3")
SAVEDATA_ACCESSORS(setWin4, getWin4, "SVDT_WIN4")
SAVEDATA_ACCESSORS(setLose4, getLose4, "SVDT_LOSE4")
SAVEDATA_ACCESSORS(set3BallScore, get3BallScore, "SVDT_3BSCR")
SAVEDATA_ACCESSORS(set4BallScore, get4BallScore, "SVDT_4BSCR")
SAVEDATA_ACCESSORS(set4BallHighScore, get4BallHighScore, "SVDT_QSTIDX")
SAVEDATA_ACCESSORS(set3BallHighScore, get3BallHighScore, "SVDT_CLRQSTIDX")
SAVEDATA_ACCESSORS(setSingleAddScoreCnt, getSingleAddScoreCnt, "SVDT_MVITMCNT")
SAVEDATA_ACCESSORS(setMultiScoreCnt, getMultiScoreCnt, "SVDT_HLINCNT")
SAVEDATA_ACCESSORS(setSpinScoreCnt, getSpinScoreCnt, "SVDT_SPNHLINCNT")
SAVEDATA_ACCESSORS(setAngleScoreCnt, getAngleScoreCnt, "SVDT_ANGHLINCNT")

#undef SAVEDATA_ACCESSORS

std::string SaveData::toJsonStr() const {
  Json::Value root(Json::objectValue);
  for (const Statistic& s : kStatistics) root[s.jsonKey] = m_pStore->GetVarInt32(s.storeKey);
  return styledJson(root);
}

// This replaces the record and does not merge: an empty object is accepted and sets every
// statistic to 0, which is why setFromSaveFile checks for a known member first.
bool SaveData::setData(const std::string& text) {
  Json::Value root;
  if (!parseJsonText(text, root) || !root.isObject()) return false;
  for (const Statistic& s : kStatistics) m_pStore->SetVarInt32(s.storeKey, jsonInt(root, s.jsonKey, 0));
  return true;
}

bool SaveData::setfromJsonString(const std::string& text) { return setData(text); }

bool SaveData::setFromSaveFile(const std::string& text) {
  Json::Value root;
  if (!parseJsonText(text, root) || !root.isObject()) return false;
  // Older records may lack members (they load as 0), but one with none of ours is not a record.
  bool any = false;
  for (const Statistic& s : kStatistics) any = any || root.isMember(s.jsonKey);
  if (!any) return false;
  return setData(text);
}

// Compares statistic by statistic, so the result can mix both records: wins 5 and losses 4 here
// against 7 and 2 there give 7 and 4. Merging the same record again returns false.
bool SaveData::takeLarger(const SaveData& other) {
  bool changed = false;
  for (const Statistic& s : kStatistics) {
    const int theirs = other.m_pStore->GetVarInt32(s.storeKey);
    if (theirs > m_pStore->GetVarInt32(s.storeKey)) {
      m_pStore->SetVarInt32(s.storeKey, theirs);
      changed = true;
    }
  }
  return changed;
}

}  // namespace vantelo
