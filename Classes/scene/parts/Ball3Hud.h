#pragma once
// The HUD of the play scene around the table. Single play: the lives, the score and the best score
// at the top. Two-player and online play: an info panel per player with its texts (1P/2P, or the
// names and the win and loss counts online), its flag, its turn clock and the points it still needs;
// the computer's name on the second panel when the computer plays it.
#include <string>

class CCTiledSprite;

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace vantelo {

class Ball3Hud {
 public:
  // Width of a full turn-clock bar.
  static constexpr float kTimeBarWidth = 216.0f;

  // Two-player and online play: the two info panels, in `parent`.
  void buildInfoPanels(engine::Node* parent);
  // Two players on one device: the 1P/2P texts and the country's flag on both panels.
  void buildTwoPlayerTexts(const std::string& country);
  // Online: each player's name, win and loss counts and flag (no flag for an empty country).
  void buildOnlineTexts(const std::string (&names)[2], const std::string (&countries)[2]);
  // The turn clocks and the point icons on both panels.
  void buildClocks();
  // Single play: the lives, score and best-score panels, in `parent`.
  void buildSinglePanels(engine::Node* parent);
  // The computer's name and level on the second panel; nothing without one.
  void addComputerLabel(const std::string& text);

  // Single play: the scores and the lives (chances left, two to a heart).
  void showSingle(long long best, long long score, int chances);
  // A player's points still needed (five icons at most) in the colour of its cue ball's frame.
  void showPoints(int side, int pointsLeft, int frame);
  // Online: both flags.
  void showFlags();
  void showWinLose(int side, int wins, int losses);
  // A player's turn clock, as a fraction of a full one.
  void showClock(int side, float fraction);

  bool hasInfoPanels() const { return m_pInfoPanel[0] != nullptr; }
  float getGauge(int side) const { return m_fGauge[side]; }
  engine::Sprite* getTimeBar(int side) const { return m_pTimeBar[side]; }
  engine::Label* getWinLabel(int side) const { return m_pWinLabel[side]; }
  engine::Label* getLoseLabel(int side) const { return m_pLoseLabel[side]; }
  CCTiledSprite* getPointIcon(int side, int k) const { return m_pPointIcon[side][k]; }
  CCTiledSprite* getHeart(int k) const { return m_pHeart[k]; }
  engine::Label* getBestLabel() const { return m_pBestLabel; }
  engine::Label* getScoreLabel() const { return m_pScoreLabel; }
  engine::Label* getComputerLabel() const { return m_pComputerLabel; }

 private:
  engine::Sprite* m_pLifePanel = nullptr;
  engine::Sprite* m_pScorePanel = nullptr;
  engine::Sprite* m_pBestPanel = nullptr;
  engine::Sprite* m_pInfoPanel[2] = {};
  engine::Sprite* m_pPlayerText[2] = {};
  engine::Label* m_pNameLabel[2] = {};
  engine::Sprite* m_pWinIcon[2] = {};
  engine::Label* m_pWinLabel[2] = {};
  engine::Sprite* m_pLoseIcon[2] = {};
  engine::Label* m_pLoseLabel[2] = {};
  engine::Sprite* m_pTimeFrame[2] = {};
  engine::Sprite* m_pTimeBar[2] = {};
  CCTiledSprite* m_pHeart[3] = {};
  engine::Label* m_pBestLabel = nullptr;
  engine::Label* m_pScoreLabel = nullptr;
  CCTiledSprite* m_pPointIcon[2][5] = {};
  engine::Sprite* m_pFlag[2] = {};
  engine::Label* m_pComputerLabel = nullptr;  // two players against the computer: slot 1's name
  float m_fGauge[2] = {1.0f, 1.0f};           // the turn-clock bars, as fractions of a full clock
};

}  // namespace vantelo
