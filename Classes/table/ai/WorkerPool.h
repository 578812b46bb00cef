#pragma once
// Threads kept for a whole decision: each round of candidates is handed to the same workers, the
// caller's thread among them, instead of starting threads per round. Indices are handed out in
// order from one counter; a caller that writes each result to its own slot gets the same results
// whatever the number of threads.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "table/ai/CancelToken.h"

namespace vantelo {
namespace ai {

// The worker count for a requested count: 0 means one per core.
int workerCount(int requested);

class WorkerPool {
 public:
  // `threads` counts the caller's thread: 1 starts none. Fewer start when the system refuses more.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads taking part in a run, the caller's included.
  int size() const { return static_cast<int>(m_workers.size()) + 1; }

  // Runs fn(i) for i in [0, count) and returns when every call that started has returned. Once the
  // token is cancelled no further index starts. Not reentrant: one run at a time, from one thread.
  void run(int count, const std::function<void(int)>& fn, const CancelToken* cancel = nullptr);

 private:
  void workerLoop();
  void work();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::vector<std::thread> m_workers;
  // The run under way, read by the workers under the lock.
  const std::function<void(int)>* m_pFn = nullptr;
  const CancelToken* m_pCancel = nullptr;
  int m_nCount = 0;
  int m_nNext = 0;
  int m_nBusy = 0;      // workers inside the current run
  unsigned m_nRun = 0;  // bumped at each run, so a worker joins each run once
  bool m_bStop = false;
};

}  // namespace ai
}  // namespace vantelo
