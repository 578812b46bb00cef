#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "platform/bridge/HostBridge.h"

// The game's calls into the host application. Each forwards to the installed HostBridge; with
// none installed it returns its default (nothing, 0, false, empty text).

void createMidAd();
void createFullAD();
int showMidAd(int placement);  // height of the shown advertisement in screen pixels, 0 for none
void hideMidAd();
void showFullAd();
void showAd(int position);
void hideAd();
void goUpdate(int store, const std::string& appId);
void goMarketApp(int store, const std::string& appId);
void gomyapp();  // the game's own store page
void goGoogleQuandor();
void goQuandorYouTube();
void goshare();
void openUrl(const std::string& url);
void sendTrackerInfo(const std::string& category, const std::string& action, const std::string& label,
                     const std::string& name, int64_t value);
void sendTrackerScreenInfo(const std::string& screen);
void toast(const std::string& text);
void toastLong(const std::string& text);
bool checkNet();
std::string getDeviceCountry();
std::string getDeviceLanguage();
std::string getDeviceId();
std::string getPhoneNumber();
void vibrateJNI(int64_t ms);

// Multiplayer service command: the command is written with the styled writer, the host's reply
// parsed back. A missing host method or a reply that does not parse gives {"ret_code": "50001"}.
Json::Value qdPlayGameMessage(const Json::Value& command);

// The language code a host reports for a language and a country as a phone's host gives them:
// the two-letter language in lower case, Chinese with its region ("zh", "CN" -> "zh_CN"; a region
// already in the language wins: "zh-tw" -> "zh_TW"), Indonesian as "in". "" stays "".
std::string hostLanguageCode(const std::string& language, const std::string& country);

// The game's own store id, opened by gomyapp().
extern const char* const kOwnAppId;
