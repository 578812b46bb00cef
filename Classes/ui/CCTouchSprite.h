#pragma once

#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"

// Phase of a touch handed to click callbacks.
enum tagCLICK_EVENT_ID {
  CLICK_EVENT_BEGAN = 0,
  CLICK_EVENT_MOVED = 1,
  CLICK_EVENT_ENDED = 2,
};

// Click callback: (button, touch, phase, button tag, touch inside the button). For the began phase
// the result decides whether the button claims the touch; it is ignored for the other phases.
typedef bool (engine::Ref::*SEL_ClickHandler)(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase,
                                              int tag, bool inside);
#define click_selector(_SELECTOR) static_cast<SEL_ClickHandler>(&_SELECTOR)

// The one pattern of every button handler: nothing while the owner's touch input is off or the
// touch lies outside (false, nothing claimed); the began and moved phases are claimed (false,
// *claim true); the ended phase acts (true, *claim true).
bool clickShouldAct(bool ownerTouchOn, tagCLICK_EVENT_ID phase, bool inside, bool* claim);

// A button: a sprite showing a normal, a selected (while pressed) or a disabled image, reporting
// each phase of a touch to its owner. Registered as a targeted, swallowing touch handler while on
// screen.
class CCTouchSprite : public engine::Sprite, public engine::TouchDelegate {
 public:
  static CCTouchSprite* create(const char* normalFile, const char* selectedFile, const char* disabledFile,
                               engine::Ref* target, SEL_ClickHandler callback);

  CCTouchSprite();
  ~CCTouchSprite() override;

  bool initWithNormalImage(const char* normalFile, const char* selectedFile, const char* disabledFile,
                           engine::Ref* target, SEL_ClickHandler callback);
  bool initWithNormalSprite(engine::Node* normal, engine::Node* selected, engine::Node* disabled, engine::Ref* target,
                            SEL_ClickHandler callback);

  void setCallBack(engine::Ref* target, SEL_ClickHandler callback);
  void setTouchEnable(bool enable) { m_bTouchEnable = enable; }
  bool getTouchEnable() const { return m_bTouchEnable; }

  engine::Node* getNormalImage() const { return m_pNormalImage; }
  engine::Node* getSelectedImage() const { return m_pSelectedImage; }
  engine::Node* getDisabledImage() const { return m_pDisabledImage; }
  void setNormalImage(engine::Node* image);
  void setSelectedImage(engine::Node* image);
  void setDisabledImage(engine::Node* image);
  void setSelectedImageAutoCreate();
  void setDisabledImageAutoCreate();

  engine::Rect rect();
  bool containsTouchLocation(engine::Touch* touch);
  bool getIsParentVisible(engine::Node* node);
  bool OnClick(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  void onEnter() override;
  void onExit() override;

  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  virtual void touchDelegateRetain();
  virtual void touchDelegateRelease();
  virtual void selected();
  virtual void unselected();
  virtual bool isSelected() { return m_bSelected; }
  virtual void setEnabled(bool enabled);
  virtual bool isEnabled() { return m_bEnabled; }
  virtual void updateImagesVisibility();

  // The dispatcher keeps the button alive while it delivers a touch to it.
  engine::Ref* touchDelegateRef() override { return this; }

  tagCLICK_EVENT_ID m_eventId;
  bool m_bTouchEnable;
  bool m_bSwallow;
  bool m_bSelected;
  bool m_bEnabled;
  engine::Ref* m_pTarget;  // not owned
  SEL_ClickHandler m_pfnCallBack;
  engine::Node* m_pNormalImage;
  engine::Node* m_pSelectedImage;
  engine::Node* m_pDisabledImage;

 private:
  bool canHandleTouch();
};
