// The play scene's replay buttons: "replay" and "replay_half" on the bottom rail of the table,
// shown whenever the controller can play the last shot again, hidden while it does.
#include <string>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/Ball3GameAppLink.h"
#include "match/Ball3GameManager.h"
#include "scene/Ball3PlayScene.h"

namespace vantelo {

namespace {

constexpr float kButtonWidth = 104.0f;
constexpr float kButtonHeight = 26.0f;
// On the bottom rail, below the cushion, clear of the buttons of the right-hand column.
constexpr float kRailY = 23.0f;
constexpr float kReplayX = 148.0f;
constexpr float kReplayHalfX = 264.0f;

// A dark pill with the text of a key, fitted to the button.
engine::Node* replayFace(const std::string& text, const engine::Color3B& colour) {
  engine::Sprite* face = engine::Sprite::create();
  face->setTextureRect(engine::Rect(0, 0, kButtonWidth, kButtonHeight));
  face->setColor(colour);
  face->setOpacity(220);
  engine::Label* caption = engine::Label::create(text, engine::kDefaultFontName, 14.0f);
  if (caption) {
    caption->setColor(engine::Color3B(255, 255, 255));
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(kButtonWidth * 0.5f, kButtonHeight * 0.5f);
    const float room = kButtonWidth - 10.0f;
    const float width = caption->getContentSize().width;
    if (width > room) caption->setScale(room / width);
    face->addChild(caption, 1);
  }
  return face;
}

CCTouchSprite* replayButton(const std::string& text, engine::Ref* target, SEL_ClickHandler callback) {
  CCTouchSprite* b = new CCTouchSprite();
  if (!b->initWithNormalSprite(replayFace(text, engine::Color3B(22, 46, 36)),
                               replayFace(text, engine::Color3B(60, 110, 84)), nullptr, target, callback)) {
    delete b;
    return nullptr;
  }
  b->autorelease();
  b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  b->setVisible(false);
  return b;
}

}  // namespace

void Ball3PlayScene::buildReplayButtons() {
  m_pReplayButton = replayButton(m_pAppLink->getString("replay"), this, click_selector(Ball3PlayScene::onClick_Replay));
  m_pReplayHalfButton =
      replayButton(m_pAppLink->getString("replay_half"), this, click_selector(Ball3PlayScene::onClick_ReplayHalf));
  if (m_pReplayButton) {
    m_pReplayButton->setPosition(kReplayX, kRailY);
    m_layers[5]->addChild(m_pReplayButton);
  }
  if (m_pReplayHalfButton) {
    m_pReplayHalfButton->setPosition(kReplayHalfX, kRailY);
    m_layers[5]->addChild(m_pReplayHalfButton);
  }
}

void Ball3PlayScene::updateReplayButtons() {
  const bool offered = m_pGameManager && !m_bLeaving && m_pGameManager->canReplay();
  if (m_pReplayButton) m_pReplayButton->setVisible(offered);
  if (m_pReplayHalfButton) m_pReplayHalfButton->setVisible(offered);
}

bool Ball3PlayScene::replayClicked(tagCLICK_EVENT_ID phase, bool inside, bool halfSpeed) {
  bool claim;
  if (!ownButtonGuard(phase, inside, &claim)) return claim;
  if (!m_pGameManager || !m_pGameManager->canReplay()) return true;
  m_pAppLink->playSound("BTN_CLICK");
  m_pGameManager->startReplay(halfSpeed);
  updateReplayButtons();
  return true;
}

bool Ball3PlayScene::onClick_Replay(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return replayClicked(phase, inside, false);
}

bool Ball3PlayScene::onClick_ReplayHalf(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside) {
  return replayClicked(phase, inside, true);
}

}  // namespace vantelo
