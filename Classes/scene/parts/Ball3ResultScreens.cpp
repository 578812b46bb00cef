/*
 * Builds and drives two end-of-game layers: a game-over layer with a continue question, and a
 * result layer that shows either pictures or words. The calls have an order: createLayers makes
 * the empty layers, build fills them, and only then may showGameOver or showResult run, since they
 * use the member pointers without checks. Neither createLayers nor build hides a layer, so hide is
 * what puts both out of sight. Each show method touches only its own layer and may run again
 * without a hide between, because it stops the old actions and sets its state afresh.
 */
#include "scene/parts/Ball3ResultScreens.h"

#include "engine/actions/ActionInterval.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "scene/parts/ScenePieces.h"
#include "ui/CCTiledSprite.h"
#include "ui/LabelFit.h"

namespace vantelo {

namespace {

// The words of a result: large, across most of the screen, on two lines when they must.
constexpr const char* kWordsFont = engine::kDefaultFontName;
constexpr float kWordsSize = 44.0f;
constexpr float kWordsWidth = 380.0f;
constexpr float kWordsHeight = 150.0f;

}  // namespace

using scenepieces::button;
using scenepieces::dimmer;
using scenepieces::label;
using scenepieces::numberText;
using scenepieces::picture;
using scenepieces::pulse;

void Ball3ResultScreens::createLayers(engine::Node* parent) {
  m_pGameOverLayer = engine::Node::create();
  parent->addChild(m_pGameOverLayer);
  m_pResultLayer = engine::Node::create();
  parent->addChild(m_pResultLayer);
}

void Ball3ResultScreens::build(const Handlers& h) {
  m_pGameOverLayer->addChild(dimmer());
  m_pOverTitle = picture("game/text_game.png");
  m_pOverTitle->setPosition(240, 545);
  m_pGameOverLayer->addChild(m_pOverTitle);
  m_pOverText = picture("game/text_over.png");
  m_pOverText->setPosition(240, 460);
  m_pGameOverLayer->addChild(m_pOverText);
  m_pNewRecord = picture("game/text_new.png");
  m_pNewRecord->setPosition(240, 370);
  m_pGameOverLayer->addChild(m_pNewRecord);
  engine::Scale9Sprite* box =
      engine::Scale9Sprite::create("common/popup.png", engine::Rect(), engine::Rect(21, 21, 6, 6));
  // Without the popup picture a plain node takes its place, so the score box and the yes and no
  // buttons still have a parent of the same size and position.
  m_pContinuePopup = box ? static_cast<engine::Node*>(box) : engine::Node::create();
  m_pContinuePopup->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pContinuePopup->setContentSize(engine::Size(400, 300));
  m_pContinuePopup->setPosition(240, 200);
  m_pGameOverLayer->addChild(m_pContinuePopup);
  m_pContinueBox = picture("game/continue.png");
  // This position is in the popup's coordinates. The popup is 400 by 300 and centred on (240,
  // 200), so its lower left corner is at (40, 50) and the box lands on (240, 240) of the layer.
  m_pContinueBox->setPosition(200, 190);
  m_pContinuePopup->addChild(m_pContinueBox);
  m_pContinueScore = label(30);
  // Anchored at the right edge, so a longer number grows to the left and both scores stay aligned
  // at x 300.
  m_pContinueScore->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pContinueScore->setPosition(300, 59);
  m_pContinueBox->addChild(m_pContinueScore);
  m_pContinueBest = label(30, engine::Color3B(255, 255, 0));
  m_pContinueBest->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pContinueBest->setPosition(300, 18);
  m_pContinueBox->addChild(m_pContinueBest);
  m_pContinueNo = button("common/button_no.png", h.target, h.continueNo);
  m_pContinueNo->setPosition(110, 50);
  m_pContinuePopup->addChild(m_pContinueNo);
  m_pContinueYes = button("common/button_yes.png", h.target, h.continueYes);
  m_pContinueYes->setPosition(297, 50);
  m_pContinuePopup->addChild(m_pContinueYes);

  m_pResultLayer->addChild(dimmer());
  m_pResultWho = CCTiledSprite::create("game/text_1p.png", "game/text_2p.png", "game/text_you.png", nullptr);
  m_pResultWho->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pResultWho->setPosition(240, 515);
  m_pResultLayer->addChild(m_pResultWho);
  m_pResultWinLose = CCTiledSprite::create("game/text_win.png", "game/text_lose.png", nullptr);
  m_pResultWinLose->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pResultWinLose->setPosition(240, 430);
  m_pResultLayer->addChild(m_pResultWinLose);
  m_pResultWords = engine::Label::create("", kWordsFont, kWordsSize);
  m_pResultWords->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // A dark copy just below and to the right, drawn first: the words stand off the table.
  m_pResultShadow = engine::Label::create("", kWordsFont, kWordsSize);
  m_pResultShadow->setColor(engine::Color3B(0, 0, 0));
  m_pResultShadow->setOpacity(170);
  m_pResultShadow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // As a child of the words the shadow follows their scale, position and visibility, so the pulse
  // moves both together and hiding the words hides both.
  m_pResultWords->addChild(m_pResultShadow, -1);
  m_pResultWords->setPosition(240, 472);
  m_pResultWords->setVisible(false);
  m_pResultLayer->addChild(m_pResultWords);
  m_pResultMenu = button("common/bar_menu.png", h.target, h.resultMenu);
  m_pResultMenu->setPosition(240, 280);
  m_pResultLayer->addChild(m_pResultMenu);
  m_pResultRetry = button("common/bar_retry.png", h.target, h.resultRetry);
  m_pResultRetry->setPosition(240, 180);
  m_pResultLayer->addChild(m_pResultRetry);
  m_pShareButton = button("game/share.png", h.target, h.share);
  m_pShareButton->setPosition(400, 555);
  m_pShareButton->setVisible(false);
  m_pResultLayer->addChild(m_pShareButton);
}

void Ball3ResultScreens::hide() {
  m_pGameOverLayer->setVisible(false);
  m_pResultLayer->setVisible(false);
  m_bGameOverShown = false;
  m_nResultKind = -1;
}

void Ball3ResultScreens::showGameOver(long long best, long long score, bool newRecord) {
  m_pGameOverLayer->setVisible(true);
  m_pOverTitle->setVisible(true);
  m_pOverText->setVisible(true);
  m_bGameOverShown = true;
  m_pContinueBest->setString(numberText(best));
  m_pContinueScore->setString(numberText(score));
  // A blink switches visibility on and off, so it is stopped first; one left from an earlier game
  // over could otherwise undo the visibility set below.
  m_pNewRecord->stopAllActions();
  if (newRecord) {
    m_pNewRecord->setVisible(true);
    m_pNewRecord->runAction(engine::Blink::create(2.5f, 5));
  } else {
    m_pNewRecord->setVisible(false);
  }
  for (engine::Sprite* s : {m_pOverTitle, m_pOverText}) {
    s->stopAllActions();
    s->setScale(1.0f);
    s->runAction(engine::RepeatForever::create(pulse()));
  }
}

bool Ball3ResultScreens::showResult(int value, const std::string& words) {
  m_pResultLayer->setVisible(true);
  m_pShareButton->setVisible(false);
  // Values 0 and 1 pick the first or second player's picture, while 2 and 3 share the third one.
  // Only 3 picks the lose tile, so 1 reads as a win of the second player and 3 as a loss of the
  // local one.
  m_pResultWho->setTileIndex(value <= 1 ? value : 2);
  m_pResultWinLose->setTileIndex(value == 3 ? 1 : 0);
  const bool share = value <= 1;
  if (share) m_pShareButton->setVisible(true);
  const bool inWords = !words.empty();
  m_pResultWho->setVisible(!inWords);
  m_pResultWinLose->setVisible(!inWords);
  m_pResultWords->setVisible(inWords);
  // The pictures or the words may still be pulsing from the last result, so both are stopped
  // before one is chosen.
  m_pResultWinLose->stopAllActions();
  m_pResultWinLose->setScale(1.0f);
  m_pResultWords->stopAllActions();
  if (inWords) {
    // A win of the first player in gold, the other side's in white.
    m_pResultWords->setColor(value == 0 ? engine::Color3B(255, 214, 64) : engine::Color3B(235, 235, 235));
    // Each fit starts from the full size, so a size left by an earlier text does not carry over.
    m_pResultWords->setFontSize(kWordsSize);
    m_pResultWords->setString(words);
    labelfit::Box box;
    box.width = kWordsWidth;
    box.height = kWordsHeight;
    labelfit::fitLabel(m_pResultWords, box);
    // The shadow takes the font size and dimensions after the fit, so that its lines break where
    // those of the words do. The scale is not copied, because a child inherits it.
    m_pResultShadow->setFontSize(m_pResultWords->getFontSize());
    m_pResultShadow->setDimensions(m_pResultWords->getDimensions());
    m_pResultShadow->setString(words);
    const engine::Size& size = m_pResultWords->getContentSize();
    m_pResultShadow->setPosition(size.width * 0.5f + 2.0f, size.height * 0.5f - 2.0f);
    // The pulse swells from the fitted scale.
    const float base = m_pResultWords->getScale();
    // pulse() would end at scale 1 and lose the fit, so this cycle is built round base: a fitted
    // scale of 0.8 swells to 0.84 and returns to 0.8.
    m_pResultWords->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, base * 1.05f), engine::ScaleTo::create(0.5f, base))));
  } else {
    m_pResultWinLose->runAction(engine::RepeatForever::create(pulse()));
  }
  m_nResultKind = value;
  return share;
}

void Ball3ResultScreens::setRetryVisible(bool visible) { m_pResultRetry->setVisible(visible); }

}  // namespace vantelo
