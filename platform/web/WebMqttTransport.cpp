// The page has no MQTT client of its own yet: the web host never makes a transport (it starts
// without a server port, so the online commands get the desktop host's notice). These stand for
// the desktop's mosquitto client in the link and refuse everything if called.
#include "engine/base/Log.h"
#include "platform/desktop/MqttTransport.h"

MqttTransport::MqttTransport(Options options, EventSink sink)
    : m_options(std::move(options)), m_sink(std::move(sink)) {}

MqttTransport::~MqttTransport() = default;

bool MqttTransport::start() {
  engine::log("online: this page has no broker link");
  return false;
}

bool MqttTransport::waitConnected(std::chrono::milliseconds) { return false; }

bool MqttTransport::handleCommand(const std::string&, std::string&) { return false; }
