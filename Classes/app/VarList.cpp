#include "app/VarList.h"

#include <cctype>
#include <cstdio>

#include "app/AppManager.h"
#include "app/JsonText.h"
#include "platform/bridge/Bridge.h"

namespace vantelo {

namespace {

VarList* s_pVarList = nullptr;

const char* const kDefaultAid = "com.quandor.ferrolin";

// Store ids come from the server with the letters OA where the store expects two zeros.
std::string fixStoreId(std::string id) {
  // The search resumes after the two zeros just written, and every pair is replaced: "idOA7OA"
  // becomes "id00700". The match is case-sensitive.
  for (size_t pos = id.find("OA"); pos != std::string::npos; pos = id.find("OA", pos + 2)) id.replace(pos, 2, "00");
  return id;
}

// A text shorter than the prefix does not match, so an empty country or language falls through to
// the caller's default. The casts are needed because std::tolower is undefined for negative char
// values.
bool startsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Builds the store key of a numbered entry: "SVR_CRSS_LNK%d" with 2 gives "SVR_CRSS_LNK2", so each
// number has its own entry. The longest key used here takes 28 bytes with its terminator, and a
// longer one would be cut at 63 characters.
std::string indexedName(const char* format, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

}  // namespace

VarList* VarList::getInstance() {
  if (!s_pVarList) {
    s_pVarList = new VarList();
    s_pVarList->init();
  }
  return s_pVarList;
}

// Pointers from getInstance dangle after this. The next getInstance call builds a new object with
// default values, so device values and server data must be loaded again.
void VarList::purgeSharedVarLIst() {
  delete s_pVarList;
  s_pVarList = nullptr;
}

// Sets the flags only. The stored values get their defaults in init, which getInstance calls; an
// object constructed directly needs that call too.
VarList::VarList()
    : m_bVersionChecked(false), m_bVersionOk(true), m_bOptionUpdate(false), m_bNotifyTxt(false), m_bNotifyImg(false) {}

// Can be called again to return to the defaults, but m_fnDownloadImage and cross entries with a
// number other than 0 keep what they hold.
bool VarList::init() {
  m_bVersionChecked = false;
  m_bVersionOk = true;
  m_bOptionUpdate = false;
  m_bNotifyTxt = false;
  m_bNotifyImg = false;

  setSVR_VAR_DeviceId("");
  setSVR_VAR_PhoneNo("");
  setSVR_VAR_Country("");
  setSVR_VAR_Language("");
  setSVR_VAR_Version(kAppVersion);
  setSVR_VAR_AID(kDefaultAid);
  setSVR_VAR_Notify_Kind(0);
  setSVR_VAR_Notify_TxtValue("test notify");
  setSVR_VAR_Notify_ImgValue("");
  setSVR_VAR_Notify_Link("");
  setSVR_VAR_Game_Var("");
  setSVR_VAR_GameUpdate_Var("");
  setSVR_Gift_Kind(0);
  setSVR_Gift_Value("");
  setCrossOn(false);
  setCross_Svr_OK(false);
  setCross_ImgUrl("", 0);
  setCross_Link("", 0);
  setSVR_VAR_Option_Update_Version(0);
  setSVR_VAR_Option_Update_AID(kDefaultAid);
  setSVR_VAR_Option_Update_VALUE("");

  checkVarList();
  return true;
}

// Until this has run, country and language are empty, and the parse methods read the "kr" and "en"
// members.
void VarList::setInitVar() {
  setSVR_VAR_DeviceId(getDeviceId());
  setSVR_VAR_PhoneNo(getPhoneNumber());
  setSVR_VAR_Country(getDeviceCountry());
  setSVR_VAR_Language(getDeviceLanguage());
}

// Works on the stored versions, so call it after parseGameUpdateVar. With kAppVersion at 30, a
// server version of 30 is accepted and 31 is not; an option version of 31 offers an update, while
// 30 or 0 does not.
void VarList::checkVarList() {
  m_bVersionOk = getSVR_VAR_Version() <= kAppVersion;
  const int optionVersion = getSVR_VAR_Option_Update_Version();
  m_bOptionUpdate = optionVersion != 0 && optionVersion > kAppVersion;
}

// Text and picture are judged separately. m_bNotifyImg says that the address yields a usable file
// name, not that the picture has arrived: it is set before the download is requested, and also
// when no downloader is installed.
void VarList::checkNotify() {
  m_bNotifyTxt = !getSVR_VAR_Notify_TxtValue().empty();
  const std::string url = getSVR_VAR_Notify_ImgValue();
  if (url.empty()) {
    m_bNotifyImg = false;
    return;
  }
  // The name comes from the server: a path in it would write outside the download folder.
  const std::string name = notifyImageFileName();
  m_bNotifyImg = !name.empty();
  if (m_bNotifyImg && m_fnDownloadImage) m_fnDownloadImage(url, name);
}

// An address ending in "pool/a.png" gives "a.png", and one without a slash is tested whole. An
// address that ends in a slash gives "".
std::string VarList::notifyImageFileName() const {
  const std::string url = getSVR_VAR_Notify_ImgValue();
  const size_t slash = url.rfind('/');
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  return AppManager::isPlainFileName(name) ? name : std::string();
}

// Kind 0 means that there is no gift. Without an application manager the call does nothing.
void VarList::checkGift() {
  const int gift = getSVR_Gift_Kind();
  if (gift != 0) {
    if (AppManager* app = AppManager::sharedAppManager()) app->receiveGift(gift);
  }
}

// Only the first two letters count, in either case, so "JP" and "jpn" both give "jp". An empty
// country gives "kr".
std::string VarList::regionKey() const {
  const std::string country = getSVR_VAR_Country();
  if (startsWithNoCase(country, "jp")) return "jp";
  if (startsWithNoCase(country, "us")) return "us";
  return "kr";
}

std::string VarList::languageKey() const {
  const std::string language = getSVR_VAR_Language();
  if (startsWithNoCase(language, "ko")) return "ko";
  if (startsWithNoCase(language, "ja")) return "ja";
  return "en";
}

// Text that does not parse, or is not an object, leaves the link and the cross switch as they
// were. The object test must come before the lookup, since jsoncpp does not allow a lookup by name
// on an array or a number.
void VarList::parseGameVar() {
  Json::Value root;
  if (!parseJsonText(getSVR_VAR_Game_Var(), root) || !root.isObject()) return;
  const Json::Value& region = root[regionKey()];
  setSVR_VAR_Notify_Link(jsonString(region, "notilink", ""));
  const std::string crossOn = jsonString(region, "crosson", "N");
  // Only a capital Y in first place switches it on: "Y" and "Yes" do, "y" does not. The empty test
  // guards the access to the first character.
  setCrossOn(!crossOn.empty() && crossOn[0] == 'Y');
}

void VarList::parseGameUpdateVar() {
  Json::Value root;
  if (!parseJsonText(getSVR_VAR_GameUpdate_Var(), root) || !root.isObject()) return;
  const Json::Value& region = root[regionKey()];
  // The default is the app's own version, so a region object without "version" or "subversion"
  // passes checkVarList and offers no update.
  setSVR_VAR_Version(jsonInt(region, "version", kAppVersion));
  setSVR_VAR_AID(jsonString(region, "aid", kDefaultAid));
  setSVR_VAR_Option_Update_Version(jsonInt(region, "subversion", kAppVersion));
  setSVR_VAR_Option_Update_AID(jsonString(region, "subaid", kDefaultAid));
  setSVR_VAR_Option_Update_VALUE(jsonString(region, "subdesc", ""));
}

// Unlike the game variables, a text that fails to parse still overwrites the stored notice.
// Resetting root drops whatever a failed parse may have left in it.
void VarList::parseNotifyTxt(const std::string& json) {
  Json::Value root;
  if (!parseJsonText(json, root)) root = Json::Value();
  setSVR_VAR_Notify_TxtValue(jsonString(root, languageKey().c_str(), ""));
}

void VarList::parseNotifyUrl(const std::string& json) {
  Json::Value root;
  if (!parseJsonText(json, root)) root = Json::Value();
  setSVR_VAR_Notify_ImgValue(jsonString(root, languageKey().c_str(), ""));
}

// Each setter and getter pair must use the same key text. The two AID values and the cross links
// go through fixStoreId when stored, so their getters return the corrected id.
void VarList::setSVR_VAR_DeviceId(const std::string& v) { SetVarString("SVR_DEVIDEID", v); }
std::string VarList::getSVR_VAR_DeviceId() const { return GetVarString("SVR_DEVIDEID"); }
void VarList::setSVR_VAR_PhoneNo(const std::string& v) { SetVarString("SVR_PHONENO", v); }
std::string VarList::getSVR_VAR_PhoneNo() const { return GetVarString("SVR_PHONENO"); }
void VarList::setSVR_VAR_Country(const std::string& v) { SetVarString("SVR_COUNTRY", v); }
std::string VarList::getSVR_VAR_Country() const { return GetVarString("SVR_COUNTRY"); }
void VarList::setSVR_VAR_Language(const std::string& v) { SetVarString("SVR_LANGUAGE", v); }
std::string VarList::getSVR_VAR_Language() const { return GetVarString("SVR_LANGUAGE"); }
void VarList::setSVR_VAR_Version(int v) { SetVarInt32("SVR_VERSION", v); }
int VarList::getSVR_VAR_Version() const { return GetVarInt32("SVR_VERSION"); }
void VarList::setSVR_VAR_AID(const std::string& v) { SetVarString("SVR_AID", fixStoreId(v)); }
std::string VarList::getSVR_VAR_AID() const { return GetVarString("SVR_AID"); }
void VarList::setSVR_VAR_Notify_Kind(int v) { SetVarInt32("SVR_NTFY_KND", v); }
int VarList::getSVR_VAR_Notify_Kind() const { return GetVarInt32("SVR_NTFY_KND"); }
void VarList::setSVR_VAR_Notify_TxtValue(const std::string& v) { SetVarString("SVR_NTFY_TXTVLU", v); }
std::string VarList::getSVR_VAR_Notify_TxtValue() const { return GetVarString("SVR_NTFY_TXTVLU"); }
void VarList::setSVR_VAR_Notify_ImgValue(const std::string& v) { SetVarString("SVR_NTFY_IMGVLU", v); }
std::string VarList::getSVR_VAR_Notify_ImgValue() const { return GetVarString("SVR_NTFY_IMGVLU"); }
void VarList::setSVR_VAR_Notify_Link(const std::string& v) { SetVarString("SVR_NTFY_LNK", v); }
std::string VarList::getSVR_VAR_Notify_Link() const { return GetVarString("SVR_NTFY_LNK"); }
void VarList::setSVR_VAR_Game_Var(const std::string& v) { SetVarString("SVR_GAME_VAR", v); }
std::string VarList::getSVR_VAR_Game_Var() const { return GetVarString("SVR_GAME_VAR"); }
void VarList::setSVR_VAR_GameUpdate_Var(const std::string& v) { SetVarString("SVR_GAMEUP_VAR", v); }
std::string VarList::getSVR_VAR_GameUpdate_Var() const { return GetVarString("SVR_GAMEUP_VAR"); }
void VarList::setSVR_Gift_Kind(int v) { SetVarInt32("SVR_GIFT_KND", v); }
int VarList::getSVR_Gift_Kind() const { return GetVarInt32("SVR_GIFT_KND"); }
void VarList::setSVR_Gift_Value(const std::string& v) { SetVarString("SVR_GIFT_VALUE", v); }
std::string VarList::getSVR_Gift_Value() const { return GetVarString("SVR_GIFT_VALUE"); }
// Switches are stored as 1 or 0, and any other number reads as off.
void VarList::setCrossOn(bool on) { SetVarInt32("SVR_CRSS_LINK_ON", on ? 1 : 0); }
bool VarList::getCrossOn() const { return GetVarInt32("SVR_CRSS_LINK_ON") == 1; }
void VarList::setCross_Svr_OK(bool ok) { SetVarInt32("SVR_CRSS_SVR_OK", ok ? 1 : 0); }
bool VarList::getCross_Svr_OK() const { return GetVarInt32("SVR_CRSS_SVR_OK") == 1; }
void VarList::setCross_ImgUrl(const std::string& url, int n) {
  SetVarString(indexedName("SVR_CRSS_IMG_URL%d", n), url);
}
std::string VarList::getCross_ImgUrl(int n) const { return GetVarString(indexedName("SVR_CRSS_IMG_URL%d", n)); }
void VarList::setCross_Link(const std::string& link, int n) {
  SetVarString(indexedName("SVR_CRSS_LNK%d", n), fixStoreId(link));
}
std::string VarList::getCross_Link(int n) const { return GetVarString(indexedName("SVR_CRSS_LNK%d", n)); }
void VarList::setSVR_VAR_Option_Update_Version(int v) { SetVarInt32("SVR_OPTN_UPDTVERSION", v); }
int VarList::getSVR_VAR_Option_Update_Version() const { return GetVarInt32("SVR_OPTN_UPDTVERSION"); }
void VarList::setSVR_VAR_Option_Update_AID(const std::string& v) { SetVarString("SVR_OPTN_UPDT_AID", fixStoreId(v)); }
std::string VarList::getSVR_VAR_Option_Update_AID() const { return GetVarString("SVR_OPTN_UPDT_AID"); }
void VarList::setSVR_VAR_Option_Update_VALUE(const std::string& v) { SetVarString("SVR_OPTN_UPDT_VALUE", v); }
std::string VarList::getSVR_VAR_Option_Update_VALUE() const { return GetVarString("SVR_OPTN_UPDT_VALUE"); }

}  // namespace vantelo
