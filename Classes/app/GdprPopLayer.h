#pragma once
// The privacy-consent popup: a dimmed screen with the consent panel, its pictures and up to four
// answer buttons. Screens stack it modally; it takes itself off that stack once answered.
#include <string>

#include "engine/render/Sprite.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace vantelo {

class GdprPopLayer : public QdLayer {
 public:
  static GdprPopLayer* create();

  GdprPopLayer();
  ~GdprPopLayer() override;
  bool init() override;

  // A picture on the panel, in the panel's coordinates.
  engine::Sprite* addImage(const char* file, float x, float y);
  CCTouchSprite* addYesBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  CCTouchSprite* addNoBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  CCTouchSprite* addOkBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  // The extra button answers without closing the popup (a link to more information).
  CCTouchSprite* addExtraBtn(const char* file, float x, float y, engine::Ref* target, SEL_PopCallFunc callback);
  // Called by the close button and, when there is no "no" answer, by the back key.
  void setHideClickFunc(engine::Ref* target, SEL_PopCallFunc callback);
  void hide_CloseX_Btn();

  void OnClick_Hide_End();
  bool isClosed() const { return m_bClosed; }
  void keyBackClicked() override;

  bool yesCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool noCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool okCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool extraCallBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Hide(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // Withdrawal of consent, opened from a screen's consent button: a first popup asks whether to
  // withdraw, a second one confirms; confirming withdraws, locks the owner and ends the application.
  static GdprPopLayer* showWithdrawPopup(QdLayer* owner);
  void onClick_DetailView();
  void onClick_Withdraw_End();
  void onClick_WithdrawYes_End();

  // The parts of the popup: the dimmed screen, the panel (parent of the pictures and buttons) and
  // its close button.
  engine::Sprite* getDimmer() const { return m_pDimmer; }
  engine::Sprite* getBoard() const { return m_pBoard; }
  CCTouchSprite* getCloseBtn() const { return m_pCloseBtn; }
  // What each answer calls (null when the slot has no answer).
  engine::Ref* getYesTarget() const { return m_pYesTarget; }
  SEL_PopCallFunc getYesCallBack() const { return m_pfnYesCallBack; }
  engine::Ref* getNoTarget() const { return m_pNoTarget; }
  SEL_PopCallFunc getNoCallBack() const { return m_pfnNoCallBack; }
  engine::Ref* getOkTarget() const { return m_pOkTarget; }
  SEL_PopCallFunc getOkCallBack() const { return m_pfnOkCallBack; }
  engine::Ref* getExtraTarget() const { return m_pExtraTarget; }
  SEL_PopCallFunc getExtraCallBack() const { return m_pfnExtraCallBack; }
  engine::Ref* getHideTarget() const { return m_pHideTarget; }
  SEL_PopCallFunc getHideCallBack() const { return m_pfnHideCallBack; }

 private:
  engine::Sprite* m_pDimmer;
  engine::Sprite* m_pBoard;
  CCTouchSprite* m_pCloseBtn;

  engine::Ref* m_pYesTarget;
  SEL_PopCallFunc m_pfnYesCallBack;
  engine::Ref* m_pNoTarget;
  SEL_PopCallFunc m_pfnNoCallBack;
  engine::Ref* m_pOkTarget;
  SEL_PopCallFunc m_pfnOkCallBack;
  engine::Ref* m_pExtraTarget;
  SEL_PopCallFunc m_pfnExtraCallBack;
  engine::Ref* m_pHideTarget;
  SEL_PopCallFunc m_pfnHideCallBack;

  bool m_bClosed;

  CCTouchSprite* addAnswerBtn(const char* file, float x, float y, SEL_ClickHandler handler);
  // The common handler pattern; true when the ended phase should act.
  bool answerPhase(tagCLICK_EVENT_ID phase, bool inside, bool* result);
  void answer(engine::Ref* target, SEL_PopCallFunc callback, bool close);
};

}  // namespace vantelo
