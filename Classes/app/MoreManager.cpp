#include "app/MoreManager.h"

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

void MoreManager::closeDownloadConnection() {}

}  // namespace vantelo
