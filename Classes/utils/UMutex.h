#pragma once
// A POSIX mutex (default attributes) behind ULock.
#include <pthread.h>

#include "utils/ULock.h"

class UMutex : public ULock {
 public:
  UMutex();
  ~UMutex() override;
  UMutex(const UMutex&) = delete;
  UMutex& operator=(const UMutex&) = delete;

  void Lock() override;
  void Unlock() override;

 private:
  pthread_mutex_t m_mutex;
};
