#pragma once
// The host a desktop run provides, doing on a computer what a phone's host does: toasts drawn over
// the game (and logged), no advertising, links printed and opened only when allowed, the device
// language and country from the options or the locale, a local sign-in, achievements and
// leaderboards kept in the writable directory and shown on a page of their own, and a clear notice
// for the online commands, which need a server.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "platform/HostBridge.h"

class GameServiceStore;
class HostOverlay;

struct DesktopHostOptions {
  // "" takes them from the locale (LC_ALL, LC_MESSAGES, LANG: "ko_KR.UTF-8").
  std::string language;
  std::string country;
  // The name the local sign-in reports; "" takes the one kept in the settings, then the login name.
  // A name given here is kept in the settings for the next runs.
  std::string profileName;
  // Links go to the system opener only when this is set; they are always printed.
  bool openLinks = false;
  // The opener's command line; the link is appended as one more argument (no shell ever sees it).
  std::vector<std::string> opener{"xdg-open"};
  // The achievements and leaderboards file; "" puts it in the writable directory.
  std::string servicePath;
  // Where the service's events go (the runner hands them to NativeQdPlayGameMessageEnd).
  std::function<void(const std::string& event)> eventSink;
  // Puts a text on the system clipboard (sharing copies the game's link); may be empty.
  std::function<bool(const std::string& text)> clipboard;
};

class DesktopHost : public HostBridge {
 public:
  static constexpr const char* kServiceFileName = "game_service.json";
  static constexpr const char* kProfileNameKey = "desktop_profile_name";
  static constexpr const char* kOnlineNotice = "Online play needs a server; it is not available here yet.";

  explicit DesktopHost(DesktopHostOptions options);
  ~DesktopHost() override;

  void makeToast(const std::string& text) override;
  void makeToastLong(const std::string& text) override;
  void openUrl(const std::string& url) override;
  void goUpdate(int store, const std::string& appId) override;
  void goMarketApp(int store, const std::string& appId) override;
  void goGoogleQuandor() override;
  void goQuandorYouTube() override;
  void goshare() override;
  // A network is there when an interface other than loopback is up, running and has an address.
  bool checkNet() override;
  std::string getCountry() override { return m_strCountry; }
  std::string getLanguage() override { return m_strLanguage; }
  std::string getDeviceId() override;
  std::string qdPlayGameMessage(const std::string& json) override;
  std::string gdpr_getCountry() override { return m_strCountry; }
  void gdpr_openUrl(const std::string& url) override { openUrl(url); }
  // No advertising on a computer: the defaults (nothing shown, no space reserved) stay.

  // After the launch: a player who was signed in at the end of the last run is signed in again,
  // as a phone's service does on its own.
  void start();
  // Puts the overlay above the running scene (the director's notification node).
  void attachOverlay();
  // Real time passing, once a frame.
  void tick(float dt);
  // Waits for the openers started so far to finish (they hand the link on and return).
  void waitForOpeners();
  // Drops the overlay before the GL context goes.
  void detachOverlay();

  // The service page covers the game while open: the runner gives it the back key and clicks.
  bool isServicePageOpen() const;
  void toggleServicePage();
  void closeServicePage();

  HostOverlay* overlay() const { return m_pOverlay.get(); }
  GameServiceStore& store() { return *m_pStore; }
  const std::string& profileName() const { return m_strProfileName; }
  // The link the game's own store page has (what sharing hands out).
  static std::string storeUrl(int store, const std::string& appId);

  // "ko_KR.UTF-8" -> language "ko", country "KR"; "C" or "POSIX" give "en" and "".
  static void parseLocale(const std::string& locale, std::string& language, std::string& country);
  // The network test over a list of interfaces (getifaddrs' list).
  static bool hasNetwork(const struct ifaddrs* interfaces);
  // Whether a link may go to the system opener: web addresses only, so that nothing the game or
  // its server hands over is taken for an option or a local file.
  static bool isOpenableLink(const std::string& url);

 private:
  void toast(const std::string& text, float seconds);
  void link(const std::string& what, const std::string& url);
  void post(const std::string& command, const std::string& retCode, const std::string& retMsg = "");
  void signIn();
  std::string pageHeading() const;
  void saveStore();
  void reapOpeners(bool wait);

  std::string m_strLanguage;
  std::string m_strCountry;
  std::string m_strProfileName;
  DesktopHostOptions m_options;
  std::unique_ptr<GameServiceStore> m_pStore;
  engine::RefPtr<HostOverlay> m_pOverlay;
  std::vector<int> m_openers;  // process ids of openers not yet reaped
};
