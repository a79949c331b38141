// The reverb's sixteen combs (eight a side) eight frames at a time, for processors
// with AVX2 and with AVX-512. Between wraps, each comb reads and writes a straight
// stretch of its line; `lines` holds the left combs' read positions, then the right's,
// and `store` their damping states in the same order. Each kernel does per sample the
// same operations as the reverb's frame-by-frame loop, so the sound is the same.
#pragma once

#include <cstdint>

namespace reverbCombs {

// The early reflections' low-pass, when it runs alongside the combs.
struct Lowpass {
    const float* in;
    float* out;
    float state, coef, gain;

    // Frames i .. i + 7.
    [[gnu::always_inline]] void eight(int32_t i) {
        for (int n = 0; n < 8; ++n) {
            state = (in[i + n] + coef * state) * gain;
            out[i + n] = state;
        }
    }
};

// `frames` (a multiple of eight) frames: each side's sum of its combs' reads into sumL
// and sumR, each comb's next value into its line, and with `low` the low-pass as well.
[[gnu::target("avx2")]] void eightFrames(float* const* lines, const float* input, float* sumL, float* sumR,
                                         int32_t frames, float* store, float damp1, float damp2, float feedback,
                                         Lowpass* low);
[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void eightFramesAvx512(
    float* const* lines, const float* input, float* sumL, float* sumR, int32_t frames, float* store, float damp1,
    float damp2, float feedback, Lowpass* low);

}  // namespace reverbCombs
