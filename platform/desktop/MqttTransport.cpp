#include "platform/desktop/MqttTransport.h"

#include <json/json.h>
#include <mosquitto.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

#include "utils/BoundedJson.h"

namespace {

// The broker sends the will for us when the link dies; a clean close leaves the match itself.
const char kWill[] = "{\"command\":\"offline\"}";
const char kGoodbye[] = "{\"command\":\"leavematch\"}";

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Downlink text is read on the network thread: within bounds, and nothing the reader throws leaves.
bool parse(const std::string& text, Json::Value& out) {
  return utils::parseBoundedJson(text, out, utils::kHostEventBounds) && out.isObject();
}

std::string roomEventText(const char* name) {
  Json::Value room(Json::objectValue);
  room["setdatacom"] = name;
  Json::Value e(Json::objectValue);
  e["command"] = "onsetdata";
  e["ret_code"] = "0";
  e["ret_msg"] = compact(room);
  return compact(e);
}

// A random name for one run of the transport.
std::string newInstanceId() {
  std::random_device random;
  char id[24];
  std::snprintf(id, sizeof id, "%08x%08x", random(), random());
  return id;
}

// SHA-256 of a short text, as hex.
std::string sha256Hex(const std::string& text) {
  static const uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string data = text;
  const uint64_t bits = static_cast<uint64_t>(text.size()) * 8;
  data += static_cast<char>(0x80);
  while (data.size() % 64 != 56) data += '\0';
  for (int i = 7; i >= 0; --i) data += static_cast<char>((bits >> (i * 8)) & 0xff);
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t block = 0; block < data.size(); block += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int b = 0; b < 4; ++b) w[i] = (w[i] << 8) | static_cast<unsigned char>(data[block + i * 4 + b]);
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a[8];
    std::copy(h, h + 8, a);
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = rotr(a[4], 6) ^ rotr(a[4], 11) ^ rotr(a[4], 25);
      const uint32_t ch = (a[4] & a[5]) ^ (~a[4] & a[6]);
      const uint32_t t1 = a[7] + s1 + ch + k[i] + w[i];
      const uint32_t s0 = rotr(a[0], 2) ^ rotr(a[0], 13) ^ rotr(a[0], 22);
      const uint32_t maj = (a[0] & a[1]) ^ (a[0] & a[2]) ^ (a[1] & a[2]);
      const uint32_t t2 = s0 + maj;
      for (int j = 7; j > 0; --j) a[j] = a[j - 1];
      a[4] += t1;
      a[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) h[i] += a[i];
  }
  std::string hex;
  char part[9];
  for (uint32_t v : h) {
    std::snprintf(part, sizeof part, "%08x", v);
    hex += part;
  }
  return hex;
}

const char kOk[] = "{\"ret_code\":\"0\"}";
const char kFailed[] = "{\"ret_code\":\"50001\"}";

}  // namespace

MqttTransport::MqttTransport(Options options, EventSink sink)
    : m_options(std::move(options)),
      m_sink(std::move(sink)),
      m_strDownlink(m_options.topicRoot + "/down/" + m_options.name),
      m_strInstance(newInstanceId()),
      m_nSeq(static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count())) {
  // "A:1883,B:1883,C" with port 1883 is the list A, B, C (the runner's --server gives it so).
  if (m_options.servers.empty() && m_options.host.find(',') != std::string::npos &&
      !parseServers(m_options.host + ":" + std::to_string(m_options.port), m_options.servers))
    m_options.servers.clear();
  if (m_options.servers.empty()) m_options.servers.push_back({m_options.host, m_options.port});
  if (m_options.partitions < 0) {
    const char* env = std::getenv("FERROLIN_PARTITIONS");
    m_options.partitions = env ? std::max(0, std::atoi(env)) : 0;
  }
  m_strUplink = m_options.topicRoot + "/up/" +
                (m_options.partitions > 0
                     ? std::to_string(partitionOf(m_options.name, m_options.partitions)) + "/" + m_options.name
                     : m_options.name);
  m_bKeepSession = m_options.keepSession < 0 ? m_options.servers.size() > 1 : m_options.keepSession > 0;
}

