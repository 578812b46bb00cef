// A player in a process of its own, for tests that kill it: connects, asks for a match, writes each
// event it receives to its standard output and waits to be killed.
//   online_peer PORT NAME PASSWORD_FILE COMMAND [KEEPALIVE_SECONDS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/desktop/MqttTransport.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  std::ifstream f(argv[3]);
  std::string password;
  std::getline(f, password);
  MqttTransport::Options o;
  o.port = std::atoi(argv[1]);
  o.name = argv[2];
  o.password = password;
  if (argc == 6) o.keepAliveSeconds = std::atoi(argv[5]);
  MqttTransport t(o, [](const std::string& e) {
    std::printf("%s\n", e.c_str());
    std::fflush(stdout);
  });
  if (!t.start() || !t.waitConnected(std::chrono::seconds(10))) return 1;
  std::string reply;
  if (!t.handleCommand(std::string("{\"command\": \"") + argv[4] + "\"}", reply)) return 1;
  for (;;) pause();
}
