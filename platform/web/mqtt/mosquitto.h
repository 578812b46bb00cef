#pragma once
// The part of the broker client's C interface that the desktop's transport
// (platform/desktop/MqttTransport.cpp) uses, carried out in a page by its MQTT-over-websockets
// client (mqtt_library.js): the transport's own code, rules and events are the same on both.
//
// The connection lives on the page's thread (the browser's websocket); what it hears waits in the
// client's record until mosquitto_loop() runs the callbacks on the caller's thread, as the
// library's own loop does. The network thread needs a thread of its own, so mosquitto_new() fails
// in the build on one thread, and when the page has no client library loaded.
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

struct mosquitto;

struct mosquitto_message {
  int mid;
  char* topic;
  void* payload;
  int payloadlen;
  int qos;
  bool retain;
};

enum mosq_err_t {
  MOSQ_ERR_SUCCESS = 0,
  MOSQ_ERR_NOMEM = 1,
  MOSQ_ERR_INVAL = 3,
  MOSQ_ERR_NO_CONN = 4,
  MOSQ_ERR_CONN_LOST = 7,
  MOSQ_ERR_NOT_SUPPORTED = 10,
};

enum mosq_opt_t {
  MOSQ_OPT_TCP_NODELAY = 11,
};

int mosquitto_lib_init(void);
struct mosquitto* mosquitto_new(const char* id, bool clean_session, void* obj);
void mosquitto_destroy(struct mosquitto* mosq);
int mosquitto_username_pw_set(struct mosquitto* mosq, const char* username, const char* password);
int mosquitto_will_set(struct mosquitto* mosq, const char* topic, int payloadlen, const void* payload, int qos,
                       bool retain);
void mosquitto_connect_callback_set(struct mosquitto* mosq, void (*on_connect)(struct mosquitto*, void*, int));
void mosquitto_disconnect_callback_set(struct mosquitto* mosq, void (*on_disconnect)(struct mosquitto*, void*, int));
void mosquitto_message_callback_set(struct mosquitto* mosq,
                                    void (*on_message)(struct mosquitto*, void*, const struct mosquitto_message*));
void mosquitto_publish_callback_set(struct mosquitto* mosq, void (*on_publish)(struct mosquitto*, void*, int));
int mosquitto_reconnect_delay_set(struct mosquitto* mosq, unsigned int reconnect_delay,
                                  unsigned int reconnect_delay_max, bool reconnect_exponential_backoff);
int mosquitto_int_option(struct mosquitto* mosq, enum mosq_opt_t option, int value);
int mosquitto_threaded_set(struct mosquitto* mosq, bool threaded);
void mosquitto_user_data_set(struct mosquitto* mosq, void* obj);
int mosquitto_connect(struct mosquitto* mosq, const char* host, int port, int keepalive);
int mosquitto_connect_async(struct mosquitto* mosq, const char* host, int port, int keepalive);
int mosquitto_loop(struct mosquitto* mosq, int timeout, int max_packets);
int mosquitto_loop_start(struct mosquitto* mosq);
int mosquitto_loop_stop(struct mosquitto* mosq, bool force);
int mosquitto_disconnect(struct mosquitto* mosq);
int mosquitto_subscribe(struct mosquitto* mosq, int* mid, const char* sub, int qos);
int mosquitto_publish(struct mosquitto* mosq, int* mid, const char* topic, int payloadlen, const void* payload, int qos,
                      bool retain);

#ifdef __cplusplus
}
#endif
