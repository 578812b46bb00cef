/*
 * Lays out the panels around the table and refreshes what they show. Single play uses
 * buildSinglePanels; the other modes call buildInfoPanels first, because the texts, clocks, point
 * icons and computer label are all attached to the info panels as children. The build methods
 * store the nodes, and the show methods later change them in place. Each show method checks its
 * nodes for null, so a call for a part that was not built changes nothing on screen.
 */
#include "scene/parts/Ball3Hud.h"

#include <cstdio>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/parts/ScenePieces.h"
#include "ui/CCTiledSprite.h"
#include "ui/LabelFit.h"

namespace vantelo {

using scenepieces::label;
using scenepieces::numberText;
using scenepieces::picture;

namespace {

const float kPointX[5] = {78, 109, 140, 171, 202};
// Right to left, against the order of the point icons: heart 0 is the right-most and the first to
// empty as chances are lost.
const float kHeartX[3] = {101, 63, 25};

// Sixteen bytes are enough for a 32-bit int: -2147483648 takes 11 characters and the terminator.
std::string intText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// Changes only A to Z, whatever the locale; other bytes pass through as they are.
std::string lowerCased(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The country picture of a code, null when there is none.
engine::Sprite* flag(const std::string& code) {
  // An empty code would otherwise ask for the picture "country/.png".
  if (code.empty()) return nullptr;
  char file[64];
  // The pictures are looked up in lower case, so "KR" and "kr" both give country/kr.png. A path
  // over 63 characters is cut to fit the buffer.
  std::snprintf(file, sizeof file, "country/%s.png", lowerCased(code).c_str());
  return engine::Sprite::create(file);
}

}  // namespace

void Ball3Hud::buildInfoPanels(engine::Node* parent) {
  for (int i = 0; i < 2; ++i) {
    m_pInfoPanel[i] = picture("game/ui_info.png");
    m_pInfoPanel[i]->setPosition(i == 0 ? 120 : 360, 760);
    parent->addChild(m_pInfoPanel[i]);
  }
}

void Ball3Hud::buildTwoPlayerTexts(const std::string& country) {
  const char* const texts[2] = {"game/ui_text_1p.png", "game/ui_text_2p.png"};
  for (int i = 0; i < 2; ++i) {
    m_pPlayerText[i] = picture(texts[i]);
    // Relative to the panel, so the same numbers serve both sides.
    m_pPlayerText[i]->setPosition(40, 55);
    m_pInfoPanel[i]->addChild(m_pPlayerText[i]);
    m_pFlag[i] = flag(country);
    if (m_pFlag[i]) {
      m_pFlag[i]->setAnchorPoint(engine::Vec2(0, 0));
      m_pFlag[i]->setPosition(6, 16);
      m_pInfoPanel[i]->addChild(m_pFlag[i]);
    }
  }
}

void Ball3Hud::buildOnlineTexts(const std::string (&names)[2], const std::string (&countries)[2]) {
  for (int i = 0; i < 2; ++i) {
    engine::Sprite* panel = m_pInfoPanel[i];
    m_pNameLabel[i] = engine::Label::create(names[i], engine::kDefaultFontName, 16);
    m_pNameLabel[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pNameLabel[i]->setPosition(12, 55);
    panel->addChild(m_pNameLabel[i]);
    m_pWinIcon[i] = picture("game/ui_win.png");
    m_pWinIcon[i]->setPosition(133, 55);
    panel->addChild(m_pWinIcon[i]);
    m_pWinLabel[i] = label(16);
    // Anchored at its left edge, so a longer count grows to the right, away from its icon.
    m_pWinLabel[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pWinLabel[i]->setPosition(144, 55);
    panel->addChild(m_pWinLabel[i]);
    m_pLoseIcon[i] = picture("game/ui_lose.png");
    m_pLoseIcon[i]->setPosition(184, 55);
    panel->addChild(m_pLoseIcon[i]);
    m_pLoseLabel[i] = label(16);
    m_pLoseLabel[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pLoseLabel[i]->setPosition(195, 55);
    panel->addChild(m_pLoseLabel[i]);
    m_pFlag[i] = flag(countries[i]);
    if (m_pFlag[i]) {
      m_pFlag[i]->setAnchorPoint(engine::Vec2(0, 0));
      m_pFlag[i]->setPosition(6, 16);
      panel->addChild(m_pFlag[i]);
    }
  }
}

void Ball3Hud::buildClocks() {
  for (int i = 0; i < 2; ++i) {
    m_pTimeFrame[i] = picture("game/ui_time000.png");
    m_pTimeFrame[i]->setPosition(115, 10);
    m_pInfoPanel[i]->addChild(m_pTimeFrame[i]);
    m_pTimeBar[i] = picture("game/ui_time001.png");
    // The left edge is the fixed point, so the bar shortens from the right when showClock narrows
    // it.
    m_pTimeBar[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    // A child of the frame: x 0 is the frame's left edge, and half its height centres the bar.
    m_pTimeBar[i]->setPosition(0, m_pTimeFrame[i]->getContentSize().height * 0.5f);
    m_pTimeFrame[i]->addChild(m_pTimeBar[i]);
  }
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 5; ++k) {
      CCTiledSprite* icon = CCTiledSprite::create("game/ball000.png", "game/ball001.png", nullptr);
      icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      icon->setPosition(kPointX[k], 30);
      m_pInfoPanel[side]->addChild(icon);
      m_pPointIcon[side][k] = icon;
    }
  }
}

void Ball3Hud::buildSinglePanels(engine::Node* parent) {
  m_pLifePanel = picture("game/ui_life.png");
  m_pLifePanel->setPosition(73, 760);
  parent->addChild(m_pLifePanel);
  m_pScorePanel = picture("game/ui_score.png");
  m_pScorePanel->setPosition(224, 760);
  parent->addChild(m_pScorePanel);
  m_pBestPanel = picture("game/ui_best.png");
  m_pBestPanel->setPosition(395, 760);
  parent->addChild(m_pBestPanel);
  for (int k = 0; k < 3; ++k) {
    m_pHeart[k] = CCTiledSprite::create("game/hart001.png", "game/hart000.png", "game/hart002.png", nullptr);
    m_pHeart[k]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pHeart[k]->setPosition(kHeartX[k], 19);
    // Starts full: showSingle uses tile 1 for a full heart, 2 for a half one and 0 for an empty
    // one.
    m_pHeart[k]->setTileIndex(1);
    m_pLifePanel->addChild(m_pHeart[k]);
  }
  m_pScoreLabel = label(24);
  // Anchored at its right edge, so added digits extend to the left and the last digit stays in
  // place.
  m_pScoreLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pScoreLabel->setPosition(152, 20);
  m_pScorePanel->addChild(m_pScoreLabel);
  m_pBestLabel = label(24, engine::Color3B(255, 255, 0));
  m_pBestLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pBestLabel->setPosition(152, 20);
  m_pBestPanel->addChild(m_pBestLabel);
}

void Ball3Hud::addComputerLabel(const std::string& text) {
  if (!m_pInfoPanel[1]) return;
  m_pComputerLabel = label(14);
  m_pComputerLabel->setString(text);
  m_pComputerLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pComputerLabel->setPosition(68, 55);
  labelfit::Box room;
  room.width = 160.0f;
  room.height = 30.0f;
  // Fitted only after the text is set, since the fit depends on how much room that text takes.
  labelfit::fitLabel(m_pComputerLabel, room);
  m_pInfoPanel[1]->addChild(m_pComputerLabel);
}

void Ball3Hud::showSingle(long long best, long long score, int chances) {
  if (m_pBestLabel) m_pBestLabel->setString(numberText(best));
  if (m_pScoreLabel) m_pScoreLabel->setString(numberText(score));
  for (int k = 0; k < 3; ++k) {
    if (!m_pHeart[k]) continue;
    // The count at which heart k is half full: 5, 3 and 1 for k = 0, 1 and 2. With 4 chances heart
    // 0 is empty (4 < 5) and the others are full; with 3, heart 1 drops to half. Six or more fill
    // all three, and 0 empties them.
    const int half = 5 - 2 * k;
    m_pHeart[k]->setTileIndex(chances > half ? 1 : (chances == half ? 2 : 0));
  }
}

// With 2 points left, icons 3 and 4 stay, as 2 > 1 and 2 > 0; 5 or more show all five, and 0 shows
// none.
void Ball3Hud::showPoints(int side, int pointsLeft, int frame) {
  for (int k = 0; k < 5; ++k) {
    CCTiledSprite* icon = m_pPointIcon[side][k];
    if (!icon) continue;
    icon->setTileIndex(frame);
    // The left-most icon goes first: icon k stays while more than 4 - k points are needed.
    icon->setVisible(pointsLeft > 4 - k);
  }
}

void Ball3Hud::showFlags() {
  for (engine::Sprite* f : m_pFlag) {
    // A country without a picture leaves its entry null.
    if (f) f->setVisible(true);
  }
}

void Ball3Hud::showWinLose(int side, int wins, int losses) {
  if (m_pWinLabel[side]) m_pWinLabel[side]->setString(intText(wins));
  if (m_pLoseLabel[side]) m_pLoseLabel[side]->setString(intText(losses));
}

void Ball3Hud::showClock(int side, float fraction) {
  // Kept even when no bar was built, so getGauge still gives the last fraction.
  m_fGauge[side] = fraction;
  if (engine::Sprite* bar = m_pTimeBar[side]) {
    const engine::Rect& r = bar->getTextureRect();
    // Cuts the picture instead of squeezing it: 0.5 shows the left 108 of 216 units. The fraction
    // is used unclamped, so it has to lie between 0 and 1.
    bar->setTextureRect(engine::Rect(r.origin.x, r.origin.y, fraction * kTimeBarWidth, r.size.height));
  }
}

}  // namespace vantelo
