#pragma once
// The pause overlay of the play scene: sound on or off, back to the menu, restart and continue.
// Built once by the scene and stacked modally on it for every pause. An online pause may last at
// most a fixed time; then the player leaves the match.
#include "engine/core/Scene.h"
#include "table/GameTypes.h"
#include "ui/CCPopLayer.h"
#include "ui/CCTouchSprite.h"
#include "ui/QdLayer.h"

namespace vantelo {

class Ball3PlayScene;

class Ball3PauseLayer : public QdLayer {
 public:
  static Ball3PauseLayer* create();
  // A scene holding one overlay, for a look at it on its own.
  static engine::Scene* scene();
  Ball3PauseLayer();
  ~Ball3PauseLayer() override;
  bool init() override;
  void keyBackClicked() override;

  bool OnClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool OnClick_Continue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

  // Leaves the pause.
  void OnClick_Hide_End();
  // "No" of the overlay's questions.
  void popCancel();
  // "Yes" of the restart question.
  void gameRetry();
  // "Yes" of the give-up question.
  void quitEnd();

  // Online: leave the match when the pause lasts `seconds`.
  void startOnlineLimit(float seconds);
  void pauseCheckTimer(float dt);

  // Shows the sound button of the stored setting.
  void refreshSoundButtons();

  CCTouchSprite* getSoundOnButton() const { return m_pSoundOnButton; }
  CCTouchSprite* getSoundOffButton() const { return m_pSoundOffButton; }
  CCTouchSprite* getMenuButton() const { return m_pMenuButton; }
  CCTouchSprite* getRetryButton() const { return m_pRetryButton; }
  CCTouchSprite* getContinueButton() const { return m_pContinueButton; }
  // The scene the overlay pauses (not owned; null once it goes).
  Ball3PlayScene* getPlayScene() const { return m_pPlayScene; }
  void setPlayScene(Ball3PlayScene* scene) { m_pPlayScene = scene; }

 private:
  using QdLayer::init;

  CCTouchSprite* m_pSoundOnButton;
  CCTouchSprite* m_pSoundOffButton;
  CCTouchSprite* m_pMenuButton;
  CCTouchSprite* m_pRetryButton;
  CCTouchSprite* m_pContinueButton;
  Ball3PlayScene* m_pPlayScene;  // not owned
  class Ball3SceneAppLink* sceneLink() const;
  void click();
  GameMode mode() const;
  void ask(const char* messageKey, engine::Ref* yesTarget, SEL_PopCallFunc yes);
};

}  // namespace vantelo
