#pragma once
// The host a desktop run provides, doing on a computer what a phone's host does: toasts drawn over
// the game (and logged), no advertising, links printed and opened only when allowed, the device
// language and country from the options or the locale, a local sign-in, achievements and
// leaderboards kept in the writable directory and shown on a page of their own, and online play
// through a broker and the lobby (or a clear notice when no server is given).
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/RefPtr.h"
#include "platform/bridge/HostBridge.h"
#include "platform/desktop/OnlinePages.h"

class GameServiceStore;
class HostOverlay;
class MqttTransport;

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

  // Online play: the broker's address and this player's account (the profile name). Port 0 leaves
  // online play off and the online commands get the notice. The password is never logged.
  std::string serverHost = "127.0.0.1";
  int serverPort = 0;
  std::string serverPassword;
  int keepAliveSeconds = 60;
  // Logs every in-game message that goes out or comes in (its command only, and the game's time).
  bool traceOnline = false;
  // Virtual seconds of frames per real second that tick() lets pass at most; 0 leaves frames
  // unpaced. A headless online run sets it, so that the game's clocks (the turn end's 60 s wait,
  // the ping) measure the opponent's answers against a clock that moves with real time.
  double timeScale = 0.0;
  // Called once, from tick(), after requestQuit(): the runner ends the game there as the back
  // key's quit would (the teardown saves, the transport says goodbye).
  std::function<void()> quit;
  // The game's screen ("title", "single3-aim", ...; "" between screens): an invitation is accepted
  // only where a match can start. May be empty (then it always can).
  std::function<std::string()> screenName;
  // Scripted input for the host's online pages: a file whose lines are read as they are appended,
  // each a page action (DesktopHostOnline.cpp lists them); the pages' texts are logged as drawn.
  std::string pageInput;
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
  // The notifications the game's options post for the help and the settings page.
  static constexpr const char* kHelpNotification = "host.help";
  static constexpr const char* kSettingsNotification = "host.settings";
  // Puts the overlay above the running scene (the director's notification node), and listens for
  // the game's requests of the help and settings pages.
  void attachOverlay();
  // Time passing, once a frame (held back to the time scale, when one is set).
  void tick(float dt);
  // Safe in a signal handler: the next tick() calls the quit option.
  static void requestQuit();
  // Waits for the openers started so far to finish (they hand the link on and return).
  void waitForOpeners();
  // Drops the overlay before the GL context goes.
  void detachOverlay();

  // The service page covers the game while open: the runner gives it the back key and clicks.
  bool isServicePageOpen() const;
  void toggleServicePage();
  void closeServicePage();

  // Waiting for an opponent: from the game's match request until the room is made (or the request
  // fails), the overlay shows what is looked for and the time waited, over the title. Cancelling
  // (its button, or the back key) leaves the line as the game's own "leavematch" does.
  bool isWaitingShown() const;
  void cancelWaiting();
  // The same panel for an invitation sent to `who`, until the room is made or it is cancelled.
  void showInvitationWaiting(const std::string& who);
  static constexpr const char* kWaitingHeading = "Looking for an opponent";
  // The help page (F1): the rules of both games and the controls.
  static const char* const kRules[];
  static const char* const kControls[];  // "keys: what they do", as --help lists them too
  bool isHelpPageOpen() const;
  void toggleHelpPage();
  // A text of the game's string table for the device language (the file the game reads for it),
  // `fallback` when there is none; the host's pages are in the player's language as the game is.
  std::string text(const std::string& key, const std::string& fallback);
  // The game's table for a language code: "raw/string_k.xml" for "ko", ...
  static std::string stringTableFile(const std::string& language);

  // The settings page (F3): effects volume, the language of the next start, the window's size and
  // full screen, kept in the settings under the keys below.
  static constexpr const char* kVolumeKey = "desktop_effects_volume";  // 0 ... 100
  static constexpr const char* kLanguageKey = "desktop_language";      // a language code, "" the system's
  bool isSettingsPageOpen() const;
  // The window, for the settings page: its windowed size, a new size, full screen and its switch.
  void setWindowControls(std::function<std::pair<int, int>()> size, std::function<void(int, int)> resize,
                         std::function<bool()> isFullscreen, std::function<void()> toggleFullscreen);
  void toggleSettingsPage();
  // Up/down (dRow) chooses a row, left/right (dValue) changes its value.
  void settingsInput(int dRow, int dValue);
  // The sizes the page offers, and the languages (code, own name; "" first: the system's).
  static const std::vector<std::pair<int, int>>& windowPresets();
  static const std::vector<std::pair<std::string, std::string>>& languageChoices();
  // The effects volume kept in the settings (100 when none), for the runner to apply at start.
  static int keptVolume();

  // The online pages (DesktopHostOnline.cpp): F4 the invitations that came and the players online,
  // each with an invite button; F5 the server's leaderboard with the player's own place. They ask
  // the lobby when opened and are drawn again as its answers come. An invitation that comes shows
  // its notice (accept, decline) at once; an invitation sent shows the waiting panel until the
  // answer. Without a server the keys give the notice that online play needs one.
  enum class OnlinePage { None, Players, Leaderboard };
  void toggleOnlinePage(OnlinePage page);
  bool isOnlinePageOpen() const;
  bool isInvitationShown() const;
  // The keys of those pages: up and down choose a button, Return presses it; on the notice left and
  // right choose. True when an online page or the notice took the key.
  enum class PageKey { Up, Down, Left, Right, Return };
  bool onlinePageKey(PageKey key);
  // The back key on them: the notice goes (the invitation stays on the F4 page), else the page
  // closes. False when neither was open.
  bool onlinePageBack();
  // The wheel over the page: notches away from the player show the rows above.
  void scrollOnlinePage(int notches);
  const OnlinePages& onlinePages() const { return m_onlinePages; }

  // Any page of the host's over the game (service, help, settings, waiting, online): it takes the keys.
  bool hasPageOpen() const {
    return isServicePageOpen() || isWaitingShown() || isHelpPageOpen() || isSettingsPageOpen() || isOnlinePageOpen() ||
           isInvitationShown();
  }
  // A click at a design point while a page is open; true when the page took it.
  bool clickAt(float x, float y);

  bool isOnline() const { return m_pTransport != nullptr; }
  MqttTransport* transport() const { return m_pTransport.get(); }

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
  void onlineEvent(const std::string& event);
  void traceMessage(const char* direction, const std::string& messageText);
  // The service's events on their way to the game (DesktopHost.cpp): bounded, and handed on as
  // fast as the game takes them.
  struct EventQueue;
  void drainEvents(float dt);
  void pace(float dt);

  std::string m_strLanguage;
  std::string m_strCountry;
  std::string m_strProfileName;
  DesktopHostOptions m_options;
  std::unique_ptr<GameServiceStore> m_pStore;
  engine::RefPtr<HostOverlay> m_pOverlay;
  std::vector<int> m_openers;             // process ids of openers not yet reaped
  std::unique_ptr<EventQueue> m_pEvents;  // before the transport: its thread fills the queue
  std::unique_ptr<MqttTransport> m_pTransport;
  // Pacing: the real time at which the frames' virtual time started counting, and that time.
  std::chrono::steady_clock::time_point m_paceStart;
  double m_fPacedSeconds = -1.0;  // below 0 until the first tick
  // Every tick's dt, for the trace (read on the network thread).
  std::atomic<double> m_virtualSeconds{0.0};
  bool m_bLinkUp = false;  // as tick() last saw the transport
  // Set on the network thread when the room is made or the request ends; tick() closes the panel.
  std::atomic<bool> m_bWaitEnded{false};
  std::map<std::string, std::string> m_texts;  // the string table, read at the first text()
  bool m_bTextsRead = false;
  int m_nSettingsRow = 0;
  std::function<std::pair<int, int>()> m_windowSize;
  std::function<void(int, int)> m_setWindowSize;
  std::function<bool()> m_isFullscreen;
  std::function<void()> m_toggleFullscreen;
  void showSettings();

  // The online pages (DesktopHostOnline.cpp).
  void endOnline();
  void tickOnline();
  void showOnlinePage(bool keepScroll = false);
  void pressOnlineRow(size_t row);
  void showInvitationNotice();
  void answerInvitation(bool accept);
  bool sendOnline(const std::string& command);
  bool matchCanStartHere() const;
  void onlineAnswer();
  void readPageInput();
  void pageInputLine(const std::string& line);
  void logPageLines();
  // Filled on the transport's network thread; the destructor ends that thread first.
  OnlinePages m_onlinePages;
  std::atomic<bool> m_bOnlineChanged{false};  // set on the network thread when the lobby answered
  OnlinePage m_onlinePage = OnlinePage::None;
  std::vector<OnlinePages::Row> m_onlineRows;  // as shown
  int m_nOnlineSelected = -1;
  int m_nOnlineFirst = 0;
  std::string m_strOnlineNotice;
  unsigned m_nAnswerSeen = 0;
  unsigned m_nInvitationSeen = 0;
  std::string m_strInviting;    // the player invited last, until the answer
  std::string m_strNoticeFrom;  // the invitation on the notice
  int m_nNoticeKind = 3;
  int m_nNoticeSelected = 0;
  int m_nPageInputFd = -1;
  std::string m_strPageInput;  // read and not yet a whole line
};
