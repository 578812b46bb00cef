// The game-data server's replies end to end, as the client takes them: base64, SEED-CBC, the
// reply's JSON and the JSON texts inside its members (notices, game and update variables, gift).
//
// Input: one flags byte, then the game-information reply, optionally followed by a NUL byte and
// the gift reply. Flag bit 0 seals both replies with the client's key first (so that mutations
// reach the JSON readers), else they go to the client as they are (the envelope's own readers);
// bits 1-2 pick the device's region and language.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "ServerReplyFormat.h"
#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/VarList.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/Bridge.h"
#include "platform/bridge/HostBridge.h"

namespace {

namespace fs = std::filesystem;

using serverreply::kIv;
using serverreply::kKey;
using serverreply::seal;

class FuzzHost : public HostBridge {
 public:
  bool checkNet() override { return true; }
  std::string getCountry() override { return "us"; }
  std::string getLanguage() override { return "en"; }
};

vantelo::AppManager* setUp() {
  fuzzsupport::quietLog();
  static FuzzHost host;
  setHostBridge(&host);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const fs::path tree = fuzzsupport::resourceTree();
  files->setResourceRoot((tree.empty() ? fuzzsupport::scratchDir() / "res" : tree).string());
  fs::create_directories(fuzzsupport::scratchDir() / "data");
  files->setWritablePath((fuzzsupport::scratchDir() / "data").string());
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  settings->setStringForKey("svr_data_key", kKey);
  settings->setStringForKey("svr_data_iv", kIv);
  // A gift request follows some replies: a scheme no transfer supports fails at once and never
  // leaves the machine.
  settings->setStringForKey("svr_data_url", "fuzz://gamedata.invalid/GameData.aspx");
  if (!settings->flush()) std::abort();
  return vantelo::AppManager::sharedAppManager();
}

engine::HttpResponse reply(const std::string& body) {
  engine::HttpResponse r;
  r.succeeded = true;
  r.responseCode = 200;
  r.body = body;
  return r;
}

// Completions of the requests a reply set off (they fail at once), so none outlives the input.
void drain() {
  engine::HttpClient* http = engine::HttpClient::getInstance();
  for (int spins = 0; http->pendingCount() > 0; ++spins) {
    if (spins > 200000) __builtin_trap();  // a request that never finishes: a hang
    http->dispatchResponses();
    std::this_thread::yield();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vantelo::AppManager* const app = setUp();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nul = rest.find('\0');
  const std::string info = rest.substr(0, nul);
  const std::string gift = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  const bool sealed = flags & serverreply::kSealFlag;

  static const char* const kCountries[] = {"us", "jp", "kr", "fr"};
  static const char* const kLanguages[] = {"en", "ja", "ko", "de"};
  vantelo::VarList* vars = vantelo::VarList::getInstance();
  vars->init();
  vars->setSVR_VAR_Country(kCountries[(flags >> 1) & 3]);
  vars->setSVR_VAR_Language(kLanguages[(flags >> 1) & 3]);
  vars->setDownloadImageFunc(nullptr);
  vantelo::SaveData* save = app->getSaveData();
  for (auto set : {&vantelo::SaveData::setWin3, &vantelo::SaveData::setLose3, &vantelo::SaveData::setWin4,
                   &vantelo::SaveData::setLose4})
    (save->*set)(5);

  const std::string infoBody = sealed ? seal(info) : info;
  if (sealed && infoBody != info) {
    // The client opens exactly what the server sealed.
    if (app->decriptJsonData(infoBody) != info) __builtin_trap();
  } else {
    (void)app->decriptJsonData(infoBody);
  }

  engine::HttpResponse first = reply(infoBody);
  app->connectDoorEnd(nullptr, &first);
  vars->parseGameUpdateVar();
  vars->checkVarList();
  drain();

  engine::HttpResponse second = reply(sealed ? seal(gift) : gift);
  app->GiftEnd(nullptr, &second);
  // A gift may take a statistic down to zero, never below.
  if (save->getWin3() < 0 || save->getLose3() < 0 || save->getWin4() < 0 || save->getLose4() < 0) __builtin_trap();
  (void)app->getTime();
  drain();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
