#pragma once
// The lock interface of the thread layer; the base does nothing.
class ULock {
 public:
  virtual void Lock() {}
  virtual void Unlock() {}
  virtual ~ULock() {}
};