MqttTransport::~MqttTransport() {
  if (!m_pClient) return;
  if (!m_bConnected.load() && m_bLeaveOnConnect.load() && !m_bRefused.load() && !m_bTakenOver.load()) {
    // A room the lost link ended is not yet known to the lobby: a moment for the link to come back
    // (to another node) and say so, or the opponent would wait on for a player who is gone.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::seconds(3), [this] { return m_bConnected.load(); });
  }
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_bStopping = true;
  }
  m_cond.notify_all();
  if (m_bConnected.load()) {
    // The goodbye ends a room at once instead of leaving the opponent to the broker's last will.
    // Held across the publish, so that its acknowledgement cannot be handled before its id is known.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bGoodbyeDone = false;
    int mid = -1;
    if (mosquitto_publish(m_pClient, &mid, m_strUplink.c_str(), sizeof kGoodbye - 1, kGoodbye, 1, false) ==
        MOSQ_ERR_SUCCESS) {
      m_nGoodbyeMid = mid;
      m_cond.wait_for(lock, std::chrono::seconds(1), [this] { return m_bGoodbyeDone; });
    }
  }
  mosquitto_disconnect(m_pClient);
  if (m_network.joinable()) m_network.join();
  mosquitto_destroy(m_pClient);
}

bool MqttTransport::start() {
  static std::once_flag libraryReady;
  std::call_once(libraryReady, [] { mosquitto_lib_init(); });
  if (m_pClient || m_options.name.empty() || m_options.servers.front().port <= 0) return false;
  // Without a kept session, a clean one: a new run of the game must not be handed the events of an
  // old one (a kept session is cleared at the run's first connection instead).
  const std::string id = clientIdFor(m_options.name, m_options.password);
  m_pClient = mosquitto_new(id.c_str(), !m_bKeepSession, this);
  if (!m_pClient) return false;
  mosquitto_threaded_set(m_pClient, true);  // the network thread below is ours, not the library's
  mosquitto_username_pw_set(m_pClient, m_options.name.c_str(), m_options.password.c_str());
  mosquitto_will_set(m_pClient, m_strUplink.c_str(), sizeof kWill - 1, kWill, 1, false);
  mosquitto_connect_callback_set(m_pClient, onConnect);
  mosquitto_disconnect_callback_set(m_pClient, onDisconnect);
  mosquitto_message_callback_set(m_pClient, onMessage);
  mosquitto_publish_callback_set(m_pClient, onPublish);
  // A shot's messages are small and wanted at once, not gathered into fuller packets.
  mosquitto_int_option(m_pClient, MOSQ_OPT_TCP_NODELAY, 1);
  m_network = std::thread([this] { runNetwork(); });
  return true;
}

bool MqttTransport::waitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return !m_cond.wait_for(lock, delay, [this] { return m_bStopping.load(); });
}

MqttTransport::Server MqttTransport::currentServer() const {
  return m_options.servers[static_cast<size_t>(m_nServer.load()) % m_options.servers.size()];
}

// A session left by an earlier run under our client id is ended by one clean connection.
static bool clearSession(const std::string& id, const MqttTransport::Options& o, const MqttTransport::Server& at) {
  mosquitto* m = mosquitto_new(id.c_str(), true, nullptr);
  if (!m) return false;
  mosquitto_username_pw_set(m, o.name.c_str(), o.password.c_str());
  std::atomic<int> answer{-1};
  mosquitto_user_data_set(m, &answer);
  mosquitto_connect_callback_set(
      m, [](mosquitto*, void* self, int rc) { static_cast<std::atomic<int>*>(self)->store(rc); });
  bool ok = false;
  if (mosquitto_connect_async(m, at.host.c_str(), at.port, o.keepAliveSeconds) == MOSQ_ERR_SUCCESS) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.connectTimeoutMs);
    while (answer.load() < 0 && std::chrono::steady_clock::now() < until &&
           mosquitto_loop(m, 50, 1) == MOSQ_ERR_SUCCESS) {
    }
    ok = answer.load() == 0;
    if (ok) {
      mosquitto_disconnect(m);
      mosquitto_loop(m, 50, 1);
    }
  }
  mosquitto_destroy(m);
  return ok;
}

