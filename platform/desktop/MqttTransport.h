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
#include <vector>

struct mosquitto;
struct mosquitto_message;

class MqttTransport {
 public:
  struct Server {
    std::string host;
    int port = 0;
  };
  struct Options {
    std::string host = "127.0.0.1";  // or "HOST:PORT,HOST:PORT,...,HOST" with `port` the last one's
    int port = 1883;
    // The nodes of a clustered broker, tried in turn (the first link to a node that answers is
    // kept); empty: `host` and `port`.
    std::vector<Server> servers;
    std::string name;
    std::string password;
    int keepAliveSeconds = 60;  // a cut shorter than 1.5 times this goes unnoticed by the broker
    std::string topicRoot = "carom";
    // The uplink is ROOT/up/P/NAME, P = partitionOf(name, partitions), when above 0; below 0 the
    // count comes from FERROLIN_PARTITIONS (none without it).
    int partitions = -1;
    // Waits between connection attempts: from the first, doubling up to the last, each one drawn
    // at random between half and all of it, so that the clients of a lost node do not all come
    // back at once. An attempt that has no answer within connectTimeoutMs gives up on that server.
    int backoffFirstMs = 250;
    int backoffLastMs = 8000;
    int connectTimeoutMs = 5000;
    // A persistent broker session, taken up again by every later connection of this run (to
    // whichever node), so that nothing sent to us meanwhile is lost; the run's first connection
    // clears what an earlier run left. Below 0: when there is more than one server.
    int keepSession = -1;
  };
  // "HOST:PORT[,HOST:PORT]...": false when any entry is not HOST:PORT with a port of 1 to 65535.
  static bool parseServers(const std::string& text, std::vector<Server>& out);
  // The client id: the name and a digest of the password, which no other account can know (a
  // broker that does not tie client ids to accounts lets whoever knows one take the session over).
  static std::string clientIdFor(const std::string& name, const std::string& password);
  // FNV-1a (32 bits) of the name, modulo the count.
  static int partitionOf(const std::string& name, int partitions);
  // The wait before attempt `attempt` (0 the first retry), `unit` in [0, 1) the random draw.
  static std::chrono::milliseconds backoff(int attempt, int firstMs, int lastMs, double unit);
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
  // The server the link is on (or was last tried), and how many connections the broker accepted.
  Server currentServer() const;
  int connectionCount() const { return m_nConnections.load(); }

 private:
  static void onConnect(mosquitto* m, void* self, int rc);
  static void onDisconnect(mosquitto* m, void* self, int rc);
  static void onMessage(mosquitto* m, void* self, const mosquitto_message* msg);
  static void onPublish(mosquitto* m, void* self, int mid);

  bool sendUp(const std::string& payload, int* mid = nullptr);
  void deliver(const std::string& eventJson);
  void noteRoomEvent(const std::string& eventJson);
  void loginEvent(const char* command, const char* code);
  void runNetwork();
  bool waitOrStop(std::chrono::milliseconds delay);

  Options m_options;
  EventSink m_sink;
  mosquitto* m_pClient = nullptr;
  std::string m_strUplink;
  std::string m_strDownlink;
  std::thread m_network;  // connects, runs the link and connects again, to the next server
  std::atomic<bool> m_bStopping{false};
  std::atomic<int> m_nServer{0};
  std::atomic<int> m_nConnections{0};
  bool m_bKeepSession = false;

  std::atomic<bool> m_bConnected{false};
  std::atomic<bool> m_bRefused{false};
  std::atomic<bool> m_bInRoom{false};          // between "setopp" and the room's end
  std::atomic<bool> m_bLeaveOnConnect{false};  // the link ended a room: say so when it is back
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
