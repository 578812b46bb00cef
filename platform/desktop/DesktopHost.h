#pragma once
// The host a desktop run provides: no advertising, toasts and links as log lines, the device
// language and country from the options or the locale.
#include <string>

#include "platform/HostBridge.h"

class DesktopHost : public HostBridge {
 public:
  // language/country: "" takes them from the locale (LC_ALL, LC_MESSAGES, LANG: "ko_KR.UTF-8").
  DesktopHost(std::string language, std::string country);

  void makeToast(const std::string& text) override;
  void makeToastLong(const std::string& text) override;
  void openUrl(const std::string& url) override;
  void goUpdate(int store, const std::string& appId) override;
  void goMarketApp(int store, const std::string& appId) override;
  // A network is there when an interface other than loopback is up, running and has an address.
  bool checkNet() override;
  std::string getCountry() override { return m_strCountry; }
  std::string getLanguage() override { return m_strLanguage; }
  std::string getDeviceId() override { return "desktop"; }
  std::string gdpr_getCountry() override { return m_strCountry; }
  void gdpr_openUrl(const std::string& url) override { openUrl(url); }

  // "ko_KR.UTF-8" -> language "ko", country "KR"; "C" or "POSIX" give "en" and "".
  static void parseLocale(const std::string& locale, std::string& language, std::string& country);
  // The network test over a list of interfaces (getifaddrs' list).
  static bool hasNetwork(const struct ifaddrs* interfaces);

 private:
  std::string m_strLanguage;
  std::string m_strCountry;
};
