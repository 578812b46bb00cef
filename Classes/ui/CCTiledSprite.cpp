/*
 * Holds a list of retained frames and displays one of them at a time. The create functions turn
 * each file that loads into a full-size frame, then select frame 0; setTileIndex later swaps the
 * displayed frame. Frames must be added before an index can take effect.
 */
#include "ui/CCTiledSprite.h"

#include <cstdarg>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

CCTiledSprite* CCTiledSprite::create(const char* firstFile, ...) {
  std::vector<std::string> files;
  va_list args;
  va_start(args, firstFile);
  for (const char* file = firstFile; file; file = va_arg(args, const char*)) files.push_back(file);
  va_end(args);
  return createWithFiles(files);
}

CCTiledSprite* CCTiledSprite::createWithFiles(const std::vector<std::string>& files) {
  CCTiledSprite* sprite = new CCTiledSprite();
  if (!sprite->init()) {
    delete sprite;
    return nullptr;
  }
  for (const std::string& file : files) {
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
    // A file that fails to load leaves no gap: with b missing from a, b, c, picture c gets index
    // 1.
    if (!texture) continue;
    const engine::Size size = texture->getContentSize();
    sprite->addFrame(engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height)));
  }
  sprite->setTileIndex(0);
  sprite->autorelease();
  return sprite;
}

CCTiledSprite::CCTiledSprite() : m_pFrames(new std::vector<engine::SpriteFrame*>()), m_nTileIndex(0), m_nTileCount(0) {}

CCTiledSprite::~CCTiledSprite() {
  for (engine::SpriteFrame* frame : *m_pFrames) frame->release();
  m_pFrames->clear();
  delete m_pFrames;
  m_pFrames = nullptr;
}

bool CCTiledSprite::init() { return engine::Sprite::init(); }

void CCTiledSprite::addFrame(engine::SpriteFrame* frame) {
  if (!frame) return;
  frame->retain();
  m_pFrames->push_back(frame);
  m_nTileCount = static_cast<int>(m_pFrames->size());
}

void CCTiledSprite::setTileIndex(int index) {
  if (m_nTileCount <= 0) return;
  // With three frames, 3 and -1 both become 0; the stored index is the corrected one.
  if (index < 0 || index >= m_nTileCount) index = 0;
  m_nTileIndex = index;
  setDisplayFrame((*m_pFrames)[index]);
}

engine::SpriteFrame* CCTiledSprite::getFrame(int index) const {
  if (index < 0 || index >= m_nTileCount) return nullptr;
  return (*m_pFrames)[index];
}

// Centred on the origin whatever the anchor: 40 by 20 gives (-20, -10, 40, 20).
engine::Rect CCTiledSprite::rect() {
  const engine::Size& size = getContentSize();
  return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}
