/*
 * Builds the words for a start and a foul over a dark cover and switches between them. build has
 * to run first, since both show methods work on the sprites it stores. Each show method hides what
 * the other one shows, so they can follow one another in either order.
 */
#include "scene/parts/Ball3Announcements.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/Sprite.h"
#include "scene/parts/ScenePieces.h"

namespace vantelo {

using scenepieces::dimmer;
using scenepieces::picture;

void Ball3Announcements::build(engine::Node* layer) {
  layer->addChild(dimmer());
  m_pTextGame = picture("game/text_game.png");
  m_pTextGame->setPosition(240, 515);
  layer->addChild(m_pTextGame);
  m_pTextStart = picture("game/text_start.png");
  m_pTextStart->setPosition(240, 430);
  layer->addChild(m_pTextStart);
  m_pTextFoul = picture("game/text_foul.png");
  m_pTextFoul->setPosition(206, 360);
  layer->addChild(m_pTextFoul);
}

void Ball3Announcements::showStart() {
  const struct {
    engine::Sprite* text;
    engine::Vec2 from;
    engine::Vec2 to;
  } words[2] = {{m_pTextGame, engine::Vec2(240, 515), engine::Vec2(40, 515)},
                {m_pTextStart, engine::Vec2(240, 430), engine::Vec2(440, 430)}};
  for (const auto& w : words) {
    // A start shown again in mid-flight would otherwise leave two sequences moving the same word.
    w.text->stopAllActions();
    w.text->setOpacity(255);
    w.text->setVisible(true);
    w.text->setPosition(w.from);
    // Three blinks in 0.9 s, then 200 units outwards in 0.5 s: hidden after about 1.42 s.
    w.text->runAction(engine::Sequence::create(engine::Blink::create(0.9f, 3), engine::DelayTime::create(0.01f),
                                               engine::MoveTo::create(0.5f, w.to), engine::DelayTime::create(0.01f),
                                               engine::Hide::create()));
  }
  m_pTextFoul->setVisible(false);
}

void Ball3Announcements::showFoul() {
  for (engine::Sprite* word : {m_pTextGame, m_pTextStart}) {
    if (!word) continue;
    // Stopped before hiding, because a running Blink would turn the word visible again.
    word->stopAllActions();
    word->setVisible(false);
  }
  m_pTextFoul->setVisible(true);
}

}  // namespace vantelo
