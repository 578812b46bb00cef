// The way in, headless in virtual time: the logo's flow, the promotion pages, the title's mode
// buttons, boxes and questions, the online match start, and the consent button.
#include <gtest/gtest.h>

#include "TitleTestEnv.h"
#include "app/CrossManager.h"
#include "app/GdprManager.h"
#include "app/MoreManager.h"
#include "engine/actions/TransitionScene.h"
#include "launch/GdprScene.h"
#include "match/Ball3AutoPlayer.h"
#include "match/Ball3GameManager.h"
#include "menus/Logo.h"
#include "menus/MoreGame.h"
#include "menus/MoreScene.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/entry/NativeEntry.h"
#include "scene/Ball3PlayScene.h"

namespace {

using titletest::TitleTest;
using vantelo::Ball3PlayScene;
using vantelo::TitleScene;

// An invitation wins over everything and leads to the title, as does an empty promotion list. With
// a list, launch 4 goes to MoreGame and launch 5 to MoreScene, which pins the border between the
// two pages.
TEST_F(TitleTest, TheLogoLeadsOnAfterThreeSecondsByLaunchCountInvitationAndPromotions) {
  struct Case {
    int plays;
    bool invited;
    bool moreList;
    const char* next;
  } cases[] = {
      {1, false, false, "TitleScene"}, {4, false, true, "MoreGame"},   {5, false, false, "TitleScene"},
      {5, false, true, "MoreScene"},   {1, true, false, "TitleScene"}, {9, true, true, "TitleScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plays " << c.plays << " invited " << c.invited << " list " << c.moreList);
    beginRun(c.plays);
    // Set after beginRun, which starts with fresh managers, and before the logo runs, so the list
    // is there when the logo decides.
    if (c.moreList) vantelo::MoreManager::getInstance()->setMoreList({{"Other", "com.example.other"}});
    app()->setLoginInvited(c.invited);
    run(vantelo::Logo::scene());
    // Touching the page does nothing and does not hurry it.
    seconds(1.0f);
    tap(engine::Vec2(240, 400));
    // The frames so far are 1 from run, 60, 1 from the tap and now 114, 176 in all and just short
    // of the 180 that make three seconds.
    seconds(1.9f);
    EXPECT_EQ(runningName(), "Logo");
    // Twelve more frames make 188, past the three seconds, so the logo has begun to leave; the
    // wait that follows covers the transition.
    seconds(0.2f);
    seconds(1.2f);  // the longest transition
    EXPECT_EQ(runningName(), c.next);
  }
}

// Covers both promotion pages: passed through when there is nothing to promote, left by the start
// button, and left without a touch when an invitation arrives.
TEST_F(TitleTest, MoreGameStartsTheGameOrTheMorePageAndLeavesOnAnInvitation) {
  // Without a promotion configured neither page stops the player: each leads on to the title.
  for (bool more : {false, true}) {
    SCOPED_TRACE(more ? "MoreScene" : "MoreGame");
    beginRun(1);
    run(more ? vantelo::MoreScene::scene() : vantelo::MoreGame::scene());
    // No tap is made here: the page has to move on by itself, and 36 frames leave room for a
    // half-second slide of 30.
    seconds(0.6f);
    EXPECT_EQ(runningName(), "TitleScene");
  }

  beginRun(1);
  // A list that is not empty keeps the page from leading straight on. Its contents do not become
  // the page's buttons, which are compared with localList below.
  vantelo::MoreManager::getInstance()->setMoreList(
      {{"Other", "com.example.other"}, {"Another", "com.example.another"}});
  run(vantelo::MoreGame::scene());
  auto* page = dynamic_cast<vantelo::MoreGame*>(runningLayer());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getEntryButtons().size(), vantelo::MoreGame::localList().size());
  tap(page->getEntryButtons()[0]);
  ASSERT_EQ(m_host.countOf("goMarketApp"), 1u);
  // The store id is the second argument of the host call.
  EXPECT_EQ(m_host.callsTo("goMarketApp")[0].args[1], vantelo::MoreGame::localList()[0].m_strStoreId);
  tap(page->getStartButton());
  // Straight after the tap the running scene is the transition, which is the moment to check its
  // kind and length.
  auto* slide = dynamic_cast<engine::TransitionSlideInR*>(director()->getRunningScene());
  ASSERT_NE(slide, nullptr);
  EXPECT_FLOAT_EQ(slide->getDuration(), 0.5f);
  seconds(0.6f);
  EXPECT_EQ(runningName(), "TitleScene");

