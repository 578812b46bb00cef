// The game-data server client against a small HTTP server on the loopback interface: request and
// reply envelopes, game information, gifts, and every way a reply is turned away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "../utils/OpenSslSeed.h"
#include "AppTestEnv.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "engine/io/HttpClient.h"
#include "support/LoopbackServer.h"
#include "utils/base64.h"

namespace {

using apptest::AppEnv;
using vantelo::AppManager;
using vantelo::SvrResponseHandler;
using vantelo::VarList;
using Clock = std::chrono::steady_clock;

// SEED takes a 128-bit key and works on 128-bit blocks, so both strings must be exactly 16
// characters. SetUp stores the same pair in the settings, which is what lets the manager and the
// test server read each other.
const char* const kKey = "Tq7xW2mR9bK4vN1s";
const char* const kIv = "h3J8pL0dF6gZ5cY2";

// The server's side of the envelope, from an independent implementation (OpenSSL's SEED-CBC and
// base64), so that an envelope both sides of ours got wrong the same way cannot pass.
std::string seal(const std::string& text, const char* key = kKey) {
  carom_test::OpenSslSeed peer;
  std::vector<unsigned char> out;
  if (!peer.ok() ||
      !peer.encrypt(reinterpret_cast<const unsigned char*>(key), reinterpret_cast<const unsigned char*>(kIv),
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), out))
    return std::string();
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock writes a
  // terminating zero as well, hence the extra byte. For 16 bytes that is 4 * 6 + 1 = 25; the
  // returned length of 24 leaves the zero out, and the resize cuts it off.
  std::string b64(4 * ((out.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&b64[0]), out.data(), static_cast<int>(out.size()));
  b64.resize(static_cast<size_t>(n));
  return b64;
}

// The reverse of seal(), used on what the manager sent. A body that is not whole base64 or does
// not decrypt gives an empty string, so a comparison with the expected text fails instead of
// reading garbage.
std::string unseal(const std::string& body) {
  if (body.empty() || body.size() % 4 != 0) return std::string();
  std::vector<unsigned char> bytes(body.size() / 4 * 3);
  const int n =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
  if (n < 0) return std::string();
  // EVP_DecodeBlock keeps the bytes the padding stood for: drop one per '='.
  size_t len = static_cast<size_t>(n);
  // A 24-character body ending in "==" decodes to 18 bytes, of which 16 are real. The cipher needs
  // that exact length, as it accepts whole blocks only.
  for (size_t i = body.size(); i > 0 && body[i - 1] == '='; --i) --len;
  carom_test::OpenSslSeed peer;
  std::vector<unsigned char> out;
  if (!peer.ok() ||
      !peer.decrypt(reinterpret_cast<const unsigned char*>(kKey), reinterpret_cast<const unsigned char*>(kIv),
                    bytes.data(), static_cast<int>(len), out))
    return std::string();
  return std::string(out.begin(), out.end());
}

// Requests are compared with this text byte for byte, so it must use the same writer as the
// manager, line breaks and indentation included.
std::string styled(const Json::Value& v) { return Json::StyledWriter().write(v); }

using caromtest::LoopbackServer;

// A complete, acceptable reply; tests spoil one member of it at a time. The notices are JSON text
// keyed by language, the game variables and update data JSON text keyed by country, so each needs
// a second parse. A gift index of 0 offers no gift.
Json::Value gameInfo(int giftIdx, const std::string& giftDesc) {
  Json::Value v(Json::objectValue);
  v["ifid"] = "MD_GAMEINFO";
  v["result"] = "MD_0000";
  v["noti_txt"] = R"({"ko":"공지","ja":"お知らせ","en":"Table night on Friday"})";
  v["noti_url"] = R"({"ko":"","en":"http://127.0.0.1:9/img/notice_en.png"})";
  v["game_var"] =
      R"({"kr":{"notilink":"kr-link","crosson":"N"},"us":{"notilink":"http://127.0.0.1:9/news","crosson":"Yes"}})";
  v["game_up"] = R"({"us":{"version":31}})";
  v["gift_idx"] = giftIdx;
  v["gift_desc"] = giftDesc;
  v["curtime"] = Json::Int64(1700000000);
  return v;
}

// The defaults make an accepted gift reply, and the parameters let a test replace either the
// request name or the result code.
Json::Value giftReply(const char* ifid = "MD_GIFT", const char* result = "MD_0000") {
  Json::Value v(Json::objectValue);
  v["ifid"] = ifid;
  v["result"] = result;
  return v;
}

// Everything a reply may change, to show that a refused one changed nothing.
struct SvrState {
  std::string txt, img, link, gameVar, gameUp, giftValue;
  int giftKind;
  bool cross, notifyTxt;
  long long svrTimeMs;  // compared apart: frames advance it
  // A field added to the struct must be added here too, or a refused reply could change it
  // unnoticed.
  bool operator==(const SvrState& o) const {
    return txt == o.txt && img == o.img && link == o.link && gameVar == o.gameVar && gameUp == o.gameUp &&
           giftValue == o.giftValue && giftKind == o.giftKind && cross == o.cross && notifyTxt == o.notifyTxt;
  }
};

SvrState snapshot(const AppManager* app) {
  VarList* v = VarList::getInstance();
  // Filled by position, so the order must follow the declarations in SvrState. Several neighbours
  // are strings, and swapping them would still compile.
  return SvrState{v->getSVR_VAR_Notify_TxtValue(),
                  v->getSVR_VAR_Notify_ImgValue(),
                  v->getSVR_VAR_Notify_Link(),
                  v->getSVR_VAR_Game_Var(),
                  v->getSVR_VAR_GameUpdate_Var(),
                  v->getSVR_Gift_Value(),
                  v->getSVR_Gift_Kind(),
                  v->getCrossOn(),
                  v->getNotifyTxt(),
                  app->getSvrTimeMs()};
}

// Starts each test with a network, country "us" and language "en", which decide the members picked
// from a reply. Key, address and string table are written before the manager is created.
class GameDataServerTest : public AppEnv {
 protected:
  void SetUp() override {
    AppEnv::SetUp();
    // The loopback server must be reached directly whatever proxy the environment names.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    apptest::writeFile(m_res / "raw" / "string_e.xml",
                       apptest::plist("<key>giftreceived</key><string>A gift has arrived</string>\n"));
    m_host.setNet(true);
    m_host.setCountry("us");
    m_host.setLanguage("en");
    engine::UserDefault* s = engine::UserDefault::getInstance();
    s->setStringForKey("svr_data_key", kKey);
    s->setStringForKey("svr_data_iv", kIv);
    // Nothing in these tests may leave the machine: until a test names its loopback server,
    // the game-data address is a closed loopback port.
    s->setStringForKey("svr_data_url", "http://127.0.0.1:1/QuandorGameData/GameData.aspx");
    m_app = AppManager::sharedAppManager();
    // Records picture downloads as "url -> file" instead of making them, so a test can check the
    // request without a picture server.
    VarList::getInstance()->setDownloadImageFunc(
        [this](const std::string& url, const std::string& file) { m_downloads.push_back(url + " -> " + file); });
  }

