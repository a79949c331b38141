// Float hygiene shared by the sound engine: denormal flushing of stored state.
#pragma once

#include <bit>
#include <cstdint>

// A float whose exponent bits are all zero (zero or denormal) becomes exactly 0, so
// decaying states never fall into the slow denormal range.
inline float flushDenormal(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(bits & ((bits & 0x7F800000u) != 0 ? 0xFFFFFFFFu : 0u));
}
