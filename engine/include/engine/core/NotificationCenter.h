/*
 * Keeps the observers of every name in one list; a post hands its object, null by default, to the
 * callbacks registered under that name.
 */
#pragma once
// Named notifications delivered synchronously to observers, in the order they registered.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
 public:
  static NotificationCenter* getInstance();
  static void destroyInstance();

  void addObserver(void* target, const std::string& name, std::function<void(Ref*)> callback);
  void removeObserver(void* target, const std::string& name);
  void removeAllObservers(void* target);
  void postNotification(const std::string& name, Ref* object = nullptr);
  size_t observerCount(const std::string& name) const;

 private:
  struct Observer {
    // Untyped, so the entry cannot retain it: a target its callback uses must remove its observers
    // before it dies.
    void* target;
    std::string name;
    std::function<void(Ref*)> callback;
    bool removed = false;
  };
  std::vector<Observer> m_observers;
  int m_nPosting = 0;
};

}  // namespace engine
