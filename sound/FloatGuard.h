// Float hygiene shared by the sound engine: denormal flushing of stored state and
// taming of values that come from outside (notes, host parameters).
#pragma once

#include <bit>
#include <cstdint>

// A float whose exponent bits are all zero (zero or denormal) becomes exactly 0, so
// decaying states never fall into the slow denormal range.
inline float flushDenormal(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(bits & ((bits & 0x7F800000u) != 0 ? 0xFFFFFFFFu : 0u));
}

// Clamps a parameter value to 0..1; NaN becomes 0.
inline float unitValue(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}
