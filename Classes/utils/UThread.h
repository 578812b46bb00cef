#pragma once
// A POSIX thread whose body is the virtual _Run() or a plain function.
//
// With auto-delete on (the default) the object deletes itself once its body returns, so its
// owner must not touch it after StartThread() succeeds. An owner that embeds a UThread in
// another object clears m_bAutoDelete before starting it, and closes it before destroying it.
// A looping body watches m_bRunning, which Close() clears before it joins.
#include <pthread.h>

#include <atomic>

class UThread {
 public:
  typedef void (*ThreadFunc)(void*);
  // pthread_create's shape; replaceable so tests can make thread creation fail.
  typedef int (*CreateFunc)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

  UThread();
  virtual ~UThread();
  UThread(const UThread&) = delete;
  UThread& operator=(const UThread&) = delete;

  // Starts the thread (default attributes); true exactly when it was created.
  bool StartThread();
  // A new auto-deleting thread running fn(argument); false when it could not be started.
  static bool StartThread(ThreadFunc fn, void* argument);

  // Joins a started thread after clearing m_bRunning; does nothing when none is running.
  void Close();

  static void ThreadSleep(int ms);

  bool IsRunning() const { return m_bRunning; }

  // Test seam: the function that creates threads (null restores pthread_create). Returns the
  // previous one.
  static CreateFunc SetCreateFunc(CreateFunc fn);

 protected:
  virtual void _Run() {}

 public:
  bool m_bAutoDelete;
  pthread_t m_hThread;
  bool m_bHasThread;  // m_hThread refers to a thread not yet joined or detached
  std::atomic<bool> m_bRunning;
  ThreadFunc m_pFunc;
  void* m_pArgument;

 private:
  static void* ThreadProc(void* self);
  // Held by StartThread() while it records the new thread, so the thread never reads (or
  // deletes) the object before that is done.
  pthread_mutex_t m_startGate;
};
