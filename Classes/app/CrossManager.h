#pragma once
// Cross-promotion: notices about the maker's other games.
#include <string>

namespace vantelo {

class CrossManager {
 public:
  static CrossManager* getInstance();
  static void releaseInstance();

  // The localised application name shown in Korean promotion notices.
  void setNotiOnKoreanAppname(const std::string& name) { m_strAppName = name; }
  const std::string& getKoreanAppname() const { return m_strAppName; }
  // Whether promotion pictures are fetched from the download source.
  void setCrossCDNEnable(bool on) { m_bCdnEnable = on; }
  bool isCrossCDNEnable() const { return m_bCdnEnable; }

 private:
  std::string m_strAppName;
  bool m_bCdnEnable = true;
};

}  // namespace vantelo
