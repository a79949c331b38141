#include "sound/FilterLanes.h"

#include <algorithm>
#include <type_traits>

#include "sound/LaneTiles.h"
#include "sound/VoiceFilter.h"

namespace {

template <int W>
struct Lanes {
    typedef float Floats __attribute__((vector_size(4 * W)));
    typedef int32_t Ints __attribute__((vector_size(4 * W)));
    typedef int64_t Pairs __attribute__((vector_size(4 * W)));
};

// Whether any lane of a mask is set.
template <int W>
[[gnu::always_inline]] inline bool anyLane(typename Lanes<W>::Ints mask) {
    const auto pairs = reinterpret_cast<typename Lanes<W>::Pairs>(mask);
    int64_t any = 0;
    for (int i = 0; i < W / 2; ++i) any |= pairs[i];
    return any != 0;
}

}  // namespace

// Inlined into a function compiled for the unit that has W lanes.
template <int W>
[[gnu::always_inline]] inline void FilterLanes::runGroup(VoiceFilter* const* f, const float* const* in,
                                                         const float* const* cutoffs, float* const* out, int used,
                                                         int32_t frames) {
    using Floats = typename Lanes<W>::Floats;
    using Ints = typename Lanes<W>::Ints;
    Floats a1, a2, a3, a4, gain, gainStep, b1, d11, d12, b2, d21, d22, wet, share, dry, parameter;
    Ints rampLeft, zeroRun, quietRun, stale;
    const auto loadCoefficients = [&](int l) {
        const VoiceFilter& v = *f[l];
        b1[l] = v.g1, d11[l] = v.c11, d12[l] = v.c12, b2[l] = v.g2, d21[l] = v.c21, d22[l] = v.c22;
        wet[l] = 1.0f - v.mix, share[l] = v.wetShare, dry[l] = v.dryShare, parameter[l] = v.cutoffParam;
    };
    for (int l = 0; l < W; ++l) {
        const VoiceFilter& v = *f[l];
        a1[l] = v.s1, a2[l] = v.s2, a3[l] = v.s3, a4[l] = v.s4;
        gain[l] = v.outGain, gainStep[l] = v.gainStep;
        rampLeft[l] = v.gainRampLeft, zeroRun[l] = v.zeroInputRun, quietRun[l] = v.quietOutputRun;
        stale[l] = v.dirty ? -1 : 0;
        loadCoefficients(l);
    }
    const Floats zero = {};
    // One frame of every lane, in the order of VoiceFilter::process; x becomes the output.
    // (References, as the lambda itself is not compiled for the wide unit.) `plain`:
    // known that no lane is idle or ramping its gain, so those choices drop out.
    const auto step = [&](auto plain, const Floats& cutoff, Floats& x) __attribute__((always_inline)) {
        constexpr bool kPlain = decltype(plain)::value;
        // Outside the dead band (or NaN) a lane's coefficients are made anew, as one voice's are.
        const Floats moved = cutoff - parameter;
        const Ints inside = (moved < 0.002f) & (moved > -0.002f);
        if (anyLane<W>(~inside))
            for (int l = 0; l < W; ++l)
                if (!inside[l]) {
                    f[l]->setParameter(0, cutoff[l]);
                    loadCoefficients(l);
                }
        const Ints isZero = x == 0.0f;
        zeroRun = (zeroRun + 1) & isZero;
        quietRun &= isZero;
        stale |= ~isZero;
        const Ints idle = kPlain ? Ints{} : (zeroRun > 1000) & (quietRun > 1000);
        if constexpr (!kPlain) {
            const Ints clear = idle & stale;
            a1 = clear ? zero : a1, a2 = clear ? zero : a2, a3 = clear ? zero : a3, a4 = clear ? zero : a4;
            stale &= ~clear;
        }

        const Floats t = x * b1;
        const Floats y1 = t + a1;
        const Floats u = a1 * b2;
        const Floats y2 = u + a3;
        const Floats oldS3 = a3;
        if constexpr (kPlain) {
            a1 = a2 - y1 * d11;
            a2 = -y1 * d12;
            a3 = a4 - y2 * d21;
            a4 = -y2 * d22;
        } else {
            a1 = idle ? a1 : a2 - y1 * d11;
            a2 = idle ? a2 : -y1 * d12;
            a3 = idle ? a3 : a4 - y2 * d21;
            a4 = idle ? a4 : -y2 * d22;
            const Ints ramp = (rampLeft > 0) & ~idle;
            gain = ramp ? gain + gainStep : gain;
            rampLeft += ramp;
        }
        const Floats y = (t + oldS3) * wet * gain * share + x * dry;
        const Ints quiet = (y < 1e-4f) & (y > -1e-4f);
        if constexpr (kPlain) {
            quietRun = (quietRun + 1) & quiet;
            x = y;
        } else {
            quietRun = idle ? quietRun : (quietRun + 1) & quiet;
            x = idle ? zero : y;
        }
    };
    const std::true_type plain;
    const std::false_type full;
    int32_t n = 0;
    // W frames at a time, moved in and out as whole registers.
    for (; n + W <= frames; n += W) {
        Floats x[W], cutoff[W];
        laneTiles::load<W>(in, n, x);
        laneTiles::load<W>(cutoffs, n, cutoff);
        // No lane can reach 1001 zero inputs (and idle) within the tile, none ramps.
        if (anyLane<W>((zeroRun > 1000 - W) | (rampLeft > 0)))
            for (int k = 0; k < W; ++k) step(full, cutoff[k], x[k]);
        else
            for (int k = 0; k < W; ++k) step(plain, cutoff[k], x[k]);
        laneTiles::store<W>(x, out, n, used);
    }
    for (; n < frames; ++n) {
        Floats cutoff, x;
        for (int l = 0; l < W; ++l) cutoff[l] = cutoffs[l][n], x[l] = in[l][n];
        step(full, cutoff, x);
        for (int l = 0; l < used; ++l) out[l][n] = x[l];
    }
    for (int l = 0; l < used; ++l) {
        VoiceFilter& v = *f[l];
        v.s1 = a1[l], v.s2 = a2[l], v.s3 = a3[l], v.s4 = a4[l];
        v.outGain = gain[l];
        v.gainRampLeft = rampLeft[l], v.zeroInputRun = zeroRun[l], v.quietOutputRun = quietRun[l];
        v.dirty = stale[l] != 0;
    }
}

