#include "app/CrossManager.h"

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

}  // namespace vantelo
