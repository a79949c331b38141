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
        const float value = valueAt(phase);
        phase = stepped(phase);
        return value;
    }

    // The sum of the K oscillators' next values (0 plus each in turn) into out for
    // every frame. Run side by side on local copies, their phase chains overlap.
    template <int K>
    static void sumInto(WaveOscillator* const* bank, float* out, int32_t frames) {
        WaveOscillator local[K];
        for (int k = 0; k < K; ++k) local[k] = *bank[k];
        for (int32_t n = 0; n < frames; ++n) {
            float sum = 0.0f;
            for (int k = 0; k < K; ++k) sum += local[k].next();
            out[n] = sum;
        }
        for (int k = 0; k < K; ++k) bank[k]->phase = local[k].phase;
    }

    // The phase moved as `frames` calls of next would move it.
    void advance(int32_t frames) {
        for (int32_t n = 0; n < frames; ++n) phase = stepped(phase);
    }

private:
    float valueAt(double p) const {
        const int32_t i = static_cast<int32_t>(p);
        const float frac = static_cast<float>(p - i);
        return ((1.0f - frac) * table[i] + frac * table[i + 1]) * amplitude;
    }
    double stepped(double p) const {
        p += increment;
        return p >= length ? p - length : p;
    }
};
