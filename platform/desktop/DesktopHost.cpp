/*
 * Plays the part of the phone's host on a computer: it answers the game's bridge calls with an
 * overlay, a local store of achievements and scores, and an optional broker connection. Commands
 * enter through qdPlayGameMessage, which offers them to the transport first and otherwise answers
 * from the store. Online events arrive on the transport's thread, pass through a bounded queue and
 * leave through the event sink. The per-frame tick closes finished waits, drains that queue,
 * follows the link state, passes on a quit request and paces the frames. Network code only sets
 * flags for the overlay, which the tick then acts on.
 */
#include "platform/desktop/DesktopHost.h"

#include <ifaddrs.h>
#include <json/json.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveWriter.h"
#include "engine/io/UserDefault.h"
#include "multiplayer/MessageRules.h"
#include "platform/bridge/Bridge.h"
#include "platform/desktop/GameServiceStore.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/desktop/MqttTransport.h"
#include "utils/BoundedJson.h"

extern char** environ;

namespace {

// Goes from 0 to 1 when a stop is asked for and to 2 once tick has passed it on, so the quit
// callback runs once. The type is one that a signal handler may write.
volatile sig_atomic_t g_quitRequested = 0;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char holds for bytes above 0x7F.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string writeJson(const Json::Value& v) { return Json::StyledWriter().write(v); }

std::string reply(const char* retCode, const std::string& message = "") {
  Json::Value r(Json::objectValue);
  r["ret_code"] = retCode;
  if (!message.empty()) r["ret_msg"] = message;
  return writeJson(r);
}

// The player's name when neither the options nor the settings give one.
std::string loginName() {
  for (const char* var : {"USER", "LOGNAME"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "Player";
}

}  // namespace

// The online service's events between the transport's thread and the game. While the game keeps
// up (and before the first frame) each event goes on at once, on the transport's thread. Once the
// game's own queue holds kGameRoom events it has not yet taken (it takes one each kGameTakeSeconds
// of frame time), events wait here; past kMaxHeld waiting, the oldest that matters least goes:
// first the in-game messages that only show something (ping, aim, the opponent's names...), then
// other in-game messages. Room events and the sign-in are never dropped. Every frame hands on what
// the game has room for, within kDrainBudget of real time.
struct DesktopHost::EventQueue {
  // A bound for what may be dropped only: when every waiting entry is kKept, trim finds nothing to
  // remove and the queue grows past it.
  static constexpr size_t kMaxHeld = 128;
  static constexpr double kGameRoom = 32.0;
  static constexpr double kGameTakeSeconds = 0.02;
  static constexpr std::chrono::microseconds kDrainBudget{2000};

  // A higher number is given up sooner; trim looks for kShows first, then kMatters, and never for
  // kKept.
  enum Rank { kKept = 0, kMatters = 1, kShows = 2 };
  struct Entry {
    std::string text;
    Rank rank;
  };

  std::mutex mutex;  // held while events are handed on, so that they go in order
  std::deque<Entry> held;
  double gameBacklog = 0.0;  // events handed to the game and not yet taken, as far as known
  bool framesRun = false;    // no model of the game's queue before its first frame
  long dropped = 0;

  static Rank rankOf(const std::string& command, const std::string& messageText) {
    if (command.empty()) return kShows;  // not an event at all
    // Everything that is an event but not an in-game message counts as kept, which covers room
    // events and the sign-in.
    if (command != "onmessage") return kKept;
    vantelo::msgrules::Message m;
    // A message the rules refuse is ranked with those that go first. It is still queued and handed
    // on when there is room.
    if (vantelo::msgrules::parse(messageText, m) != vantelo::msgrules::Drop::None) return kShows;
    switch (m.kind) {
      case vantelo::msgrules::Kind::Ping:
      case vantelo::msgrules::Kind::PingAck:
      case vantelo::msgrules::Kind::End:
        return kShows;
      case vantelo::msgrules::Kind::Control:
        // A control message with power above 0 ranks with the messages that matter; without power
        // it ranks with the ones that only show something.
        return m.power > 0 ? kMatters : kShows;
      default:
        return kMatters;
    }
  }

  // Makes room for one more: the oldest entry of the lowest rank that may go.
  void trim() {
    // Called after each push, so at most one entry has to go. With 129 entries of which only the
    // 40th is kShows, that one is erased even though older kMatters entries stand before it. The
    // newest entry may be the one to go if no other has its rank.
    if (held.size() <= kMaxHeld) return;
    for (Rank r : {kShows, kMatters}) {
      auto it = std::find_if(held.begin(), held.end(), [r](const Entry& e) { return e.rank == r; });
      if (it == held.end()) continue;
      held.erase(it);
      // The count rises with each drop, but the log line is written for the first one only, so
      // that a flood does not fill the log as well.
      if (dropped++ == 0) engine::log("online: events come faster than the game takes them; the oldest are dropped");
      return;
    }
  }

  // With the lock held.
  template <class Sink>
  void handOn(const Sink& sink, bool budgeted) {
    const auto until = std::chrono::steady_clock::now() + kDrainBudget;
    // Before the first frame the backlog does not hold anything back. Afterwards an event goes on
    // only while fewer than 32 are thought to be waiting in the game, and what is left stays here
    // in order.
    while (!held.empty() && (!framesRun || gameBacklog < kGameRoom)) {
      if (budgeted && std::chrono::steady_clock::now() >= until) break;
      // The entry leaves the queue before the sink sees it. The sink runs with the mutex held and
      // must not call back into onlineEvent or drainEvents, as the mutex is not recursive.
      Entry e = std::move(held.front());
      held.pop_front();
      gameBacklog += 1.0;
      if (sink) sink(e.text);
    }
  }
};

DesktopHost::DesktopHost(DesktopHostOptions options)
    : m_strLanguage(options.language),
      m_strCountry(options.country),
      m_options(std::move(options)),
      m_pEvents(std::make_unique<EventQueue>()) {
  // The environment only fills what the options left open, so a given language can stand beside a
  // country from the locale. The first variable that is set and not empty decides, in the order of
  // precedence POSIX gives them.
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
  // The game reads its tables by the codes a phone's host reports ("zh_CN" for Chinese in China).
  m_strLanguage = hostLanguageCode(m_strLanguage, m_strCountry);

  engine::UserDefault* settings = engine::UserDefault::getInstance();
  // A name from the options is written to the settings and serves later runs too. The login name
  // used as the last resort is not stored, so it is looked up again on each start.
  if (!m_options.profileName.empty()) {
    m_strProfileName = m_options.profileName;
    settings->setStringForKey(kProfileNameKey, m_strProfileName);
    if (!settings->flush()) engine::log("desktop host: the profile name is not kept for the next run");
  } else {
    m_strProfileName = settings->getStringForKey(kProfileNameKey);
    if (m_strProfileName.empty()) m_strProfileName = loginName();
  }

  const std::string path = m_options.servicePath.empty()
                               ? engine::FileUtils::getInstance()->getWritablePath() + kServiceFileName
                               : m_options.servicePath;
  m_pStore = std::make_unique<GameServiceStore>(path);
  m_pOverlay = HostOverlay::create();

  // A port of 0 or less means no online play: the transport stays null, and the commands are
  // answered from the local store.
  if (m_options.serverPort > 0) {
    MqttTransport::Options o;
    o.host = m_options.serverHost;
    o.port = m_options.serverPort;
    o.name = m_strProfileName;
    o.password = m_options.serverPassword;
    o.keepAliveSeconds = m_options.keepAliveSeconds;
    // Events come on the transport's network thread and go on as they are, as a phone's service
    // hands them to the game from a thread of its own.
    m_pTransport = std::make_unique<MqttTransport>(o, [this](const std::string& event) { onlineEvent(event); });
  }
}

DesktopHost::~DesktopHost() {
  // The host goes after the game's teardown: the saves it asked for are on disk before the run ends.
  engine::SaveWriter::shared().waitUntilIdle();
  // The transport says goodbye to the lobby and stops its thread before anything it calls goes.
  m_pTransport.reset();
  // Runs after the transport is gone, so no event can come in while the online state and the
  // overlay are taken down.
  endOnline();
  detachOverlay();
  // Collects only the openers that have already ended; a browser still running does not hold up
  // the exit.
  reapOpeners(false);
}

// Splits a POSIX locale name into the two codes. "pt_BR.UTF-8" gives "pt" and "BR", "zh_TW.UTF-8"
// gives "zh_TW" and "TW", and an empty name, "C", "POSIX" or "C.UTF-8" gives "en" with no country.
void DesktopHost::parseLocale(const std::string& locale, std::string& language, std::string& country) {
  language = "en";
  country.clear();
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return;
  std::string base = locale.substr(0, locale.find_first_of(".@"));
  const size_t us = base.find('_');
  std::string lang = base.substr(0, us);
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A language part shorter than two letters is not taken, and "en" stays.
  if (lang.size() >= 2) language = lang;
  if (us != std::string::npos) {
    country = base.substr(us + 1);
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Chinese keeps its region in the language code, as the game's tables expect ("zh_CN").
    if (language == "zh") language += "_" + country;
  }
}

// ---------------------------------------------------------------------------------------------
// Toasts

void DesktopHost::toast(const std::string& text, float seconds) {
  // Logged in any case, so the text is not lost when there is no overlay to show it.
  engine::log("toast: %s", text.c_str());
  if (m_pOverlay) m_pOverlay->showToast(text, seconds);
}

void DesktopHost::makeToast(const std::string& text) { toast(text, HostOverlay::kShortToastSeconds); }
void DesktopHost::makeToastLong(const std::string& text) { toast(text, HostOverlay::kLongToastSeconds); }

void DesktopHost::attachOverlay() {
  if (!m_pOverlay) return;
  // The director is handed a plain pointer to a node this object owns. detachOverlay must
  // therefore take it back before the overlay is destroyed.
  engine::Director::getInstance()->setNotificationNode(m_pOverlay.get());
  // The game's options offer the host's help and settings pages to a host that listens for them.
  engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
  // The notification opens the page and never closes it: the toggle is called only when the page
  // is not yet open.
  centre->addObserver(this, kHelpNotification, [this](engine::Ref*) {
    if (!isHelpPageOpen()) toggleHelpPage();
  });
  centre->addObserver(this, kSettingsNotification, [this](engine::Ref*) {
    if (!isSettingsPageOpen()) toggleSettingsPage();
  });
}

void DesktopHost::detachOverlay() {
  if (!m_pOverlay) return;
  // The observers hold this object in their callbacks, so they are removed before the overlay
  // goes.
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  // The director may already be gone at this point, and another node may have taken the place; the
  // node is cleared only if it is still this overlay.
  if (engine::Director* director = engine::Director::current())
    if (director->getNotificationNode() == m_pOverlay.get()) director->setNotificationNode(nullptr);
  m_pOverlay.reset();
}

void DesktopHost::requestQuit() {
  // Only the step from 0 to 1 is made here, so a second request cannot set a quit already passed
  // on back to 1. Nothing else is done, which leaves the real work to the next tick.
  if (g_quitRequested == 0) g_quitRequested = 1;
}

void DesktopHost::tick(float dt) {
  // The flag is set on the network thread, and the panel is closed here on the game's thread. The
  // exchange reads and clears in one step, so an end reported in between is not lost.
  if (m_bWaitEnded.exchange(false) && m_pOverlay) m_pOverlay->closeWaiting();
  tickOnline();
  if (m_pOverlay) m_pOverlay->tick(dt);
  reapOpeners(false);
  m_virtualSeconds.store(m_virtualSeconds.load() + dt);
  drainEvents(dt);
  // Acts on changes only: each gain or loss of the link is logged once. A loss also closes the
  // waiting panel, because no answer can come over a broken link.
  if (m_pTransport && m_pTransport->connected() != m_bLinkUp) {
    m_bLinkUp = !m_bLinkUp;
    engine::log(m_bLinkUp ? "online: connected to the broker" : "online: the link to the broker is lost");
    if (!m_bLinkUp && m_pOverlay) m_pOverlay->closeWaiting();
  }
  if (g_quitRequested == 1 && m_options.quit) {
    g_quitRequested = 2;
    engine::log("desktop host: asked to stop; ending the game");
    m_options.quit();
  }
  // Comes last, so the time spent on the work above counts towards the frame and the sleep only
  // fills the rest.
  pace(dt);
}

void DesktopHost::pace(float dt) {
  // A scale of 0 or less lets the game run as fast as it can.
  if (m_options.timeScale <= 0.0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  // A negative value marks that pacing has not begun; the first frame then sets the starting
  // point.
  if (m_fPacedSeconds < 0.0) {
    m_paceStart = now;
    m_fPacedSeconds = 0.0;
  }
  // The due time is worked out from the sum of all frames since the start and not from the last
  // frame, so small errors in the sleeps do not add up. At a scale of 2, 60 frames of 1/60 s are
  // due 0.5 s after the start.
  m_fPacedSeconds += dt;
  const Clock::time_point due = m_paceStart + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(m_fPacedSeconds / m_options.timeScale));
  // A frame late by up to 250 ms does not sleep and keeps the starting point, so a short delay is
  // caught up by the next frames.
  if (due > now) {
    std::this_thread::sleep_until(due);
  } else if (now - due > std::chrono::milliseconds(250)) {
    // Frames that fell behind (a busy machine) are not made up in a burst: the game's clocks then
    // run slower than real time, never faster.
    m_paceStart = now;
    m_fPacedSeconds = 0.0;
  }
}

// ---------------------------------------------------------------------------------------------
// Links

std::string DesktopHost::storeUrl(int /*store*/, const std::string& appId) {
  // Every store code the game passes names the same store; its web page serves a computer.
  return "https://play.google.com/store/apps/details?id=" + appId;
}

// Accepts http and https in any letter case, up to 4096 bytes and without control characters.
// Other schemes, such as file:, are refused, since the address is handed to an outside program.
bool DesktopHost::isOpenableLink(const std::string& url) {
  const std::string l = lower(url.substr(0, 8));
  if (l.rfind("https://", 0) != 0 && l.rfind("http://", 0) != 0) return false;
  if (url.size() > 4096) return false;
  return std::none_of(url.begin(), url.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

void DesktopHost::link(const std::string& what, const std::string& url) {
  if (!m_options.openLinks) {
    engine::log("link (%s): %s (start with --open-links to open it)", what.c_str(), url.c_str());
    return;
  }
  if (!isOpenableLink(url) || m_options.opener.empty()) {
    engine::log("link (%s): %s (not a web address; not opened)", what.c_str(), url.c_str());
    return;
  }
  engine::log("link (%s): %s (opening)", what.c_str(), url.c_str());
  // The link is one argument of its own: no shell, nothing in it is read as a command.
  std::vector<std::string> args = m_options.opener;
  args.push_back(url);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change or go away until the spawn
  // below has returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Looks the program up in PATH and returns the error number itself, which is why rc and not
  // errno goes to strerror.
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    engine::log("link: cannot start %s: %s", argv[0], std::strerror(rc));
    return;
  }
  // Remembered so that reapOpeners can collect the exit status; without that each ended opener
  // would stay as a zombie process.
  m_openers.push_back(pid);
}

void DesktopHost::reapOpeners(bool wait) {
  m_openers.erase(std::remove_if(m_openers.begin(), m_openers.end(),
                                 [wait](int pid) {
                                   int status = 0;
                                   pid_t r;
                                   do {
                                     // With WNOHANG the call returns 0 for a child still running,
                                     // and that pid stays in the list. Without it the call blocks
                                     // until the child ends. A call broken off by a signal is
                                     // repeated.
                                     r = waitpid(pid, &status, wait ? 0 : WNOHANG);
                                   } while (r < 0 && errno == EINTR);
                                   return r != 0;  // reaped, or not ours to wait for
                                 }),
                  m_openers.end());
}

void DesktopHost::waitForOpeners() { reapOpeners(true); }

void DesktopHost::openUrl(const std::string& url) { link("web page", url); }
void DesktopHost::goUpdate(int store, const std::string& appId) { link("update", storeUrl(store, appId)); }
void DesktopHost::goMarketApp(int store, const std::string& appId) { link("store page", storeUrl(store, appId)); }
void DesktopHost::goGoogleQuandor() { link("maker's page", "https://play.google.com/store/apps/developer?id=Quandor"); }
void DesktopHost::goQuandorYouTube() { link("maker's videos", "https://www.youtube.com/@Quandor"); }

void DesktopHost::goshare() {
  // A computer has no share sheet: the game's link goes to the clipboard, for the player to paste.
  const std::string url = storeUrl(4, kOwnAppId);
  engine::log("share: %s", url.c_str());
  if (m_options.clipboard && m_options.clipboard(url))
    makeToast("Link copied to the clipboard: " + url);
  else
    makeToastLong("Share the game: " + url);
}

// ---------------------------------------------------------------------------------------------
// Network and device

bool DesktopHost::hasNetwork(const struct ifaddrs* interfaces) {
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is tested before the
    // family is read.
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    // The interface must be up and running, and loopback does not count. This tells that a network
    // is there, not that a server can be reached.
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

std::string DesktopHost::getDeviceId() { return m_pStore->deviceId(); }

// ---------------------------------------------------------------------------------------------
// The game service

void DesktopHost::post(const std::string& command, const std::string& retCode, const std::string& retMsg) {
  // Builds an event in the form the online service uses, so the game's reader treats local and
  // online events alike. A nested object travels as text within ret_msg, as signIn does with the
  // player's data.
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = retCode;
  if (!retMsg.empty()) e["ret_msg"] = retMsg;
  if (m_options.eventSink)
    m_options.eventSink(writeJson(e));
  else
    engine::log("game service: no one takes the event %s", command.c_str());
}

void DesktopHost::saveStore() {
  if (!m_pStore->save()) makeToast("Achievements and scores could not be saved");
}

void DesktopHost::signIn() {
  // The signed-in state is saved before the events go out. The game then hears the sign-in first
  // and the player's own name and id after it.
  m_pStore->setSignedIn(true);
  const std::string id = m_pStore->deviceId();
  saveStore();
  engine::log("game service: signed in as %s", m_strProfileName.c_str());
  post("googlelogin", "0");
  Json::Value me(Json::objectValue);
  me["setdatacom"] = "setmy";
  me["name"] = m_strProfileName;
  me["realname"] = m_strProfileName;
  me["id"] = id;
  post("onsetdata", "0", writeJson(me));
}

void DesktopHost::start() {
  if (m_pTransport) {
    // Signed in means connected to the broker: the game hears "googlelogin" once the broker has
    // accepted the name and password (or refused them).
    if (!m_pTransport->start()) {
      engine::log("online: cannot make a client for %s", m_strProfileName.c_str());
      return;
    }
    engine::log("online: connecting to %s:%d as %s", m_options.serverHost.c_str(), m_options.serverPort,
                m_strProfileName.c_str());
    // The direct answer is not needed, as the outcome comes later as a "googlelogin" event through
    // onlineEvent.
    std::string ignored;
    m_pTransport->handleCommand("{\"command\": \"googlelogin\"}", ignored);
    return;
  }
  // Without a server, a player who was signed in when the last run ended is signed in again at
  // once; others wait for the game's own command.
  if (m_pStore->isSignedIn()) signIn();
}

void DesktopHost::onlineEvent(const std::string& event) {
  // On the network thread: every text is read within bounds, and nothing the reader throws leaves.
  Json::Value e, room;
  // Both stay empty when the event cannot be read, and rankOf then gives it the rank that is
  // dropped first.
  std::string command, message;
  // The lobby's answers for the online pages are kept there too; the game gets every event.
  if (m_onlinePages.onEvent(event)) m_bOnlineChanged = true;
  if (utils::parseBoundedJson(event, e, utils::kHostEventBounds) && e.isObject()) {
    // Only strings are read: asString() of an object throws, and this runs on the network thread.
    auto text = [](const Json::Value& v) { return v.isString() ? v.asString() : std::string(); };
    // This local function has the name of the member text() but reads only the value it is given.
    // The member fills the table of texts on first use without a lock and belongs to the game's
    // thread.
    command = lower(text(e["command"]));
    message = text(e["ret_msg"]);
    if (command == "onsetdata" && utils::parseBoundedJson(message, room, utils::kHostEventBounds) && room.isObject()) {
      const std::string roomEvent = text(room["setdatacom"]);
      engine::log("online: room event %s", roomEvent.c_str());
      // The room is made (or the match request came to nothing): the wait is over.
      const std::string l = lower(roomEvent);
      // Only a flag is set, because the overlay must not be touched from this thread; the next
      // tick closes the panel.
      if (l == "setopp" || l == "disconroom" || l == "oppout") m_bWaitEnded = true;
    } else if (command == "onmessage") {
      traceMessage("<", message);
    } else if (command == "googlelogin") {
      engine::log("online: sign-in %s", text(e["ret_code"]) == "0" ? "accepted" : "refused");
    }
  }
  // Pushing, trimming and handing on happen under one lock, so an event cannot overtake older ones
  // that still wait. No time budget applies here, since this thread does not hold up a frame.
  std::lock_guard<std::mutex> lock(m_pEvents->mutex);
  m_pEvents->held.push_back({event, EventQueue::rankOf(command, message)});
  m_pEvents->trim();
  m_pEvents->handOn(m_options.eventSink, false);
}

void DesktopHost::drainEvents(float dt) {
  std::lock_guard<std::mutex> lock(m_pEvents->mutex);
  m_pEvents->framesRun = true;
  // The game takes one event each 0.02 s of frame time, so a frame of 0.1 s lowers the estimate by
  // 5. It never goes below 0, or idle time would later count as extra room.
  m_pEvents->gameBacklog = std::max(0.0, m_pEvents->gameBacklog - dt / EventQueue::kGameTakeSeconds);
  m_pEvents->handOn(m_options.eventSink, true);
}

void DesktopHost::traceMessage(const char* direction, const std::string& messageText) {
  // Leaves before any parsing, so the trace costs nothing when it is switched off.
  if (!m_options.traceOnline) return;
  Json::Value m;
  const bool ok =
      utils::parseBoundedJson(messageText, m, utils::kPeerMessageBounds) && m.isObject() && m["command"].isString();
  engine::log("online: %s %s at %.3f s", direction, ok ? m["command"].asString().c_str() : "(not a message)",
              m_virtualSeconds.load());
}

std::string DesktopHost::qdPlayGameMessage(const std::string& json) {
  Json::Value command;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  // The command name must be a string before asString() is called below. Anything else gets the
  // same code as a missing host, 50001.
  if (!reader->parse(json.data(), json.data() + json.size(), &command, &errors) || !command.isObject() ||
      !command["command"].isString()) {
    engine::log("game service: not a command: %s", json.c_str());
    return reply("50001");
  }
  // Names are compared in lower case, so the game's own spelling of capitals does not matter.
  const std::string name = lower(command["command"].asString());

  if (m_pTransport) {
    if (name == "sendmessage" && command["ret_msg"].isString()) traceMessage(">", command["ret_msg"].asString());
    std::string answer;
    // Cleared before the request goes: the room can be made (on the network thread) before the
    // panel below is opened, and that end must close it at the next frame.
    if (name == "startmatch" || name == "startmatch4ball") m_bWaitEnded = false;
    // The transport has the first say. A command it does not take falls through to the online
    // pages and then to the local answers.
    if (m_pTransport->handleCommand(json, answer)) {
      // An answer that carries 50001 means the command did not go out. The waiting panel is then
      // not opened, as no opponent could ever be found.
      const bool sent = answer.find("50001") == std::string::npos;
      if (!sent) engine::log("online: not connected; %s not sent", name.c_str());
      if (m_pOverlay && sent && (name == "startmatch" || name == "startmatch4ball")) {
        m_pOverlay->openWaiting(text("wait_heading", kWaitingHeading),
                                name == "startmatch" ? text("wait_3ball", "Three-cushion (3 balls)")
                                                     : text("wait_4ball", "Four-ball (4 balls)"),
                                text("wait_time", "Waiting"), text("wait_cancel", HostOverlay::kCancelText));
        engine::log("online: waiting for an opponent (%s)", name.c_str());
      }
      if (m_pOverlay && name == "leavematch") m_pOverlay->closeWaiting();
      return answer;
    }
    // Inviting friends, the invitations and the leaderboards are the host's online pages.
    if (name == "googleinvite" || name == "googleinviteview" || name == "googleleaderboard") {
      const OnlinePage page = name == "googleleaderboard" ? OnlinePage::Leaderboard : OnlinePage::Players;
      // The page is toggled only if it is not the one shown, so asking twice does not close it
      // again.
      if (m_onlinePage != page) toggleOnlinePage(page);
      return reply("0");
    }
  }

  if (name == "googlelogin") {
    signIn();
    return reply("0");
  }
  if (name == "googlelogout") {
    m_pStore->setSignedIn(false);
    saveStore();
    post("googlelogout", "0");
    return reply("0");
  }
  // Both names open the same local page. With a transport the leaderboard command has been
  // answered further up and does not get here.
  if (name == "googleachivement" || name == "googleleaderboard") {
    if (m_pOverlay) m_pOverlay->openServicePage(*m_pStore, pageHeading());
    return reply("0");
  }
  if (name == "unlockachivement") {
    const std::string id = command["value"].isString() ? command["value"].asString() : "";
    // A count that is missing or not an integer is passed on as 0.
    const int count = command["subvalue"].isInt() ? command["subvalue"].asInt() : 0;
    if (id.empty()) return reply("1", "no achievement id");
    // The toast appears only when the store reports true for this call. The store is saved in
    // either case, since a report may change progress without unlocking anything.
    if (m_pStore->report(id, count)) {
      for (const GameServiceStore::Achievement& a : m_pStore->achievements())
        if (a.id == id) makeToast("Achievement unlocked: " + a.title);
    }
    saveStore();
    return reply("0");
  }
  // The board number is the last part of the command's name: "changeleaderboard3" means board 3.
  if (name.rfind("changeleaderboard", 0) == 0) {
    const std::string number = name.substr(std::strlen("changeleaderboard"));
    // Only a single digit is read, so "changeleaderboard12" gives 0 and is refused below together
    // with boards outside 1 to 4.
    const int board = number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0])) ? number[0] - '0' : 0;
    if (!command["value"].isInt() || board < 1 || board > 4) return reply("1", "no such leaderboard");
    if (m_pStore->submit(board, command["value"].asInt()))
      engine::log("game service: new best on leaderboard %d: %d", board, command["value"].asInt());
    saveStore();
    return reply("0");
  }
  if (name == "changejavadata") {
    // The statistics the game hands over for safe keeping; kept as they came.
    Json::Value record;
    std::string text = command["value"].isString() ? command["value"].asString() : "";
    std::unique_ptr<Json::CharReader> inner(builder.newCharReader());
    // The value is JSON text within the JSON command and needs a parse of its own. Text that is
    // not an object leaves the stored statistics as they are, and the game still hears "0".
    if (inner->parse(text.data(), text.data() + text.size(), &record, &errors) && record.isObject()) {
      m_pStore->setStatistics(record);
      saveStore();
    }
    return reply("0");
  }
  // Reached when no transport took the command: the player sees a notice, and the game gets code 1
  // with the same text.
  if (name == "startmatch" || name == "startmatch4ball" || name == "googleinvite" || name == "googleinviteview" ||
      name == "sendmessage") {
    const std::string notice = text("online_unavailable", kOnlineNotice);
    makeToastLong(notice);
    return reply("1", notice);
  }
  if (name == "gamestart" || name == "leavematch") return reply("0");  // no match to start or leave
  engine::log("game service: unknown command %s", name.c_str());
  return reply("1", "unknown command");
}

std::string DesktopHost::pageHeading() const {
  return m_strProfileName + (m_pStore->isSignedIn() ? " (signed in)" : " (not signed in)");
}

bool DesktopHost::isServicePageOpen() const { return m_pOverlay && m_pOverlay->isServicePageOpen(); }

void DesktopHost::toggleServicePage() {
  if (!m_pOverlay) return;
  if (m_pOverlay->isServicePageOpen())
    m_pOverlay->closeServicePage();
  else
    m_pOverlay->openServicePage(*m_pStore, pageHeading());
}

void DesktopHost::closeServicePage() {
  if (m_pOverlay) m_pOverlay->closeServicePage();
}

// ---------------------------------------------------------------------------------------------
// Waiting for an opponent

bool DesktopHost::isWaitingShown() const { return m_pOverlay && m_pOverlay->isWaitingOpen(); }

void DesktopHost::cancelWaiting() {
  // Without an open panel there is no wait to end, so a stray call does not send a leave command.
  if (!isWaitingShown()) return;
  m_pOverlay->closeWaiting();
  engine::log("online: the wait for an opponent is cancelled");
  std::string ignored;
  // The command goes straight to the transport, so the broker side learns that this player no
  // longer waits.
  if (m_pTransport) m_pTransport->handleCommand("{\"command\": \"leavematch\"}", ignored);
}

void DesktopHost::showInvitationWaiting(const std::string& who) {
  if (!m_pOverlay) return;
  // Cleared before the panel opens; an end left over from an earlier wait would close the new
  // panel at the next tick.
  m_bWaitEnded = false;
  m_pOverlay->openWaiting(text("invite_sent", "Invitation sent"),
                          who + ": " + text("invite_wait", "Waiting for the answer"), text("wait_time", "Waiting"),
                          text("wait_cancel", HostOverlay::kCancelText));
}

bool DesktopHost::clickAt(float x, float y) {
  // The pages are asked in a fixed order, the invitation first, and the first one open takes the
  // click even if it hits no button. False is returned only when nothing is open, and the click
  // then belongs to the game.
  if (isInvitationShown()) {
    const int button = m_pOverlay->invitationButtonAt(x, y);
    // Button 0 answers yes and any other button no; a negative number means the click missed both.
    if (button >= 0) answerInvitation(button == 0);
    return true;
  }
  if (isSettingsPageOpen()) {
    bool right = false;
    const int row = m_pOverlay->settingsRowAt(x, y, &right);
    if (row >= 0) {
      // The clicked row is selected first because settingsInput changes the selected row. The
      // right part steps the value up, the rest steps it down.
      m_nSettingsRow = row;
      settingsInput(0, right ? 1 : -1);
    }
    return true;
  }
  if (isHelpPageOpen()) {
    m_pOverlay->closeHelpPage();
    return true;
  }
  if (isWaitingShown()) {
    if (m_pOverlay->isOnWaitingCancel(x, y)) cancelWaiting();
    return true;  // the panel covers the title: nothing behind it takes the click
  }
  if (isOnlinePageOpen()) {
    const int row = m_pOverlay->onlineButtonAt(x, y);
    if (row >= 0) pressOnlineRow(static_cast<size_t>(row));
    return true;
  }
  if (isServicePageOpen()) {
    closeServicePage();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Help

const char* const DesktopHost::kRules[] = {
    "Three-cushion (3 balls): your cue ball must strike both other balls, and touch the cushions at "
    "least three times before it strikes the second of them.",
    "Four-ball (4 balls): your cue ball must strike both object balls and must never touch your "
    "opponent's cue ball.",
    "A scoring shot keeps the table for you; anything else passes it on. Alone you have six chances: "
    "a miss or a foul costs one. Against another player the first to five scoring shots wins.",
    nullptr,
};

// Ends with a null pointer, which the loop in toggleHelpPage needs to stop; new lines go before
// it.
const char* const DesktopHost::kControls[] = {
    "Mouse: the finger (press, drag, let go)",
    "Left, Right: turn the aim; with Shift a fine step",
    "Arrows with the spin control open: move the spin point",
    "Space: hold to pull the cue, let go to shoot (Esc before letting go: no shot)",
    "S: spin control; F: fine aim on and off; H: hint",
    "R: replay the last shot; Shift+R at half speed",
    "P: pause; Esc or Backspace: back",
    "Wheel: a fine turn of the aim over the table; scrolls texts",
    "F1: this help; F2: achievements and best scores; F3: settings; F11: full screen",
    "F4: players online and invitations; F5: the online leaderboard",
    "Menus and questions: Tab, Shift+Tab or the arrows move the highlight among the buttons; Return or Space "
    "presses the highlighted one",
    nullptr,
};

bool DesktopHost::isHelpPageOpen() const { return m_pOverlay && m_pOverlay->isHelpPageOpen(); }

void DesktopHost::toggleHelpPage() {
  if (!m_pOverlay) return;
  if (m_pOverlay->isHelpPageOpen()) {
    m_pOverlay->closeHelpPage();
    return;
  }
  HostOverlay::HelpTexts t;
  t.title = text("help_title", "How to play");
  const char* ruleKeys[] = {"help_rule3", "help_rule4", "help_rules"};
  // The keys and the first three entries of kRules belong together by position, so both must keep
  // the same order.
  for (int i = 0; i < 3; ++i) t.rules.push_back(text(ruleKeys[i], kRules[i]));
  t.pictures = {"help/rule_3ball.png", "help/rule_4ball.png"};
  t.controlsTitle = text("help_controls", "Controls");
  // The table's lines where it has them; the runner's own list otherwise.
  const char* controlKeys[] = {"help_mouse", "help_aim",   "help_shot", "help_buttons",
                               "help_wheel", "help_pages", "help_menus"};
  // One key stands for the whole set: if the table has "help_mouse", its lines are used throughout
  // and the built-in list is left out.
  if (!text("help_mouse", "").empty()) {
    for (const char* key : controlKeys) t.controls.push_back(text(key, ""));
    // The online pages' keys on the line of the pages' keys.
    for (std::string& line : t.controls)
      if (line == text("help_pages", ""))
        line += "; " + text("help_online", "F4: players online and invitations; F5: the online leaderboard");
  } else {
    // The built-in list already names F4 and F5, so nothing is added to it here.
    for (const char* const* c = kControls; *c; ++c) t.controls.push_back(*c);
  }
  t.closeHint = text("help_close", "Esc, F1 or a click closes this page");
  m_pOverlay->openHelpPage(t);
}

std::string DesktopHost::stringTableFile(const std::string& language) {
  // The game's own choice of table (the application manager's), by the code this host reports.
  static const struct {
    const char* code;
    const char* file;
  } kTables[] = {{"ko", "k"},  {"ja", "j"},  {"es", "es"}, {"ru", "ru"}, {"pt", "pt"}, {"de", "de"}, {"fr", "fr"},
                 {"it", "it"}, {"th", "th"}, {"in", "in"}, {"vi", "vi"}, {"hi", "hi"}, {"tr", "tr"}};
  const std::string l = lower(language);
  // Chinese is settled before the list: "zh_CN" takes the simplified table, and any other code
  // that begins with "zh" takes the other one.
  if (l.rfind("zh", 0) == 0) return l.rfind("zh_cn", 0) == 0 ? "raw/string_zh_cn.xml" : "raw/string_zh.xml";
  for (const auto& t : kTables)
    if (l.rfind(t.code, 0) == 0) return std::string("raw/string_") + t.file + ".xml";
  // English and every language without a table of its own end here.
  return "raw/string_e.xml";
}

std::string DesktopHost::text(const std::string& key, const std::string& fallback) {
  if (!m_bTextsRead) {
    // Set before the file is read, so a missing table is not looked for again on each text; the
    // fallbacks then serve for the whole run. The language is fixed in the constructor, before the
    // first read.
    m_bTextsRead = true;
    if (engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(stringTableFile(m_strLanguage)))
      for (const std::string& k : table->allKeys()) {
        const engine::PlistValue* v = table->objectForKey(k);
        if (v && v->isString()) m_texts[k] = v->asString();
      }
  }
  const auto it = m_texts.find(key);
  // An entry that is present but empty counts as missing, so a gap in the table shows the
  // fallback.
  return it == m_texts.end() || it->second.empty() ? fallback : it->second;
}

// ---------------------------------------------------------------------------------------------
// Settings

const std::vector<std::pair<int, int>>& DesktopHost::windowPresets() {
  // Must stay sorted from small to large height, because settingsInput takes the first preset
  // beyond the window's height as the next one.
  static const std::vector<std::pair<int, int>> kPresets = {{360, 600}, {480, 800}, {600, 1000}, {720, 1200}};
  return kPresets;
}

const std::vector<std::pair<std::string, std::string>>& DesktopHost::languageChoices() {
  // The first entry, with an empty code, means the system's language; showSettings gives it a
  // translated name. The other codes, English apart, are those stringTableFile has tables for, so
  // a new language needs an entry in both places.
  static const std::vector<std::pair<std::string, std::string>> kChoices = {{"", ""},
                                                                            {"en", "English"},
                                                                            {"ko", "한국어"},
                                                                            {"ja", "日本語"},
                                                                            {"zh_CN", "简体中文"},
                                                                            {"zh_TW", "繁體中文"},
                                                                            {"es", "Español"},
                                                                            {"ru", "Русский"},
                                                                            {"pt", "Português"},
                                                                            {"de", "Deutsch"},
                                                                            {"fr", "Français"},
                                                                            {"it", "Italiano"},
                                                                            {"th", "ไทย"},
                                                                            {"in", "Bahasa Indonesia"},
                                                                            {"vi", "Tiếng Việt"},
                                                                            {"hi", "हिन्दी"},
                                                                            {"tr", "Türkçe"}};
  return kChoices;
}

int DesktopHost::keptVolume() {
  // Held between 0 and 100 on reading as well, so a settings file with another number cannot put
  // the page or the volume out of range. Without a stored value it is 100.
  return std::max(0, std::min(100, engine::UserDefault::getInstance()->getIntegerForKey(kVolumeKey, 100)));
}

void DesktopHost::setWindowControls(std::function<std::pair<int, int>()> size, std::function<void(int, int)> resize,
                                    std::function<bool()> isFullscreen, std::function<void()> toggleFullscreen) {
  // The callbacks may be empty, as in a run without a window. The settings page then shows "-" for
  // the size, and the window rows change nothing.
  m_windowSize = std::move(size);
  m_setWindowSize = std::move(resize);
  m_isFullscreen = std::move(isFullscreen);
  m_toggleFullscreen = std::move(toggleFullscreen);
}

bool DesktopHost::isSettingsPageOpen() const { return m_pOverlay && m_pOverlay->isSettingsPageOpen(); }

void DesktopHost::toggleSettingsPage() {
  if (!m_pOverlay) return;
  if (m_pOverlay->isSettingsPageOpen()) {
    m_pOverlay->closeSettingsPage();
    return;
  }
  m_nSettingsRow = 0;
  showSettings();
}

void DesktopHost::showSettings() {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  HostOverlay::SettingsTexts t;
  t.title = text("settings_title", "Settings");
  t.closeHint = text("settings_close", "Esc or F3 closes this page");
  // The order of the rows is the meaning of the row number: settingsInput uses 0 for volume, 1 for
  // language, 2 for window size and the last for full screen.
  t.rows.emplace_back(text("settings_volume", "Effects volume"), std::to_string(keptVolume()) + " %");
  std::string language = text("settings_device", "As the system");
  // An empty or unknown stored code keeps the text for the system's language set above. The page
  // shows the stored choice, which may differ from the language of this run.
  const std::string kept = settings->getStringForKey(kLanguageKey);
  for (const auto& choice : languageChoices())
    if (!kept.empty() && choice.first == kept) language = choice.second;
  t.rows.emplace_back(text("settings_language", "Language (from the next start)"), language);
  std::string size = "-";
  if (m_windowSize) {
    const std::pair<int, int> wh = m_windowSize();
    size = std::to_string(wh.first) + " x " + std::to_string(wh.second);
  }
  t.rows.emplace_back(text("settings_window", "Window size"), size);
  const bool full = m_isFullscreen && m_isFullscreen();
  t.rows.emplace_back(text("settings_fullscreen", "Full screen"),
                      full ? text("settings_on", "On") : text("settings_off", "Off"));
  t.selected = m_nSettingsRow;
  m_pOverlay->openSettingsPage(t);
}

void DesktopHost::settingsInput(int dRow, int dValue) {
  if (!isSettingsPageOpen()) return;
  // Must equal the number of rows showSettings adds.
  constexpr int kRows = 4;
  // Adding kRows keeps the result from going negative: one step up from row 0 gives (0 - 1 + 4) %
  // 4 = 3, the last row.
  m_nSettingsRow = (m_nSettingsRow + dRow + kRows) % kRows;
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  if (dValue != 0) {
    const int step = dValue > 0 ? 1 : -1;
    switch (m_nSettingsRow) {
      case 0: {
        // Moves in steps of 10 and stops at the ends instead of wrapping. The engine takes a
        // fraction, so 90 is set as 0.9, and the change is heard at once.
        const int volume = std::max(0, std::min(100, keptVolume() + 10 * step));
        settings->setIntegerForKey(kVolumeKey, volume);
        engine::AudioEngine::getInstance()->setEffectsVolume(static_cast<float>(volume) / 100.0f);
        break;
      }
      case 1: {
        const auto& choices = languageChoices();
        const std::string kept = settings->getStringForKey(kLanguageKey);
        // An unknown stored code counts as the first entry, the system's language.
        int at = 0;
        for (size_t i = 0; i < choices.size(); ++i)
          if (choices[i].first == kept) at = static_cast<int>(i);
        const int n = static_cast<int>(choices.size());
        // Wraps around at both ends: with 17 choices, a step back from 0 gives (0 - 1 + 17) % 17 =
        // 16, the last language. Only the setting changes; this run keeps its texts.
        settings->setStringForKey(kLanguageKey, choices[static_cast<size_t>((at + step + n) % n)].first);
        break;
      }
      case 2: {
        if (!m_windowSize || !m_setWindowSize) break;
        const std::pair<int, int> now = m_windowSize();
        const auto& presets = windowPresets();
        // The next preset up or down from the size the window has now.
        int pick = step > 0 ? 0 : static_cast<int>(presets.size()) - 1;
        for (size_t i = 0; i < presets.size(); ++i) {
          // Going down, the list is read from its end, so the first match is the nearest smaller
          // preset in that direction too.
          const int k = step > 0 ? static_cast<int>(i) : static_cast<int>(presets.size() - 1 - i);
          // Only heights are compared. From a height of 800, up picks 600 x 1000 and down picks
          // 360 x 600. At 1200 nothing is larger, so up keeps the starting pick, the smallest
          // preset, and the choice goes round.
          const bool beyond = step > 0 ? presets[k].second > now.second : presets[k].second < now.second;
          if (beyond) {
            pick = k;
            break;
          }
        }
        m_setWindowSize(presets[static_cast<size_t>(pick)].first, presets[static_cast<size_t>(pick)].second);
        break;
      }
      default:
        // Full screen has two states, so a step in either direction toggles it.
        if (m_toggleFullscreen) m_toggleFullscreen();
        break;
    }
    if (!settings->flush()) engine::log("desktop host: the settings are not kept for the next start");
  }
  // The page is built anew after each input, also when only the row moved, so the highlight and
  // the values shown follow the state.
  showSettings();
}
