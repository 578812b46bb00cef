#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

// Shows one picture out of a list (a strip of states such as an indicator or a digit).
class CCTiledSprite : public engine::Sprite {
 public:
  // Picture file names, ended by a null entry. Each whole picture becomes one frame.
  static CCTiledSprite* create(const char* firstFile, ...);
  static CCTiledSprite* createWithFiles(const std::vector<std::string>& files);

  CCTiledSprite();
  ~CCTiledSprite() override;
  bool init() override;

  void addFrame(engine::SpriteFrame* frame);
  // An index outside the list shows the first frame.
  void setTileIndex(int index);
  int getTileIndex() const { return m_nTileIndex; }
  int getTileCount() const { return m_nTileCount; }
  engine::SpriteFrame* getFrame(int index) const;
  engine::Rect rect();

 private:
  std::vector<engine::SpriteFrame*>* m_pFrames;  // retained
  int m_nTileIndex;
  int m_nTileCount;
};
