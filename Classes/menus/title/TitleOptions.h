#pragma once
// The title's options box: sound on or off, the privacy-consent withdrawal where consent applies,
// and the version.
#include "ui/CCTouchSprite.h"

namespace engine {
class Scale9Sprite;
}  // namespace engine

namespace vantelo {

class TitleScene;

class TitleOptions {
 public:
  explicit TitleOptions(TitleScene* title);
  // Builds the box on the title (after the choice box), its sound buttons from the stored setting;
  // false when a picture is missing.
  bool init();

  void show();
  void hide();
  bool isOpen() const { return m_bOptionOpen; }

  bool onClick_Exit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Gdpr(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  engine::Scale9Sprite* getOptionPopup() const { return m_pOptionPopup; }
  CCTouchSprite* getOptionClose() const { return m_pOptionClose; }
  CCTouchSprite* getSoundOnButton() const { return m_pSoundOnButton; }
  CCTouchSprite* getSoundOffButton() const { return m_pSoundOffButton; }
  CCTouchSprite* getGdprButton() const { return m_pGdprButton; }

 private:
  // Whether a button of the box may act: the box open, the side menu closed and still.
  bool mayAct() const;

  TitleScene* m_pTitle;  // the owner
  engine::Scale9Sprite* m_pOptionPopup;
  CCTouchSprite* m_pOptionClose;
  CCTouchSprite* m_pSoundOnButton;
  CCTouchSprite* m_pSoundOffButton;
  CCTouchSprite* m_pGdprButton;
  bool m_bOptionOpen;
};

}  // namespace vantelo
