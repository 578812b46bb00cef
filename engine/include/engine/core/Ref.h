#pragma once
// Reference counting with an autorelease pool drained at the end of every frame.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  void release();
  // Hands one reference to the current pool; it is released when the pool drains.
  Ref* autorelease();
  unsigned getReferenceCount() const { return m_refCount; }

 private:
  unsigned m_refCount = 1;
};

class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();
  void addObject(Ref* object);
  // Releases every object added since the last drain (objects added while draining wait for the next).
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return m_objects.size(); }

 private:
  std::vector<Ref*> m_objects;
};

// create() helper for two-phase construction: new T, init(), autorelease; null when init fails.
template <class T, class... Args>
T* createRef(Args&&... args) {
  T* obj = new T(static_cast<Args&&>(args)...);
  if (obj->init()) {
    obj->autorelease();
    return obj;
  }
  delete obj;
  return nullptr;
}

template <class T>
inline void safeRelease(T*& p) {
  if (p) {
    p->release();
    p = nullptr;
  }
}

}  // namespace engine
