#pragma once
// An owning pointer to a reference-counted object: it retains what it is given and releases it when
// it lets go, so a member that keeps an object needs no hand-written retain/release pair.
#include <utility>

namespace engine {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : m_p(p) {  // NOLINT: taking a raw pointer retains it
    if (m_p) m_p->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
  RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  ~RefPtr() {
    if (m_p) m_p->release();
  }

  RefPtr& operator=(const RefPtr& o) { return *this = o.m_p; }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) {
      T* old = std::exchange(m_p, std::exchange(o.m_p, nullptr));
      if (old) old->release();
    }
    return *this;
  }
  // Retains the new object before releasing the old one, so assigning the same object is safe.
  RefPtr& operator=(T* p) {
    if (p) p->retain();
    T* old = std::exchange(m_p, p);
    if (old) old->release();
    return *this;
  }

  void reset(T* p = nullptr) { *this = p; }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  operator T*() const { return m_p; }  // NOLINT: reads like the raw pointer it replaces

 private:
  T* m_p = nullptr;
};

}  // namespace engine
