#pragma once
// The desktop's online service: the multiplayer commands the game gives its host go to the lobby
// through an MQTT broker, and the lobby's events come back as the event texts a phone's host hands
// to NativeQdPlayGameMessageEnd.
//
// The player writes only its uplink ROOT/up/NAME and reads only its downlink ROOT/down/NAME (the
// broker's access rules enforce it); the broker publishes the last will {"command": "offline"} on
// the uplink when the link dies, so the lobby can tell the opponent. A link lost during a match
// ends it here too: the sink gets "disconroom".
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct mosquitto;
struct mosquitto_message;

class MqttTransport {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 1883;
    std::string name;
    std::string password;
    int keepAliveSeconds = 60;  // a cut shorter than 1.5 times this goes unnoticed by the broker
    std::string topicRoot = "carom";
  };
  // Called with each event text, on the network thread; a sign-in answer that is known at once
  // comes on the thread that gave the command. Must be safe to call from any thread.
  using EventSink = std::function<void(const std::string& eventJson)>;

  MqttTransport(Options options, EventSink sink);
  // Says goodbye (the lobby ends a room this player is in) and disconnects.
  ~MqttTransport();
  MqttTransport(const MqttTransport&) = delete;
  MqttTransport& operator=(const MqttTransport&) = delete;

  // Starts connecting in the background: until the broker answers, then on the network thread,
  // which reconnects by itself whenever the link is lost. False when the client cannot be made.
  bool start();
  // Until the broker has accepted us (true) or refused the name and password, or the time is up.
  bool waitConnected(std::chrono::milliseconds timeout);
  bool connected() const { return m_bConnected.load(); }
  bool refused() const { return m_bRefused.load(); }

  // One host command (JSON text). True when it is a command of the online service, with the reply
  // for the game in `reply`; false for any other command, which the host answers itself.
  // "startmatch", "startmatch4ball", "sendmessage", "gamestart", "leavematch" go to the lobby (QoS 1);
  // "googlelogin" and "googlelogout" are answered with their events: signed in means connected.
  bool handleCommand(const std::string& json, std::string& reply);

  const Options& options() const { return m_options; }

 private:
  static void onConnect(mosquitto* m, void* self, int rc);
  static void onDisconnect(mosquitto* m, void* self, int rc);
  static void onMessage(mosquitto* m, void* self, const mosquitto_message* msg);
  static void onPublish(mosquitto* m, void* self, int mid);

  bool sendUp(const std::string& payload, int* mid = nullptr);
  void deliver(const std::string& eventJson);
  void noteRoomEvent(const std::string& eventJson);
  void loginEvent(const char* command, const char* code);
  void connectUntilAnswered();

  Options m_options;
  EventSink m_sink;
  mosquitto* m_pClient = nullptr;
  std::string m_strUplink;
  std::string m_strDownlink;
  std::thread m_connector;
  std::atomic<bool> m_bLoopRunning{false};
  std::atomic<bool> m_bStopping{false};

  std::atomic<bool> m_bConnected{false};
  std::atomic<bool> m_bRefused{false};
  std::atomic<bool> m_bInRoom{false};  // between "setopp" and the room's end
  std::atomic<bool> m_bLoginPending{false};
  std::mutex m_mutex;  // guards the goodbye's two fields, and every wait below
  std::condition_variable m_cond;
  int m_nGoodbyeMid = -1;
  bool m_bGoodbyeDone = false;
  // This run's name towards the lobby (a second run on the account ends the first through it).
  std::string m_strInstance;
  // The number of the last uplink frame. It starts at the wall clock in microseconds, so that a new
  // run of the game numbers after the old one; the lobby drops a frame whose number it has seen.
  std::atomic<uint64_t> m_nSeq{0};
  // Another run of the game on the account has ended this one.
  std::atomic<bool> m_bTakenOver{false};
};
