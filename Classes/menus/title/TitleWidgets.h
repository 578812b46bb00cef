#pragma once
// What the title's parts build their widgets from, and the few calls they all make to the
// services and the host.
#include <string>

#include "engine/core/Types.h"
#include "ui/CCTouchSprite.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

namespace vantelo {

class AppManager;

namespace titleparts {

// The height of a popup's answer buttons above its bottom edge.
constexpr float kButtonLine = 65.0f;
// The nine-slice centre of "common/popup.png".
extern const engine::Rect kPopupCentre;

AppManager* app();
// "|" in a string of the table is a line break.
std::string withBreaks(std::string text);
void track(const char* category, const char* action, const char* label, const char* name);
// Sends {"command": command} to the host's multiplayer service.
void sendCommand(const char* command);

// A black full-screen touch sprite that takes every touch given to it.
CCTouchSprite* makeDimmer(engine::Ref* target, SEL_ClickHandler callback);
// A button with its pressed image made from its own picture.
CCTouchSprite* makeButton(const char* file, engine::Ref* target, SEL_ClickHandler callback);
// Greyed-out image of a button, shown while it is disabled.
void setGreyedImage(CCTouchSprite* button);
// Whether the touch lies on the node (shown, with all its ancestors).
bool touchOn(engine::Node* node, engine::Touch* touch);

}  // namespace titleparts
}  // namespace vantelo
