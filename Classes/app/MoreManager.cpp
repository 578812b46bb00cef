/*
 * Holds the single, lazily created list of games that decides whether the more-games page is
 * offered.
 */
#include "app/MoreManager.h"

#include <utility>

#include "app/ImageDownloader.h"

namespace vantelo {

namespace {
MoreManager* g_more = nullptr;
}

MoreManager* MoreManager::getInstance() {
  if (!g_more) g_more = new MoreManager();
  return g_more;
}

void MoreManager::closeInstance() {
  delete g_more;
  g_more = nullptr;
}

void MoreManager::closeDownloadConnection() { ImageDownloader::abandonAll(); }

// Replaces the whole list. If no entry has a store id, the list ends up empty and isMoreViewOk
// returns false.
void MoreManager::setMoreList(std::vector<MoreGameEntry> list) {
  // An entry without a store id would lead nowhere.
  m_list.clear();
  for (MoreGameEntry& e : list)
    if (!e.m_strStoreId.empty()) m_list.push_back(std::move(e));
}

}  // namespace vantelo
