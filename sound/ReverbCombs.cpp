#include "sound/ReverbCombs.h"

#include <cstring>

#include <immintrin.h>

#include "sound/LaneTiles.h"

namespace {

// Sixteen lanes, and loads and stores of eight anywhere in a float array.
typedef float Lanes16 __attribute__((vector_size(64)));
typedef float Floats8 __attribute__((vector_size(32), aligned(4), may_alias));

// Swapping the middle quarters takes the state's left 0-7, right 0-7 to the order
// eightFramesAvx512 keeps it in, and back.
[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] inline Lanes16 middleSwapped(Lanes16 v) {
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
}

}  // namespace

namespace reverbCombs {

// Eight frames of all sixteen combs at a time. Each comb's eight reads are one load (no
// frame here reads what another writes), summed comb by comb with the frames as lanes.
// For the damping, which chains the frames, a side's combs are the lanes: loaded four
// frames of comb k low and of comb k + 4 high, turned round in the halves; and turned
// back so to be written. The same operations per sample as frame by frame.
[[gnu::target("avx2")]] void eightFrames(float* const* lines, const float* input, float* sumL, float* sumR,
                                         int32_t frames, float* store, float damp1, float damp2,
                                         float feedback, Lowpass* low) {
    const __m256 d1 = _mm256_set1_ps(damp1), d2 = _mm256_set1_ps(damp2), fb = _mm256_set1_ps(feedback);
    __m256 state[2] = {_mm256_loadu_ps(store), _mm256_loadu_ps(store + 8)};
    float* sum[2] = {sumL, sumR};
    Lowpass lowpass = low != nullptr ? *low : Lowpass{};
    for (int32_t i = 0; i < frames; i += 8) {
        // A chain of its own for the processor to run between the combs' work.
        if (low != nullptr) lowpass.eight(i);
        __m256 v[2][8];
        for (int s = 0; s < 2; ++s) {
            float* const* line = lines + 8 * s;
            __m256 a = _mm256_setzero_ps();
            for (int k = 0; k < 8; ++k) a = _mm256_add_ps(a, _mm256_loadu_ps(line[k] + i));
            _mm256_storeu_ps(sum[s] + i, a);
            for (int half = 0; half < 2; ++half) {
                __m256 (&q)[4] = *reinterpret_cast<__m256(*)[4]>(&v[s][4 * half]);
                for (int k = 0; k < 4; ++k)
                    q[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(line[k] + i + 4 * half)),
                                                _mm_loadu_ps(line[k + 4] + i + 4 * half), 1);
                laneTiles::transposeQuarters(q);
            }
        }
        for (int n = 0; n < 8; ++n) {
            const __m256 x = _mm256_set1_ps(input[i + n]);
            for (int s = 0; s < 2; ++s) {
                state[s] = _mm256_add_ps(_mm256_mul_ps(v[s][n], d2), _mm256_mul_ps(state[s], d1));
                v[s][n] = _mm256_add_ps(x, _mm256_mul_ps(state[s], fb));
            }
        }
        for (int s = 0; s < 2; ++s) {
            float* const* line = lines + 8 * s;
            for (int half = 0; half < 2; ++half) {
                __m256 (&q)[4] = *reinterpret_cast<__m256(*)[4]>(&v[s][4 * half]);
                laneTiles::transposeQuarters(q);
                for (int k = 0; k < 4; ++k) {
                    _mm_storeu_ps(line[k] + i + 4 * half, _mm256_castps256_ps128(q[k]));
                    _mm_storeu_ps(line[k + 4] + i + 4 * half, _mm256_extractf128_ps(q[k], 1));
                }
            }
        }
    }
    _mm256_storeu_ps(store, state[0]);
    _mm256_storeu_ps(store + 8, state[1]);
    if (low != nullptr) low->state = lowpass.state;
}

// eightFrames with both sides' sixteen combs in one register per frame. Left comb k's
// eight frames are loaded low and right comb k's high, so one sum in comb order serves
// both sides. Quarters of four frames are regrouped as left k, right k, left k + 4 and
// right k + 4 and turned round as before: per frame, the combs left 0-3, right 0-3,
// left 4-7, right 4-7, the order the state is kept in here. The same operations per
// sample as frame by frame.
[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void eightFramesAvx512(
    float* const* lines, const float* input, float* sumL, float* sumR, int32_t frames, float* store, float damp1,
    float damp2, float feedback, Lowpass* low) {
    Lanes16 state;
    std::memcpy(&state, store, sizeof state);
    state = middleSwapped(state);
    Lowpass lowpass = low != nullptr ? *low : Lowpass{};
    for (int32_t i = 0; i < frames; i += 8) {
        // A chain of its own for the processor to run between the combs' work.
        if (low != nullptr) lowpass.eight(i);
        Lanes16 pair[8];  // left comb k's eight frames, then right comb k's
        Lanes16 sum = {};
        for (int k = 0; k < 8; ++k) {
            const Floats8 left = *reinterpret_cast<const Floats8*>(lines[k] + i);
            const Floats8 right = *reinterpret_cast<const Floats8*>(lines[8 + k] + i);
            pair[k] = __builtin_shufflevector(left, right, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            sum += pair[k];
        }
        *reinterpret_cast<Floats8*>(sumL + i) = __builtin_shufflevector(sum, sum, 0, 1, 2, 3, 4, 5, 6, 7);
        *reinterpret_cast<Floats8*>(sumR + i) = __builtin_shufflevector(sum, sum, 8, 9, 10, 11, 12, 13, 14, 15);
        Lanes16 v[8];
        for (int k = 0; k < 4; ++k) {
            v[k] = __builtin_shufflevector(pair[k], pair[k + 4], 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25,
                                           26, 27);
            v[4 + k] = __builtin_shufflevector(pair[k], pair[k + 4], 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28,
                                               29, 30, 31);
        }
        for (int half = 0; half < 2; ++half)
            laneTiles::transposeQuarters(*reinterpret_cast<Lanes16(*)[4]>(&v[4 * half]));
        for (int n = 0; n < 8; ++n) {
            state = v[n] * damp2 + state * damp1;
            v[n] = input[i + n] + state * feedback;
        }
        for (int half = 0; half < 2; ++half)
            laneTiles::transposeQuarters(*reinterpret_cast<Lanes16(*)[4]>(&v[4 * half]));
        // Quarters of four frames back to a comb's eight, combs k and k + 4 of both sides.
        for (int k = 0; k < 4; ++k) {
            pair[k] = __builtin_shufflevector(v[k], v[4 + k], 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
            pair[k + 4] = __builtin_shufflevector(v[k], v[4 + k], 8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28,
                                                  29, 30, 31);
        }
        for (int k = 0; k < 8; ++k) {
            *reinterpret_cast<Floats8*>(lines[k] + i) = __builtin_shufflevector(pair[k], pair[k], 0, 1, 2, 3, 4, 5, 6, 7);
            *reinterpret_cast<Floats8*>(lines[8 + k] + i) =
                __builtin_shufflevector(pair[k], pair[k], 8, 9, 10, 11, 12, 13, 14, 15);
        }
    }
    state = middleSwapped(state);
    std::memcpy(store, &state, sizeof state);
    if (low != nullptr) low->state = lowpass.state;
}

}  // namespace reverbCombs
