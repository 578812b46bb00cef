#pragma once

#include <string>

// Receiver of the host's multiplayer service events, called on the engine thread. Every
// operation does nothing unless overridden.
class QdPlayGameListener {
 public:
  virtual ~QdPlayGameListener() = default;

  virtual void onLoginSuccess() {}
  virtual void onLoginFail() {}
  virtual void onLogoutSuccess() {}
  virtual void onLogoutFail() {}
  virtual void onLoginInvited() {}
  virtual void onInvited() {}
  virtual void onError(std::string /*msg*/) {}
  virtual void onMessage(std::string /*msg*/) {}
  virtual void onSetData(std::string /*msg*/) {}
};