// All voices in groups of W; the last group's empty lanes run a copy of its first voice.
template <int W>
[[gnu::always_inline]] inline void FilterLanes::runAll(VoiceFilter* const* filters, const float* const* in,
                                                       const float* const* cutoffs, float* const* out, int count,
                                                       int32_t frames) {
    for (int first = 0; first < count; first += W) {
        const int used = std::min(W, count - first);
        if (used == W) {
            runGroup<W>(filters + first, in + first, cutoffs + first, out + first, W, frames);
            continue;
        }
        VoiceFilter spare = *filters[first];
        VoiceFilter* f[W];
        const float* i[W];
        const float* c[W];
        for (int l = 0; l < W; ++l) {
            const int v = l < used ? first + l : first;
            f[l] = l < used ? filters[v] : &spare;
            i[l] = in[v], c[l] = cutoffs[v];
        }
        runGroup<W>(f, i, c, out + first, used, frames);
    }
}

void FilterLanes::runSse2(VoiceFilter* const* f, const float* const* in, const float* const* c, float* const* out,
                          int count, int32_t frames) {
    runAll<4>(f, in, c, out, count, frames);
}

void FilterLanes::runAvx2(VoiceFilter* const* f, const float* const* in, const float* const* c, float* const* out,
                          int count, int32_t frames) {
    runAll<8>(f, in, c, out, count, frames);
}

namespace {

int detectWidest() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return 8;
    return 4;
}

// Found before any audio thread runs, so that no first call waits on a guard.
const int kWidest = detectWidest();

}  // namespace

int FilterLanes::widest() { return kWidest; }

void FilterLanes::process(int width, VoiceFilter* const* filters, const float* const* in, const float* const* cutoffs,
                          float* const* out, int count, int32_t frames) {
    switch (std::min(width, kWidest)) {
        case 8: runAvx2(filters, in, cutoffs, out, count, frames); break;
        case 4: runSse2(filters, in, cutoffs, out, count, frames); break;
        default:
            for (int v = 0; v < count; ++v) filters[v]->process(in[v], cutoffs[v], out[v], frames);
            break;
    }
}
