#pragma once
// The more-games page shown after the logo during the first launches: the maker's other games a
// promotion configures, each with a button to its store page, and a start button that goes on into
// the game. With no promotion configured there is no page: the logo leads to the title, and a
// page started with nothing to show leads straight on to it.
#include <vector>

#include "app/LaunchScene.h"
#include "app/MoreManager.h"
#include "engine/core/Scene.h"
#include "ui/CCTouchSprite.h"

namespace vantelo {

// The page both more-games screens share: background, heading, one row per game.
class MorePageLayer : public LaunchSceneLayer {
 public:
  MorePageLayer();
  // Builds the page for `games` with the start button; false when a base step fails.
  bool initPage(const std::vector<MoreGameEntry>& games);
  // A page with no game to show does not stop the player: it goes on to the title at once.
  void onEnterTransitionDidFinish() override;

  bool onClick_Entry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Start(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // What the start button does.
  virtual void startGame() = 0;
  // Replaces the scene by the title, sliding in from the right; once only.
  void goTitle();

  // One store button a game, in the list's order.
  const std::vector<CCTouchSprite*>& getEntryButtons() const { return m_entryButtons; }
  CCTouchSprite* getStartButton() const { return m_pStartButton; }

 protected:
  // Replaces the scene by next (a transition to the next page); the page takes no more touches.
  void leaveFor(engine::Scene* next);

 private:
  std::vector<MoreGameEntry> m_games;
  std::vector<CCTouchSprite*> m_entryButtons;
  CCTouchSprite* m_pStartButton;
  bool m_bLeaving;
};

class MoreGame : public MorePageLayer {
 public:
  static engine::Scene* scene();
  static MoreGame* create();
  // The games the page lists: the configured promotion's (MoreManager), none by default.
  static std::vector<MoreGameEntry> localList();
  // Whether the page has anything to show (the logo leads to it only then).
  static bool hasGamesToShow() { return !localList().empty(); }

  bool init() override;
  void startGame() override;
  // Leaves for the title once the game was opened from an invitation.
  void checkInvited(float dt);
};

}  // namespace vantelo