void MqttTransport::runNetwork() {
  // libmosquitto's own thread reconnects only to the host it once had: this one goes on to the next
  // server after every failed attempt and every lost link, waiting longer each time (with jitter).
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::string id = clientIdFor(m_options.name, m_options.password);
  bool cleared = !m_bKeepSession;
  int attempt = 0;
  // A refused sign-in does not get better by retrying; a run another one took over stops for good.
  auto done = [this] { return m_bStopping.load() || m_bRefused.load() || m_bTakenOver.load(); };
  while (!done()) {
    const Server at = currentServer();
    if (!cleared) cleared = clearSession(id, m_options, at);
    const int accepted = m_nConnections.load();
    if (cleared &&
        mosquitto_connect_async(m_pClient, at.host.c_str(), at.port, m_options.keepAliveSeconds) == MOSQ_ERR_SUCCESS) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.connectTimeoutMs);
      // Runs the link until it drops; after our goodbye (m_bStopping) until the broker has it.
      while (mosquitto_loop(m_pClient, 100, 1) == MOSQ_ERR_SUCCESS) {
        if (m_bRefused.load() || m_bTakenOver.load()) break;
        if (m_nConnections.load() == accepted && (m_bStopping.load() || std::chrono::steady_clock::now() > until))
          break;  // no answer from this server
      }
      if (m_nConnections.load() != accepted) attempt = 0;
    }
    if (done()) break;
    ++m_nServer;
    if (!waitOrStop(backoff(attempt++, m_options.backoffFirstMs, m_options.backoffLastMs, unit(random)))) break;
  }
}

bool MqttTransport::waitConnected(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cond.wait_for(lock, timeout, [this] { return m_bConnected.load() || m_bRefused.load(); });
  return m_bConnected.load();
}

bool MqttTransport::parseServers(const std::string& text, std::vector<Server>& out) {
  std::vector<Server> servers;
  size_t from = 0;
  for (;;) {
    const size_t to = std::min(text.find(',', from), text.size());
    const std::string entry = text.substr(from, to - from);
    const size_t colon = entry.rfind(':');
    char* end = nullptr;
    const long port = colon == std::string::npos ? 0 : std::strtol(entry.c_str() + colon + 1, &end, 10);
    if (colon == 0 || colon == std::string::npos || colon + 1 == entry.size() || !end || *end || port < 1 ||
        port > 65535)
      return false;
    servers.push_back({entry.substr(0, colon), static_cast<int>(port)});
    if (to == text.size()) break;
    from = to + 1;
  }
  out = std::move(servers);
  return true;
}

std::string MqttTransport::clientIdFor(const std::string& name, const std::string& password) {
  // scripts/online-cluster derives the same.
  return name + "-" + sha256Hex("ferrolin-client-id\n" + name + "\n" + password).substr(0, 20);
}

int MqttTransport::partitionOf(const std::string& name, int partitions) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return partitions > 0 ? static_cast<int>(h % static_cast<uint32_t>(partitions)) : 0;
}

std::chrono::milliseconds MqttTransport::backoff(int attempt, int firstMs, int lastMs, double unit) {
  double span = firstMs;
  for (int i = 0; i < attempt && span < lastMs; ++i) span *= 2;
  span = std::min<double>(span, lastMs);
  return std::chrono::milliseconds(static_cast<int64_t>(span / 2 + unit * span / 2));
}

void MqttTransport::onConnect(mosquitto* m, void* self, int rc) {
  auto* t = static_cast<MqttTransport*>(self);
  if (rc == 0) {
    mosquitto_subscribe(m, nullptr, t->m_strDownlink.c_str(), 1);
    ++t->m_nConnections;
    t->m_bConnected = true;
    // Which run of the game this link is: a second connection on the account takes the session
    // over at the broker, and the lobby then tells the first to stop (noteRoomEvent).
    Json::Value hello(Json::objectValue);
    hello["command"] = "hello";
    hello["instance"] = t->m_strInstance;
    hello["seq"] = Json::UInt64(++t->m_nSeq);
    t->sendUp(compact(hello));
    // The room this side ended when its link went (a node of a clustered broker that dies sends no
    // last will for us): the lobby hears it now, as it would the will, and the opponent does not
    // wait on.
    if (t->m_bLeaveOnConnect.exchange(false)) {
      Json::Value leave(Json::objectValue);
      leave["command"] = "offline";
      leave["seq"] = Json::UInt64(++t->m_nSeq);
      t->sendUp(compact(leave));
    }
  } else {
    // A wrong name or password does not get better by retrying.
    t->m_bRefused = true;
    mosquitto_disconnect(m);
  }
  {
    std::lock_guard<std::mutex> g(t->m_mutex);  // so that a waiter cannot miss the change
  }
  t->m_cond.notify_all();
  if (t->m_bLoginPending.exchange(false)) t->loginEvent("googlelogin", rc == 0 ? "0" : "1");
}

void MqttTransport::onDisconnect(mosquitto*, void* self, int rc) {
  auto* t = static_cast<MqttTransport*>(self);
  t->m_bConnected = false;
  if (t->m_bTakenOver.load()) return;  // already told
  // The room lives on the link: without it no message of the match can come or go.
  if (rc != 0 && t->m_bInRoom.exchange(false)) {
    t->m_bLeaveOnConnect = true;
    t->deliver(roomEventText("disconroom"));
  }
}

