/*
 * Runs a private MQTT broker and lobby as child processes in a temporary directory and lets
 * players talk through them. The order matters: the setup script writes the account files, then
 * the broker starts, then the lobby, and players sign in with passwords read back from those
 * files. Process output goes to log files, and the lobby's progress is followed by polling its
 * log. What a player receives comes in through the transport's callback, is decoded into that
 * player's inbox under a mutex, and wakes whoever waits there.
 */
#include "OnlineHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace online {

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Skips eight words and returns what follows, including the space before the first ball. A line
// with fewer words gives "".
std::string balls(const std::string& line) {
  std::istringstream in(line);
  std::string word, rest;
  for (int i = 0; i < 8 && in >> word; ++i) {
  }
  std::getline(in, rest);
  return rest;
}
namespace {

std::string randomPassword() {
  static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string s;
  // The -1 leaves out the array's closing NUL. The alphabet has no ':' or newline, which separate
  // the fields and lines of the credentials file.
  for (int i = 0; i < 20; ++i) s += kAlphabet[rd() % (sizeof kAlphabet - 1)];
  return s;
}

bool portAccepts(const std::string& host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

int runAndWait(const std::vector<std::string>& argv, const std::string& logPath) {
  Child c(argv, logPath);
  return c.wait();
}

}  // namespace

// Binding to port 0 makes the kernel choose a port, and getsockname reads the choice back. The
// socket is closed before returning so that the broker can bind the port itself.
int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    throw std::runtime_error("no free port");
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// `argv` must name a program. The pointer array is built before the fork because allocating is not
// async-signal-safe, and it borrows the strings of `argv`. On Linux the death signal follows the
// thread that forked, so create a Child on a thread that outlives it.
Child::Child(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  m_pid = fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    // Only async-signal-safe calls between fork and exec: the parent runs threads. A test process
    // that crashes or is killed takes its broker and lobby with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // O_APPEND keeps the output of earlier runs, so a restarted lobby adds to the same log.
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execvp(args[0], args.data());
    // _exit skips the atexit handlers and stdio buffers copied from the parent. A program that
    // cannot be started thus shows up as exit status 127.
    _exit(127);
  }
}

Child::~Child() {
  if (m_pid > 0) stop(SIGKILL);
}

// The source gives up its pid, so one object alone signals and reaps the process.
Child::Child(Child&& other) noexcept : m_pid(other.m_pid), m_status(other.m_status) { other.m_pid = -1; }

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The old process is killed and reaped before its pid is overwritten. In `m_broker =
    // Child(...)` the new process has already been forked by then, so stop the old one first if
    // both need the same port.
    if (m_pid > 0) stop(SIGKILL);
    m_pid = other.m_pid;
    m_status = other.m_status;
    other.m_pid = -1;
  }
  return *this;
}

// Polls without blocking. Finding the process ended also reaps it, so the status is kept in
// m_status and a later wait() or stop() returns -1.
bool Child::running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_pid = -1;
    m_status = status;
    return false;
  }
  return true;
}

int Child::wait() {
  if (m_pid <= 0) return -1;
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
  return status;
}

int Child::stop(int signal) {
  if (m_pid <= 0) return -1;
  // An unreaped process keeps its pid even after it has ended, so the signal cannot reach a
  // stranger.
  kill(m_pid, signal);
  int status = 0;
  // A TERM that is not heeded within 5 s becomes a KILL: a test must never hang on a child.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return status;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
  return status;
}

OnlineServer::OnlineServer(const std::vector<std::string>& players, const std::string& bind) : m_host(bind) {
  char tmpl[] = "/tmp/carom-online-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  m_dir = tmpl;
  m_port = freeLoopbackPort();
  // Half the accounts get their passwords from us, the rest from the script's generator.
  const std::string given = m_dir + "/given";
  {
    // The inner block closes the file, and so flushes it, before the script reads it. For
    // {"alice", "bob", "carol"} it holds alice and carol, and bob goes on the command line as
    // --player.
    std::ofstream f(given);
    for (size_t i = 0; i < players.size(); i += 2) f << players[i] << ':' << randomPassword() << '\n';
  }
  chmod(given.c_str(), 0600);
  std::vector<std::string> argv = {ONLINE_SCRIPT,          "setup",         "--dir", m_dir + "/server", "--port",
                                   std::to_string(m_port), "--credentials", given,   "--bind",          m_host};
  for (size_t i = 1; i < players.size(); i += 2) {
    argv.push_back("--player");
    argv.push_back(players[i]);
  }
  const int status = runAndWait(argv, m_dir + "/setup.log");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("scripts/online setup failed: " + readFile(m_dir + "/setup.log"));
  // From here on m_dir is the script's own directory. The destructor cuts this last part off again
  // to find the temporary directory.
  m_dir += "/server";
}

OnlineServer::~OnlineServer() {
  // The lobby goes first, while its broker is still up, and both have ended before their directory
  // is removed. Stopping one that was not started does nothing.
  m_lobby.stop(SIGTERM);
  m_broker.stop(SIGTERM);
  const std::string top = m_dir.substr(0, m_dir.rfind('/'));
  if (std::getenv("CAROM_ONLINE_KEEP")) {  // logs kept for a look after a failure
    std::fprintf(stderr, "online: kept %s\n", top.c_str());
    return;
  }
  runAndWait({"rm", "-rf", top}, "/dev/null");
}

