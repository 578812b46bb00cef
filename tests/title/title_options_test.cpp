// The options box, the sign-in side menu, the version check and the notices; the two server-variable
// faults: a notice picture name that is not plain, and an update offer that never took effect.
#include <gtest/gtest.h>

#include <chrono>

#include "TitleTestEnv.h"
#include "engine/io/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using titletest::TitleTest;
using vantelo::TitleScene;
using vantelo::VarList;

// Frames until the HTTP client has delivered every answer (the worker runs in real time).
void framesUntilAnswered(int maxFrames = 600) {
  // The client's worker answers in real time while the test's frames do not wait for it, so each
  // round waits briefly for an answer and then runs one frame to let it be delivered. After
  // maxFrames rounds the loop ends without failing, so the caller has to check the outcome itself.
  engine::HttpClient* client = engine::HttpClient::getInstance();
  for (int i = 0; i < maxFrames && client->pendingCount() > 0; ++i) {
    client->waitForResponse(std::chrono::milliseconds(10));
    caromtest::runFrames(1);
  }
  // Runs even when nothing was pending, so a caller gets at least one frame.
  caromtest::runFrames(1);
}

// Three drags pin down the closing rule from both sides: 120 px in 0.8 s stays open although it is
// the longest, 60 px within a few frames stays open although it is quick, and 100 px in 0.2 s
// closes. Neither distance nor speed is enough alone.
TEST_F(TitleTest, SideMenuClosesOnAQuickFlickAndSnapsBackAfterASlowDrag) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getSideMenuButton());
  EXPECT_TRUE(t->getSideMenu()->isMoving());
  seconds(0.3f);
  ASSERT_TRUE(t->getSideMenu()->isOpen());
  EXPECT_FLOAT_EQ(t->getSideMenu()->getSidePanel()->getPositionX(), TitleScene::kSideOpenX);

  // Slow: 120 px to the right over 0.8 s.
  const engine::Vec2 start(250, 260);  // on the panel, between its buttons
  // The first argument of touch is the phase: 0 puts the finger down, 1 moves it, 2 lifts it.
  touch(0, start);
  // Eight steps of 15 px, 0.1 s apart, make 120 px at 150 px per second.
  for (int i = 1; i <= 8; ++i) {
    seconds(0.1f);
    touch(1, start + engine::Vec2(15.0f * i, 0));
  }
  EXPECT_GT(t->getSideMenu()->getSidePanel()->getPositionX(), TitleScene::kSideOpenX);  // it follows the finger
  touch(2, start + engine::Vec2(120, 0));
  frames(1);
  EXPECT_TRUE(t->getSideMenu()->isOpen());
  // One frame after the release the panel is already back at its open position and not moving, so
  // the snap back is immediate, unlike the slide that closes it.
  EXPECT_FALSE(t->getSideMenu()->isMoving());
  EXPECT_FLOAT_EQ(t->getSideMenu()->getSidePanel()->getPositionX(), TitleScene::kSideOpenX);

  // Quick but short: 60 px.
  touch(0, start);
  // Three frames keep the drag quick, so the short distance is what holds the menu open here.
  frames(3);
  touch(1, start + engine::Vec2(60, 0));
  touch(2, start + engine::Vec2(60, 0));
  frames(1);
  EXPECT_TRUE(t->getSideMenu()->isOpen());
  EXPECT_FLOAT_EQ(t->getSideMenu()->getSidePanel()->getPositionX(), TitleScene::kSideOpenX);

  // Quick and long: 100 px in 0.2 s.
  touch(0, start);
  // Two moves of 50 px, 0.1 s apart, make 500 px per second, over three times the slow drag's
  // speed.
  seconds(0.1f);
  touch(1, start + engine::Vec2(50, 0));
  seconds(0.1f);
  touch(1, start + engine::Vec2(100, 0));
  touch(2, start + engine::Vec2(100, 0));
  frames(1);
  EXPECT_TRUE(t->getSideMenu()->isMoving());
  // The slide has to run out before the closed state can be checked; right after the release the
  // menu still reports that it is moving.
  seconds(0.3f);
  EXPECT_FALSE(t->getSideMenu()->isOpen());
  EXPECT_FALSE(t->getSideMenu()->getSidePanel()->isVisible());
  EXPECT_FALSE(t->getSideMenu()->getSideDimmer()->isVisible());
}

