#pragma once
// Runs fn(i) for i in [0, count) on up to `threads` threads, the caller's among them, and returns
// when every call has returned. Indices are handed out in order from one counter; a caller that
// writes each result to its own slot gets the same results whatever the number of threads.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vantelo {
namespace ai {

// The worker count for a requested count: 0 means one per core.
inline int workerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

template <typename Fn>
void parallelFor(int count, int threads, const Fn& fn) {
  const int n = std::min(std::max(threads, 1), count);
  if (n <= 1) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  std::atomic<int> next{0};
  const auto work = [&]() {
    for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      fn(i);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(n - 1));
  for (int t = 1; t < n; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads share the work
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace ai
}  // namespace vantelo
