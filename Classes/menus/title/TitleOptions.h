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
  // The help or the settings button (by sender): the box closes and the host opens its page.
  bool onClick_HostPage(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  // The notifications a host that has these pages listens for (the desktop host does).
  static constexpr const char* kHostHelp = "host.help";
  static constexpr const char* kHostSettings = "host.settings";

  engine::Scale9Sprite* getOptionPopup() const { return m_pOptionPopup; }
  CCTouchSprite* getOptionClose() const { return m_pOptionClose; }
  CCTouchSprite* getSoundOnButton() const { return m_pSoundOnButton; }
  CCTouchSprite* getSoundOffButton() const { return m_pSoundOffButton; }
  CCTouchSprite* getGdprButton() const { return m_pGdprButton; }
  CCTouchSprite* getHelpButton() const { return m_pHelpButton; }
  CCTouchSprite* getSettingsButton() const { return m_pSettingsButton; }

 private:
  // Whether a button of the box may act: the box open, the side menu closed and still.
  bool mayAct() const;
  // Shows the help and settings buttons when a host listens for them.
  void refreshHostButtons();

  TitleScene* m_pTitle;  // the owner
  engine::Scale9Sprite* m_pOptionPopup;
  CCTouchSprite* m_pOptionClose;
  CCTouchSprite* m_pSoundOnButton;
  CCTouchSprite* m_pSoundOffButton;
  CCTouchSprite* m_pGdprButton;
  CCTouchSprite* m_pHelpButton = nullptr;
  CCTouchSprite* m_pSettingsButton = nullptr;
  bool m_bOptionOpen;
};

}  // namespace vantelo
