#pragma once
// Small builders the play scene and its parts share: pictures that never lack a node, buttons with
// their pressed image, labels, the dark cover of the screen, the pulse of a title, number texts.
#include <string>

#include "engine/core/Types.h"
#include "ui/CCTouchSprite.h"

namespace engine {
class ActionInterval;
class Label;
class Sprite;
}  // namespace engine

namespace vantelo {
namespace scenepieces {

// A picture, or an empty sprite where the picture is missing: the HUD never lacks a node.
engine::Sprite* picture(const char* file);
// A button with its automatic pressed image.
CCTouchSprite* button(const char* file, engine::Ref* target, SEL_ClickHandler callback);
engine::Label* label(float size, const engine::Color3B& colour = engine::Color3B(255, 255, 255));
// A black half-dark cover of the whole visible area.
engine::Sprite* dimmer();
// A slow swell and back, for a title that repeats it.
engine::ActionInterval* pulse();
// A score with its thousands marked.
std::string numberText(long long value);

}  // namespace scenepieces
}  // namespace vantelo