void OnlineServer::startBroker() {
  m_broker = Child({"mosquitto", "-c", m_dir + "/mosquitto.conf"}, m_dir + "/broker.log");
  // Tries for about 5 s until a connection is accepted, then returns either way.
  for (int i = 0; i < 500 && !portAccepts(m_host, m_port); ++i) std::this_thread::sleep_for(milliseconds(10));
}

void OnlineServer::stopBroker() { m_broker.stop(SIGTERM); }

void OnlineServer::startLobby() { startLobby({}); }

// Returns without waiting for the lobby to be ready; use waitLobbyLine for that.
void OnlineServer::startLobby(const std::vector<std::string>& options) {
  std::vector<std::string> argv = {
      LOBBY_EXE, "--host", m_host, "--port", std::to_string(m_port), "--password-file", m_dir + "/credentials/lobby"};
  argv.insert(argv.end(), options.begin(), options.end());
  m_lobby = Child(argv, m_dir + "/lobby.log");
}

int OnlineServer::stopLobby(int signal) { return m_lobby.stop(signal); }

// Matches `line` anywhere in the log, also inside a longer line. The log spans restarts, so after
// a second start wait for the ready line with `times` 2.
bool OnlineServer::waitLobbyLine(const std::string& line, int times, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    const std::string log = lobbyLog();
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    if (n >= times) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

std::string OnlineServer::password(const std::string& name) const {
  std::string s = readFile(m_dir + "/credentials/" + name);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string OnlineServer::lobbyLog() const { return readFile(m_dir + "/lobby.log"); }

void Inbox::push(const std::string& eventJson) {
  Event e;
  Json::Value v;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errors;
  if (reader->parse(eventJson.data(), eventJson.data() + eventJson.size(), &v, &errors) && v.isObject()) {
    // JsonCpp's asString throws on an object or array, so a member that is not a string becomes
    // "".
    auto text = [](const Json::Value& m) { return m.isString() ? m.asString() : std::string(); };
    e.command = text(v["command"]);
    e.code = text(v["ret_code"]);
    e.text = text(v["ret_msg"]);
    // A room event carries a second JSON document as text in ret_msg:
    // "{\"setdatacom\":\"setopp\",\"name\":\"bob\"}" gives room "setopp", with the name left in
    // roomEvent.
    if (e.command == "onsetdata" &&
        reader->parse(e.text.data(), e.text.data() + e.text.size(), &e.roomEvent, &errors) && e.roomEvent.isObject())
      e.room = text(e.roomEvent["setdatacom"]);
  } else {
    // Unreadable input is stored too, so all() still counts it.
    e.command = "(unreadable)";
    e.text = eventJson;
  }
  std::lock_guard<std::mutex> g(m_mutex);
  m_events.push_back(std::move(e));
  // m_taken runs parallel to m_events; both grow under the same lock.
  m_taken.push_back(false);
  m_cond.notify_all();
}

// Each wake-up scans from the oldest event, so one that came before the call is found and those
// passed over stay for later calls. `match` runs with the mutex held and must not call back into
// this inbox. On time-out `out` is unchanged.
bool Inbox::take(const std::function<bool(const Event&)>& match, Event& out, milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  size_t at = 0;
  const bool found = m_cond.wait_for(lock, timeout, [&] {
    for (at = 0; at < m_events.size(); ++at)
      if (!m_taken[at] && match(m_events[at])) return true;
    return false;
  });
  if (!found) return false;
  m_taken[at] = true;
  // Copied, not moved, because all() still returns taken events.
  out = m_events[at];
  return true;
}

bool Inbox::takeRoom(const std::string& room, Event& out, milliseconds timeout) {
  return take([&](const Event& e) { return e.room == room; }, out, timeout);
}

bool Inbox::takeMessage(std::string& text, milliseconds timeout) {
  Event e;
  if (!take([](const Event& ev) { return ev.command == "onmessage"; }, e, timeout)) return false;
  text = e.text;
  return true;
}

std::vector<Event> Inbox::all() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_events;
}

Player::Player(const OnlineServer& server, const std::string& name, int keepAliveSeconds)
    : Player(name, server.password(name), server.port(), keepAliveSeconds) {}

Player::Player(const std::string& name, const std::string& password, int port, int keepAliveSeconds)
    : m_name(name), m_inbox(std::make_shared<Inbox>()) {
  MqttTransport::Options o;
  o.port = port;
  o.name = name;
  o.password = password;
  o.keepAliveSeconds = keepAliveSeconds;
  // The callback shares ownership of the inbox instead of capturing the Player.
  std::shared_ptr<Inbox> inbox = m_inbox;
  m_transport = std::make_unique<MqttTransport>(o, [inbox](const std::string& text) { inbox->push(text); });
}

bool Player::connect(milliseconds timeout) { return m_transport->start() && m_transport->waitConnected(timeout); }

bool Player::command(const Json::Value& command) {
  Json::StyledWriter writer;  // as the game writes its commands
  std::string reply;
  // Looks for a quoted 0 anywhere in the reply text; the lobby's own answer arrives later as an
  // event.
  return m_transport->handleCommand(writer.write(command), reply) && reply.find("\"0\"") != std::string::npos;
}

bool Player::send(const std::string& messageText) {
  Json::Value c = cmd("sendmessage");
  // Stored as a JSON string, so JSON inside the message is escaped and reaches the other player's
  // Event::text as written.
  c["ret_msg"] = messageText;
  return command(c);
}

Json::Value cmd(const char* name) {
  Json::Value c(Json::objectValue);
  c["command"] = name;
  return c;
}

}  // namespace online
