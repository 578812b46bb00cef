#pragma once
// Cross-promotion: notices about the maker's other games, each a picture and a store id. There are
// none unless a list is configured; the title shows them one after another.
#include <string>
#include <vector>

namespace vantelo {

struct CrossPromotion {
  std::string m_strImageUrl;  // picture address; empty for a text-only notice
  std::string m_strStoreId;   // store id opened by "yes"
};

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

  // The promotions still to show; entries without a store id are dropped.
  void setPromotions(std::vector<CrossPromotion> list);
  bool hasPromotion() const { return !m_list.empty(); }
  // Takes the next promotion off the list; false when there is none.
  bool nextPromotion(CrossPromotion* out);
  // The picture's file name in the download folder: the part of the address after its last '/'
  // when that is a plain name, else "" (no picture).
  static std::string imageFileName(const std::string& url);

 private:
  std::string m_strAppName;
  bool m_bCdnEnable = true;
  std::vector<CrossPromotion> m_list;
};

}  // namespace vantelo
