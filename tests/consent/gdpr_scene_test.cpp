// The privacy-consent screen: its popup and the three ways out of it.
#include <gtest/gtest.h>

#include <string>

#include "ConsentTestEnv.h"
#include "app/GdprPopLayer.h"
#include "engine/actions/TransitionScene.h"
#include "launch/GdprScene.h"

namespace {

using consenttest::ConsentTest;
using vantelo::GdprManager;
using vantelo::GdprPopLayer;
using vantelo::GdprScene;

// Brings up the consent screen and picks its popup off the layer stack. start() returns the scene,
// while the popup is found separately, so tests check both pointers before using them.
class GdprSceneTest : public ConsentTest {
 protected:
  // A first launch in Germany: consent is due.
  GdprScene* start() {
    m_host.setCountry("de");
    beginRun();
    // Runs before the scene is made, in the order of a launch, and confirms that this country
    // makes consent due.
    EXPECT_TRUE(GdprManager::getInstance()->checkGdprOn());
    run(GdprScene::scene());
    m_pScene = dynamic_cast<GdprScene*>(runningLayer());
    EXPECT_NE(m_pScene, nullptr);
    // front() below needs an entry, so a missing scene or an unexpected number of layers returns
    // early.
    if (!m_pScene || m_pScene->getLayerList()->size() != 1) return m_pScene;
    m_pPopup = dynamic_cast<GdprPopLayer*>(m_pScene->getLayerList()->front()->layer);
    return m_pScene;
  }

  GdprScene* m_pScene = nullptr;
  GdprPopLayer* m_pPopup = nullptr;
};

TEST_F(GdprSceneTest, TheConsentPopupCoversAnEmptyPage) {
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(m_pScene->getName(), "GdprScene");
  EXPECT_TRUE(m_pScene->isKeypadEnabled());
  EXPECT_TRUE(m_pScene->isActive());
  EXPECT_EQ(vantelo::AppManager::sharedAppManager()->getMainLayer(), m_pScene);

  ASSERT_NE(m_pPopup, nullptr);
  EXPECT_TRUE(m_pScene->getLayerList()->front()->modal);
  EXPECT_FALSE(m_pScene->isTouchEnabled());  // the popup takes the input
  EXPECT_TRUE(m_pPopup->isTouchEnabled());
  EXPECT_EQ(m_pPopup->getBoard()->getPosition(), engine::Vec2(240, 400));
  EXPECT_FALSE(m_pPopup->getCloseBtn()->isVisible());

  // The page under the popup: a blank 480 x 800 sprite in the middle.
  engine::Sprite* page = nullptr;
  // The popup is a child of the scene too, so it is skipped; what remains is the page.
  for (engine::Node* n : m_pScene->getChildren())
    if (n != m_pPopup) page = dynamic_cast<engine::Sprite*>(n);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getContentSize(), engine::Size(480, 800));
  EXPECT_EQ(page->getPosition(), engine::Vec2(240, 400));
  // Without a texture the page is a plain area of colour and needs no picture file.
  EXPECT_EQ(page->getTexture(), nullptr);

  // Pictures and buttons on the panel, by their size (every picture differs) and place.
  struct Expect {
    engine::Size size;
    engine::Vec2 at;
  } expected[] = {
      {{340, 50}, {215, 412}},   // title_gdpr
      {{400, 180}, {225, 280}},  // content_gdpr
      {{120, 30}, {380, 185}},   // learnmore
      {{260, 60}, {225, 88}},    // bt_agree_a
  };
  for (const Expect& e : expected) {
    bool found = false;
    for (engine::Node* n : m_pPopup->getBoard()->getChildren())
      found = found || (n->getContentSize() == e.size && n->getPosition() == e.at && n->isVisible());
    EXPECT_TRUE(found) << e.at.x << "," << e.at.y;
  }
  EXPECT_EQ(m_pPopup->getExtraTarget(), m_pScene);
  EXPECT_EQ(m_pPopup->getOkTarget(), m_pScene);
  EXPECT_EQ(m_pPopup->getHideTarget(), m_pScene);
  // With no "no" slot filled, the back key reaches the hide slot, whose target is the scene.
  EXPECT_EQ(m_pPopup->getYesCallBack(), nullptr);
  EXPECT_EQ(m_pPopup->getNoCallBack(), nullptr);
}

TEST_F(GdprSceneTest, AgreeingStoresConsentAndFadesToTheLogo) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(m_pPopup, nullptr);
  EXPECT_FALSE(GdprManager::getInstance()->getGdprAgree());
  tap(engine::Vec2(240, 170 + 88));  // the agree button: panel origin (15, 170) + (225, 88)

  GdprManager* gdpr = GdprManager::getInstance();
  EXPECT_TRUE(gdpr->getGdprAgree());
  // Agreeing turns the check off, so consent is no longer due.
  EXPECT_FALSE(gdpr->getGdprCheckOn());
  EXPECT_TRUE(gdpr->getConsentApplies());
  EXPECT_TRUE(storedBool("GDPR_AGREE", false));
  // The fallback is the opposite of what is expected, which shows that the value was really
  // stored.
  EXPECT_FALSE(storedBool("GDPR_CHECK_ON", true));
  EXPECT_EQ(playedCount("btn_click.wav"), 1);
  EXPECT_TRUE(m_pScene->getLayerList()->empty());

  auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->getDuration(), 0.1f);
  // Eight frames have to outlast the 0.1 s fade, after which the logo is the running screen.
  frames(8);
  EXPECT_EQ(runningName(), "Logo");
  EXPECT_FALSE(director()->isEnded());
}

TEST_F(GdprSceneTest, LearnMoreOpensThePrivacyPageAndKeepsThePopup) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(m_pPopup, nullptr);
  // The page's address is a setting.
  engine::UserDefault::getInstance()->setStringForKey("gdpr_detail_url", "https://example.test/privacy");
  tap(engine::Vec2(15 + 380, 170 + 185));
  // The second tap shows that the popup still answers after the first.
  tap(engine::Vec2(15 + 380, 170 + 185));
  const auto opened = m_host.callsTo("gdpr_openUrl");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].args[0], "https://example.test/privacy");
  EXPECT_FALSE(m_pPopup->isClosed());
  EXPECT_TRUE(onStack(m_pScene, m_pPopup));
  EXPECT_FALSE(GdprManager::getInstance()->getGdprAgree());
  // Leaves time for a change of screen to show up; there must be none.
  seconds(0.5f);
  EXPECT_EQ(runningName(), "GdprScene");
}

TEST_F(GdprSceneTest, BackKeyRefusesAndEndsTheApplication) {
  // With the popup up, and on the bare screen once the popup is gone.
  for (bool popupUp : {true, false}) {
    SCOPED_TRACE(popupUp);
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(m_pPopup, nullptr);
    if (!popupUp) {
      m_pScene->removeLayer(m_pPopup);
      // Taking the modal popup off gives the input back to the scene, which the second round needs
      // for the key to arrive.
      ASSERT_TRUE(m_pScene->isTouchEnabled());
    }
    backKey();
    EXPECT_TRUE(director()->isEnded());
    EXPECT_FALSE(GdprManager::getInstance()->getGdprAgree());
    EXPECT_TRUE(GdprManager::getInstance()->getGdprCheckOn());  // asked again next launch
    // Ends this run, so the next round starts with an application that has not ended.
    endRun();
  }
}

}  // namespace
