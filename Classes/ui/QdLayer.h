#pragma once

#include <list>

#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "ui/LayerListener.h"

class QdLayer;

// One layer on a QdLayer's stack.
struct _LayerData {
  QdLayer* layer;
  bool modal;  // blocks touches to everything below it
  int zOrder;
};

// Base of every screen and overlay: a colour layer with a stack of child layers, each either modal
// (it turns off the touch input of everything below it) or not.
class QdLayer : public engine::LayerColor, public LayerListener {
 public:
  static QdLayer* create();

  QdLayer();
  ~QdLayer() override;
  bool init() override;

  // Pushes layer on top of the stack and adds it as a child with the given drawing order.
  virtual bool addLayer(QdLayer* layer, bool modal, int zOrder);
  // Takes every record of layer off the stack and removes it from the children; then gives touch
  // input back to whatever no modal layer covers any more. False only when the stack was empty.
  virtual bool removeLayer(QdLayer* layer);
  bool isUpLayerExistAndModal();

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onExitTransitionDidStart() override;

  void onResume() override {}
  void onPause() override {}

  // The stack, bottom first (null before init); its top layer, or null when it is empty.
  const std::list<_LayerData*>* getLayerList() const { return m_pLayerList; }
  QdLayer* getTopLayer() const;
  // The layer whose stack holds this one, or null.
  QdLayer* getParentLayer() const { return m_pParentLayer; }
  // On screen and not leaving; a screen on its way out sets it off at once.
  bool isActive() const { return m_bActive; }
  void setActive(bool active) { m_bActive = active; }

 protected:
  std::list<_LayerData*>* m_pLayerList;  // bottom first, records owned
  QdLayer* m_pParentLayer;               // the layer whose stack holds this one; not owned
  bool m_bActive;                        // on screen and not leaving
};

// Pause or resume the timers and actions of every descendant of node (not of node itself).
void childAllPauseActionScheduler(engine::Node* node);
void childAllResumeActionScheduler(engine::Node* node);

// False for null or when node or any of its ancestors is hidden.
bool getIsParentVisible(engine::Node* node);

// Hit test of a visible subtree. A node takes part only when its user data points to a bool that is
// true; children are tried before the node itself.
bool childContainTouch(engine::Node* node, engine::Touch* touch);

// Sum of the positions of all ancestors of node.
engine::Vec2 getParentPos(engine::Node* node);