  // Frames until every request and its follow-ups are delivered; false after 5 s of wall clock.
  bool runUntilIdle() {
    const auto cap = Clock::now() + std::chrono::seconds(5);
    engine::HttpClient* http = engine::HttpClient::getInstance();
    // Relies on a follow-up request being counted before its predecessor's completion brings the
    // count to zero; otherwise the loop would stop between the game information and the gift.
    while (http->pendingCount() > 0) {
      if (Clock::now() > cap) return false;
      // Completions are delivered from the main loop, so waiting without driving frames would
      // never finish. Each frame also moves the server clock on by 16 ms, which is why the clock
      // checks allow a range.
      engine::Director::getInstance()->mainLoop(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The game-information request, and any gift request it leads to, go to the server.
  void fetchGameInfo(const LoopbackServer& server) {
    // The first request gets the address as an argument, but a gift request started by its handler
    // reads it from the settings, so both must name the same server.
    engine::UserDefault::getInstance()->setStringForKey("svr_data_url", server.url());
    Json::Value request(Json::objectValue);
    request["ifid"] = "MD_GAMEINFO";
    const std::string body = m_app->makeJsonData(request);
    m_app->conSvr(server.url(), body.data(), static_cast<int>(body.size()), m_app,
                  static_cast<SvrResponseHandler>(&AppManager::connectDoorEnd));
  }

  size_t toasts() const { return m_host.countOf("makeToastLong"); }
  size_t winLoseSent() const {
    // The same host call carries other commands too, so the messages are told apart by their text.
    size_t n = 0;
    for (const auto& c : m_host.callsTo("qdPlayGameMessage"))
      if (c.args[0].find("changejavadata") != std::string::npos) ++n;
    return n;
  }

  AppManager* m_app = nullptr;
  std::vector<std::string> m_downloads;
};

TEST_F(GameDataServerTest, EnvelopeIsStyledJsonUnderSeedCbcAndBase64) {
  Json::Value v(Json::objectValue);
  v["ifid"] = "MD_GIFT";
  v["gift_idx"] = 12;
  const std::string body = m_app->makeJsonData(v);
  // Both directions are checked against the OpenSSL side: first what the manager seals, then what
  // it can open.
  EXPECT_EQ(unseal(body), styled(v));
  EXPECT_EQ(m_app->decriptJsonData(seal(styled(v))), styled(v));

  // The whole text must fit the cipher's 10240 padded bytes: 10239 goes, 10240 is refused.
  Json::Value big(Json::objectValue);
  big["a"] = "";
  // The size of everything around the value. The letter x needs no escaping, so filling in 10239 -
  // frame of them brings the text to exactly 10239 bytes, which the assertion below confirms.
  const size_t frame = styled(big).size();
  big["a"] = std::string(10239 - frame, 'x');
  ASSERT_EQ(styled(big).size(), 10239u);
  EXPECT_EQ(unseal(m_app->makeJsonData(big)), styled(big));
  EXPECT_EQ(m_app->decriptJsonData(seal(styled(big))), styled(big));
  // One byte more makes 10240, already a whole number of 16-byte blocks. Padding then adds another
  // block, 10256 in all, so the request is refused with an empty string.
  big["a"] = std::string(10240 - frame, 'x');
  EXPECT_EQ(m_app->makeJsonData(big), "");

  // A reply beyond the decryptor's 102400 bytes is refused rather than decrypted.
  const std::string tooLong(102416, 'k');
  EXPECT_EQ(
      m_app->decriptJsonData(base64_encode(reinterpret_cast<const unsigned char*>(tooLong.data()), tooLong.size())),
      "");
  EXPECT_EQ(m_app->decriptJsonData(""), "");
  EXPECT_EQ(m_app->decriptJsonData("%%%%"), "");
}

TEST_F(GameDataServerTest, RequestCarriesTheBodyWithTimeoutsFromTheNetworkAndKeepsTheTargetAlive) {
  // A reference-counted target that notes what it sees inside the completion: the reply, its own
  // reference count and the thread it runs on.
  struct Probe : engine::Ref {
    void done(engine::HttpClient*, engine::HttpResponse* r) {
      ++calls;
      succeeded = r && r->succeeded;
      body = r ? r->body : "";
      refsInHandler = getReferenceCount();
      thread = std::this_thread::get_id();
    }
    std::thread::id thread;
    int calls = 0;
    bool succeeded = false;
    unsigned refsInHandler = 0;
    std::string body;
  };
  for (bool net : {true, false}) {
    SCOPED_TRACE(net ? "network" : "no network");
    m_host.setNet(net);
    LoopbackServer server({{200, "pong"}});
    ASSERT_TRUE(server.ok());
    auto* probe = new Probe();
    // The body has a zero byte in the middle and its length is given as 6, so a transfer that
    // treated it as a C string would stop after "ping".
    m_app->conSvr(server.url(), "ping\0!", 6, probe, static_cast<SvrResponseHandler>(&Probe::done));
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForConnect(), net ? 10 : 0);
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForRead(), net ? 10 : 0);
    // One reference belongs to the test and one to the pending request, so the target cannot
    // disappear before its reply arrives. The request's reference is still held inside the handler
    // and is given up only after it returns.
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(probe->calls, 1);
    EXPECT_TRUE(probe->succeeded);
    EXPECT_EQ(probe->body, "pong");
    EXPECT_EQ(probe->refsInHandler, 2u);
    EXPECT_EQ(probe->thread, std::this_thread::get_id()) << "completions run on the engine thread";
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{std::string("ping\0!", 6)});
    // Drops the test's own reference, the last one left.
    probe->release();
  }
}

