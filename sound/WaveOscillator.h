// Plays one shared one-cycle table at a given phase increment.
#pragma once

#include <cstdint>

class WaveOscillator {
public:
    const float* table = nullptr;  // length + 1 entries, the last a copy of the first
    int32_t length = 2048;
    float increment = 0.0f;
    double phase = 0.0;
    float amplitude = 1.0f;

    float next() {
        const int32_t i = static_cast<int32_t>(phase);
        const float frac = static_cast<float>(phase - i);
        const float value = ((1.0f - frac) * table[i] + frac * table[i + 1]) * amplitude;
        phase += increment;
        if (phase >= length) phase -= length;
        return value;
    }
};