TEST_F(TitleTest, SignedOutTheSideButtonsAreGreyedAndInertSignedInTheyAct) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getSideMenuButton());
  seconds(0.3f);
  ASSERT_TRUE(t->getSideMenu()->isOpen());
  for (CCTouchSprite* b :
       {t->getSideMenu()->getSideMulti(), t->getSideMenu()->getSideAchieve(), t->getSideMenu()->getSideLeader()}) {
    EXPECT_FALSE(b->isEnabled());
    ASSERT_NE(b->getDisabledImage(), nullptr);
    EXPECT_TRUE(b->getDisabledImage()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    // 128 of 255 is about half opacity, which gives the greyed look.
    EXPECT_EQ(b->getDisabledImage()->getOpacity(), 128);
    // The tap's lack of effect is checked after the loop: no host command, no popup and no further
    // click sound.
    tap(b);
  }
  EXPECT_TRUE(t->getSideMenu()->getSideSignIn()->isVisible());
  EXPECT_FALSE(t->getSideMenu()->getSideSignOut()->isVisible());
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(topPopup(t), nullptr);
  EXPECT_EQ(playedCount("btn_click.wav"), 1);  // the menu button only

  // Both calls are made: the first sets the application's signed-in state, the second is the
  // title's own notice of it, after which the menu has swapped its sign-in button for the sign-out
  // one.
  app()->setSignedIn(true);
  t->onLoginSuccess();
  EXPECT_FALSE(t->getSideMenu()->getSideSignIn()->isVisible());
  EXPECT_TRUE(t->getSideMenu()->getSideSignOut()->isVisible());
  tap(t->getSideMenu()->getSideAchieve());
  tap(t->getSideMenu()->getSideLeader());
  // The whole list is compared, so this also shows that the earlier taps on the greyed buttons
  // sent nothing late.
  EXPECT_EQ(commands(), std::vector<std::string>({"googleachivement", "googleleaderboard"}));
  tap(t->getSideMenu()->getSideSignOut());
  EXPECT_EQ(commands().back(), "googlelogout");
}

// Signed in, the menu's online button puts the choice box in the menu's place: the menu and the
// dimmer it shares with the options box are gone, and the choice asks the host for that match.
TEST_F(TitleTest, TheSideMenusOnlineButtonReplacesTheMenuByTheChoiceBox) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  app()->setSignedIn(true);
  t->onLoginSuccess();
  vantelo::TitleSideMenu* side = t->getSideMenu();
  tap(t->getSideMenuButton());
  seconds(0.3f);
  ASSERT_TRUE(side->isOpen());
  tap(side->getSideMulti());
  // No time is run for a slide here: the menu has to be gone at once, since the choice box takes
  // its place.
  EXPECT_FALSE(side->isOpen());
  EXPECT_FALSE(side->getSidePanel()->isVisible());
  EXPECT_FALSE(side->getSideDimmer()->isVisible());
  vantelo::TitleChoiceBox* box = t->getChoiceBox();
  ASSERT_TRUE(box->isOpen());
  EXPECT_EQ(box->getSelectMode(), vantelo::GAMEMODE_ONLINE);
  EXPECT_FALSE(box->getComputerPanel()->isVisible());
  tap(box->getChoice3Ball());
  EXPECT_FALSE(box->isOpen());
  // The choice sends the host exactly one command, and the kind of game is kept on the title's
  // side, in getOnlineStart.
  EXPECT_EQ(commands(), std::vector<std::string>({"startmatch"}));
  EXPECT_EQ(t->getOnlineStart()->getSelectKind(), vantelo::GAMEKIND_3BALL);
  // Once the match has been asked for, the title takes no more touches, so a second choice cannot
  // be tapped.
  EXPECT_FALSE(t->isTouchEnabled());
}

