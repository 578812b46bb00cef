#pragma once
// Heap allocations counted by a replaced operator new, for the benchmarks that report how many a
// frame makes. Linking carom::bench_allocations into a program replaces its operator new/delete.
#include <cstddef>

namespace benchsupport {

// Allocations made by the calling thread so far.
unsigned long long threadAllocations();
// Allocations made by every thread so far.
unsigned long long allAllocations();
// Called on every allocation, on the allocating thread, while set (null: none). It must not
// allocate with operator new itself.
void setAllocationHook(void (*hook)(std::size_t size));

}  // namespace benchsupport
