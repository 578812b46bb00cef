// The broker client's interface (mosquitto.h beside this file) over the page's MQTT client. Each
// client is a record here; its connection is made and kept on the page's thread
// (mqtt_library.js), which hands every event to the record's queue (ferrolin_mqtt_event), and
// mosquitto_loop() on the network thread takes them from there and runs the callbacks.
#include <emscripten.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "mosquitto.h"

// The page's side (mqtt_library.js). They run on the page's thread whichever thread calls them.
extern "C" {
int ferrolin_mqtt_available();
// A new connection of the record (an older one is dropped); its events carry `generation`.
int ferrolin_mqtt_connect(struct mosquitto* m, int generation, const char* host, int port, const char* clientId,
                          const char* username, const char* password, const char* willTopic, const void* willPayload,
                          int willLength, int willQos, int keepAlive, int clean);
int ferrolin_mqtt_subscribe(struct mosquitto* m, const char* topic, int qos);
int ferrolin_mqtt_publish(struct mosquitto* m, const char* topic, const void* payload, int length, int qos, int retain,
                          int mid);
// Closes the connection once what was handed over is sent; `forget` drops the record at once.
void ferrolin_mqtt_end(struct mosquitto* m, int forget);
}

namespace {

enum EventKind { kConnack = 1, kMessage = 2, kPublished = 3, kClosed = 4 };

struct Event {
  int kind = 0;
  int code = 0;  // the broker's answer to the connection; the message's QoS; the publish's id
  std::string topic;
  std::string payload;
};

}  // namespace

struct mosquitto {
  void* obj = nullptr;
  std::string id;
  bool clean = true;
  std::string username;
  std::string password;
  bool hasWill = false;
  std::string willTopic;
  std::string willPayload;
  int willQos = 0;
  void (*onConnect)(struct mosquitto*, void*, int) = nullptr;
  void (*onDisconnect)(struct mosquitto*, void*, int) = nullptr;
  void (*onMessage)(struct mosquitto*, void*, const struct mosquitto_message*) = nullptr;
  void (*onPublish)(struct mosquitto*, void*, int) = nullptr;

  std::mutex mutex;  // guards everything below
  std::condition_variable cond;
  std::deque<Event> events;
  int generation = 0;  // of the current connection; events of older ones are dropped
  bool open = false;   // a connection is made and has not closed
  bool connected = false;
  bool disconnecting = false;  // mosquitto_disconnect() was called on this connection
  int lastMid = 0;
};

