/*
 * Holds a list of retained sprite frames with their timing and plays it on a sprite.
 * Animate::create turns the animation's duration times its loop count into the length of one
 * interval action, whose progress from 0 to 1 update maps to a frame index. startWithTarget resets
 * that playback state and, if asked, remembers the sprite's current frame for stop to put back.
 */
#include "engine/actions/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Animation* Animation::create() { return createRef<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  Animation* a = create();
  for (SpriteFrame* f : frames) a->addSpriteFrame(f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

Animation::~Animation() {
  for (SpriteFrame* f : m_frames) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  frame->retain();
  m_frames.push_back(frame);
}

bool Animation::addSpriteFrameWithFileName(const std::string& filename) {
  SpriteFrame* f = SpriteFrame::create(filename);
  if (!f) return false;
  addSpriteFrame(f);
  return true;
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  Animate* a = new Animate();
  a->m_pAnimation = animation;
  a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
  a->autorelease();
  return a;
}

Animate::~Animate() = default;

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 matches no index, so the first update sets a frame even when it is frame 0.
  m_nLastFrame = -1;
  m_pOriginal.reset();
  if (m_pAnimation->getRestoreOriginalFrame())
    if (Sprite* s = dynamic_cast<Sprite*>(target)) m_pOriginal = s->displayFrame();
}

void Animate::update(float t) {
  Sprite* s = dynamic_cast<Sprite*>(m_pTarget);
  const auto& frames = m_pAnimation->getFrames();
  if (!s || frames.empty()) return;
  const unsigned loops = m_pAnimation->getLoops();
  // Position inside the current pass.
  float u = t >= 1.0f ? 1.0f : std::fmod(t * static_cast<float>(loops), 1.0f);
  const int n = static_cast<int>(frames.size());
  // With 2 loops and 4 frames, t = 0.625 gives fmod(1.25, 1) = 0.25, so index 1. At t = 1 fmod
  // would wrap to 0 and show the first frame; u = 1 gives 4 instead, clamped to the last index, 3.
  const int index = std::min(n - 1, static_cast<int>(u * static_cast<float>(n)));
  if (index == m_nLastFrame && t < 1.0f) return;
  m_nLastFrame = index;
  s->setDisplayFrame(frames[static_cast<size_t>(index)]);
}

void Animate::stop() {
  if (m_pOriginal)
    if (Sprite* s = dynamic_cast<Sprite*>(m_pTarget)) s->setDisplayFrame(m_pOriginal);
  ActionInterval::stop();
}

}  // namespace engine