  // From the second launch on, with a list to show, the start button leads to the more page.
  beginRun(2);
  vantelo::MoreManager::getInstance()->setMoreList({{"Other", "com.example.other"}});
  run(vantelo::MoreGame::scene());
  tap(dynamic_cast<vantelo::MoreGame*>(runningLayer())->getStartButton());
  seconds(0.6f);
  ASSERT_EQ(runningName(), "MoreScene");
  tap(dynamic_cast<vantelo::MoreScene*>(runningLayer())->getStartButton());
  seconds(0.6f);
  EXPECT_EQ(runningName(), "TitleScene");

  // First launch again, with a list, so the page stays and waits for the player.
  beginRun(1);
  vantelo::MoreManager::getInstance()->setMoreList({{"Other", "com.example.other"}});
  run(vantelo::MoreGame::scene());
  seconds(0.5f);
  EXPECT_EQ(runningName(), "MoreGame");
  // The invitation comes while the page is already showing. Nothing is tapped afterwards, so the
  // page must notice the flag itself.
  app()->setLoginInvited(true);
  seconds(0.8f);
  EXPECT_EQ(runningName(), "TitleScene");
}

// Walks the four pairs of mode and kind from the title's button through the choice box to the play
// scene, checking the definition handed over on the way.
TEST_F(TitleTest, EveryLocalModeButtonStartsItsGame) {
  struct Case {
    const char* mode;
    bool threeBall;
    vantelo::GameMode gamemode;
    vantelo::GameKind gamekind;
  } cases[] = {{"single", true, vantelo::GAMEMODE_SINGLE, vantelo::GAMEKIND_3BALL},
               {"single", false, vantelo::GAMEMODE_SINGLE, vantelo::GAMEKIND_4BALL},
               {"two", true, vantelo::GAMEMODE_TWO_PLAYERS, vantelo::GAMEKIND_3BALL},
               {"two", false, vantelo::GAMEMODE_TWO_PLAYERS, vantelo::GAMEKIND_4BALL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << (c.threeBall ? " 3-ball" : " 4-ball"));
    beginRun();
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->getChoiceBox()->getChoicePopup()->isVisible());
    tap(std::string(c.mode) == "single" ? t->getSingleButton() : t->getTwoButton());
    ASSERT_TRUE(t->getChoiceBox()->isOpen());
    EXPECT_TRUE(t->getChoiceBox()->getChoicePopup()->isVisible());
    // The box is modal in effect: the buttons behind it do nothing.
    tap(t->getOptionButton());
    EXPECT_FALSE(t->getOptions()->isOpen());
    // Opening the box decides nothing yet; the play definition appears once a kind is chosen.
    EXPECT_EQ(t->getPlayDefinition(), nullptr);
    tap(c.threeBall ? t->getChoiceBox()->getChoice3Ball() : t->getChoiceBox()->getChoice4Ball());
    ASSERT_NE(t->getPlayDefinition(), nullptr);
    EXPECT_EQ(t->getPlayDefinition()->mode, c.gamemode);
    EXPECT_EQ(t->getPlayDefinition()->kind, c.gamekind);
    // The definition is there right after the tap, but the play scene becomes the running one only
    // when the transition is over.
    seconds(0.7f);
    EXPECT_NE(dynamic_cast<Ball3PlayScene*>(runningLayer()), nullptr);
    EXPECT_FALSE(app()->isTitleShown());
  }
}

// The computer's strength a title handed to the play scene, -1 for two people.
int handedStrength(const TitleScene* t) {
  const vantelo::Ball3PlaySceneDef* def = t->getPlayDefinition();
  // A value that no case expects, so a title that handed nothing over cannot pass for two people,
  // which is -1.
  if (!def) return -99;
  return def->vsComputer() ? static_cast<int>(def->strength) : -1;
}

