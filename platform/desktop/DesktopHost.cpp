#include "platform/desktop/DesktopHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"

DesktopHost::DesktopHost(std::string language, std::string country)
    : m_strLanguage(std::move(language)), m_strCountry(std::move(country)) {
  if (m_strLanguage.empty() || m_strCountry.empty()) {
    std::string locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        locale = v;
        break;
      }
    }
    std::string lang, ctry;
    parseLocale(locale, lang, ctry);
    if (m_strLanguage.empty()) m_strLanguage = lang;
    if (m_strCountry.empty()) m_strCountry = ctry;
  }
}

void DesktopHost::parseLocale(const std::string& locale, std::string& language, std::string& country) {
  language = "en";
  country.clear();
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return;
  std::string base = locale.substr(0, locale.find_first_of(".@"));
  const size_t us = base.find('_');
  std::string lang = base.substr(0, us);
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lang.size() >= 2) language = lang;
  if (us != std::string::npos) {
    country = base.substr(us + 1);
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Chinese keeps its region in the language code, as the game's tables expect ("zh_CN").
    if (language == "zh") language += "_" + country;
  }
}

void DesktopHost::makeToast(const std::string& text) { engine::log("toast: %s", text.c_str()); }
void DesktopHost::makeToastLong(const std::string& text) { engine::log("toast: %s", text.c_str()); }
void DesktopHost::openUrl(const std::string& url) { engine::log("link: %s", url.c_str()); }
void DesktopHost::goUpdate(int store, const std::string& appId) {
  engine::log("link: store %d update page of %s", store, appId.c_str());
}
void DesktopHost::goMarketApp(int store, const std::string& appId) {
  engine::log("link: store %d page of %s", store, appId.c_str());
}

bool DesktopHost::hasNetwork(const struct ifaddrs* interfaces) {
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) return true;
  }
  return false;
}

bool DesktopHost::checkNet() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const bool net = hasNetwork(list);
  freeifaddrs(list);
  return net;
}
