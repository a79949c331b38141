/*
 * Replaces the program's global operator new and delete with malloc and free, and raises one
 * program-wide atomic counter and one per-thread counter on each request.
 */
#include "common/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
thread_local long threadAllocations = 0;

void counted() {
    ++allocations;
    ++threadAllocations;
}
}  // namespace

long allocationCounter::count() { return allocations; }
long allocationCounter::countOnThisThread() { return threadAllocations; }

void* operator new(std::size_t size) {
    counted();
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// A loaded plug-in shares these, so its nothrow allocations must pair with them too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    counted();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
