/*
 * Shared helpers for the title's parts: dimmer, button and greyed image building, a touch test,
 * and short wrappers for tracking and host commands. Both builders hand back null when the widget
 * cannot be made, so a caller must test the result before using it.
 */
#include "menus/title/TitleWidgets.h"

#include <json/json.h>

#include "app/AppManager.h"
#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "platform/bridge/Bridge.h"
#include "ui/QdLayer.h"
#include "utils/utils.h"

namespace vantelo {
namespace titleparts {

const engine::Rect kPopupCentre(21, 21, 6, 6);

AppManager* app() { return AppManager::sharedAppManager(); }

std::string withBreaks(std::string text) {
  utils::ReplaceString(text, "|", "\n");
  return text;
}

void track(const char* category, const char* action, const char* label, const char* name) {
  sendTrackerInfo(category, action, label, name, 0);
}

void sendCommand(const char* command) {
  Json::Value c(Json::objectValue);
  c["command"] = command;
  qdPlayGameMessage(c);
}

CCTouchSprite* makeDimmer(engine::Ref* target, SEL_ClickHandler callback) {
  engine::Sprite* black = engine::Sprite::create();
  black->setTextureRect(engine::Rect(0, 0, 480, 800));
  black->setColor(engine::Color3B(0, 0, 0));
  CCTouchSprite* dimmer = engine::createRef<CCTouchSprite>();
  if (!dimmer || !dimmer->initWithNormalSprite(black, nullptr, nullptr, target, callback)) return nullptr;
  dimmer->setPosition(240, 400);
  // 96 of 255 is about 38 percent black, so the screen behind stays visible.
  dimmer->setOpacity(96);
  black->setOpacity(96);
  return dimmer;
}

CCTouchSprite* makeButton(const char* file, engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* b = CCTouchSprite::create(file, nullptr, nullptr, target, callback);
  if (b) b->setSelectedImageAutoCreate();
  return b;
}

void setGreyedImage(CCTouchSprite* button) {
  // A null button, or one whose normal image is not a sprite, is left unchanged.
  engine::Sprite* normal = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
  if (!normal) return;
  engine::Sprite* grey = engine::Sprite::createWithTexture(normal->getTexture());
  if (!grey) return;
  grey->setOpacity(128);
  grey->setColor(engine::Color3B(120, 120, 120));
  button->setDisabledImage(grey);
}

bool touchOn(engine::Node* node, engine::Touch* touch) {
  if (!node || !touch || !getIsParentVisible(node)) return false;
  // The test runs in the node's own space, with the origin at its corner. The far edges are
  // excluded: a node 100 wide takes x from 0 to just under 100, so two nodes side by side never
  // both claim their shared edge.
  const engine::Vec2 p = node->convertTouchToNodeSpace(touch);
  const engine::Size& size = node->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

}  // namespace titleparts
}  // namespace vantelo
