/*
 * Ties a node to touch and key input while it is running, and adds a layer that fills its
 * rectangle with one colour. The setters store what is wanted; the dispatcher hears of it at once
 * if the layer is running, otherwise in onEnter, and onExit withdraws it. The flags survive
 * onExit, so a layer that is entered again registers again.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "render/QuadBatch.h"

namespace engine {

Layer* Layer::create() { return createRef<Layer>(); }

Layer::Layer() {
  // With the anchor ignored for position, the position names the unrotated, unscaled layer's lower
  // left corner, while rotation and scale still work about the centre.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() {
  TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
  td->removeDelegate(this);
  td->removeKeypadDelegate(this);
}

bool Layer::init() {
  // A copy of the window size: a later change of it does not resize the layer.
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

void Layer::registerWithTouchDispatcher() {
  TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
  if (m_eTouchMode == TouchMode::OneByOne)
    td->addTargetedDelegate(this, m_nTouchPriority, m_bSwallowsTouches);
  else
    td->addStandardDelegate(this, m_nTouchPriority);
  m_bRegistered = true;
}

void Layer::unregisterWithTouchDispatcher() {
  Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  m_bRegistered = false;
}

void Layer::setTouchEnabled(bool enabled) {
  if (m_bTouchEnabled == enabled) return;
  m_bTouchEnabled = enabled;
  if (!m_bRunning) return;
  if (enabled)
    registerWithTouchDispatcher();
  else
    unregisterWithTouchDispatcher();
}

void Layer::setTouchMode(TouchMode mode) {
  if (m_eTouchMode == mode) return;
  m_eTouchMode = mode;
  if (m_bTouchEnabled && m_bRunning) {
    // Mode and priority are passed to the dispatcher at registration, so a change needs a new one;
    // the old entry goes first to avoid two for the same layer.
    unregisterWithTouchDispatcher();
    registerWithTouchDispatcher();
  }
}

void Layer::setTouchPriority(int priority) {
  if (m_nTouchPriority == priority) return;
  m_nTouchPriority = priority;
  if (m_bTouchEnabled && m_bRunning) {
    unregisterWithTouchDispatcher();
    registerWithTouchDispatcher();
  }
}

bool Layer::ccTouchBegan(Touch* touch, Event* event) {
  (void)touch;
  (void)event;
  return false;
}

void Layer::setKeypadEnabled(bool enabled) {
  if (m_bKeypadEnabled == enabled) return;
  m_bKeypadEnabled = enabled;
  if (!m_bRunning) return;
  TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
  if (enabled)
    td->addKeypadDelegate(this);
  else
    td->removeKeypadDelegate(this);
}

void Layer::onEnter() {
  // Registers ahead of the children, which Node::onEnter enters. m_bRunning turns true only there,
  // so an earlier setTouchEnabled has just set the flag and nothing is registered twice.
  if (m_bTouchEnabled) registerWithTouchDispatcher();
  if (m_bKeypadEnabled) Director::getInstance()->getTouchDispatcher()->addKeypadDelegate(this);
  Node::onEnter();
}

void Layer::onExit() {
  if (m_bTouchEnabled) unregisterWithTouchDispatcher();
  if (m_bKeypadEnabled) Director::getInstance()->getTouchDispatcher()->removeKeypadDelegate(this);
  Node::onExit();
}

LayerColor* LayerColor::create() { return createRef<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
  LayerColor* l = new LayerColor();
  if (l->initWithColor(color)) return static_cast<LayerColor*>(l->autorelease());
  delete l;
  return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  LayerColor* l = new LayerColor();
  if (l->initWithColor(color, width, height)) return static_cast<LayerColor*>(l->autorelease());
  delete l;
  return nullptr;
}

// Opacity 0: the layer has a size, but draw() returns early until the opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  const Size win = Director::getInstance()->getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  m_color = Color3B(color.r, color.g, color.b);
  m_opacity = color.a;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw() {
  const uint8_t opacity = getDisplayedOpacity();
  if (opacity == 0 || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
  const Color4B c = vertexColor(getDisplayedColor(), opacity, true);
  // Corners are in the layer's own space with the origin at the lower left; the model-view matrix,
  // pushed by Node::visit before draw(), places them.
  Quad q;
  q.bl = {0, 0, 0, c, 0, 1};
  q.br = {m_contentSize.width, 0, 0, c, 1, 1};
  q.tl = {0, m_contentSize.height, 0, c, 0, 0};
  q.tr = {m_contentSize.width, m_contentSize.height, 0, c, 1, 0};
  QuadBatch::instance().add(&q, 1, MatrixStack::modelView().top(), nullptr, kBlendPremultiplied);
}

}  // namespace engine
