#pragma once
// The title's questions and messages: the quit question (with its more-games button), the sign-in
// question a feature that needs sign-in asks, and the one-button messages (room events, service
// errors, the opponent's protocol).
#include <string>

#include "ui/CCTouchSprite.h"

class CCPopLayer;

namespace vantelo {

class TitleScene;

class TitleQuestions {
 public:
  explicit TitleQuestions(TitleScene* title);

  // A popup without back button showing message ("|" a line break), not yet shown.
  CCPopLayer* makePopup(const std::string& message);
  // A popup with message and one button that closes it, shown modally with the warning sound.
  void showOkPopup(const std::string& message);
  // Adds popup modally on the title with the warning sound.
  void showPopup(CCPopLayer* popup);

  void showQuitPopup();
  bool isQuitOpen() const { return m_bQuitOpen; }
  void quitEnd();
  void quitCancel();
  bool onClick_MoreQuitButton(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // The quit question's more-games answer.
  void moreQuit();

  void showGoogleLoginPopup();
  void googleLoginCancel();

 private:
  TitleScene* m_pTitle;      // the owner
  CCPopLayer* m_pQuitPopup;  // not owned (the title's stack holds it); null while none is open
  bool m_bQuitOpen;
};

}  // namespace vantelo
