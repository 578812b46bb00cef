/*
 * Passes the game's calls to whichever HostBridge is installed and supplies a default answer when
 * there is none. The forwards load the global pointer once, test that copy and call through it.
 * Two functions do more: hostLanguageCode normalizes language and country into the code the string
 * tables use, and qdPlayGameMessage carries a JSON command out as text and parses the reply.
 */
#include "platform/bridge/Bridge.h"

#include <atomic>
#include <cctype>
#include <memory>
#include <sstream>

namespace {
// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// host as it was built before it was installed. This does not keep the host alive: its owner must
// remove it here before destroying it, and let running calls finish.
std::atomic<HostBridge*> g_host{nullptr};
}

const char* const kOwnAppId = "com.quandor.ferrolin";

void setHostBridge(HostBridge* host) { g_host.store(host, std::memory_order_release); }
HostBridge* getHostBridge() { return g_host.load(std::memory_order_acquire); }

void createMidAd() {
  if (HostBridge* h = getHostBridge()) h->createMidAd();
}
void createFullAD() {
  if (HostBridge* h = getHostBridge()) h->createFullAD();
}
int showMidAd(int placement) {
  HostBridge* h = getHostBridge();
  return h ? h->showMidAd(placement) : 0;
}
void hideMidAd() {
  if (HostBridge* h = getHostBridge()) h->hideMidAd();
}
void showFullAd() {
  if (HostBridge* h = getHostBridge()) h->showFullAd();
}
void showAd(int position) {
  if (HostBridge* h = getHostBridge()) h->showAd(position);
}
void hideAd() {
  if (HostBridge* h = getHostBridge()) h->hideAd();
}
void goUpdate(int store, const std::string& appId) {
  if (HostBridge* h = getHostBridge()) h->goUpdate(store, appId);
}
void goMarketApp(int store, const std::string& appId) {
  if (HostBridge* h = getHostBridge()) h->goMarketApp(store, appId);
}
void gomyapp() { goMarketApp(4, kOwnAppId); }
void goGoogleQuandor() {
  if (HostBridge* h = getHostBridge()) h->goGoogleQuandor();
}
void goQuandorYouTube() {
  if (HostBridge* h = getHostBridge()) h->goQuandorYouTube();
}
void goshare() {
  if (HostBridge* h = getHostBridge()) h->goshare();
}
void openUrl(const std::string& url) {
  if (HostBridge* h = getHostBridge()) h->openUrl(url);
}
void sendTrackerInfo(const std::string& category, const std::string& action, const std::string& label,
                     const std::string& name, int64_t value) {
  if (HostBridge* h = getHostBridge()) h->sendTrackerInfo(category, action, label, name, value);
}
void sendTrackerScreenInfo(const std::string& screen) {
  if (HostBridge* h = getHostBridge()) h->sendTrackerScreenInfo(screen);
}
void toast(const std::string& text) {
  if (HostBridge* h = getHostBridge()) h->makeToast(text);
}
void toastLong(const std::string& text) {
  if (HostBridge* h = getHostBridge()) h->makeToastLong(text);
}
bool checkNet() {
  HostBridge* h = getHostBridge();
  return h ? h->checkNet() : false;
}
std::string getDeviceCountry() {
  HostBridge* h = getHostBridge();
  return h ? h->getCountry() : std::string();
}
std::string getDeviceLanguage() {
  HostBridge* h = getHostBridge();
  return h ? h->getLanguage() : std::string();
}
std::string getDeviceId() {
  HostBridge* h = getHostBridge();
  return h ? h->getDeviceId() : std::string();
}
std::string getPhoneNumber() {
  HostBridge* h = getHostBridge();
  return h ? h->getPhoneNumber() : std::string();
}
void vibrateJNI(int64_t ms) {
  if (HostBridge* h = getHostBridge()) h->vibrate(ms);
}

std::string hostLanguageCode(const std::string& language, const std::string& country) {
  // A region inside the language wins over the country argument. For "zh-Hant" with "US" the cut
  // is at 2, the code is "zh", and the region "HANT" becomes "TW", which gives "zh_TW".
  const size_t cut = language.find_first_of("_-");
  std::string code = language.substr(0, cut);
  std::string region = cut == std::string::npos ? country : language.substr(cut + 1);
  // Drops an encoding or modifier, so "CN.UTF-8" leaves "CN".
  region = region.substr(0, region.find_first_of(".@"));
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (code == "id") return "in";  // the code the string tables and the phone's host use
  // Script subtags name the tables by their script: simplified as in China, traditional as in Taiwan.
  if (region == "HANS") region = "CN";
  if (region == "HANT") region = "TW";
  // Only Chinese keeps its region: "pt" with "BR" gives "pt", and "zh" without any region stays
  // "zh".
  if (code == "zh" && !region.empty()) return code + "_" + region;
  return code;
}

Json::Value qdPlayGameMessage(const Json::Value& command) {
  // One failure object serves all three ways to fail: no host, an empty reply, and a reply that
  // does not parse. Callers can therefore test ret_code without knowing which it was.
  Json::Value failure(Json::objectValue);
  failure["ret_code"] = "50001";
  HostBridge* h = getHostBridge();
  if (!h) return failure;
  Json::StyledWriter writer;
  const std::string reply = h->qdPlayGameMessage(writer.write(command));
  if (reply.empty()) return failure;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value result;
  std::string errors;
  // A parse that fails may leave result partly filled, so the prepared failure is returned in its
  // place.
  if (!reader->parse(reply.data(), reply.data() + reply.size(), &result, &errors)) return failure;
  return result;
}