TEST_F(GameDataServerTest, GameInformationIsStoredAndNoGiftIsAskedForGiftZero) {
  Json::Value reply = gameInfo(0, "");
  reply["ifid"] = "md_GameInfo";  // names are compared without regard to case
  reply["result"] = "md_0000";
  // A gift answer is queued as well, so a request wrongly made for gift 0 would be served and
  // would appear as a second body.
  LoopbackServer server({{200, seal(styled(reply))}, {200, seal(styled(giftReply()))}});
  ASSERT_TRUE(server.ok());
  const long long before = m_app->getSvrTimeMs();
  fetchGameInfo(server);
  ASSERT_TRUE(runUntilIdle());

  const std::vector<std::string> seen = server.bodies();
  ASSERT_EQ(seen.size(), 1u);  // the game-information request only
  Json::Value request;
  ASSERT_TRUE(vantelo::parseJsonText(unseal(seen[0]), request));
  EXPECT_EQ(request["ifid"].asString(), "MD_GAMEINFO");

  VarList* v = VarList::getInstance();
  EXPECT_EQ(v->getSVR_VAR_Notify_TxtValue(), "Table night on Friday");
  EXPECT_TRUE(v->getNotifyTxt());
  EXPECT_EQ(v->getSVR_VAR_Notify_ImgValue(), "http://127.0.0.1:9/img/notice_en.png");
  EXPECT_TRUE(v->getNotifyImg());
  // The file name is the last part of the address.
  EXPECT_EQ(m_downloads, std::vector<std::string>{"http://127.0.0.1:9/img/notice_en.png -> notice_en.png"});
  EXPECT_EQ(v->getSVR_VAR_Game_Var(), reply["game_var"].asString());
  EXPECT_EQ(v->getSVR_VAR_GameUpdate_Var(), reply["game_up"].asString());
  EXPECT_EQ(v->getSVR_VAR_Notify_Link(), "http://127.0.0.1:9/news");  // the "us" member
  // The "us" entry says "Yes" and the "kr" entry "N", so this also confirms that the country was
  // honoured.
  EXPECT_TRUE(v->getCrossOn());
  EXPECT_EQ(v->getSVR_Gift_Kind(), 0);
  // Server seconds become the clock; only the frames driven since then have been added.
  EXPECT_GE(m_app->getSvrTimeMs(), 1700000000000LL);
  EXPECT_LT(m_app->getSvrTimeMs(), 1700000000000LL + 6000);
  EXPECT_NE(m_app->getSvrTimeMs(), before);
  EXPECT_EQ(toasts(), 0u);
}

