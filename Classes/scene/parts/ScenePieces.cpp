/*
 * Makes the small pieces that the end-of-game screens and the shot controls are built from, such
 * as pictures, buttons, labels and a pulse action, each call giving a new object and keeping no
 * state between calls.
 */
#include "scene/parts/ScenePieces.h"

#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "utils/utils.h"

namespace vantelo {
namespace scenepieces {

engine::Sprite* picture(const char* file) {
  engine::Sprite* s = engine::Sprite::create(file);
  // An empty sprite stands in for a picture that cannot be created, so callers position and attach
  // the result without a null check.
  return s ? s : engine::Sprite::create();
}

CCTouchSprite* button(const char* file, engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* b = CCTouchSprite::create(file, nullptr, nullptr, target, callback);
  if (b) b->setSelectedImageAutoCreate();
  return b;
}

engine::Label* label(float size, const engine::Color3B& colour) {
  engine::Label* l = engine::Label::create("", engine::kDefaultFontName, size);
  l->setColor(colour);
  return l;
}

engine::Sprite* dimmer() {
  engine::Sprite* d = engine::Sprite::create();
  d->setTextureRect(engine::Rect(0, 0, 480, 800));
  d->setColor(engine::Color3B(0, 0, 0));
  d->setOpacity(128);
  const engine::Director* director = engine::Director::current();
  const engine::Size visible = director ? director->getVisibleSize() : engine::Size(480, 800);
  d->setPosition(visible.width * 0.5f, visible.height * 0.5f);
  return d;
}

engine::ActionInterval* pulse() {
  // One cycle lasts a second and ends at scale 1, so it suits nodes whose resting scale is 1.
  return engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 1.0f));
}

std::string numberText(long long value) {
  char text[32];
  return utils::clarify_number(value, text);
}

}  // namespace scenepieces
}  // namespace vantelo
