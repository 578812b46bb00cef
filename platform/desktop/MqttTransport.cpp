#include "platform/desktop/MqttTransport.h"

#include <json/json.h>
#include <mosquitto.h>

#include <cctype>
#include <cstdio>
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

const char kOk[] = "{\"ret_code\":\"0\"}";
const char kFailed[] = "{\"ret_code\":\"50001\"}";

}  // namespace

MqttTransport::MqttTransport(Options options, EventSink sink)
    : m_options(std::move(options)),
      m_sink(std::move(sink)),
      m_strUplink(m_options.topicRoot + "/up/" + m_options.name),
      m_strDownlink(m_options.topicRoot + "/down/" + m_options.name),
      m_strInstance(newInstanceId()),
      m_nSeq(static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count())) {}

MqttTransport::~MqttTransport() {
  if (!m_pClient) return;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_bStopping = true;
  }
  m_cond.notify_all();
  if (m_connector.joinable()) m_connector.join();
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
  if (m_bLoopRunning) mosquitto_loop_stop(m_pClient, false);
  mosquitto_destroy(m_pClient);
}

bool MqttTransport::start() {
  static std::once_flag libraryReady;
  std::call_once(libraryReady, [] { mosquitto_lib_init(); });
  if (m_pClient || m_options.name.empty() || m_options.port <= 0) return false;
  // A clean session: a new run of the game must not be handed the events of an old one.
  m_pClient = mosquitto_new(m_options.name.c_str(), true, this);
  if (!m_pClient) return false;
  mosquitto_username_pw_set(m_pClient, m_options.name.c_str(), m_options.password.c_str());
  mosquitto_will_set(m_pClient, m_strUplink.c_str(), sizeof kWill - 1, kWill, 1, false);
  mosquitto_connect_callback_set(m_pClient, onConnect);
  mosquitto_disconnect_callback_set(m_pClient, onDisconnect);
  mosquitto_message_callback_set(m_pClient, onMessage);
  mosquitto_publish_callback_set(m_pClient, onPublish);
  mosquitto_reconnect_delay_set(m_pClient, 1, 10, true);
  // A shot's messages are small and wanted at once, not gathered into fuller packets.
  mosquitto_int_option(m_pClient, MOSQ_OPT_TCP_NODELAY, 1);
  m_connector = std::thread([this] { connectUntilAnswered(); });
  return true;
}

void MqttTransport::connectUntilAnswered() {
  // libmosquitto's thread reconnects a link it once had, not one that never came up: until then we try.
  while (!m_bStopping.load()) {
    if (mosquitto_connect(m_pClient, m_options.host.c_str(), m_options.port, m_options.keepAliveSeconds) ==
        MOSQ_ERR_SUCCESS) {
      m_bLoopRunning = mosquitto_loop_start(m_pClient) == MOSQ_ERR_SUCCESS;
      return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_bStopping.load(); });
  }
}

bool MqttTransport::waitConnected(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cond.wait_for(lock, timeout, [this] { return m_bConnected.load() || m_bRefused.load(); });
  return m_bConnected.load();
}

void MqttTransport::onConnect(mosquitto* m, void* self, int rc) {
  auto* t = static_cast<MqttTransport*>(self);
  if (rc == 0) {
    mosquitto_subscribe(m, nullptr, t->m_strDownlink.c_str(), 1);
    t->m_bConnected = true;
    // Which run of the game this link is: a second connection on the account takes the session
    // over at the broker, and the lobby then tells the first to stop (noteRoomEvent).
    Json::Value hello(Json::objectValue);
    hello["command"] = "hello";
    hello["instance"] = t->m_strInstance;
    hello["seq"] = Json::UInt64(++t->m_nSeq);
    t->sendUp(compact(hello));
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
  if (rc != 0 && t->m_bInRoom.exchange(false)) t->deliver(roomEventText("disconroom"));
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
  if (what == "setopp") m_bInRoom = true;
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