TEST_F(GameDataServerTest, AServerTimeOutOfRangeLeavesTheClockAlone) {
  // The reply gives seconds and the clock keeps milliseconds. The largest value times 1000 does
  // not fit in 64 bits, and a negative time is no valid clock either, so the range has to be
  // checked before multiplying.
  for (long long curtime : {std::numeric_limits<long long>::max(), 253402300800LL, -1LL}) {
    SCOPED_TRACE(curtime);
    Json::Value reply = gameInfo(0, "");
    reply["curtime"] = Json::Int64(curtime);
    LoopbackServer server({{200, seal(styled(reply))}});
    ASSERT_TRUE(server.ok());
    const long long before = m_app->getSvrTimeMs();
    fetchGameInfo(server);
    ASSERT_TRUE(runUntilIdle());
    // Only the frames driven meanwhile have moved it (milliseconds, not a wrapped product).
    EXPECT_GE(m_app->getSvrTimeMs(), before);
    EXPECT_LT(m_app->getSvrTimeMs(), before + 6000);
    // Only the time is refused; the rest of the same reply is still taken.
    EXPECT_EQ(VarList::getInstance()->getSVR_VAR_Notify_TxtValue(), "Table night on Friday");
  }
}

TEST_F(GameDataServerTest, OfferedGiftIsRequestedAppliedSavedAndAnnounced) {
  // Starting values chosen so that one negative gift overshoots and the other does not: 3 - 5 is
  // cut off at 0, while 6 - 2 gives 4.
  m_app->getSaveData()->setWin3(3);
  m_app->getSaveData()->setLose4(6);
  const std::string desc = R"({"win3":-5,"lose3":2,"win4":1,"lose4":-2,"reset":"y"})";
  // Answers are handed out in order, so the game information must come first and the reply to the
  // gift request second.
  LoopbackServer server({{200, seal(styled(gameInfo(7, desc)))}, {200, seal(styled(giftReply()))}});
  ASSERT_TRUE(server.ok());
  fetchGameInfo(server);
  ASSERT_TRUE(runUntilIdle());

  const std::vector<std::string> seen = server.bodies();
  ASSERT_EQ(seen.size(), 2u);
  Json::Value gift;
  ASSERT_TRUE(vantelo::parseJsonText(unseal(seen[1]), gift));
  EXPECT_EQ(gift["ifid"].asString(), "MD_GIFT");
  EXPECT_EQ(gift["gift_idx"].asInt(), 7);

  vantelo::SaveData* save = m_app->getSaveData();
  EXPECT_EQ(save->getWin3(), 0);  // 3 - 5 stops at 0
  EXPECT_EQ(save->getLose3(), 2);
  EXPECT_EQ(save->getWin4(), 1);
  EXPECT_EQ(save->getLose4(), 4);
  // Set by "reset":"y" in the description, so the lower-case letter counts as well.
  EXPECT_TRUE(m_app->getCloudRest());

  // Saved: the file gives the same record back.
  save->setWin3(50);
  save->setLose3(50);
  m_app->loadSaveData();
  EXPECT_EQ(save->getWin3(), 0);
  EXPECT_EQ(save->getLose3(), 2);

  ASSERT_EQ(winLoseSent(), 1u);
  Json::Value sent, stats;
  ASSERT_TRUE(vantelo::parseJsonText(m_host.callsTo("qdPlayGameMessage").back().args[0], sent));
  // The record is JSON text inside the message and is parsed separately. It already holds the
  // counters after the gift, so the message was built after the change.
  ASSERT_TRUE(vantelo::parseJsonText(sent["value"].asString(), stats));
  EXPECT_EQ(stats["m_win3"].asInt(), 0);
  EXPECT_EQ(stats["m_win4"].asInt(), 1);
  ASSERT_EQ(toasts(), 1u);
  EXPECT_EQ(m_host.callsTo("makeToastLong")[0].args[0], "A gift has arrived");
}