TEST_F(TitleTest, SoundOffAndOnAreStoredAndAClickIsHeardOnlyWhenOn) {
  beginRun();
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  tap(t->getOptionButton());
  ASSERT_TRUE(t->getOptions()->isOpen());
  EXPECT_TRUE(t->getOptions()->getSoundOnButton()->isVisible());
  // Opening the options may have clicked already, so the count is taken here and later checks are
  // relative to it.
  int clicks = playedCount("btn_click.wav");
  tap(t->getOptions()->getSoundOnButton());
  EXPECT_FALSE(app()->getSoundOn());
  EXPECT_FALSE(app()->getMusicOn());
  // The default passed is the opposite of the expected value, so a key that was never stored fails
  // the check. The check after switching on does the same with false.
  EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("snd_on", true));
  EXPECT_EQ(playedCount("btn_click.wav"), clicks);
  EXPECT_TRUE(t->getOptions()->getSoundOffButton()->isVisible());
  EXPECT_FALSE(t->getOptions()->getSoundOnButton()->isVisible());

  tap(t->getOptions()->getSoundOffButton());
  EXPECT_TRUE(app()->getSoundOn());
  EXPECT_TRUE(app()->getMusicOn());
  EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("snd_on", false));
  // Switching on is heard and switching off was not, so the click follows the state after the
  // change, not before it.
  EXPECT_EQ(playedCount("btn_click.wav"), clicks + 1);
  clicks = playedCount("btn_click.wav");
  tap(t->getOptions()->getOptionClose());
  EXPECT_FALSE(t->getOptions()->isOpen());
  EXPECT_FALSE(t->getSideMenu()->getSideDimmer()->isVisible());
  EXPECT_EQ(playedCount("btn_click.wav"), clicks + 1);

  // A later visit starts with the stored state.
  app()->setSoundOn(false);
  director()->replaceScene(TitleScene::scene());
  frames(2);
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->getOptions()->getSoundOffButton()->isVisible());
  EXPECT_FALSE(title()->getOptions()->getSoundOnButton()->isVisible());
}

TEST_F(TitleTest, AMandatoryUpdateQuestionGoesOnlyByUpdatingOrQuitting) {
  beginRun();
  // The version and the store id have to be set before startTitle, because the question is already
  // up when the title has started.
  VarList::getInstance()->setSVR_VAR_Version(31);
  VarList::getInstance()->setSVR_VAR_AID("com.example.nOAw");
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  CCPopLayer* ask = topPopup(t);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(messageOf(ask), withBreaks(app()->getstringData("versionerror_update")));
  EXPECT_FALSE(ask->getCloseBtn()->isVisible());
  // The question lies over the title: a tap on the single-play button behind it must not open the
  // choice box.
  tap(t->getSingleButton());
  EXPECT_FALSE(t->getChoiceBox()->isOpen());

  // Yes opens the store, and the question stays.
  const float w = ask->getPopSize().width;
  // The popup's right-hand button is yes: three quarters of the width across, 65 up from the
  // bottom. The point is local to the popup's picture, so it is converted to world space for the
  // tap.
  tap(ask->getBackImg()->convertToWorldSpace(engine::Vec2(w * 0.75f, 65)));
  ASSERT_EQ(m_host.countOf("goUpdate"), 1u);
  // The id reaches the host altered: com.example.nOAw is stored and com.example.n00w is sent. The
  // two strings in this test differ for that reason and must not be made equal.
  EXPECT_EQ(m_host.callsTo("goUpdate")[0].args, std::vector<std::string>({"4", "com.example.n00w"}));
  // The popup is fetched again because the one on top after the tap need not be the same object.
  ask = topPopup(t);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(messageOf(ask), withBreaks(app()->getstringData("versionerror_update")));
  EXPECT_FALSE(director()->isEnded());

  // Back is "no": the application ends.
  backKey();
  EXPECT_TRUE(director()->isEnded());
}

