#pragma once
// The terms-agreement screen of Korean-language devices: the service terms and the
// personal-information terms, each in a scrolling box with a check box below it. Ticking both
// accepts the terms for good and leads on to the consent screen or the logo.
#include <string>

#include "app/LaunchScene.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/io/Dictionary.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/ScrollView.h"
#include "engine/render/Sprite.h"
#include "ui/CCTouchSprite.h"

namespace vantelo {

class AgreeScene : public LaunchSceneLayer {
 public:
  static engine::Scene* scene();
  static AgreeScene* create();

  AgreeScene();
  ~AgreeScene() override;
  bool init() override;

  bool onClick_Agree(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  bool onClick_Agree2(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
  void agreeEndTime(float dt);
  void keyBackClicked() override;

  // The texts of one box: entries first..last of the terms stacked into the scroll view, the
  // first entry at the top, and scrolled to it.
  void fillTerms(engine::ScrollView* view, int first, int last);

  bool isServiceAgreed() const { return m_bServiceAgreed; }
  bool isPrivacyAgreed() const { return m_bPrivacyAgreed; }
  engine::Node* getServiceBox() const { return m_pServiceBox; }
  engine::Node* getPrivacyBox() const { return m_pPrivacyBox; }
  engine::ScrollView* getServiceView() const { return m_pServiceView; }
  engine::ScrollView* getPrivacyView() const { return m_pPrivacyView; }
  CCTouchSprite* getServiceCheckBtn() const { return m_pServiceCheckBtn; }
  CCTouchSprite* getPrivacyCheckBtn() const { return m_pPrivacyCheckBtn; }
  // The tick marks of the two boxes, shown while the box is ticked.
  engine::Sprite* getServiceCheck() const { return m_pServiceCheck; }
  engine::Sprite* getPrivacyCheck() const { return m_pPrivacyCheck; }

 private:
  engine::RefPtr<engine::Dictionary> m_pAgreeDict;  // key -> line of the terms
  bool m_bServiceAgreed;
  bool m_bPrivacyAgreed;
  engine::Node* m_pServiceBox;  // the framed box (a nine-slice picture when it loads)
  engine::Node* m_pPrivacyBox;
  engine::ScrollView* m_pServiceView;
  engine::ScrollView* m_pPrivacyView;
  CCTouchSprite* m_pServiceCheckBtn;
  CCTouchSprite* m_pPrivacyCheckBtn;
  engine::Sprite* m_pServiceCheck;
  engine::Sprite* m_pPrivacyCheck;

  engine::Node* addTermsBox(const engine::Vec2& centre, int first, int last, engine::ScrollView** view,
                            CCTouchSprite** button, engine::Sprite** check, SEL_ClickHandler handler);
  bool toggle(tagCLICK_EVENT_ID phase, bool inside, bool* flag, engine::Sprite* check);
};

}  // namespace vantelo