// The cases are a chain and cannot be reordered or run alone: each row's ticked column is the
// outcome of the row before. After champion (3) the box is unticked (-1), and ticking it again
// gives 3, so the strength is remembered while the computer is off.
TEST_F(TitleTest, TwoPlayersCanBeAgainstTheComputerAtEachStrength) {
  // One device, one title visit after another: each visit offers the choice the last one made.
  struct Case {
    const char* what;
    int taps;      // the strength button tapped, or -1 the tick box once, -2 twice, -3 nothing
    bool ticked;   // the tick box as the box opens
    int strength;  // the computer's, -1 for two people
    bool threeBall;
  } cases[] = {{"untouched at first", -3, false, -1, false},
               {"ticked at first: the easiest", -1, false, 0, true},
               {"normal", 1, true, 1, false},
               {"hard", 2, true, 2, true},
               {"champion", 3, true, 3, false},
               {"untouched after champion", -3, true, 3, false},
               {"unticked", -1, true, -1, true},
               {"ticked again: the strength kept", -1, false, 3, false},
               {"easy", 0, true, 0, true},
               {"unticked and ticked", -2, true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run over the same data directory: the choice reaches the next row through what was
    // saved, not through objects in memory.
    beginRun();
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->getChoiceBox()->getComputerPanel()->isVisible());
    tap(t->getTwoButton());
    ASSERT_TRUE(t->getChoiceBox()->isOpen());
    ASSERT_TRUE(t->getChoiceBox()->getComputerPanel()->isVisible());
    EXPECT_EQ(t->getChoiceBox()->getComputerTick(1)->isVisible(), c.ticked);
    // The index of a level button is also the strength expected in the play definition, 0 to 3.
    if (c.taps >= 0) tap(t->getChoiceBox()->getLevelButton(c.taps));
    if (c.taps == -1 || c.taps == -2) tap(t->getChoiceBox()->getComputerToggle());
    // The second tap undoes the first, so the box ends ticked with the strength it opened with.
    if (c.taps == -2) tap(t->getChoiceBox()->getComputerToggle());
    EXPECT_EQ(t->getChoiceBox()->isVsComputer(), c.strength >= 0);
    EXPECT_EQ(t->getChoiceBox()->getComputerTick(1)->isVisible(), c.strength >= 0);
    EXPECT_TRUE(t->getChoiceBox()->isOpen()) << "the choice stays open";
    tap(c.threeBall ? t->getChoiceBox()->getChoice3Ball() : t->getChoiceBox()->getChoice4Ball());
    ASSERT_NE(t->getPlayDefinition(), nullptr);
    EXPECT_EQ(t->getPlayDefinition()->mode, vantelo::GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(t->getPlayDefinition()->kind, c.threeBall ? vantelo::GAMEKIND_3BALL : vantelo::GAMEKIND_4BALL);
    EXPECT_EQ(handedStrength(t), c.strength);
    seconds(0.7f);
    auto* play = dynamic_cast<Ball3PlayScene*>(runningLayer());
    ASSERT_NE(play, nullptr);
    vantelo::Ball3AutoPlayer* computer = play->getAutoPlayer();
    // Two people leave no trace of a computer in the play scene: no auto player, no label and no
    // name for the second slot.
    if (c.strength < 0) {
      EXPECT_EQ(computer, nullptr);
      EXPECT_EQ(play->getComputerLabel(), nullptr);
      EXPECT_TRUE(play->getGameManager()->getSlotName(1).empty());
      continue;
    }
    ASSERT_NE(computer, nullptr);
    // The person keeps slot 0 and the computer takes slot 1.
    EXPECT_FALSE(computer->playsSlot(0));
    EXPECT_TRUE(computer->playsSlot(1));
    EXPECT_EQ(static_cast<int>(computer->settings().strength), c.strength);
    EXPECT_EQ(play->getGameManager()->getSlotName(1), app()->getstringData("computer"));
    ASSERT_NE(play->getComputerLabel(), nullptr);
    // Searched for rather than compared, so the label may hold more than the name.
    EXPECT_NE(play->getComputerLabel()->getString().find(app()->getstringData("computer")), std::string::npos);
    // Everything else is two-player play: two players, the first one breaks.
    EXPECT_EQ(play->getGameManager()->getPlayers().size(), 2u);
    EXPECT_EQ(play->getGameManager()->getTurnIndex(), 0);
  }
}

// Single play also gets an auto player, but one that does not play slot 0. Whether an auto player
// exists therefore does not tell whether there is an opponent; playsSlot does.
TEST_F(TitleTest, SinglePlayOffersNoComputerButAHint) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getSingleButton());
  ASSERT_TRUE(t->getChoiceBox()->isOpen());
  EXPECT_FALSE(t->getChoiceBox()->getComputerPanel()->isVisible());
  // The hidden panel's buttons do nothing.
  tap(t->getChoiceBox()->getLevelButton(0));
  EXPECT_FALSE(t->getChoiceBox()->isVsComputer());
  tap(t->getChoiceBox()->getChoice4Ball());
  // The tap on the hidden level button must not have leaked into the definition.
  EXPECT_EQ(handedStrength(t), -1);
  seconds(0.7f);
  auto* play = dynamic_cast<Ball3PlayScene*>(runningLayer());
  ASSERT_NE(play, nullptr);
  ASSERT_NE(play->getHintButton(), nullptr);
  ASSERT_NE(play->getAutoPlayer(), nullptr);
  EXPECT_FALSE(play->getAutoPlayer()->playsSlot(0));
}

