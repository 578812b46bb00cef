/*
 * Checks the free functions of the bridge against a recording host, and the UTF-8/UTF-16
 * conversion next to them. A test installs a host with setHostBridge, calls the free functions and
 * then reads back what the host recorded or what came out of the call. The installed host is state
 * shared by the whole process, so the bridge tests set it first, to null or to their own recorder.
 * The conversion tests need no host and use no fixture.
 */
#include "platform/bridge/Bridge.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/bridge/TextUtf16.h"
#include "support/CaromTest.h"
#include "support/RecordingHost.h"

namespace {

// The shared fixture takes the host away around each test.
class BridgeTest : public caromtest::CaromTest {
 protected:
  BridgeTest() : caromtest::CaromTest("bridge") {}
  // Built anew with the fixture for each test, so a test starts with a recorder of its own.
  RecordingHost m_host;
};

TEST_F(BridgeTest, WithoutAHostEveryCallGivesItsDefault) {
  setHostBridge(nullptr);
  createMidAd();
  toast("nobody listens");
  EXPECT_EQ(showMidAd(3), 0);
  EXPECT_FALSE(checkNet());
  EXPECT_EQ(getDeviceCountry(), "");
  EXPECT_EQ(getDeviceLanguage(), "");
  EXPECT_EQ(getDeviceId(), "");
  EXPECT_EQ(getPhoneNumber(), "");
  Json::Value command(Json::objectValue);
  command["command"] = "googlelogin";
  // Even with nobody to answer, the reply is an object with a ret_code that callers can read.
  EXPECT_EQ(qdPlayGameMessage(command)["ret_code"].asString(), "50001");
}

TEST_F(BridgeTest, EveryCallReachesItsHostMethodWithItsArguments) {
  setHostBridge(&m_host);
  struct Case {
    std::function<void()> call;
    const char* method;
    std::vector<std::string> args;
  };
  // The gomyapp row expects goMarketApp: it has no host method of its own and passes fixed
  // arguments. The tracker row sends 2^40 = 1099511627776, which a value cut to 32 bits would turn
  // into 0.
  const std::vector<Case> cases = {
      {[] { createMidAd(); }, "createMidAd", {}},
      {[] { createFullAD(); }, "createFullAD", {}},
      {[] { showMidAd(2); }, "showMidAd", {"2"}},
      {[] { hideMidAd(); }, "hideMidAd", {}},
      {[] { showFullAd(); }, "showFullAd", {}},
      {[] { showAd(-1); }, "showAd", {"-1"}},
      {[] { hideAd(); }, "hideAd", {}},
      {[] { goUpdate(4, "com.x"); }, "goUpdate", {"4", "com.x"}},
      {[] { goMarketApp(4, "com.y"); }, "goMarketApp", {"4", "com.y"}},
      {[] { gomyapp(); }, "goMarketApp", {"4", "com.quandor.ferrolin"}},
      {[] { goGoogleQuandor(); }, "goGoogleQuandor", {}},
      {[] { goQuandorYouTube(); }, "goQuandorYouTube", {}},
      {[] { goshare(); }, "goshare", {}},
      {[] { openUrl("http://x/y"); }, "openUrl", {"http://x/y"}},
      {[] { sendTrackerInfo("c", "a", "l", "n", 1LL << 40); },
       "sendTrackerInfo",
       {"c", "a", "l", "n", "1099511627776"}},
      {[] { sendTrackerScreenInfo("LOGO"); }, "sendTrackerScreenInfo", {"LOGO"}},
      {[] { toast("short"); }, "makeToast", {"short"}},
      {[] { toastLong("long"); }, "makeToastLong", {"long"}},
      {[] { checkNet(); }, "checkNet", {}},
      {[] { getDeviceCountry(); }, "getCountry", {}},
      {[] { getDeviceLanguage(); }, "getLanguage", {}},
      {[] { getDeviceId(); }, "getDeviceId", {}},
      {[] { getPhoneNumber(); }, "getPhoneNumber", {}},
      {[] { vibrateJNI(300); }, "vibrate", {"300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Without this the calls of earlier rows would add up and the count of one below would fail.
    m_host.clearCalls();
    c.call();
    const auto calls = m_host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].args, c.args);
  }
}

TEST_F(BridgeTest, ResultsComeBackFromTheHost) {
  setHostBridge(&m_host);
  m_host.setShowMidAdHeight(150);
  m_host.setNet(true);
  m_host.setCountry("KR");
  m_host.setLanguage("ko");
  m_host.setDeviceId("abc");
  m_host.setPhoneNumber("+82");
  // Each value set above differs from the default given without a host, so a result that was
  // dropped on the way shows.
  EXPECT_EQ(showMidAd(1), 150);
  EXPECT_TRUE(checkNet());
  EXPECT_EQ(getDeviceCountry(), "KR");
  EXPECT_EQ(getDeviceLanguage(), "ko");
  EXPECT_EQ(getDeviceId(), "abc");
  EXPECT_EQ(getPhoneNumber(), "+82");
}

TEST_F(BridgeTest, GameMessageCommandsAreStyledJsonAndRepliesParsed) {
  setHostBridge(&m_host);
  // One reply for each of the three calls below, in this order: valid, unparsable, empty.
  m_host.queueGameMessageReply("{\"ret_code\": \"0\", \"n\": 3}");
  m_host.queueGameMessageReply("not json");
  m_host.queueGameMessageReply("");

  Json::Value command(Json::objectValue);
  command["command"] = "startmatch";
  Json::Value reply = qdPlayGameMessage(command);
  EXPECT_EQ(reply["ret_code"].asString(), "0");
  EXPECT_EQ(reply["n"].asInt(), 3);
  const auto calls = m_host.callsTo("qdPlayGameMessage");
  ASSERT_EQ(calls.size(), 1u);
  // Compared as text, so the layout and line breaks of the styled writer count, not just the
  // values.
  EXPECT_EQ(calls[0].args[0], Json::StyledWriter().write(command));

  // Text that does not parse and an empty reply both end in the code that a missing host gives.
  EXPECT_EQ(qdPlayGameMessage(command)["ret_code"].asString(), "50001");
  EXPECT_EQ(qdPlayGameMessage(command)["ret_code"].asString(), "50001");
}

TEST(TextUtf16Test, RoundTripsEveryPlaneAndReplacesMalformedInput) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB1z";  // a é € U+1F3B1 z
  const std::u16string units = utf8ToUtf16(text);
  // U+1F3B1 needs a surrogate pair: less 0x10000 it is 0xF3B1, whose upper ten bits 0x3C give
  // 0xD83C and lower ten 0x3B1 give 0xDFB1.
  EXPECT_EQ(units, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83C, 0xDFB1, u'z'}));
  EXPECT_EQ(utf16ToUtf8(units), text);
  // The explicit length keeps the NUL; built from the bare literal, the string would be empty.
  EXPECT_EQ(utf8ToUtf16(std::string("\0x", 2)), (std::u16string{0, u'x'})) << "NUL is a plain character";

  // A bad sequence becomes one U+FFFD as a whole, not one per byte, and the byte that breaks it
  // off is still read: the x after E2 82 survives.
  const std::pair<std::string, std::u16string> malformed[] = {
      {"\xFF", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD"},          // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xF0\x9F\x8E", u"\uFFFD"},      // truncated
      {"\xE2\x82x", u"\uFFFDx"},        // broken in the middle
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
  };
  for (const auto& m : malformed) EXPECT_EQ(utf8ToUtf16(m.first), m.second);

  // A high surrogate followed by a plain letter, then a low one with nothing before it to pair
  // with; each becomes EF BF BD, the UTF-8 form of U+FFFD. The array has no terminator, hence the
  // length.
  const char16_t lone[] = {0xD83C, u'x', 0xDFB1};
  EXPECT_EQ(utf16ToUtf8(lone, 3), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

}  // namespace
