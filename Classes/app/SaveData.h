#pragma once

#include <string>

class UVarEncrypt;

namespace vantelo {

// One-byte mask XORed over every byte of the save file and of the downloaded-picture list.
constexpr unsigned char kSaveFileMask = 0xA7;

// XORs every byte of data with kSaveFileMask (applying it twice gives the original).
void maskSaveBytes(std::string& data);

// The player's statistics, every value held base64-encoded in a UVarEncrypt.
class SaveData {
 public:
  SaveData();
  ~SaveData();
  SaveData(const SaveData&) = delete;
  SaveData& operator=(const SaveData&) = delete;

  void setWin3(int v);
  int getWin3() const;
  void setLose3(int v);
  int getLose3() const;
  void setWin4(int v);
  int getWin4() const;
  void setLose4(int v);
  int getLose4() const;
  void set3BallScore(int v);
  int get3BallScore() const;
  void set4BallScore(int v);
  int get4BallScore() const;
  void set4BallHighScore(int v);
  int get4BallHighScore() const;
  void set3BallHighScore(int v);
  int get3BallHighScore() const;
  void setSingleAddScoreCnt(int v);
  int getSingleAddScoreCnt() const;
  void setMultiScoreCnt(int v);
  int getMultiScoreCnt() const;
  void setSpinScoreCnt(int v);
  int getSpinScoreCnt() const;
  void setAngleScoreCnt(int v);
  int getAngleScoreCnt() const;

  // The twelve statistics as a styled JSON object (members sorted by key).
  std::string toJsonStr() const;
  // Sets all twelve statistics from a JSON text (0 for a missing key); a text that does not
  // parse changes nothing. Returns whether it parsed.
  bool setData(const std::string& text);
  bool setfromJsonString(const std::string& text);
  // The save file's own record: a JSON object holding at least one of the statistics, else false
  // and nothing changed (a damaged file must not load as zeros).
  bool setFromSaveFile(const std::string& text);

  // Takes every statistic of other that is larger than this record's; true if any was.
  bool takeLarger(const SaveData& other);

 private:
  UVarEncrypt* m_pStore;
};

}  // namespace vantelo
