/*
 * Holds a queue of promotion notices in a single instance made on first use: setPromotions()
 * replaces the queue, and nextPromotion() takes from its front, so a notice is handed out once per
 * list.
 */
#include "app/CrossManager.h"

#include <utility>

#include "app/AppManager.h"

namespace vantelo {

namespace {
CrossManager* g_cross = nullptr;
}

CrossManager* CrossManager::getInstance() {
  if (!g_cross) g_cross = new CrossManager();
  return g_cross;
}

void CrossManager::releaseInstance() {
  delete g_cross;
  g_cross = nullptr;
}

void CrossManager::setPromotions(std::vector<CrossPromotion> list) {
  m_list.clear();
  for (CrossPromotion& p : list)
    if (!p.m_strStoreId.empty()) m_list.push_back(std::move(p));
}

bool CrossManager::nextPromotion(CrossPromotion* out) {
  if (m_list.empty()) return false;
  // A null out still uses up the front entry.
  if (out) *out = m_list.front();
  m_list.erase(m_list.begin());
  return true;
}

std::string CrossManager::imageFileName(const std::string& url) {
  const size_t slash = url.rfind('/');
  // "a/b.png" gives "b.png"; an address without a slash is itself the candidate name.
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  return AppManager::isPlainFileName(name) ? name : std::string();
}

}  // namespace vantelo
