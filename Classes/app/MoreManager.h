#pragma once
// The more-games page: the list of the maker's games it shows. Empty unless the application or a
// server reply fills it, and the page is offered only when the list has something in it.
#include <string>
#include <vector>

namespace vantelo {

struct MoreGameEntry {
  std::string m_strTitle;    // shown on the page
  std::string m_strStoreId;  // store id opened by the entry's button
};

class MoreManager {
 public:
  static MoreManager* getInstance();
  static void closeInstance();
  // Ends the picture downloads still on their way (their answers are dropped).
  static void closeDownloadConnection();

  bool isMoreViewOk() const { return !m_list.empty(); }
  void setMoreList(std::vector<MoreGameEntry> list);
  const std::vector<MoreGameEntry>& getMoreList() const { return m_list; }

 private:
  std::vector<MoreGameEntry> m_list;
};

}  // namespace vantelo
