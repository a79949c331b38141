// Counts every allocation through the global operator new of the test program that
// links AllocationCounter.cpp (tests/CMakeLists.txt names those suites).
#pragma once

namespace allocationCounter {

// Allocations since the program started, on any thread.
long count();
// Allocations made by the calling thread since it started.
long countOnThisThread();

}  // namespace allocationCounter