TEST_F(TitleTest, AnOptionalUpdateAsksWithTheServersTextOrTheDefault) {
  struct Case {
    const char* text;
    bool fallback;
  } cases[] = {{"", true}, {"New tables|now", false}};
  // Each case is a run of its own, so the host's goUpdate count starts from zero and must be 1
  // both times.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    beginRun();
    VarList* vars = VarList::getInstance();
    vars->setSVR_VAR_Option_Update_Version(31);
    vars->setSVR_VAR_Option_Update_VALUE(c.text);
    vars->setSVR_VAR_Option_Update_AID("com.example.sub");
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    CCPopLayer* ask = topPopup(t);
    ASSERT_NE(ask, nullptr);
    // An empty server text falls back to the built-in string; otherwise the server's text is
    // shown, with its bars turned into line breaks.
    EXPECT_EQ(messageOf(ask), withBreaks(c.fallback ? app()->getstringData("optionupdatecheck") : c.text));
    const float w = ask->getPopSize().width;
    tap(ask->getBackImg()->convertToWorldSpace(engine::Vec2(w * 0.75f, 65)));
    ASSERT_EQ(m_host.countOf("goUpdate"), 1u);
    EXPECT_EQ(m_host.callsTo("goUpdate")[0].args[1], "com.example.sub");
    // Unlike the mandatory question, the optional one goes away once yes has been pressed.
    EXPECT_EQ(topPopup(t), nullptr);
  }
}

TEST_F(TitleTest, ANoticeClosesOnOkWithoutALinkAndOpensItsLinkWithOne) {
  for (const char* link : {"", "https://example.com/news"}) {
    SCOPED_TRACE(link);
    beginRun();
    VarList* vars = VarList::getInstance();
    vars->setSVR_VAR_Notify_TxtValue("Tournament|tonight");
    vars->setSVR_VAR_Notify_Link(link);
    // checkNotify has to run after the variables are set and before the title starts, which then
    // shows the notice.
    vars->checkNotify();
    // The title clears this flag on entry, and the popup on top is still the notice.
    app()->setLoginInvited(true);
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(app()->isLoginInvited());
    CCPopLayer* notice = topPopup(t);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(messageOf(notice), "Tournament\ntonight");
    // A notice has a single button, so the tap goes to the middle of the width, not to three
    // quarters as for yes.
    tap(notice->getBackImg()->convertToWorldSpace(engine::Vec2(notice->getPopSize().width * 0.5f, 65)));
    EXPECT_EQ(topPopup(t), nullptr);
    if (*link) {
      ASSERT_EQ(m_host.countOf("openUrl"), 1u);
      EXPECT_EQ(m_host.callsTo("openUrl")[0].args[0], link);
    } else {
      EXPECT_EQ(m_host.countOf("openUrl"), 0u);
    }
    // Once per run: the next visit shows nothing.
    director()->replaceScene(TitleScene::scene());
    frames(2);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(topPopup(title()), nullptr);
  }
}

// The name a notice picture is saved under comes from the server's address: a name that is not a
// plain file name must not reach the downloader.
TEST_F(TitleTest, ANoticePictureNameThatIsNotPlainIsRefused) {
  beginRun();
  VarList* vars = VarList::getInstance();
  std::vector<std::string> asked;
  // This function takes the place of the real download and records the names it is given, so the
  // test needs no network.
  vars->setDownloadImageFunc([&asked](const std::string&, const std::string& name) { asked.push_back(name); });
  // What follows the last slash is, in turn, two dots, a path written with backslashes, and
  // nothing at all. None of them is a plain file name.
  for (const char* url : {"http://h/pics/..", "http://h/..\\..\\x.png", "http://h/pics/"}) {
    SCOPED_TRACE(url);
    vars->setSVR_VAR_Notify_ImgValue(url);
    vars->checkNotify();
    EXPECT_FALSE(vars->getNotifyImg());
  }
  EXPECT_TRUE(asked.empty());
  // Dots earlier in the address do no harm: only the part after the last slash, notice.png,
  // becomes the file name.
  vars->setSVR_VAR_Notify_ImgValue("http://h/pics/../notice.png");
  vars->checkNotify();
  EXPECT_TRUE(vars->getNotifyImg());
  EXPECT_EQ(asked, std::vector<std::string>({"notice.png"}));
  // The function holds a reference to the local list, and VarList is a singleton that outlives
  // this test, so it must be removed before the list goes.
  vars->setDownloadImageFunc(nullptr);
}

