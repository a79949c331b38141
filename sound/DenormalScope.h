// Flush-to-zero and denormals-are-zero on this thread for as long as the scope lives:
// decaying filter, delay and reverb states become exactly 0 instead of sinking into
// the slow denormal range, without a test on every stored value. The audio thread
// opens one per block; the thread's previous mode comes back when it closes.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class DenormalScope {
public:
#if defined(__SSE2__)
    DenormalScope() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalScope() { _mm_setcsr(saved); }
#else
    DenormalScope() = default;
#endif
    DenormalScope(const DenormalScope&) = delete;
    DenormalScope& operator=(const DenormalScope&) = delete;

private:
#if defined(__SSE2__)
    static constexpr uint32_t kFlushToZero = 0x8000;
    static constexpr uint32_t kDenormalsAreZero = 0x0040;
    uint32_t saved;
#endif
};
