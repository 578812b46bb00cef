#pragma once
// A request to stop a search, shared between whoever asked for the search and the threads doing
// it. The search reads it between candidates and every few dozen steps inside a simulated shot,
// so a cancelled search ends within a few milliseconds.
#include <atomic>

namespace vantelo {
namespace ai {

class CancelToken {
 public:
  void cancel() { m_bCancelled.store(true, std::memory_order_relaxed); }
  bool isCancelled() const { return m_bCancelled.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_bCancelled{false};
};

inline bool cancelled(const CancelToken* token) { return token && token->isCancelled(); }

}  // namespace ai
}  // namespace vantelo
