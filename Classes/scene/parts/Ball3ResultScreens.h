#pragma once
// The screens at the end of a game of the play scene: single play's game over with its continue
// question and the new-record mark, and the result of two-player and online play (who won, back
// to the menu, a rematch, sharing). Each is a layer of its own, hidden until shown.
#include <string>

#include "ui/CCTouchSprite.h"

class CCTiledSprite;

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace vantelo {

class Ball3ResultScreens {
 public:
  // Where the buttons' clicks go.
  struct Handlers {
    engine::Ref* target = nullptr;
    SEL_ClickHandler continueYes = nullptr;
    SEL_ClickHandler continueNo = nullptr;
    SEL_ClickHandler resultMenu = nullptr;
    SEL_ClickHandler resultRetry = nullptr;
    SEL_ClickHandler share = nullptr;
  };

  // The two empty layers, added to `parent` in this order.
  void createLayers(engine::Node* parent);
  // Their contents.
  void build(const Handlers& handlers);

  // Both screens hidden.
  void hide();
  // Game over with the best score and this game's, and the new-record mark when it is one.
  void showGameOver(long long best, long long score, bool newRecord);
  // The result: 0/1 the first/second player won, 2/3 online won/lost. The share button shows for
  // the first two; true when it does. With `words` (against the computer: who won, in words) the
  // words stand in for the who and win/lose pictures.
  bool showResult(int value, const std::string& words = std::string());
  // Online: the rematch button, offered while both players are still in the room.
  void setRetryVisible(bool visible);

  bool isGameOverShown() const { return m_bGameOverShown; }
  int getResultKind() const { return m_nResultKind; }
  engine::Node* getGameOverLayer() const { return m_pGameOverLayer; }
  engine::Sprite* getNewRecord() const { return m_pNewRecord; }
  CCTouchSprite* getContinueNo() const { return m_pContinueNo; }
  CCTouchSprite* getContinueYes() const { return m_pContinueYes; }
  engine::Node* getResultLayer() const { return m_pResultLayer; }
  CCTiledSprite* getResultWho() const { return m_pResultWho; }
  CCTiledSprite* getResultWinLose() const { return m_pResultWinLose; }
  engine::Label* getResultWords() const { return m_pResultWords; }
  CCTouchSprite* getResultMenu() const { return m_pResultMenu; }
  CCTouchSprite* getResultRetry() const { return m_pResultRetry; }
  CCTouchSprite* getShareButton() const { return m_pShareButton; }

 private:
  engine::Node* m_pGameOverLayer = nullptr;
  engine::Sprite* m_pOverTitle = nullptr;
  engine::Sprite* m_pOverText = nullptr;
  engine::Sprite* m_pNewRecord = nullptr;
  engine::Node* m_pContinuePopup = nullptr;
  engine::Sprite* m_pContinueBox = nullptr;
  engine::Label* m_pContinueBest = nullptr;
  engine::Label* m_pContinueScore = nullptr;
  CCTouchSprite* m_pContinueNo = nullptr;
  CCTouchSprite* m_pContinueYes = nullptr;
  engine::Node* m_pResultLayer = nullptr;
  CCTiledSprite* m_pResultWho = nullptr;
  CCTiledSprite* m_pResultWinLose = nullptr;
  engine::Label* m_pResultWords = nullptr;   // who won in words, hidden without them
  engine::Label* m_pResultShadow = nullptr;  // a child of the words
  CCTouchSprite* m_pResultMenu = nullptr;
  CCTouchSprite* m_pResultRetry = nullptr;
  CCTouchSprite* m_pShareButton = nullptr;
  bool m_bGameOverShown = false;  // the game-over screen is up
  int m_nResultKind = -1;         // the result shown, -1 none
};

}  // namespace vantelo
