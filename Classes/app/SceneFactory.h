#pragma once
// Scenes that a service must start but that live in a layer above it (the agreement screen opened
// by the application manager, say). The launch registers a factory for each at start-up.
#include <functional>

namespace engine {
class Scene;
}

namespace vantelo {

// Title: the main menu, where the promotion pages lead.
enum class SceneId { Agreement, Title };

using SceneMaker = std::function<engine::Scene*()>;

void setSceneFactory(SceneId id, SceneMaker maker);
// A new autoreleased scene, or null (with a log line) when nothing is registered for `id`.
engine::Scene* createScene(SceneId id);

}  // namespace vantelo
