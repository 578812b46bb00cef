// The play scene with the real application manager behind it: registered as a listener and as the
// main layer while shown, holding the manager's event queue while paused.
#include <algorithm>

#include "SceneTestSupport.h"
#include "app/AppManager.h"

namespace scenetest {
namespace {

using vantelo::AppManager;

TEST_F(SceneTest, WhileShownTheSceneListensAndHoldsTheEventQueueWhilePaused) {
  AppManager* app = AppManager::sharedAppManager();
  ASSERT_NE(app, nullptr);
  vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
  def.mode = vantelo::GAMEMODE_TWO_PLAYERS;
  engine::Scene* shown = Ball3PlayScene::scene(def);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->getChildrenCount(), 1u);
  auto* layer = dynamic_cast<Ball3PlayScene*>(shown->getChildren().front());
  ASSERT_NE(layer, nullptr);
  engine::Director::getInstance()->replaceScene(shown);
  frames(2);
  EXPECT_TRUE(app->isPlayShown());
  EXPECT_EQ(app->getMainLayer(), layer);
  const std::vector<QdPlayGameListener*>& listeners = *app->getQdPlayGameListener();
  EXPECT_NE(std::find(listeners.begin(), listeners.end(), layer), listeners.end());
  Ball3GameManager* game = layer->getGameManager();
  ASSERT_TRUE(runUntil([game] { return game->getState() == vantelo::GAMEST_AIM; }));

  // A pause holds the manager's event queue; continuing releases it.
  layer->setPaues(true);
  EXPECT_TRUE(app->isMessageHold());
  layer->getPauseLayer()->OnClick_Hide_End();
  EXPECT_FALSE(app->isMessageHold());

  // An in-game message handed to every listener, as the manager's dispatch does, reaches the game.
  for (QdPlayGameListener* l : listeners) l->onMessage("{\"command\":\"msg_main_giveup\"}");
  EXPECT_EQ(game->getState(), vantelo::GAMEST_RESULT);
  EXPECT_EQ(layer->getResultKind(), 0) << "the first player wins";

  // Leaving: no listener, no main layer, not shown; the host is asked for an interstitial.
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  frames(2);
  EXPECT_FALSE(app->isPlayShown());
  EXPECT_EQ(app->getMainLayer(), nullptr);
  EXPECT_EQ(std::find(listeners.begin(), listeners.end(), layer), listeners.end());
  EXPECT_EQ(host.countOf("showFullAd"), 1u);
}

// Closing the window during an online game: the launch's teardown purges the manager before the
// scene goes. The game is lost, once, and the loss is in the save file the next start reads.
TEST_F(SceneTest, AnOnlineGameRunningWhenTheApplicationIsTornDownIsLostOnceAndSaved) {
  AppManager* app = AppManager::sharedAppManager();
  ASSERT_NE(app, nullptr);
  vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
  def.mode = vantelo::GAMEMODE_ONLINE;
  def.kind = vantelo::GAMEKIND_3BALL;
  engine::Scene* shown = Ball3PlayScene::scene(def);
  ASSERT_NE(shown, nullptr);
  auto* layer = dynamic_cast<Ball3PlayScene*>(shown->getChildren().front());
  ASSERT_NE(layer, nullptr);
  engine::Director::getInstance()->replaceScene(shown);
  frames(2);
  Ball3GameManager* game = layer->getGameManager();
  layer->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
  ASSERT_TRUE(runUntil([game] { return game->getState() == vantelo::GAMEST_START_EFFECT; }));
  ASSERT_TRUE(game->isPlaying());
  ASSERT_EQ(app->getSaveData()->getLose3(), 0);

  AppManager::purgeSharedAppManager();  // the teardown, the scene still on screen
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  frames(2);  // the scene goes after the manager
  AppManager::resetSharedAppManagerForNewRun();

  AppManager* next = AppManager::sharedAppManager();  // the next start reads the save file
  EXPECT_EQ(next->getSaveData()->getLose3(), 1);
  EXPECT_EQ(next->getSaveData()->getLose4(), 0);
  EXPECT_EQ(next->getMyInfo()->getLose3(), 1);
}

// The scene goes while the application lives on (another screen replaces it without the give-up
// question, or the host ends the game): the running online game is lost all the same, once.
TEST_F(SceneTest, AnOnlineSceneReplacedMidGameCountsTheLossOnce) {
  AppManager* app = AppManager::sharedAppManager();
  vantelo::Ball3PlaySceneDef def = vantelo::defaultPlaySceneDef();
  def.mode = vantelo::GAMEMODE_ONLINE;
  engine::Scene* shown = Ball3PlayScene::scene(def);
  ASSERT_NE(shown, nullptr);
  auto* layer = dynamic_cast<Ball3PlayScene*>(shown->getChildren().front());
  engine::Director::getInstance()->replaceScene(shown);
  frames(2);
  Ball3GameManager* game = layer->getGameManager();
  layer->onMessage("{\"command\":\"msg_main_init\",\"x\":5.5,\"y\":6.5}");
  ASSERT_TRUE(runUntil([game] { return game->getState() == vantelo::GAMEST_START_EFFECT; }));
  ASSERT_TRUE(game->isPlaying());

  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  frames(2);
  EXPECT_EQ(app->getSaveData()->getLose4(), 1);
  EXPECT_EQ(app->getMyInfo()->getLose4(), 1);
  AppManager::purgeSharedAppManager();  // nothing more at the teardown
  AppManager::resetSharedAppManagerForNewRun();
  EXPECT_EQ(AppManager::sharedAppManager()->getSaveData()->getLose4(), 1);
}

}  // namespace
}  // namespace scenetest
