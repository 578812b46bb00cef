#pragma once

#include <string>

#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

// Answer of a popup: a member function of the screen that opened it.
typedef void (engine::Ref::*SEL_PopCallFunc)();
#define popcallfunc_selector(_SELECTOR) static_cast<SEL_PopCallFunc>(&_SELECTOR)

// Runs a popup answer's callback when both its target and its function are set.
inline void callPopCallback(engine::Ref* target, SEL_PopCallFunc callback) {
  if (target && callback) (target->*callback)();
}

// A popup's answer: the click sound, then the callback, with the popup kept until the frame ends
// (the answer may close the screen that holds it).
void answerPopup(engine::Ref* popup, engine::Ref* target, SEL_PopCallFunc callback);

// The message box: a dimmed full-screen layer with a panel, a text, a close button in the panel's
// corner and up to three answer buttons. Screens push it modally on their stack; it takes itself off
// that stack when answered.
class CCPopLayer : public QdLayer {
 public:
  static CCPopLayer* create();

  CCPopLayer();
  ~CCPopLayer() override;
  bool init() override;

  void setPopSize(float w, float h);
  const engine::Size& getPopSize() const { return m_popSize; }
  void setMessage(const std::string& text);
  // 0 puts the text near the panel's bottom, 1 near its top; values outside are clamped.
  void setMessagePositionY(float t);
  void setBackground(engine::Node* sprite, float fx, float fy);
  void hide_Back_Btn();

  CCTouchSprite* addYesBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  CCTouchSprite* addNoBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  CCTouchSprite* addOkBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  void setHideClickFunc(engine::Ref* target, SEL_PopCallFunc callback);

  void OnClick_Hide_End();
  void keyBackClicked() override;

  bool yesCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool noCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool okCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Hide(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // The panel, its close button and its text; whether the close button is hidden.
  engine::Scale9Sprite* getBackImg() const { return m_pBackImg; }
  CCTouchSprite* getCloseBtn() const { return m_pCloseBtn; }
  engine::Label* getMessageLabel() const { return m_pMessageLabel; }
  bool isBackBtnHidden() const { return m_bHidden; }
  // The answers as they were set: each button's target and callback.
  engine::Ref* getYesTarget() const { return m_pYesTarget; }
  SEL_PopCallFunc getYesCallBack() const { return m_pfnYesCallBack; }
  engine::Ref* getNoTarget() const { return m_pNoTarget; }
  SEL_PopCallFunc getNoCallBack() const { return m_pfnNoCallBack; }
  engine::Ref* getOkTarget() const { return m_pOkTarget; }
  SEL_PopCallFunc getOkCallBack() const { return m_pfnOkCallBack; }
  engine::Ref* getHideTarget() const { return m_pHideTarget; }
  SEL_PopCallFunc getHideCallBack() const { return m_pfnHideCallBack; }

 protected:
  engine::Size m_popSize;
  engine::Scale9Sprite* m_pBackImg;
  CCTouchSprite* m_pCloseBtn;
  bool m_bHidden;
  engine::Label* m_pMessageLabel;

  engine::Ref* m_pYesTarget;
  SEL_PopCallFunc m_pfnYesCallBack;
  engine::Ref* m_pNoTarget;
  SEL_PopCallFunc m_pfnNoCallBack;
  engine::Ref* m_pOkTarget;
  SEL_PopCallFunc m_pfnOkCallBack;
  engine::Ref* m_pHideTarget;
  SEL_PopCallFunc m_pfnHideCallBack;

 private:
  CCTouchSprite* addAnswerBtn(const char* file, float x, float y, SEL_ClickHandler handler, int zOrder);
  // The common handler pattern; true when the ended phase should act.
  bool answerPhase(tagCLICK_EVENT_ID phase, bool inside, bool* result);
  void answer(engine::Ref* target, SEL_PopCallFunc callback);
};
