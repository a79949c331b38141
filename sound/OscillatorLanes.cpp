#include "sound/OscillatorLanes.h"

#include <immintrin.h>

#include <algorithm>

#include "sound/FilterLanes.h"
#include "sound/LaneTiles.h"

namespace {

constexpr int kLanes = 8;

}  // namespace

// Oscillator k of every lane runs side by side; a lane without a k-th oscillator
// reads the first table at phase 0 and keeps its sum.
void OscillatorLanes::runGroup(const SynthVoice::Stretch* const* stretches, float* const* out, int used,
                               int32_t frames) {
    constexpr int K = Wavetables::kWaves;
    const float* const base = Wavetables::shared().table(0, 0);
    int most = 0;
    for (int l = 0; l < kLanes; ++l) most = std::max(most, stretches[l]->count);
    // Lanes 0-3 and 4-7 of the phases, increments and lengths are two registers of doubles.
    __m256d phase[K][2], increment[K][2], length[K][2];
    __m256 amplitude[K], sounds[K];
    __m256i offset[K];
    for (int k = 0; k < K; ++k) {
        alignas(32) double p[kLanes], inc[kLanes], len[kLanes];
        alignas(32) float amp[kLanes], on[kLanes];
        alignas(32) int32_t off[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const SynthVoice::Stretch& s = *stretches[l];
            const WaveOscillator* o = k < s.count ? s.oscillators[k] : nullptr;
            p[l] = o ? o->phase : 0.0;
            inc[l] = o ? o->increment : 0.0f;
            len[l] = o ? o->length : Wavetables::kLength;
            amp[l] = o ? o->amplitude : 0.0f;
            on[l] = o ? -1.0f : 0.0f;  // only the sign bit counts
            off[l] = o ? static_cast<int32_t>(o->table - base) : 0;
        }
        for (int h = 0; h < 2; ++h) {
            phase[k][h] = _mm256_load_pd(p + 4 * h);
            increment[k][h] = _mm256_load_pd(inc + 4 * h);
            length[k][h] = _mm256_load_pd(len + 4 * h);
        }
        amplitude[k] = _mm256_load_ps(amp);
        sounds[k] = _mm256_load_ps(on);
        offset[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(off));
    }
    const __m256 one = _mm256_set1_ps(1.0f);
    // Eight frames at a time, stored as whole registers.
    for (int32_t n = 0; n < frames; n += kLanes) {
        const int span = std::min<int32_t>(kLanes, frames - n);
        __m256 tile[kLanes];
        for (int i = 0; i < span; ++i) {
            __m256 sum = _mm256_setzero_ps();
            for (int k = 0; k < most; ++k) {
                __m128i index[2];
                __m128 frac[2];
                for (int h = 0; h < 2; ++h) {
                    index[h] = _mm256_cvttpd_epi32(phase[k][h]);
                    frac[h] = _mm256_cvtpd_ps(_mm256_sub_pd(phase[k][h], _mm256_cvtepi32_pd(index[h])));
                    const __m256d stepped = _mm256_add_pd(phase[k][h], increment[k][h]);
                    const __m256d wrap = _mm256_cmp_pd(stepped, length[k][h], _CMP_GE_OQ);
                    phase[k][h] = _mm256_blendv_pd(stepped, _mm256_sub_pd(stepped, length[k][h]), wrap);
                }
                const __m256i at = _mm256_add_epi32(offset[k], _mm256_set_m128i(index[1], index[0]));
                const __m256 f = _mm256_set_m128(frac[1], frac[0]);
                const __m256 here = _mm256_i32gather_ps(base, at, 4);
                const __m256 next = _mm256_i32gather_ps(base + 1, at, 4);
                const __m256 value = _mm256_mul_ps(
                    _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, f), here), _mm256_mul_ps(f, next)), amplitude[k]);
                sum = _mm256_blendv_ps(sum, _mm256_add_ps(sum, value), sounds[k]);
            }
            tile[i] = sum;
        }
        if (span == kLanes) {
            laneTiles::store<kLanes>(tile, out, n, used);
            continue;
        }
        for (int i = 0; i < span; ++i) {
            alignas(32) float lanes[kLanes];
            _mm256_store_ps(lanes, tile[i]);
            for (int l = 0; l < used; ++l) out[l][n + i] = lanes[l];
        }
    }
    for (int k = 0; k < K; ++k) {
        alignas(32) double p[kLanes];
        _mm256_store_pd(p, phase[k][0]);
        _mm256_store_pd(p + 4, phase[k][1]);
        for (int l = 0; l < used; ++l)
            if (k < stretches[l]->count) stretches[l]->oscillators[k]->phase = p[l];
    }
}

void OscillatorLanes::sum(int width, const SynthVoice::Stretch* const* stretches, float* const* out, int count,
                          int32_t frames) {
    if (std::min(width, FilterLanes::widest()) < kLanes) {
        for (int v = 0; v < count; ++v) SynthVoice::sum(*stretches[v], out[v], frames);
        return;
    }
    // The last group's empty lanes repeat its first voice and are not kept.
    for (int first = 0; first < count; first += kLanes) {
        const int used = std::min(kLanes, count - first);
        const SynthVoice::Stretch* group[kLanes];
        for (int l = 0; l < kLanes; ++l) group[l] = stretches[l < used ? first + l : first];
        runGroup(group, out + first, used, frames);
    }
}
