/*
 * Shows the logo page: init centres a white sheet and the logo in the visible area, prepares the
 * ads and calls connectDoor, while a one-second timer started by the constructor counts and
 * switches touches off at its third tick.
 */
#include "pool/Logo.h"

#include "app/AppManager.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "platform/Bridge.h"

namespace vantelo {

engine::Scene* Logo::scene() {
  engine::Scene* s = engine::Scene::create();
  if (Logo* layer = create()) s->addChild(layer);
  return s;
}

Logo* Logo::create() { return engine::createRef<Logo>(); }

Logo::Logo() { schedule(&Logo::timer, 1.0f); }

Logo::~Logo() { unschedule(&Logo::timer); }

bool Logo::init() {
  if (!QdLayer::init()) return false;
  setName("Logo");
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Vec2 centre(origin.x + visible.width / 2, origin.y + visible.height / 2);

  engine::Sprite* page = engine::Sprite::create();
  // No picture is loaded for the sheet; the rectangle gives the sprite its size.
  page->setTextureRect(engine::Rect(0, 0, 480, 800));
  page->setColor(engine::Color3B(255, 255, 255));
  page->setPosition(centre);
  addChild(page);

  // If the picture cannot be loaded, the plain white sheet stays.
  if (engine::Sprite* logo = engine::Sprite::create("logo/logo_m.png")) {
    logo->setPosition(centre);
    addChild(logo);
  }

  createFullAD();
  createMidAd();
  if (AppManager* app = AppManager::sharedAppManager()) app->connectDoor();
  sendTrackerScreenInfo("LOGO");
  return true;
}

// Counts the page's seconds; from the third on the page takes no more touches.
void Logo::timer(float) {
  ++m_nTick;
  // The test is for equality, so touches are switched off at that one tick and later ticks change
  // nothing.
  if (m_nTick != 3) return;
  setTouchEnabled(false);
}

}  // namespace vantelo
