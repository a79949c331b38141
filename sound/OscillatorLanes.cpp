#include "sound/OscillatorLanes.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "sound/FilterLaneGroup.h"
#include "sound/LaneTiles.h"

namespace {

constexpr int kLanes = 8;
constexpr int kWideLanes = 16;
constexpr int K = Wavetables::kWaves;

template <int W>
struct Lanes {
    typedef float Floats __attribute__((vector_size(4 * W)));
    // Half the lanes each, so that a register holds them.
    typedef double Phases __attribute__((vector_size(4 * W)));
    typedef uint64_t Fixed __attribute__((vector_size(4 * W)));
    typedef int32_t Mask __attribute__((vector_size(4 * W)));
};
typedef float Quad __attribute__((vector_size(16)));

// Frames n .. n + span - 1 of the first `used` rows from tile[i] = frame n + i.
template <int W, class V>
[[gnu::always_inline]] inline void storeFrames(V (&tile)[W], int span, float* const* out, int32_t n, int used) {
    if (span == W) {
        laneTiles::store<W>(tile, out, n, used);
        return;
    }
    for (int i = 0; i < span; ++i) {
        float lanes[W];
        std::memcpy(lanes, &tile[i], sizeof lanes);
        for (int l = 0; l < used; ++l) out[l][n + i] = lanes[l];
    }
}

// Four floats from each of W / 4 places, one place per four lanes.
template <class V>
[[gnu::always_inline]] inline void loadQuads(const float* const* at, int j, V& v) {
    typedef float Octet __attribute__((vector_size(32)));
    Quad q[sizeof(V) / 16];
    for (size_t k = 0; k < sizeof(V) / 16; ++k) std::memcpy(&q[k], at[j + 4 * int(k)], sizeof(Quad));
    if constexpr (sizeof(V) == 16) {
        v = q[0];
    } else if constexpr (sizeof(V) == 32) {
        v = __builtin_shufflevector(q[0], q[1], 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
        const Octet low = __builtin_shufflevector(q[0], q[1], 0, 1, 2, 3, 4, 5, 6, 7);
        const Octet high = __builtin_shufflevector(q[2], q[3], 0, 1, 2, 3, 4, 5, 6, 7);
        v = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
}

// The J-th value of each four lanes in all four of them.
template <int J, class V>
[[gnu::always_inline]] inline void spreadQuads(const V& x, V& out) {
    if constexpr (sizeof(V) == 16) out = __builtin_shufflevector(x, x, J, J, J, J);
    else if constexpr (sizeof(V) == 64)
        out = __builtin_shufflevector(x, x, J, J, J, J, J + 4, J + 4, J + 4, J + 4, J + 8, J + 8, J + 8, J + 8, J + 12,
                                      J + 12, J + 12, J + 12);
    else out = __builtin_shufflevector(x, x, J, J, J, J, J + 4, J + 4, J + 4, J + 4);
}

// Voice J's (and J + 4's) four waves interpolated between the table entries at and
// after its index, and scaled.
template <int J, class V>
[[gnu::always_inline]] inline void interpolate(const float* const* row, const V& frac, const V& amplitude, V& value) {
    const V one = V{} + 1.0f;
    V here, next, f;
    loadQuads(row, J, here);
    const float* after[sizeof(V) / 4];
    for (size_t l = 0; l < sizeof(V) / 4; ++l) after[l] = row[l] + 4;
    loadQuads(after, J, next);
    spreadQuads<J>(frac, f);
    value = ((one - f) * here + f * next) * amplitude;
}

// The envelope levels of voice J (lanes 0-3) and J + 4 (lanes 4-7), and which of the
// two are scaled by them: neither, every lane (a product), or some (a product and a
// blend). The same for a whole stretch, so the choice costs a predicted branch; where
// every voice of the group is scaled (the usual case) it is not even made.
template <class V, class M>
struct Scaling {
    enum Which { None, All, Some };
    V level;
    M lanes;  // all bits set where the level scales
    Which which;
};

// Frames n .. n + span - 1 (span <= 4) of voice J (and J + 4), from the row addresses
// and fractions of four frames: the voice's four rows, transposed, are one register
// per wave over the frames, added in wave order, scaled where the envelope says so,
// and stored as they are.
template <int J, int W, bool Every, class V, class M>
[[gnu::always_inline]] inline void sumFrames(const uint64_t (&at)[4][W], const V (&frac)[4], const V& amplitude,
                                             const Scaling<V, M>& scaling, float* const* out, int32_t n, int span,
                                             int used) {
    V rows[4];
    for (int i = 0; i < 4; ++i) {
        const float* row[W];
        for (int l = 0; l < W; ++l) row[l] = reinterpret_cast<const float*>(at[i][l]);
        interpolate<J>(row, frac[i], amplitude, rows[i]);
    }
    laneTiles::transposeQuarters(rows);
    V sum = {};
    for (int k = 0; k < K; ++k) sum += rows[k];
    if (Every || scaling.which == Scaling<V, M>::All) sum *= scaling.level;
    else if (scaling.which == Scaling<V, M>::Some) sum = scaling.lanes ? sum * scaling.level : sum;
    for (int g = 0; g < W / 4; ++g) {
        if (J + 4 * g >= used) break;
        Quad quarter;
        if constexpr (sizeof(V) == 16) quarter = sum;
        else if (g == 0) quarter = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
        else quarter = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
        float* to = out[J + 4 * g] + n;
        if (span == 4) std::memcpy(to, &quarter, sizeof quarter);
        else
            for (int i = 0; i < span; ++i) to[i] = quarter[i];
    }
}

}  // namespace

// With kPoint fraction bits, a phase below the table length (2^11) needs at most 52
// bits, and the double chain phase + increment (below 2^12) is exact whenever phase
// and increment are multiples of 2^-kPoint: every float increment from 2^-18 up is.
// The integer chain then gives the same phases, the same indices and, exactly, the
// same fractions.
bool OscillatorLanes::onePhase(const SynthVoice::Stretch& stretch, OnePhase& one) {
    if (stretch.count < 1) return false;
    const Wavetables& tables = Wavetables::shared();
    const WaveOscillator& first = *stretch.oscillators[0];
    // The phase must stay inside the table: start in it and never step a whole cycle.
    if (first.length != Wavetables::kLength || !(first.increment >= 0.0f) ||
        !(first.increment < static_cast<float>(Wavetables::kLength)) || !(first.phase >= 0.0) ||
        !(first.phase < Wavetables::kLength))
        return false;
    // The voice names each oscillator's band and wave (summed in the order of the
    // waves, as they sound); its table must be that one.
    const int band = stretch.band;
    std::fill_n(one.amplitude, K, 0.0f);
    for (int k = 0; k < stretch.count; ++k) {
        const WaveOscillator& o = *stretch.oscillators[k];
        const int wave = stretch.waves[k];
        if (o.table != tables.table(band, wave) || o.length != first.length ||
            std::bit_cast<uint64_t>(o.phase) != std::bit_cast<uint64_t>(first.phase) ||
            std::bit_cast<uint32_t>(o.increment) != std::bit_cast<uint32_t>(first.increment))
            return false;
        one.amplitude[wave] = o.amplitude;
    }
    // Both below 2^52 units here, so the integers hold them exactly if they are whole.
    one.phase = static_cast<uint64_t>(first.phase * kUnit);
    one.increment = static_cast<uint64_t>(static_cast<double>(first.increment) * kUnit);
    if (static_cast<double>(one.phase) != first.phase * kUnit ||
        static_cast<double>(one.increment) != static_cast<double>(first.increment) * kUnit)
        return false;
    one.stretch = &stretch;
    one.scaled = stretch.held;
    one.level = stretch.level;
    one.entries = tables.interleaved(band);
    return true;
}

// One fixed-point phase per lane; per frame each lane reads its band's four waves at
// the index and the next one (a row of 2 * K floats) and interpolates and scales them
// while they are still its row. A wave that does not sound in a lane is added with
// amplitude 0: the product is then +0 or -0, and adding either to a sum that starts
// at +0 (and so can never be -0) leaves it as it is. The last group's empty lanes
// repeat its first voice and are not kept.
template <int W, bool Every>
struct OscillatorLanes::Shared {
    using Floats = typename Lanes<W>::Floats;
    using Phases = typename Lanes<W>::Phases;
    using Fixed = typename Lanes<W>::Fixed;
    static constexpr int H = W / 2;
    // An entry of the interleaved tables is 2^kEntryShift bytes.
    static constexpr int kEntryShift = 4;
    static_assert(sizeof(float) * K == 1u << kEntryShift);

    Fixed phase[2], increment[2], entries[2];
    Floats amplitude[K];  // [j]: voice j's (and j + 4's) four waves
    Scaling<Floats, typename Lanes<W>::Mask> scaling[4];  // [j]: voice j's (and j + 4's)
    Floats level;  // lane l: voice l's

    [[gnu::always_inline]] void begin(const OnePhase* voices, int used) {
        for (int l = 0; l < W; ++l) {
            const OnePhase& v = voices[l < used ? l : 0];
            phase[l / H][l % H] = v.phase;
            increment[l / H][l % H] = v.increment;
            entries[l / H][l % H] = reinterpret_cast<uintptr_t>(v.entries);
            level[l] = v.level;
            for (int k = 0; k < K; ++k) {
                amplitude[l % 4][l / 4 * 4 + k] = v.amplitude[k];
                scaling[l % 4].level[l / 4 * 4 + k] = v.level;
                scaling[l % 4].lanes[l / 4 * 4 + k] = v.scaled ? -1 : 0;
            }
        }
        // The empty lanes of the last group are not kept: they count as scaled like the
        // lanes next to them.
        for (int j = 0; j < 4; ++j) {
            bool all = true, any = false;
            for (int l = j; l < W && (l == j || l < used); l += 4) {
                const bool scaled = voices[l < used ? l : 0].scaled;
                all &= scaled, any |= scaled;
            }
            scaling[j].which = all ? scaling[j].All : any ? scaling[j].Some : scaling[j].None;
        }
    }

    // The row addresses and fractions of the next span (at most 4) frames, all before
    // any row is read, so that the table reads wait on no phase arithmetic. A shorter
    // block repeats its first frame.
    [[gnu::always_inline]] void locate(int span, uint64_t (&at)[4][W], Floats (&frac)[4]) {
        const Fixed entryBits = Fixed{} + (uint64_t{Wavetables::kLength - 1} << kEntryShift);
        const Fixed fractionBits = Fixed{} + ((uint64_t{1} << kPoint) - 1);
        // A double from 2^(52 - kPoint) up to twice that has 2^-kPoint as its last place:
        // the fraction bits as its mantissa, less the power, give the fraction exactly.
        const double power = static_cast<double>(uint64_t{1} << (52 - kPoint));
        const Fixed powerBits = Fixed{} + std::bit_cast<uint64_t>(power);
        for (int i = 0; i < span; ++i) {
            Phases fraction[2];
            for (int h = 0; h < 2; ++h) {
                const Fixed where = entries[h] + ((phase[h] >> (kPoint - kEntryShift)) & entryBits);
                std::memcpy(at[i] + h * H, &where, sizeof where);
                fraction[h] = __builtin_bit_cast(Phases, (phase[h] & fractionBits) | powerBits) - power;
                phase[h] += increment[h];
            }
            if constexpr (W == 4)
                frac[i] = __builtin_convertvector(__builtin_shufflevector(fraction[0], fraction[1], 0, 1, 2, 3), Floats);
            else if constexpr (W == 16)
                frac[i] = __builtin_convertvector(__builtin_shufflevector(fraction[0], fraction[1], 0, 1, 2, 3, 4, 5, 6,
                                                                          7, 8, 9, 10, 11, 12, 13, 14, 15),
                                                  Floats);
            else
                frac[i] = __builtin_convertvector(
                    __builtin_shufflevector(fraction[0], fraction[1], 0, 1, 2, 3, 4, 5, 6, 7), Floats);
        }
        for (int i = span; i < 4; ++i) {
            std::memcpy(at[i], at[0], sizeof at[0]);
            frac[i] = frac[0];
        }
        // Read back from memory: taking the lanes out of the registers one by one
        // costs more.
        asm("" : "+m"(at));
    }

    // Frames n .. n + span - 1 into each voice's row: a voice's rows of four frames
    // are transposed into one register per wave, added in wave order.
    [[gnu::always_inline]] void toRows(float* const* out, int32_t n, int span, int used) {
        uint64_t at[4][W];
        Floats frac[4];
        locate(span, at, frac);
        sumFrames<0, W, Every>(at, frac, amplitude[0], scaling[0], out, n, span, used);
        sumFrames<1, W, Every>(at, frac, amplitude[1], scaling[1], out, n, span, used);
        sumFrames<2, W, Every>(at, frac, amplitude[2], scaling[2], out, n, span, used);
        sumFrames<3, W, Every>(at, frac, amplitude[3], scaling[3], out, n, span, used);
    }

    // The next span frames (at most 4), x[i] = frame i of every voice, one voice per
    // lane, each voice scaled: a frame's rows of every voice are transposed into one
    // register per wave, added in wave order. The same values as toRows.
    [[gnu::always_inline]] void toLanes(int span, Floats* x) {
        static_assert(Every);
        uint64_t at[4][W];
        Floats frac[4];
        locate(span, at, frac);
        for (int i = 0; i < span; ++i) {
            const float* row[W];
            for (int l = 0; l < W; ++l) row[l] = reinterpret_cast<const float*>(at[i][l]);
            Floats waves[4];
            interpolate<0>(row, frac[i], amplitude[0], waves[0]);
            interpolate<1>(row, frac[i], amplitude[1], waves[1]);
            interpolate<2>(row, frac[i], amplitude[2], waves[2]);
            interpolate<3>(row, frac[i], amplitude[3], waves[3]);
            laneTiles::transposeQuarters(waves);
            Floats sum = {};
            for (int k = 0; k < K; ++k) sum += waves[k];
            x[i] = sum * level;
        }
    }

    // The phases the voices stand at.
    [[gnu::always_inline]] void end(const OnePhase* voices, int used) const {
        // The phases run on past the table's end (modulo 2^64); only these bits count.
        constexpr uint64_t kPhaseBits = (uint64_t{Wavetables::kLength} << kPoint) - 1;
        for (int l = 0; l < used; ++l) {
            const double at = static_cast<double>(phase[l / H][l % H] & kPhaseBits) / kUnit;
            const SynthVoice::Stretch& s = *voices[l].stretch;
            for (int k = 0; k < s.count; ++k) s.oscillators[k]->phase = at;
        }
    }
};

template <int W, bool Every>
[[gnu::always_inline]] inline void OscillatorLanes::runShared(const OnePhase* voices, float* const* out, int used,
                                                              int32_t frames) {
    Shared<W, Every> lanes;
    lanes.begin(voices, used);
    for (int32_t n = 0; n < frames; n += 4) lanes.toRows(out, n, std::min<int32_t>(4, frames - n), used);
    lanes.end(voices, used);
}

// The sums go to the filters' lanes as they are made; only the filtered rows are stored.
template <int W>
[[gnu::always_inline]] inline void OscillatorLanes::runFiltered(const OnePhase* voices, VoiceFilter* const* filters,
                                                                const float* const* cutoffs, float* const* out,
                                                                int used, int32_t frames) {
    using Floats = typename Lanes<W>::Floats;
    Shared<W, true> lanes;
    lanes.begin(voices, used);
    VoiceFilter spare;
    FilterLanes::Group<W> group;
    // The input rows are never read: the frames come from the lanes.
    group.begin(filters, out, cutoffs, out, used, 0, spare);
    group.run(frames, [&](int32_t, int span, Floats(&x)[W]) __attribute__((always_inline)) {
        for (int i = 0; i < span; i += 4) lanes.toLanes(std::min(4, span - i), x + i);
    });
    group.end();
    lanes.end(voices, used);
}

void OscillatorLanes::runFilteredSse2(const OnePhase* voices, VoiceFilter* const* filters,
                                      const float* const* cutoffs, float* const* out, int used, int32_t frames) {
    runFiltered<4>(voices, filters, cutoffs, out, used, frames);
}

void OscillatorLanes::runFilteredAvx2(const OnePhase* voices, VoiceFilter* const* filters,
                                      const float* const* cutoffs, float* const* out, int used, int32_t frames) {
    runFiltered<8>(voices, filters, cutoffs, out, used, frames);
}

void OscillatorLanes::runFilteredAvx512(const OnePhase* voices, VoiceFilter* const* filters,
                                        const float* const* cutoffs, float* const* out, int used, int32_t frames) {
    runFiltered<16>(voices, filters, cutoffs, out, used, frames);
}

void OscillatorLanes::runFilteredAvx512Eight(const OnePhase* voices, VoiceFilter* const* filters,
                                             const float* const* cutoffs, float* const* out, int used,
                                             int32_t frames) {
    runFiltered<8>(voices, filters, cutoffs, out, used, frames);
}

bool OscillatorLanes::everyScaled(const OnePhase* voices, int used) {
    bool every = true;
    for (int l = 0; l < used; ++l) every &= voices[l].scaled;
    return every;
}

void OscillatorLanes::runSharedSse2(const OnePhase* voices, float* const* out, int used, int32_t frames) {
    if (everyScaled(voices, used)) runShared<4, true>(voices, out, used, frames);
    else runShared<4, false>(voices, out, used, frames);
}

void OscillatorLanes::runSharedAvx2(const OnePhase* voices, float* const* out, int used, int32_t frames) {
    if (everyScaled(voices, used)) runShared<8, true>(voices, out, used, frames);
    else runShared<8, false>(voices, out, used, frames);
}

// Oscillator k of every lane runs side by side; a lane without a k-th oscillator
// reads the first table at phase 0 and keeps its sum.
void OscillatorLanes::runGroup(const SynthVoice::Stretch* const* stretches, float* const* out, int used,
                               int32_t frames) {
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
        storeFrames<kLanes>(tile, span, out, n, used);
    }
    for (int k = 0; k < K; ++k) {
        alignas(32) double p[kLanes];
        _mm256_store_pd(p, phase[k][0]);
        _mm256_store_pd(p + 4, phase[k][1]);
        for (int l = 0; l < used; ++l)
            if (k < stretches[l]->count) stretches[l]->oscillators[k]->phase = p[l];
    }
}

void OscillatorLanes::sum(int width, SynthVoice::Stretch* const* stretches, float* const* out, int count,
                          int32_t frames) {
    const int lanes = std::min({width, FilterLanes::widest(), kLanes});
    if (lanes < 4) {
        for (int v = 0; v < count; ++v) SynthVoice::sum(*stretches[v], out[v], frames);
        return;
    }
    // Voices gather into groups of the lanes' width, those with one phase and the
    // others apart; a full group runs at once, the last ones after the loop.
    OnePhase one[kLanes];
    float* oneOut[kLanes];
    int ones = 0;
    const SynthVoice::Stretch* other[kLanes];
    float* otherOut[kLanes];
    int others = 0;
    // A group of four or fewer takes the narrower lanes.
    const auto runOnes = [&] {
        if (ones > 4) runSharedAvx2(one, oneOut, ones, frames);
        else if (ones > 0) runSharedSse2(one, oneOut, ones, frames);
        ones = 0;
    };
    for (int v = 0; v < count; ++v) {
        if (stretches[v]->count == 0) {
            std::fill_n(out[v], frames, 0.0f);
        } else if (onePhase(*stretches[v], one[ones])) {
            // Scaled where it is summed: one pass less over the voice's row.
            stretches[v]->scaled = one[ones].scaled;
            oneOut[ones] = out[v];
            if (++ones == lanes) runOnes();
        } else if (lanes < kLanes) {
            SynthVoice::sum(*stretches[v], out[v], frames);
        } else {
            other[others] = stretches[v];
            otherOut[others] = out[v];
            if (++others == kLanes) {
                runGroup(other, otherOut, kLanes, frames);
                others = 0;
            }
        }
    }
    runOnes();
    if (others > 0) {
        for (int l = others; l < kLanes; ++l) other[l] = other[0];
        runGroup(other, otherOut, others, frames);
    }
}

void OscillatorLanes::sumFiltered(int width, SynthVoice::Stretch* const* stretches, const bool* direct,
                                  VoiceFilter* const* filters, const float* const* cutoffs, float* const* out,
                                  int count, int32_t frames, bool* done) {
    const int widest = std::min(width, FilterLanes::widest());
    if (widest < 4) return;
    // With AVX-512, sixteen voices at once where all of them qualify; else (and for
    // the last eight or fewer) the narrower lanes.
    const bool wide = widest == kWideLanes;
    for (int first = 0; first < count;) {
        const int left = count - first;
        const int lanes = wide && left > kLanes ? kWideLanes : std::min(widest, kLanes);
        const int used = std::min(lanes, left);
        OnePhase one[kWideLanes];
        const int ready = leading(stretches + first, direct + first, used, one);
        // Where sixteen do not all qualify, the first eight may.
        const int run = ready == used ? lanes : lanes == kWideLanes && ready >= kLanes ? kLanes : 0;
        if (run > 0) {
            const int ran = std::min(run, used);
            for (int l = first; l < first + ran; ++l) {
                stretches[l]->scaled = true;
                done[l] = true;
            }
            if (run == kWideLanes) runFilteredAvx512(one, filters + first, cutoffs + first, out + first, ran, frames);
            else if (run == kLanes && wide)
                runFilteredAvx512Eight(one, filters + first, cutoffs + first, out + first, ran, frames);
            else if (run == kLanes) runFilteredAvx2(one, filters + first, cutoffs + first, out + first, ran, frames);
            else runFilteredSse2(one, filters + first, cutoffs + first, out + first, ran, frames);
        }
        first += lanes == kWideLanes && ready < used ? kLanes : lanes;
    }
}

int OscillatorLanes::leading(SynthVoice::Stretch* const* stretches, const bool* direct, int used, OnePhase* one) {
    for (int l = 0; l < used; ++l) {
        const SynthVoice::Stretch& s = *stretches[l];
        if (!direct[l] || !s.held || !onePhase(s, one[l])) return l;
    }
    return used;
}
