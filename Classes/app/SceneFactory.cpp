#include "app/SceneFactory.h"

#include <map>
#include <utility>

#include "engine/base/Log.h"

namespace vantelo {

namespace {
std::map<SceneId, SceneMaker>& makers() {
  // Built on first use, so it is ready however early a factory is registered.
  static std::map<SceneId, SceneMaker> m;
  return m;
}
}  // namespace

void setSceneFactory(SceneId id, SceneMaker maker) {
  // An empty maker removes the entry, so createScene never calls an empty function.
  if (maker)
    makers()[id] = std::move(maker);
  else
    makers().erase(id);
}

engine::Scene* createScene(SceneId id) {
  auto it = makers().find(id);
  if (it == makers().end()) {
    engine::log("SceneFactory: no scene registered for id %d", static_cast<int>(id));
    return nullptr;
  }
  return it->second();
}

}  // namespace vantelo
