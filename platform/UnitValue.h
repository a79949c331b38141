// Parameter values, weights and sound values live in 0..1; hosts, chunks and notes
// may send anything else, NaN included, and it is pulled into that range first.
#pragma once

inline float unitValue(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}