void MqttTransport::onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
  auto* t = static_cast<MqttTransport*>(self);
  if (!msg->topic || t->m_strDownlink != msg->topic) return;
  std::string text;
  if (msg->payload && msg->payloadlen > 0) text.assign(static_cast<const char*>(msg->payload), msg->payloadlen);
  t->noteRoomEvent(text);
  t->deliver(text);
}

void MqttTransport::onPublish(mosquitto*, void* self, int mid) {
  auto* t = static_cast<MqttTransport*>(self);
  std::lock_guard<std::mutex> g(t->m_mutex);
  if (mid == t->m_nGoodbyeMid) {
    t->m_bGoodbyeDone = true;
    t->m_cond.notify_all();
  }
}

void MqttTransport::noteRoomEvent(const std::string& eventJson) {
  Json::Value e, room;
  if (!parse(eventJson, e) || !e["command"].isString() || lower(e["command"].asString()) != "onsetdata" ||
      !e["ret_msg"].isString())
    return;
  if (!parse(e["ret_msg"].asString(), room) || !room["setdatacom"].isString()) return;
  const std::string what = lower(room["setdatacom"].asString());
  if (what == "takenover" && room["instance"].isString() && room["instance"].asString() == m_strInstance) {
    // Another run of the game signed in on this account: this one stops, once, and does not take
    // the session back.
    m_bTakenOver = true;
    m_bConnected = false;
    mosquitto_disconnect(m_pClient);
    if (m_bInRoom.exchange(false)) deliver(roomEventText("disconroom"));
    loginEvent("googlelogout", "0");
    return;
  }
  if (what == "setopp") {
    m_bInRoom = true;
    m_bLeaveOnConnect = false;  // a new room: the old one is over at the lobby
  }
  if (what == "oppout" || what == "disconroom" || what == "myoutend") m_bInRoom = false;
}

void MqttTransport::deliver(const std::string& eventJson) {
  if (m_sink) m_sink(eventJson);
}

void MqttTransport::loginEvent(const char* command, const char* code) {
  Json::Value e(Json::objectValue);
  e["command"] = command;
  e["ret_code"] = code;
  deliver(compact(e));
}

bool MqttTransport::sendUp(const std::string& payload, int* mid) {
  if (!m_pClient || !m_bConnected.load()) return false;  // sent before the downlink is read, an answer is lost
  return mosquitto_publish(m_pClient, mid, m_strUplink.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                           false) == MOSQ_ERR_SUCCESS;
}

bool MqttTransport::handleCommand(const std::string& json, std::string& reply) {
  Json::Value command;
  if (!parse(json, command) || !command["command"].isString()) return false;
  const std::string cmd = lower(command["command"].asString());
  if (cmd == "googlelogin") {
    if (m_bConnected.load()) {
      loginEvent("googlelogin", "0");
    } else if (m_bRefused.load()) {
      loginEvent("googlelogin", "1");
    } else {
      m_bLoginPending = true;  // answered once the broker has
    }
    reply = kOk;
    return true;
  }
  if (cmd == "googlelogout") {
    loginEvent("googlelogout", "0");
    reply = kOk;
    return true;
  }
  Json::Value up(Json::objectValue);
  up["command"] = cmd;
  if (cmd == "sendmessage") {
    if (!command["ret_msg"].isString()) {
      reply = kFailed;
      return true;
    }
    up["ret_msg"] = command["ret_msg"];
  } else if (cmd == "leavematch") {
    m_bInRoom = false;
  } else if (cmd == "invite" || cmd == "acceptinvite" || cmd == "declineinvite") {
    // Invitations by account name: "invite" names the player ("to") and the game ("kind" 3 or 4);
    // the answers name the one who invited ("from").
    const char* who = cmd == "invite" ? "to" : "from";
    if (!command[who].isString()) {
      reply = kFailed;
      return true;
    }
    up[who] = command[who];
    if (cmd == "invite" && command["kind"].isInt()) up["kind"] = command["kind"];
  } else if (cmd != "startmatch" && cmd != "startmatch4ball" && cmd != "gamestart" && cmd != "presence" &&
             cmd != "leaderboard") {
    return false;
  }
  up["seq"] = Json::UInt64(++m_nSeq);
  reply = sendUp(compact(up)) ? kOk : kFailed;
  return true;
}
