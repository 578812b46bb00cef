#pragma once
// A broker and a lobby of our own for online play on one machine or a LAN, started through
// scripts/online and stopped when this object goes (or when the process that made it dies).
#include <sys/types.h>

#include <string>
#include <vector>

class LocalServer {
 public:
  struct Options {
    std::string script;  // scripts/online
    std::string lobby;   // the ferrolin-lobby program
    std::string dir;     // broker settings, the password file and each account's password
    std::string bind = "127.0.0.1";
    int port = 1883;
    std::vector<std::string> players;  // accounts to make (or keep) besides the lobby's
  };

  explicit LocalServer(Options options);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Writes the accounts, then starts the broker and the lobby in the background. False, with the
  // reason, when the set-up fails.
  bool start(std::string& error);
  // Stops the broker and the lobby and waits for them.
  void stop();

  // Where an account's password is kept (mode 0600), for the other players' --password-file.
  std::string passwordFile(const std::string& name) const;
  // The first line of that file; "" when there is none.
  std::string password(const std::string& name) const;
  const Options& options() const { return m_options; }

 private:
  std::vector<std::string> arguments(const char* mode) const;

  Options m_options;
  pid_t m_pid = -1;
};