// The server's update offer is stored with the game information; the version check must see it.
TEST_F(TitleTest, TheServersUpdateOfferReachesTheVersionCheck) {
  beginRun();
  // The offer is keyed by country, so the host's country and the stored one are both set to the us
  // entry used below.
  m_host.setCountry("us");
  VarList* vars = VarList::getInstance();
  vars->setSVR_VAR_Country("us");
  Json::Value reply(Json::objectValue);
  reply["ifid"] = "MD_GAMEINFO";
  reply["result"] = "MD_0000";
  // game_up is JSON text inside a JSON string, so it is parsed a second time, after the reply
  // itself.
  reply["game_up"] = R"({"us":{"version":31,"aid":"com.example.up","subversion":32,"subaid":"com.example.sub"}})";
  engine::HttpResponse response;
  response.succeeded = true;
  response.responseCode = 200;
  response.body = app()->makeJsonData(reply);
  ASSERT_FALSE(response.body.empty());
  // The answer is handed straight to the reply handler, so no server is needed; the client
  // argument is null.
  app()->connectDoorEnd(nullptr, &response);
  EXPECT_EQ(vars->getSVR_VAR_Version(), 31);
  // Version 31 fails the mandatory check and subversion 32 raises the optional offer, so both are
  // pending at once.
  EXPECT_FALSE(vars->getVersionOk());
  EXPECT_TRUE(vars->getOptionUpdate());
  EXPECT_EQ(vars->getSVR_VAR_AID(), "com.example.up");

  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  // With both pending, the mandatory question is the one on top.
  EXPECT_EQ(messageOf(topPopup(t)), withBreaks(app()->getstringData("versionerror_update")));
}

TEST_F(TitleTest, ANoticePictureIsFetchedOverHttpIntoTheDownloadFolderAndShown) {
  const std::string png = caromtest::readFile(fs::path(CAROM_RES_DIR) / "logo/logo_m.png");
  ASSERT_FALSE(png.empty());
  caromtest::LoopbackServer server({{200, png}, {200, png}});  // a second fetch would be served, and counted
  ASSERT_TRUE(server.ok());
  beginRun();
  VarList* vars = VarList::getInstance();
  // With an empty text the notice consists of the picture alone.
  vars->setSVR_VAR_Notify_TxtValue("");
  // The dots are the server's business; only the last part names the file.
  vars->setSVR_VAR_Notify_ImgValue(server.base() + "/pics/../x.png");
  vars->checkNotify();
  ASSERT_TRUE(vars->getNotifyImg());
  TitleScene* t = startTitle();
  ASSERT_NE(t, nullptr);
  CCPopLayer* notice = topPopup(t);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->getPopSize(), engine::Size(460, 700));
  engine::Sprite* picture = nullptr;
  for (engine::Node* child : notice->getBackImg()->getChildren())
    if (child->getName() == "noticePicture") picture = dynamic_cast<engine::Sprite*>(child);
  ASSERT_NE(picture, nullptr);
  // The picture's node is there before its file has arrived; the texture checks below need the
  // download finished first.
  framesUntilAnswered();
  EXPECT_EQ(static_cast<int>(server.bodies().size()),
            1);  // fetched once, when the server named it; the popup waited for it
  const fs::path saved = m_dataDir / "downimg/x.png";
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(caromtest::readFile(saved), png);
  // The file must not land in the data folder itself, nor in the run's folder, despite the dots in
  // the address.
  EXPECT_FALSE(fs::exists(m_dataDir / "x.png"));
  EXPECT_FALSE(fs::exists(m_dir / "x.png"));
  ASSERT_NE(picture->getTexture(), nullptr);
  // The texture is cached under the full path of the saved file, which shows that the picture was
  // loaded from the download folder.
  EXPECT_EQ(picture->getTexture(), engine::TextureCache::getInstance()->textureForKey(saved.string()));
  EXPECT_GT(picture->getContentSize().width, 0);
  // Recorded for deletion at the next start.
  app()->checkDownImgFiles();
  EXPECT_FALSE(fs::exists(saved));
}

}  // namespace
