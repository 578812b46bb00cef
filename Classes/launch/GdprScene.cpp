/*
 * Asks for privacy consent over a plain page. init builds the page and the popup, whose buttons
 * call back into this layer. Agreeing stores the consent and fades to the logo; hiding the popup
 * or pressing back ends the application.
 */
#include "launch/GdprScene.h"

#include "app/GdprManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "menus/Logo.h"

namespace vantelo {

namespace {
const float kToLogoFade = 0.1f;
}

engine::Scene* GdprScene::scene() {
  engine::Scene* s = engine::Scene::create();
  if (GdprScene* layer = create()) s->addChild(layer);
  return s;
}

GdprScene* GdprScene::create() { return engine::createRef<GdprScene>(); }

bool GdprScene::init() {
  if (!QdLayer::init()) return false;
  setName("GdprScene");
  setTouchEnabled(true);
  setKeypadEnabled(true);

  engine::Sprite* page = engine::Sprite::create();
  // A sprite made without a picture needs its size given: the full 480 by 800 design screen,
  // centred at 240, 400.
  page->setTextureRect(engine::Rect(0, 0, 480, 800));
  page->setPosition(240, 400);
  addChild(page);

  addGdrpPopup();
  return true;
}

void GdprScene::addGdrpPopup() {
  GdprPopLayer* pop = GdprPopLayer::create();
  // Without the popup only the back key is left on this page.
  if (!pop) return;
  pop->addImage("gdpr/title_gdpr.webp", 215, 412);
  pop->addImage("gdpr/content_gdpr.webp", 225, 280);
  pop->addExtraBtn("gdpr/learnmore.webp", 380, 185, this, popcallfunc_selector(GdprScene::onClick_DetailView));
  pop->addOkBtn("gdpr/bt_agree_a.webp", 225, 88, this, popcallfunc_selector(GdprScene::onClick_Agree_Start));
  // Closing the popup without agreeing counts as refusing.
  pop->setHideClickFunc(this, popcallfunc_selector(GdprScene::onClick_NoAgree_End));
  addLayer(pop, true, 0);
}

void GdprScene::onClick_DetailView() { GdprManager::getInstance()->goDetailView(); }

void GdprScene::onClick_Agree_Start() {
  // Recorded before the logo scene is built.
  GdprManager::getInstance()->setAgree();
  engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kToLogoFade, Logo::scene()));
}

void GdprScene::onClick_NoAgree_End() { engine::Director::getInstance()->end(); }

void GdprScene::keyBackClicked() {
  if (!isTouchEnabled() || !m_bActive) return;
  engine::Director::getInstance()->end();
}

}  // namespace vantelo
