#pragma once
// Actions that happen at once: in a sequence they take no time.
#include <functional>
#include <type_traits>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override { return m_bDone; }
  void step(float dt) override;

 private:
  bool m_bDone = false;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  bool init() { return true; }
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  bool init() { return true; }
  void update(float t) override;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  void update(float t) override;

 private:
  Vec2 m_position;
};

// Takes the target out of its parent (with cleanup).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  bool init() { return true; }
  void update(float t) override;
};

// Calls a function. A reference-counted receiver of a member function is kept alive until the
// action goes.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> func);
  template <class T>
  static CallFunc* create(T* target, void (T::*method)()) {
    CallFunc* a = create([target, method]() { (target->*method)(); });
    if constexpr (std::is_base_of_v<Ref, T>) a->keep(target);
    return a;
  }
  ~CallFunc() override;
  void update(float t) override;

 protected:
  void keep(Ref* r);
  std::function<void()> m_func;
  RefPtr<Ref> m_pKept;
};

// Calls a function with the node running the action.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> func);
  template <class T>
  static CallFuncN* create(T* target, void (T::*method)(Node*)) {
    CallFuncN* a = create([target, method](Node* n) { (target->*method)(n); });
    if constexpr (std::is_base_of_v<Ref, T>) a->keep(target);
    return a;
  }
  ~CallFuncN() override;
  void update(float t) override;

 protected:
  void keep(Ref* r);
  std::function<void(Node*)> m_func;
  RefPtr<Ref> m_pKept;
};

}  // namespace engine
