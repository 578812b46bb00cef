/*
 * Counts heap allocations by replacing the program's operator new: a call raises a per-thread and
 * a process-wide counter, runs the hook if one is set, then takes memory from malloc. The array
 * forms forward to the single ones, so an allocation counts once. The deletes lower no counter, so
 * a stretch of code is measured by subtracting two readings.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Touched by its own thread alone, so unlike the total it needs no atomic.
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
  // malloc(0) may return null, which would pass for running out of memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The forms that do not throw (std::stable_sort's buffer takes one) count and pair the same way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++t_allocations;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (auto hook = g_hook.load(std::memory_order_relaxed)) hook(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
