#pragma once
// The title's choice box: the 3-ball / 4-ball choice after a mode button, and above it, while
// two-player play is being chosen, the vs-computer panel (a tick box and the four strengths).
#include "table/GameTypes.h"
#include "table/ai/ShotPlanner.h"
#include "ui/CCTouchSprite.h"

namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

namespace vantelo {

class TitleScene;

class TitleChoiceBox {
 public:
  explicit TitleChoiceBox(TitleScene* title);
  // Builds the dimmer, the box and the panel on the title (after the side menu, before the options)
  // and reads the last two-player choice; false when a picture is missing.
  bool init();

  // Opens the box for the mode of a mode button.
  void open(GameMode mode);
  void show();
  void hide();
  bool isOpen() const { return m_bChoiceOpen; }
  GameMode getSelectMode() const { return gameModeFromNumber(m_nSelectMode); }
  bool isVsComputer() const { return m_bVsComputer; }
  int getComputerLevel() const { return m_nComputerLevel; }

  bool onClick_Choice(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Exit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_VsComputer(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_ComputerLevel(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void refreshComputerChoice();

  engine::Scale9Sprite* getChoicePopup() const { return m_pChoicePopup; }
  CCTouchSprite* getChoiceClose() const { return m_pChoiceClose; }
  CCTouchSprite* getChoice3Ball() const { return m_pChoice3Ball; }
  CCTouchSprite* getChoice4Ball() const { return m_pChoice4Ball; }
  engine::Scale9Sprite* getComputerPanel() const { return m_pComputerPanel; }
  CCTouchSprite* getComputerToggle() const { return m_pComputerToggle; }
  // 0 the empty box, 1 the ticked one.
  engine::Sprite* getComputerTick(int ticked) const { return m_pComputerTick[ticked ? 1 : 0]; }
  // 0 easy, 1 normal, 2 hard.
  CCTouchSprite* getLevelButton(int level) const {
    return level >= 0 && level < ai::kStrengthCount ? m_pLevelButton[level] : nullptr;
  }

 private:
  // Whether a touch on the box or the panel may act: the box open, nothing else moving or open.
  bool mayAct() const;
  void startLocalGame(bool threeBall);

  TitleScene* m_pTitle;  // the owner
  CCTouchSprite* m_pChoiceDimmer;
  engine::Scale9Sprite* m_pChoicePopup;
  CCTouchSprite* m_pChoiceClose;
  CCTouchSprite* m_pChoice3Ball;
  CCTouchSprite* m_pChoice4Ball;
  engine::Scale9Sprite* m_pComputerPanel;
  CCTouchSprite* m_pComputerToggle;
  engine::Sprite* m_pComputerTick[2];                 // empty, ticked
  CCTouchSprite* m_pLevelButton[ai::kStrengthCount];  // easy, normal, hard, champion
  bool m_bChoiceOpen;
  int m_nSelectMode;  // the GameMode of the last mode button
  bool m_bVsComputer;
  int m_nComputerLevel;  // an ai::Strength: 0 easy .. 3 champion
};

}  // namespace vantelo
