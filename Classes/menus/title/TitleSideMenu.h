#pragma once
// The title's sign-in side menu: a panel that slides in from the right edge over a dimmer, with
// online play, the host's achievements and leaderboards, and sign-in or sign-out. The dimmer is
// also the one behind the options box.
#include <cstdint>

#include "engine/core/Types.h"
#include "ui/CCTouchSprite.h"

namespace vantelo {

class TitleScene;

class TitleSideMenu {
 public:
  explicit TitleSideMenu(TitleScene* title);
  // Builds the dimmer and the panel on the title (after the main screen); false when a picture is
  // missing.
  bool init();

  void show();
  void showEnd();
  void hide();
  void hideEnd();
  bool isOpen() const { return m_bSideMenuOpen; }
  bool isMoving() const { return m_bSideMenuMoving; }
  // The dimmer is shown while the menu is open or moving, or the options box is open.
  void refreshDimmer();
  // The buttons that depend on sign-in: sign-in or sign-out, the three service buttons enabled.
  void refreshSignIn(bool signedIn);
  // Whether node is one of the panel's own buttons.
  bool holds(const engine::Node* node) const;

  bool onClick_Back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_SignIn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_SignOut(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // Asks the host to sign in (from the panel's button or the sign-in question).
  void signIn();

  CCTouchSprite* getSideDimmer() const { return m_pSideDimmer; }
  CCTouchSprite* getSidePanel() const { return m_pSidePanel; }
  CCTouchSprite* getSideMulti() const { return m_pSideMulti; }
  CCTouchSprite* getSideAchieve() const { return m_pSideAchieve; }
  CCTouchSprite* getSideLeader() const { return m_pSideLeader; }
  CCTouchSprite* getSideSignIn() const { return m_pSideSignIn; }
  CCTouchSprite* getSideSignOut() const { return m_pSideSignOut; }

 private:
  TitleScene* m_pTitle;  // the owner
  CCTouchSprite* m_pSideDimmer;
  CCTouchSprite* m_pSidePanel;
  CCTouchSprite* m_pSideMulti;
  CCTouchSprite* m_pSideAchieve;
  CCTouchSprite* m_pSideLeader;
  CCTouchSprite* m_pSideSignIn;
  CCTouchSprite* m_pSideSignOut;
  engine::Vec2 m_swipeStart, m_swipeCur, m_swipeEnd;
  int64_t m_swipeStartMs, m_swipeEndMs;
  bool m_bSideMenuOpen;
  bool m_bSideMenuMoving;
};

}  // namespace vantelo