// Follows one title from the refused online button through sign-in and the match request to the
// play scene. The three statistics messages differ in protocol version: 1 is refused, 3 is ignored
// and 2 starts the match.
TEST_F(TitleTest, OnlinePlayNeedsSignInThenMatchMakesAndStartsOnTheOpponentsStatistics) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  app()->setSignedIn(false);
  tap(t->getMultiButton());
  EXPECT_FALSE(t->getChoiceBox()->isOpen());
  CCPopLayer* ask = topPopup(t);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(messageOf(ask), withBreaks(app()->getstringData("nogooglelogin")));
  // The button is given in the back image's own coordinates, centred and 65 up, and converted from
  // there, so the test does not depend on where the popup sits.
  tap(ask->getBackImg()->convertToWorldSpace(engine::Vec2(ask->getPopSize().width * 0.5f, 65)));  // sign in
  EXPECT_EQ(commands(), std::vector<std::string>({"googlelogin"}));
  // Touches stay off while the sign-in is pending; onLoginSuccess turns them on again.
  EXPECT_FALSE(t->isTouchEnabled());
  // The title asks the manager whether the player is signed in, so the flag has to be set before
  // the multiplayer button is tapped again.
  app()->setSignedIn(true);
  t->onLoginSuccess();
  EXPECT_TRUE(t->isTouchEnabled());

  tap(t->getMultiButton());
  ASSERT_TRUE(t->getChoiceBox()->isOpen());
  tap(t->getChoiceBox()->getChoice4Ball());
  EXPECT_EQ(commands().back(), "startmatch4ball");
  EXPECT_FALSE(t->isTouchEnabled());
  // No answer comes from the host here. The title gives touches back by itself within these 3.1
  // seconds, so a silent service cannot lock the player out.
  seconds(3.1f);
  EXPECT_TRUE(t->isTouchEnabled());

  // An opponent on an older protocol: leave and explain.
  t->onMessage(R"({"command":"SendSaveData","ver":1})");
  EXPECT_EQ(commands().back(), "leavematch");
  ASSERT_NE(topPopup(t), nullptr);
  EXPECT_EQ(messageOf(topPopup(t)), withBreaks(app()->getstringData("gameprotocolversionerror")));
  topPopup(t)->OnClick_Hide_End();
  frames(1);
  // A newer one is ignored.
  const size_t sent = commands().size();
  t->onMessage(R"({"command":"sendsavedata","ver":3,"win4":1})");
  EXPECT_EQ(commands().size(), sent);
  EXPECT_EQ(runningName(), "TitleScene");

  // Version 2: 10 wins here, 12 there: the weaker record hosts.
  app()->getMyInfo()->setWin4(10);
  t->onMessage(R"({"command":"sendsavedata","ver":2,"win3":0,"lose3":0,"win4":12,"lose4":1,"country":"fr"})");
  EXPECT_EQ(commands().back(), "gamestart");
  EXPECT_EQ(app()->getOppInfo()->getWin4(), 12);
  EXPECT_EQ(app()->getOppInfo()->getCountry(), "fr");
  EXPECT_TRUE(app()->isMatchHost());
  ASSERT_NE(t->getPlayDefinition(), nullptr);
  EXPECT_EQ(t->getPlayDefinition()->mode, vantelo::GAMEMODE_ONLINE);
  EXPECT_EQ(t->getPlayDefinition()->kind, vantelo::GAMEKIND_4BALL);
  seconds(0.7f);
  EXPECT_NE(dynamic_cast<Ball3PlayScene*>(runningLayer()), nullptr);
}

