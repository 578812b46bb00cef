#pragma once

#include <cstdint>
#include <string>

// The host application's side of the bridge: one virtual per static method of the host class
// com/quandor/util/JniMethods. Every default body gives the result a missing host method gives
// (nothing, 0, false, empty text), so a backend overrides only what its host really offers.
class HostBridge {
 public:
  virtual ~HostBridge() = default;

  virtual void createMidAd() {}
  virtual void createFullAD() {}
  virtual int showMidAd(int /*placement*/) { return 0; }
  virtual void hideMidAd() {}
  virtual void showFullAd() {}
  virtual void showAd(int /*placement*/) {}
  virtual void hideAd() {}
  virtual void goUpdate(int /*store*/, const std::string& /*appId*/) {}
  virtual void goMarketApp(int /*store*/, const std::string& /*appId*/) {}
  virtual void goGoogleQuandor() {}
  virtual void goQuandorYouTube() {}
  virtual void goshare() {}
  virtual void openUrl(const std::string& /*url*/) {}
  virtual void sendTrackerInfo(const std::string& /*category*/, const std::string& /*action*/,
                               const std::string& /*label*/, const std::string& /*name*/, int64_t /*value*/) {}
  virtual void sendTrackerScreenInfo(const std::string& /*screen*/) {}
  virtual void makeToast(const std::string& /*text*/) {}
  virtual void makeToastLong(const std::string& /*text*/) {}
  virtual bool checkNet() { return false; }
  virtual std::string getCountry() { return std::string(); }
  virtual std::string getLanguage() { return std::string(); }
  virtual std::string getDeviceId() { return std::string(); }
  virtual std::string getPhoneNumber() { return std::string(); }
  virtual void vibrate(int64_t /*ms*/) {}
  // One JSON command text in, one JSON reply text out.
  virtual std::string qdPlayGameMessage(const std::string& /*json*/) { return std::string(); }

  // Static methods of the host's consent class com/quandor/util/GdprManager.
  virtual std::string gdpr_getCountry() { return std::string(); }
  virtual void gdpr_openUrl(const std::string& /*url*/) {}
};

// Installs the backend every bridge call goes to; null removes it (every call then gives its
// default). The host is not owned.
void setHostBridge(HostBridge* host);
HostBridge* getHostBridge();
