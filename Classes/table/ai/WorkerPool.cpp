#include "table/ai/WorkerPool.h"

#include <system_error>

namespace vantelo {
namespace ai {

int workerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

WorkerPool::WorkerPool(int threads) {
  const int extra = std::max(threads, 1) - 1;
  m_workers.reserve(static_cast<size_t>(extra));
  for (int t = 0; t < extra; ++t) {
    try {
      m_workers.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
      break;  // fewer threads share the work
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_workers) t.join();
}

// Takes indices until none is left or the run is cancelled. Called with the lock not held.
void WorkerPool::work() {
  for (;;) {
    int i;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_nNext >= m_nCount || cancelled(m_pCancel)) return;
      i = m_nNext++;
    }
    (*m_pFn)(i);
  }
}

void WorkerPool::workerLoop() {
  unsigned seen = 0;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_bStop || m_nRun != seen; });
    if (m_bStop) return;
    seen = m_nRun;
    ++m_nBusy;
    lock.unlock();
    work();
    lock.lock();
    if (--m_nBusy == 0) m_idle.notify_all();
  }
}

void WorkerPool::run(int count, const std::function<void(int)>& fn, const CancelToken* cancel) {
  if (count <= 0) return;
  if (m_workers.empty() || count == 1) {
    for (int i = 0; i < count && !cancelled(cancel); ++i) fn(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pFn = &fn;
    m_pCancel = cancel;
    m_nCount = count;
    m_nNext = 0;
    ++m_nRun;
  }
  m_wake.notify_all();
  work();
  std::unique_lock<std::mutex> lock(m_mutex);
  // Every index has been taken; wait for the workers still inside this run. A worker that wakes
  // late finds no index left and leaves at once.
  m_idle.wait(lock, [&] { return m_nBusy == 0; });
  m_nCount = 0;
  m_pFn = nullptr;
  m_pCancel = nullptr;
}

}  // namespace ai
}  // namespace vantelo