// Plays each pair twice, once from either side, and adds up who hosts. A sum of 0 would mean that
// both devices wait, 2 that both lead; which side wins is not checked here.
TEST_F(TitleTest, HostElectionTieBreakGivesExactlyOneHost) {
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {{"123", "124"}, {"9", "10"}, {"abc", "abcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    int hosts = 0;
    for (int side = 0; side < 2; ++side) {
      // Each side is a device of its own, with a save file of its own: the first side's match,
      // left in play when its run ends, is a loss in its own file only.
      endRun();
      std::error_code ec;
      // The error code overload reports a failure through ec instead of throwing. The directory is
      // made again at once because beginRun points the writable path at it.
      std::filesystem::remove_all(m_dataDir, ec);
      std::filesystem::create_directories(m_dataDir);
      beginRun();
      TitleScene* t = startTitle();
      ASSERT_NE(t, nullptr);
      app()->getMyInfo()->setId(side == 0 ? c.a : c.b);
      app()->getOppInfo()->setId(side == 0 ? c.b : c.a);
      t->getOnlineStart()->requestMatch(vantelo::GAMEKIND_3BALL);  // statistics start only a match asked for
      // The message names no wins or losses and this side's save file is new, so the records are
      // equal and the ids have to decide.
      t->onMessage(R"({"command":"sendsavedata","ver":2})");
      hosts += app()->isMatchHost() ? 1 : 0;
    }
    EXPECT_EQ(hosts, 1);
  }
}

// Each open part takes one press of the back key, and no quit question may appear along with it.
// With nothing open, the key raises the question, and a second press answers it with no.
TEST_F(TitleTest, BackKeyClosesWhatIsOpenBeforeAskingToQuitAndYesEndsTheApplication) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getSingleButton());
  ASSERT_TRUE(t->getChoiceBox()->isOpen());
  backKey();
  EXPECT_FALSE(t->getChoiceBox()->isOpen());
  EXPECT_EQ(topPopup(t), nullptr);

  tap(t->getOptionButton());
  ASSERT_TRUE(t->getOptions()->isOpen());
  backKey();
  EXPECT_FALSE(t->getOptions()->isOpen());

  tap(t->getSideMenuButton());
  // The side menu needs time to slide, so its state is checked after a wait both when opening and
  // when closing.
  seconds(0.3f);
  ASSERT_TRUE(t->getSideMenu()->isOpen());
  backKey();
  seconds(0.3f);
  EXPECT_FALSE(t->getSideMenu()->isOpen());
  EXPECT_EQ(topPopup(t), nullptr);

  backKey();
  CCPopLayer* quit = topPopup(t);
  ASSERT_NE(quit, nullptr);
  EXPECT_TRUE(t->getQuestions()->isQuitOpen());
  EXPECT_EQ(messageOf(quit), withBreaks(app()->getstringData("quitMessage")));
  // "no" keeps the game.
  backKey();
  EXPECT_FALSE(t->getQuestions()->isQuitOpen());
  EXPECT_EQ(topPopup(t), nullptr);
  // Refusing must leave the director running, or the quit button below would prove nothing.
  EXPECT_FALSE(director()->isEnded());

  tap(t->getQuitButton());
  quit = topPopup(t);
  ASSERT_NE(quit, nullptr);
  const float w = quit->getPopSize().width;
  // The confirming button lies in the right half of the popup, 45 beyond three quarters of its
  // width.
  tap(quit->getBackImg()->convertToWorldSpace(engine::Vec2(w * 0.75f + 45, 65)));
  EXPECT_TRUE(director()->isEnded());
}

// Exactly one of the two buttons shows on a visit, and the next visit shows the other one.
TEST_F(TitleTest, TheSocialButtonsTakeTurnsFromOneVisitToTheNext) {
  beginRun();
  bool previous = false;
  for (int visit = 0; visit < 3; ++visit) {
    if (visit == 0) {
      run(TitleScene::scene());
    } else {
      // A scene is already running from the second visit on, so it is replaced within the same run
      // rather than started with runWithScene.
      director()->replaceScene(TitleScene::scene());
      frames(2);
    }
    TitleScene* t = title();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->getVideoButton()->isVisible(), t->getFacebookButton()->isVisible());
    // The first visit has nothing to compare with; either button may come first.
    if (visit > 0) {
      EXPECT_NE(t->getVideoButton()->isVisible(), previous);
    }
    previous = t->getVideoButton()->isVisible();
  }
}

