#include "utils/UThread.h"

#include <cerrno>
#include <ctime>

namespace {
UThread::CreateFunc g_createThread = nullptr;  // null: pthread_create
}

UThread::UThread()
    : m_bAutoDelete(true), m_hThread(), m_bHasThread(false), m_bRunning(false), m_pFunc(nullptr), m_pArgument(nullptr) {
  pthread_mutex_init(&m_startGate, nullptr);
}

UThread::~UThread() {
  m_bRunning = false;
  Close();
  pthread_mutex_destroy(&m_startGate);
}

UThread::CreateFunc UThread::SetCreateFunc(CreateFunc fn) {
  const CreateFunc previous = g_createThread;
  g_createThread = fn;
  return previous;
}

bool UThread::StartThread() {
  if (m_bHasThread) return false;  // still holds a thread nobody has joined
  pthread_mutex_lock(&m_startGate);
  m_bRunning = true;
  pthread_t thread;
  const CreateFunc create = g_createThread ? g_createThread : &pthread_create;
  const bool started = create(&thread, nullptr, &UThread::ThreadProc, this) == 0;
  if (started) {
    m_hThread = thread;
    m_bHasThread = true;
  } else {
    m_bRunning = false;
  }
  pthread_mutex_unlock(&m_startGate);
  // From here on an auto-deleting object may already be gone.
  return started;
}

bool UThread::StartThread(ThreadFunc fn, void* argument) {
  UThread* thread = new UThread();
  thread->m_pFunc = fn;
  thread->m_pArgument = argument;
  if (thread->StartThread()) return true;
  delete thread;
  return false;
}

void UThread::Close() {
  if (!m_bHasThread) return;
  m_bRunning = false;
  if (pthread_equal(pthread_self(), m_hThread)) {
    pthread_detach(m_hThread);  // the body is closing its own object: it cannot join itself
  } else {
    pthread_join(m_hThread, nullptr);
  }
  m_bHasThread = false;
}

void UThread::ThreadSleep(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void* UThread::ThreadProc(void* self) {
  UThread* thread = static_cast<UThread*>(self);
  // Wait until StartThread() has recorded the handle.
  pthread_mutex_lock(&thread->m_startGate);
  pthread_mutex_unlock(&thread->m_startGate);

  const bool autoDelete = thread->m_bAutoDelete;
  if (thread->m_pFunc) {
    thread->m_pFunc(thread->m_pArgument);
  } else {
    thread->_Run();
  }
  if (autoDelete) {
    // Nobody joins an auto-deleting thread, so it releases its own resources on exit.
    pthread_detach(pthread_self());
    thread->m_bHasThread = false;
    delete thread;
  }
  return nullptr;
}
