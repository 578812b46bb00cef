#include "platform/desktop/LocalServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

namespace {

// Between fork and exec only async-signal-safe calls: the caller may run threads.
pid_t spawn(const std::vector<std::string>& args, int deathSignal, bool ownGroup) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (ownGroup) setpgid(0, 0);
  if (deathSignal) {
    prctl(PR_SET_PDEATHSIG, deathSignal);
    if (getppid() != parent) _exit(1);  // the parent died before the signal was set
  }
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) {
    dup2(null, 0);
    close(null);
  }
  // The script's and the broker's lines go where the game's go: standard error.
  dup2(2, 1);
  execvp(argv[0], argv.data());
  _exit(127);
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

LocalServer::LocalServer(Options options) : m_options(std::move(options)) {}

LocalServer::~LocalServer() { stop(); }

std::vector<std::string> LocalServer::arguments(const char* mode) const {
  std::vector<std::string> args = {m_options.script, mode,          "--dir",
                                   m_options.dir,    "--port",      std::to_string(m_options.port),
                                   "--bind",         m_options.bind};
  for (const std::string& p : m_options.players) {
    args.push_back("--player");
    args.push_back(p);
  }
  if (std::string(mode) == "run") {
    args.push_back("--lobby");
    args.push_back(m_options.lobby);
  }
  return args;
}

bool LocalServer::start(std::string& error) {
  if (m_pid > 0) return true;
  if (access(m_options.script.c_str(), X_OK) != 0) {
    error = "no " + m_options.script;
    return false;
  }
  if (access(m_options.lobby.c_str(), X_OK) != 0) {
    error = "no lobby at " + m_options.lobby;
    return false;
  }
  // The accounts first, so that the passwords are there before anyone connects; "run" makes the
  // same set-up again (it keeps the passwords) and starts the two programs.
  const pid_t setup = spawn(arguments("setup"), 0, false);
  if (setup < 0) {
    error = "cannot start " + m_options.script;
    return false;
  }
  const int status = waitFor(setup);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = m_options.script + " setup failed";
    return false;
  }
  // TERM when we die: the script's trap then stops the broker and the lobby.
  m_pid = spawn(arguments("run"), SIGTERM, true);
  if (m_pid < 0) {
    error = "cannot start " + m_options.script;
    return false;
  }
  return true;
}

void LocalServer::stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  // The script stops both and returns; a script that does not within 5 s takes its group with it.
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid || (r < 0 && errno != EINTR)) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-m_pid, SIGKILL);
  waitFor(m_pid);
  m_pid = -1;
}

std::string LocalServer::passwordFile(const std::string& name) const { return m_options.dir + "/credentials/" + name; }

std::string LocalServer::password(const std::string& name) const {
  std::ifstream f(passwordFile(name));
  std::string line;
  std::getline(f, line);
  return line;
}
