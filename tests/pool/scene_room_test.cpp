// The play scene's side of the room events: the room closing, the opponent leaving, the local
// leave confirmed.
#include "SceneTestSupport.h"
#include "ui/CCPopLayer.h"

namespace scenetest {
namespace {

// Starts each test in an online game (mode 2) that has reached aiming and counts as playing, so
// the event a test sends arrives mid-game. If either assertion here fails, GoogleTest skips the
// test body.
class Room : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    device.host = false;
    play(2);
    ASSERT_TRUE(onlineToAim());
    ASSERT_TRUE(m->isPlaying());
  }
  // The newest layer is at the back of the list. Null means no layer is open or the last one is
  // not a CCPopLayer, so tests assert on it before reading its label.
  CCPopLayer* topPopup() const {
    if (scene->getLayerList()->empty()) return nullptr;
    return dynamic_cast<CCPopLayer*>(scene->getLayerList()->back()->layer);
  }
  size_t popups() const { return scene->getLayerList()->size(); }
};

// The room closing: mid-game it asks to leave; after either leave it only toasts.
struct Closing {
  const char* before;  // a room event first, or null
  bool popup;
};

class RoomClosing : public Room, public ::testing::WithParamInterface<Closing> {};

TEST_P(RoomClosing, AsksToLeaveOnlyMidGameWithNeitherLeaveReported) {
  const Closing& c = GetParam();
  if (c.before) scene->onSetData(c.before);
  // Counted after the first event because that event can open a popup itself, as "oppout" does;
  // only what DisconRoom adds may count. The toasts are cleared for the same reason.
  const size_t before = popups();
  device.toasts.clear();
  scene->onSetData(R"({"setdatacom":"DisconRoom"})");
  if (c.popup) {
    ASSERT_EQ(popups(), before + 1);
    ASSERT_NE(topPopup(), nullptr);
    EXPECT_EQ(topPopup()->getMessageLabel()->getString(), "[roomdisconnected]");
    EXPECT_TRUE(device.toasts.empty());
  } else {
    EXPECT_EQ(popups(), before);
    EXPECT_EQ(device.toasts, std::vector<std::string>{"[roomdisconnected]"});
  }
}

INSTANTIATE_TEST_SUITE_P(Events, RoomClosing,
                         ::testing::Values(Closing{nullptr, true}, Closing{R"({"setdatacom":"myoutend"})", false},
                                           Closing{R"({"setdatacom":"oppout"})", false}));

TEST_F(Room, TheOpponentLeavingMidGameCountsOneWinOnce) {
  const int winsBefore = device.save.getWin4();
  scene->onSetData(R"({"setdatacom":"oppout"})");
  ASSERT_NE(topPopup(), nullptr);
  EXPECT_EQ(topPopup()->getMessageLabel()->getString(), "[oppout]");
  EXPECT_FALSE(m->isPlaying());
  EXPECT_EQ(device.save.getWin4(), winsBefore + 1);
  EXPECT_EQ(device.my->getWin4(), 1);
  EXPECT_EQ(device.save.getLose4(), 0);
  EXPECT_EQ(device.count("WIN"), 1);
  EXPECT_EQ(device.saves, 1);

  // A second report, and the frames after, count nothing more.
  const size_t shown = popups();
  // Spelled with other capitals, the report is still recognised and opens one more popup, but the
  // win, the "WIN" count and the save must all stay at one.
  scene->onSetData(R"({"setdatacom":"OppOut"})");
  EXPECT_EQ(popups(), shown + 1);
  frames(300);
  EXPECT_EQ(device.save.getWin4(), winsBefore + 1);
  EXPECT_EQ(device.my->getWin4(), 1);
  EXPECT_EQ(device.count("WIN"), 1);
  EXPECT_EQ(device.saves, 1);
}

TEST_F(Room, BrokenTextIsToldAndNothingIsReadWhileNotShown) {
  device.toasts.clear();
  // The JSON stops after the colon, so parsing fails and exactly one toast must say so.
  scene->onSetData("{\"setdatacom\":");
  EXPECT_EQ(device.toasts, std::vector<std::string>{"Message Parse ERROR!!"});
  // With the play screen not shown, a valid "oppout" must open no popup, end no game and count no
  // win.
  device.playShown = false;
  const size_t before = popups();
  scene->onSetData(R"({"setdatacom":"oppout"})");
  EXPECT_EQ(popups(), before);
  EXPECT_TRUE(m->isPlaying());
  EXPECT_EQ(device.save.getWin4(), 0);
}

}  // namespace
}  // namespace scenetest
