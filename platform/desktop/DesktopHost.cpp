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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/Bridge.h"
#include "platform/desktop/GameServiceStore.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/desktop/MqttTransport.h"

extern char** environ;

namespace {

volatile sig_atomic_t g_quitRequested = 0;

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

DesktopHost::DesktopHost(DesktopHostOptions options)
    : m_strLanguage(options.language), m_strCountry(options.country), m_options(std::move(options)) {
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

  engine::UserDefault* settings = engine::UserDefault::getInstance();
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
  // The transport says goodbye to the lobby and stops its thread before anything it calls goes.
  m_pTransport.reset();
  detachOverlay();
  reapOpeners(false);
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

// ---------------------------------------------------------------------------------------------
// Toasts

void DesktopHost::toast(const std::string& text, float seconds) {
  engine::log("toast: %s", text.c_str());
  if (m_pOverlay) m_pOverlay->showToast(text, seconds);
}

void DesktopHost::makeToast(const std::string& text) { toast(text, HostOverlay::kShortToastSeconds); }
void DesktopHost::makeToastLong(const std::string& text) { toast(text, HostOverlay::kLongToastSeconds); }

void DesktopHost::attachOverlay() {
  if (m_pOverlay) engine::Director::getInstance()->setNotificationNode(m_pOverlay.get());
}

void DesktopHost::detachOverlay() {
  if (!m_pOverlay) return;
  if (engine::Director* director = engine::Director::current())
    if (director->getNotificationNode() == m_pOverlay.get()) director->setNotificationNode(nullptr);
  m_pOverlay.reset();
}

void DesktopHost::requestQuit() {
  if (g_quitRequested == 0) g_quitRequested = 1;
}

void DesktopHost::tick(float dt) {
  if (m_pOverlay) m_pOverlay->tick(dt);
  reapOpeners(false);
  m_virtualSeconds.store(m_virtualSeconds.load() + dt);
  if (m_pTransport && m_pTransport->connected() != m_bLinkUp) {
    m_bLinkUp = !m_bLinkUp;
    engine::log(m_bLinkUp ? "online: connected to the broker" : "online: the link to the broker is lost");
  }
  if (g_quitRequested == 1 && m_options.quit) {
    g_quitRequested = 2;
    engine::log("desktop host: asked to stop; ending the game");
    m_options.quit();
  }
  pace(dt);
}

void DesktopHost::pace(float dt) {
  if (m_options.timeScale <= 0.0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (m_fPacedSeconds < 0.0) {
    m_paceStart = now;
    m_fPacedSeconds = 0.0;
  }
  m_fPacedSeconds += dt;
  const Clock::time_point due = m_paceStart + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(m_fPacedSeconds / m_options.timeScale));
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
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    engine::log("link: cannot start %s: %s", argv[0], std::strerror(rc));
    return;
  }
  m_openers.push_back(pid);
}

void DesktopHost::reapOpeners(bool wait) {
  m_openers.erase(std::remove_if(m_openers.begin(), m_openers.end(),
                                 [wait](int pid) {
                                   int status = 0;
                                   pid_t r;
                                   do {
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

std::string DesktopHost::getDeviceId() { return m_pStore->deviceId(); }

// ---------------------------------------------------------------------------------------------
// The game service

void DesktopHost::post(const std::string& command, const std::string& retCode, const std::string& retMsg) {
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
    std::string ignored;
    m_pTransport->handleCommand("{\"command\": \"googlelogin\"}", ignored);
    return;
  }
  if (m_pStore->isSignedIn()) signIn();
}

void DesktopHost::onlineEvent(const std::string& event) {
  Json::Value e, room;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (reader->parse(event.data(), event.data() + event.size(), &e, &errors) && e.isObject()) {
    // Only strings are read: asString() of an object throws, and this runs on the network thread.
    auto text = [](const Json::Value& v) { return v.isString() ? v.asString() : std::string(); };
    const std::string command = lower(text(e["command"]));
    const std::string message = text(e["ret_msg"]);
    if (command == "onsetdata" && reader->parse(message.data(), message.data() + message.size(), &room, &errors) &&
        room.isObject()) {
      engine::log("online: room event %s", text(room["setdatacom"]).c_str());
    } else if (command == "onmessage") {
      traceMessage("<", message);
    } else if (command == "googlelogin") {
      engine::log("online: sign-in %s", text(e["ret_code"]) == "0" ? "accepted" : "refused");
    }
  }
  if (m_options.eventSink) m_options.eventSink(event);
}

void DesktopHost::traceMessage(const char* direction, const std::string& messageText) {
  if (!m_options.traceOnline) return;
  Json::Value m;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const bool ok = reader->parse(messageText.data(), messageText.data() + messageText.size(), &m, &errors) &&
                  m.isObject() && m["command"].isString();
  engine::log("online: %s %s at %.3f s", direction, ok ? m["command"].asString().c_str() : "(not a message)",
              m_virtualSeconds.load());
}

std::string DesktopHost::qdPlayGameMessage(const std::string& json) {
  Json::Value command;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(json.data(), json.data() + json.size(), &command, &errors) || !command.isObject() ||
      !command["command"].isString()) {
    engine::log("game service: not a command: %s", json.c_str());
    return reply("50001");
  }
  const std::string name = lower(command["command"].asString());

  if (m_pTransport) {
    if (name == "sendmessage" && command["ret_msg"].isString()) traceMessage(">", command["ret_msg"].asString());
    std::string answer;
    if (m_pTransport->handleCommand(json, answer)) {
      if (answer.find("50001") != std::string::npos) engine::log("online: not connected; %s not sent", name.c_str());
      return answer;
    }
    if (name == "googleinvite" || name == "googleinviteview") {
      makeToastLong(kInviteNotice);
      return reply("1", kInviteNotice);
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
  if (name == "googleachivement" || name == "googleleaderboard") {
    if (m_pOverlay) m_pOverlay->openServicePage(*m_pStore, pageHeading());
    return reply("0");
  }
  if (name == "unlockachivement") {
    const std::string id = command["value"].isString() ? command["value"].asString() : "";
    const int count = command["subvalue"].isInt() ? command["subvalue"].asInt() : 0;
    if (id.empty()) return reply("1", "no achievement id");
    if (m_pStore->report(id, count)) {
      for (const GameServiceStore::Achievement& a : m_pStore->achievements())
        if (a.id == id) makeToast("Achievement unlocked: " + a.title);
    }
    saveStore();
    return reply("0");
  }
  if (name.rfind("changeleaderboard", 0) == 0) {
    const std::string number = name.substr(std::strlen("changeleaderboard"));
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
    if (inner->parse(text.data(), text.data() + text.size(), &record, &errors) && record.isObject()) {
      m_pStore->setStatistics(record);
      saveStore();
    }
    return reply("0");
  }
  if (name == "startmatch" || name == "startmatch4ball" || name == "googleinvite" || name == "googleinviteview" ||
      name == "sendmessage") {
    makeToastLong(kOnlineNotice);
    return reply("1", kOnlineNotice);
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