extern "C" {

int mosquitto_lib_init(void) { return MOSQ_ERR_SUCCESS; }

struct mosquitto* mosquitto_new(const char* id, bool clean_session, void* obj) {
#ifndef __EMSCRIPTEN_PTHREADS__
  (void)id;
  (void)clean_session;
  (void)obj;
  return nullptr;  // no network thread to run the loop on
#else
  if (!id || !*id || !ferrolin_mqtt_available()) return nullptr;
  auto* m = new mosquitto;
  m->id = id;
  m->clean = clean_session;
  m->obj = obj;
  return m;
#endif
}

void mosquitto_destroy(struct mosquitto* mosq) {
  if (!mosq) return;
  ferrolin_mqtt_end(mosq, 1);  // no event names it after this
  delete mosq;
}

int mosquitto_threaded_set(struct mosquitto* mosq, bool) { return mosq ? MOSQ_ERR_SUCCESS : MOSQ_ERR_INVAL; }

void mosquitto_user_data_set(struct mosquitto* mosq, void* obj) {
  if (mosq) mosq->obj = obj;
}

int mosquitto_username_pw_set(struct mosquitto* mosq, const char* username, const char* password) {
  if (!mosq) return MOSQ_ERR_INVAL;
  mosq->username = username ? username : "";
  mosq->password = password ? password : "";
  return MOSQ_ERR_SUCCESS;
}

int mosquitto_will_set(struct mosquitto* mosq, const char* topic, int payloadlen, const void* payload, int qos,
                       bool retain) {
  if (!mosq || !topic || payloadlen < 0 || (payloadlen > 0 && !payload) || qos < 0 || qos > 2 || retain)
    return MOSQ_ERR_INVAL;
  mosq->hasWill = true;
  mosq->willTopic = topic;
  mosq->willPayload.assign(static_cast<const char*>(payload), static_cast<size_t>(payloadlen));
  mosq->willQos = qos;
  return MOSQ_ERR_SUCCESS;
}

void mosquitto_connect_callback_set(struct mosquitto* mosq, void (*on_connect)(struct mosquitto*, void*, int)) {
  if (mosq) mosq->onConnect = on_connect;
}
void mosquitto_disconnect_callback_set(struct mosquitto* mosq, void (*on_disconnect)(struct mosquitto*, void*, int)) {
  if (mosq) mosq->onDisconnect = on_disconnect;
}
void mosquitto_message_callback_set(struct mosquitto* mosq,
                                    void (*on_message)(struct mosquitto*, void*, const struct mosquitto_message*)) {
  if (mosq) mosq->onMessage = on_message;
}
void mosquitto_publish_callback_set(struct mosquitto* mosq, void (*on_publish)(struct mosquitto*, void*, int)) {
  if (mosq) mosq->onPublish = on_publish;
}

int mosquitto_reconnect_delay_set(struct mosquitto* mosq, unsigned int, unsigned int, bool) {
  return mosq ? MOSQ_ERR_SUCCESS : MOSQ_ERR_INVAL;  // the caller's loop reconnects
}

// A websocket has no delay to switch off: the browser sends each frame as it comes.
int mosquitto_int_option(struct mosquitto* mosq, enum mosq_opt_t option, int) {
  if (!mosq) return MOSQ_ERR_INVAL;
  return option == MOSQ_OPT_TCP_NODELAY ? MOSQ_ERR_SUCCESS : MOSQ_ERR_NOT_SUPPORTED;
}

int mosquitto_connect_async(struct mosquitto* mosq, const char* host, int port, int keepalive) {
  if (!mosq || !host || !*host || port <= 0 || port > 65535 || keepalive < 0) return MOSQ_ERR_INVAL;
  int generation = 0;
  {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    generation = ++mosq->generation;
    mosq->events.clear();
    mosq->open = true;
    mosq->connected = false;
    mosq->disconnecting = false;
  }
  const bool ok = ferrolin_mqtt_connect(mosq, generation, host, port, mosq->id.c_str(), mosq->username.c_str(),
                                        mosq->password.c_str(), mosq->hasWill ? mosq->willTopic.c_str() : nullptr,
                                        mosq->willPayload.data(), static_cast<int>(mosq->willPayload.size()),
                                        mosq->willQos, keepalive, mosq->clean ? 1 : 0) != 0;
  if (!ok) {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    mosq->open = false;
  }
  return ok ? MOSQ_ERR_SUCCESS : MOSQ_ERR_INVAL;
}

// The websocket's handshake is never waited for: the answer comes to the loop as it would.
int mosquitto_connect(struct mosquitto* mosq, const char* host, int port, int keepalive) {
  return mosquitto_connect_async(mosq, host, port, keepalive);
}

int mosquitto_loop(struct mosquitto* mosq, int timeout, int) {
  if (!mosq) return MOSQ_ERR_INVAL;
  std::deque<Event> taken;
  bool open = false;
  {
    std::unique_lock<std::mutex> lock(mosq->mutex);
    if (!mosq->open && mosq->events.empty()) return MOSQ_ERR_NO_CONN;
    mosq->cond.wait_for(lock, std::chrono::milliseconds(timeout < 0 ? 1000 : timeout),
                        [mosq] { return !mosq->events.empty(); });
    taken.swap(mosq->events);
    open = mosq->open;
  }
  // The callbacks run without the lock: they publish, subscribe and disconnect.
  bool lost = false;
  for (Event& e : taken) {
    switch (e.kind) {
      case kConnack:
        if (e.code == 0) {
          std::lock_guard<std::mutex> lock(mosq->mutex);
          mosq->connected = true;
        }
        if (mosq->onConnect) mosq->onConnect(mosq, mosq->obj, e.code);
        break;
      case kMessage: {
        mosquitto_message msg{};
        msg.topic = &e.topic[0];
        msg.payload = e.payload.empty() ? nullptr : &e.payload[0];
        msg.payloadlen = static_cast<int>(e.payload.size());
        msg.qos = e.code;
        if (mosq->onMessage) mosq->onMessage(mosq, mosq->obj, &msg);
        break;
      }
      case kPublished:
        if (mosq->onPublish) mosq->onPublish(mosq, mosq->obj, e.code);
        break;
      case kClosed: {
        bool wasConnected = false, asked = false;
        {
          std::lock_guard<std::mutex> lock(mosq->mutex);
          wasConnected = mosq->connected;
          asked = mosq->disconnecting;
          mosq->connected = false;
        }
        lost = true;
        if (wasConnected && mosq->onDisconnect) mosq->onDisconnect(mosq, mosq->obj, asked ? 0 : MOSQ_ERR_CONN_LOST);
        break;
      }
      default:
        break;
    }
  }
  if (lost) return MOSQ_ERR_CONN_LOST;
  return open ? MOSQ_ERR_SUCCESS : MOSQ_ERR_NO_CONN;
}

int mosquitto_loop_start(struct mosquitto*) { return MOSQ_ERR_NOT_SUPPORTED; }
int mosquitto_loop_stop(struct mosquitto*, bool) { return MOSQ_ERR_NOT_SUPPORTED; }

int mosquitto_disconnect(struct mosquitto* mosq) {
  if (!mosq) return MOSQ_ERR_INVAL;
  {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    if (!mosq->open) return MOSQ_ERR_NO_CONN;
    mosq->disconnecting = true;
  }
  ferrolin_mqtt_end(mosq, 0);
  return MOSQ_ERR_SUCCESS;
}

int mosquitto_subscribe(struct mosquitto* mosq, int* mid, const char* sub, int qos) {
  if (!mosq || !sub || qos < 0 || qos > 2) return MOSQ_ERR_INVAL;
  {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    if (!mosq->connected) return MOSQ_ERR_NO_CONN;
    if (mid) *mid = ++mosq->lastMid;
  }
  return ferrolin_mqtt_subscribe(mosq, sub, qos) ? MOSQ_ERR_SUCCESS : MOSQ_ERR_NO_CONN;
}

int mosquitto_publish(struct mosquitto* mosq, int* mid, const char* topic, int payloadlen, const void* payload, int qos,
                      bool retain) {
  if (!mosq || !topic || payloadlen < 0 || (payloadlen > 0 && !payload) || qos < 0 || qos > 2) return MOSQ_ERR_INVAL;
  int id = 0;
  {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    if (!mosq->connected) return MOSQ_ERR_NO_CONN;
    id = ++mosq->lastMid;
  }
  if (mid) *mid = id;
  return ferrolin_mqtt_publish(mosq, topic, payload, payloadlen, qos, retain ? 1 : 0, id) ? MOSQ_ERR_SUCCESS
                                                                                          : MOSQ_ERR_NO_CONN;
}

// From the page's client, on the page's thread: one event of connection `generation`.
EMSCRIPTEN_KEEPALIVE void ferrolin_mqtt_event(struct mosquitto* mosq, int generation, int kind, int code,
                                              const char* topic, const char* payload, int length) {
  Event e;
  e.kind = kind;
  e.code = code;
  if (topic) e.topic = topic;
  if (payload && length > 0) e.payload.assign(payload, static_cast<size_t>(length));
  {
    std::lock_guard<std::mutex> lock(mosq->mutex);
    if (generation != mosq->generation) return;
    if (kind == kClosed) mosq->open = false;
    mosq->events.push_back(std::move(e));
  }
  mosq->cond.notify_all();
}

}  // extern "C"