// Goes from the consent screen through the logo to the title's options, takes the consent back
// there and expects the application to end.
TEST_F(TitleTest, AfterTheConsentScreenTheTitleOffersWithdrawalWhichIsStored) {
  // The country must be set before the run starts: beginRun sets the host's language but leaves
  // the country as it is. With this one the consent check is on.
  m_host.setCountry("de");
  beginRun(5);
  ASSERT_TRUE(vantelo::GdprManager::getInstance()->checkGdprOn());
  run(vantelo::GdprScene::scene());
  tap(engine::Vec2(240, 170 + 88));  // agree
  seconds(0.3f);
  ASSERT_EQ(runningName(), "Logo");
  // Long enough for the logo's three seconds and the transition to the title after it.
  seconds(3.8f);
  TitleScene* t = title();
  ASSERT_NE(t, nullptr);
  tap(t->getOptionButton());
  ASSERT_TRUE(t->getOptions()->isOpen());
  ASSERT_TRUE(t->getOptions()->getGdprButton()->isVisible());
  tap(t->getOptions()->getGdprButton());
  EXPECT_FALSE(t->getOptions()->isOpen());
  ASSERT_EQ(t->getLayerList()->size(), 1u);
  // The consent layer is tapped at fixed design points, here (350, 258) and for the confirmation
  // (130, 258). If its layout moves, these numbers must follow.
  tap(engine::Vec2(15 + 335, 170 + 88));  // withdraw
  frames(1);
  tap(engine::Vec2(15 + 115, 170 + 88));  // confirm
  // Agreement and check are separate flags: withdrawing clears the first and leaves the second
  // set.
  EXPECT_FALSE(vantelo::GdprManager::getInstance()->getGdprAgree());
  EXPECT_TRUE(vantelo::GdprManager::getInstance()->getGdprCheckOn());
  seconds(0.5f);
  EXPECT_TRUE(director()->isEnded());
}

}  // namespace

namespace {

// On the first launch the same configuration shows nothing. On the second, the first promotion is
// up as soon as the title has entered, and answering it brings the next.
TEST_F(TitleTest, ConfiguredPromotionsShowOneAfterAnotherFromTheSecondLaunchThenTheBanner) {
  for (int plays : {1, 2}) {
    SCOPED_TRACE(plays);
    beginRun(plays);
    vantelo::VarList* vars = vantelo::VarList::getInstance();
    // Configured after beginRun, whose run starts with fresh managers, and before the title
    // enters, because the first popup is expected right after that.
    vars->setCrossOn(true);
    vars->setCross_Link("com.example.first", 0);
    vars->setCross_Link("com.example.second", 1);
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    if (plays == 1) {
      EXPECT_EQ(topPopup(t), nullptr);
      EXPECT_FALSE(vantelo::CrossManager::getInstance()->isCrossCDNEnable());
      continue;
    }
    for (const char* id : {"com.example.first", "com.example.second"}) {
      CCPopLayer* promo = topPopup(t);
      ASSERT_NE(promo, nullptr);
      EXPECT_TRUE(vantelo::CrossManager::getInstance()->isCrossCDNEnable());
      // Cleared in each round so that the market call counted below belongs to this promotion
      // alone.
      m_host.clearCalls();
      tap(promo->getBackImg()->convertToWorldSpace(engine::Vec2(promo->getPopSize().width * 0.75f, 65)));
      ASSERT_EQ(m_host.countOf("goMarketApp"), 1u);
      EXPECT_EQ(m_host.callsTo("goMarketApp")[0].args[1], id);
    }
    EXPECT_EQ(topPopup(t), nullptr);
    EXPECT_FALSE(vantelo::CrossManager::getInstance()->isCrossCDNEnable());
    // The calls were last cleared with the second promotion open, so this one banner came after it
    // was answered.
    EXPECT_EQ(m_host.countOf("showAd"), 1u);
  }
}

// The same page answers differently within one visit: the list is looked at when a button is
// tapped, not when the title is built.
TEST_F(TitleTest, TheMoreButtonsOpenTheMorePageWhenItHasAListOtherwiseTheStore) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getMoreSmallButton());
  EXPECT_EQ(m_host.countOf("goGoogleQuandor"), 1u);
  vantelo::MoreManager::getInstance()->setMoreList({{"Other", "com.example.other"}});
  tap(t->getMoreButton());
  seconds(0.6f);
  EXPECT_EQ(runningName(), "MoreScene");
}

}  // namespace