TEST_F(GameDataServerTest, RefusedGameInformationChangesNothingAndAsksForNoGift) {
  struct Case {
    const char* name;
    LoopbackServer::Answer answer;
  };
  // Replaces a single member and keeps the rest acceptable, including a real gift offer. If the
  // check on that member failed to refuse the reply, the state would change and a second request
  // would follow.
  auto with = [](const char* member, const char* value) {
    Json::Value v = gameInfo(7, R"({"win3":1})");
    v[member] = value;
    return seal(styled(v));
  };
  // The shortened and lengthened names guard against comparing only a prefix, in either direction.
  // The HTTP error row carries a perfectly readable body, so the status alone has to cause the
  // refusal.
  const Case cases[] = {
      {"result failure", {200, with("result", "MD_9001")}},
      {"result empty", {200, with("result", "")}},
      {"result truncated", {200, with("result", "MD_")}},
      {"ifid of another request", {200, with("ifid", "MD_GIFT")}},
      {"ifid empty", {200, with("ifid", "")}},
      {"ifid truncated", {200, with("ifid", "MD_")}},
      {"ifid longer", {200, with("ifid", "MD_GAMEINFO2")}},
      {"sealed with another key", {200, seal(styled(gameInfo(7, "{}")), "0000000000000000")}},
      {"not base64", {200, "<html>maintenance</html>"}},
      {"not JSON inside", {200, seal("MD_GAMEINFO MD_0000")}},
      {"HTTP error", {500, seal(styled(gameInfo(7, "{}")))}},
      {"no response", {200, "", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each row, since the clock has moved on during the previous one.
    const SvrState before = snapshot(m_app);
    LoopbackServer server({c.answer, {200, seal(styled(giftReply()))}});
    ASSERT_TRUE(server.ok());
    fetchGameInfo(server);
    ASSERT_TRUE(runUntilIdle());
    // The server had a gift answer ready, so a gift request would have been served and counted
    // here.
    EXPECT_EQ(server.bodies().size(), 1u);
    const SvrState after = snapshot(m_app);
    EXPECT_TRUE(after == before);
    // The clock only ran on by the frames driven; it was not set from the reply.
    EXPECT_GE(after.svrTimeMs, before.svrTimeMs);
    EXPECT_LT(after.svrTimeMs, before.svrTimeMs + 6000);
    EXPECT_TRUE(m_downloads.empty());
  }
  // Both completions must put up with a null response and treat it as a refusal.
  m_app->connectDoorEnd(nullptr, nullptr);
  m_app->GiftEnd(nullptr, nullptr);
  m_app->connectDoor();
  EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
  // Checked once after the loop because none of the rows, nor the null calls, may have touched the
  // save record, the toasts or the messages to the host.
  EXPECT_EQ(m_app->getSaveData()->getWin3(), 0);
  EXPECT_EQ(toasts(), 0u);
  EXPECT_EQ(winLoseSent(), 0u);
}

TEST_F(GameDataServerTest, RefusedGiftReplyOrUnreadableGiftChangesNothing) {
  struct Case {
    const char* name;
    LoopbackServer::Answer answer;
    // The gift description the manager holds while it waits for the reply. It is valid in all rows
    // but the last, where the reply is accepted and the description is what cannot be read.
    const char* giftValue;
  };
  const char* desc = R"({"win3":4,"reset":"Y"})";
  const Case cases[] = {
      {"result failure", {200, seal(styled(giftReply("MD_GIFT", "MD_0100")))}, desc},
      {"result truncated", {200, seal(styled(giftReply("MD_GIFT", "MD_")))}, desc},
      {"ifid truncated", {200, seal(styled(giftReply("MD_", "MD_0000")))}, desc},
      {"ifid empty", {200, seal(styled(giftReply("", "MD_0000")))}, desc},
      {"ifid of another request", {200, seal(styled(giftReply("MD_GAMEINFO", "MD_0000")))}, desc},
      {"HTTP error", {503, seal(styled(giftReply()))}, desc},
      {"no response", {200, "", true}, desc},
      {"gift description not JSON", {200, seal(styled(giftReply()))}, "win3=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({c.answer});
    ASSERT_TRUE(server.ok());
    engine::UserDefault::getInstance()->setStringForKey("svr_data_url", server.url());
    // Takes the place of the game-information step, which would normally store the description
    // before the gift is requested.
    VarList::getInstance()->setSVR_Gift_Value(c.giftValue);
    m_app->receiveGift(3);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(server.bodies().size(), 1u);
    Json::Value gift;
    ASSERT_TRUE(vantelo::parseJsonText(unseal(server.bodies()[0]), gift));
    EXPECT_EQ(gift["gift_idx"].asInt(), 3);
    EXPECT_EQ(m_app->getSaveData()->getWin3(), 0);
    EXPECT_FALSE(m_app->getCloudRest());
    EXPECT_EQ(toasts(), 0u);
    EXPECT_EQ(winLoseSent(), 0u);
  }
  // No row may have written the save file, not even with unchanged values.
  EXPECT_FALSE(apptest::fs::exists(m_writable / "qdgames.sav"));
}

}  // namespace
