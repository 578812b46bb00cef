#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local unsigned long long t_allocations = 0;
std::atomic<unsigned long long> g_allocations{0};
std::atomic<void (*)(std::size_t)> g_hook{nullptr};
}  // namespace

namespace benchsupport {
unsigned long long threadAllocations() { return t_allocations; }
unsigned long long allAllocations() { return g_allocations.load(std::memory_order_relaxed); }
void setAllocationHook(void (*hook)(std::size_t size)) { g_hook = hook; }
}  // namespace benchsupport

void* operator new(std::size_t size) {
  ++t_allocations;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (auto hook = g_hook.load(std::memory_order_relaxed)) hook(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