namespace {

// Whole launches through the host's entry points, over one data directory: the launch counts them.
TEST_F(TitleTest, LaunchesOneToFourShowAConfiguredMorePageAfterTheLogoAndTheFifthTheTitle) {
  // A promotion configured on the even launches: only those of the first four stop on its page.
  for (int launch = 1; launch <= 5; ++launch) {
    // This test does without beginRun, because the launch itself has to make the view and count
    // the start. Files, host and sound must be in place before NativeSurfaceCreated runs it.
    SCOPED_TRACE(launch);
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot(CAROM_RES_DIR);
    fu->setWritablePath(m_dataDir.string());
    setHostBridge(&m_host);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<titletest::RecordingAudio>(&m_played));
    NativeSurfaceCreated(480, 800);
    // Set after the launch has made its objects but before the first frame, well before the logo
    // chooses the next page.
    if (launch % 2 == 0) vantelo::MoreManager::getInstance()->setMoreList({{"Other", "com.example.other"}});
    frames(1);
    EXPECT_EQ(runningName(), "Logo");
    // The count is carried from launch to launch by the data directory, which the loop leaves
    // alone.
    EXPECT_EQ(app()->getPlayCnt(), launch);
    seconds(2.9f);
    EXPECT_EQ(runningName(), "Logo");
    // About 4.1 seconds in all: three for the logo, the rest for the transition.
    seconds(1.2f);
    EXPECT_EQ(runningName(), launch <= 4 && launch % 2 == 0 ? "MoreGame" : "TitleScene");
    NativeShutdown();
    // beginRun was not used, so endRun would do nothing; the process has to be ended here before
    // the next launch.
    endProcess();
  }
}

}  // namespace

namespace {

// Checks three popups: the room events, the service error and the sign-in question, with what each
// leaves behind when it closes.
TEST_F(TitleTest, RoomEventsAndServiceErrorsAreShownAndConfirmedWhileTheTitleIsShown) {
  struct Case {
    const char* event;
    const char* key;
  } cases[] = {{R"({"setdatacom":"DisconRoom"})", "roomdisconnected"}, {R"({"setdatacom":"oppout"})", "oppout"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    beginRun();
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    // Text that is not JSON and an event without a message of its own are both passed over without
    // a popup.
    t->onSetData("not json");
    t->onSetData(R"({"setdatacom":"setopp"})");
    EXPECT_EQ(topPopup(t), nullptr);
    t->onSetData(c.event);
    CCPopLayer* popup = topPopup(t);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(messageOf(popup), withBreaks(app()->getstringData(c.key)));
    // The sound list was cleared by beginRun, so this is the one warning of this popup.
    EXPECT_EQ(playedCount("pop_warn.wav"), 1);
    tap(popup->getBackImg()->convertToWorldSpace(engine::Vec2(popup->getPopSize().width * 0.5f, 65)));
    EXPECT_EQ(topPopup(t), nullptr);
    EXPECT_TRUE(t->isTouchEnabled());
  }

  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  // Switched off beforehand, as during a pending request, so that the last check proves closing
  // the error brings touches back.
  t->setTouchEnabled(false);
  t->onError("no network");
  ASSERT_NE(topPopup(t), nullptr);
  // The text begins with a line break and sets the service's own words in brackets.
  EXPECT_EQ(messageOf(topPopup(t)), "\n[no network]");
  topPopup(t)->OnClick_Hide_End();
  frames(1);
  EXPECT_TRUE(t->isTouchEnabled());

  // The sign-in question may be closed without signing in: the banners come back, nothing is sent.
  tap(t->getMultiButton());
  CCPopLayer* ask = topPopup(t);
  ASSERT_NE(ask, nullptr);
  // Cleared with the question already open, so the calls counted below come from closing it.
  m_host.clearCalls();
  backKey();
  EXPECT_EQ(topPopup(t), nullptr);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(m_host.countOf("showAd"), 1u);
  EXPECT_EQ(m_host.countOf("hideMidAd"), 1u);
}

}  // namespace
