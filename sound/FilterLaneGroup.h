// The lanes of one group of voices' filters (see FilterLanes.h), here so that a
// kernel that makes the group's frames in registers can hand them straight over.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "sound/FilterLanes.h"
#include "sound/LaneTiles.h"
#include "sound/VoiceFilter.h"

namespace filterLanes {

template <int W>
struct Lanes {
    typedef float Floats __attribute__((vector_size(4 * W)));
    typedef int32_t Ints __attribute__((vector_size(4 * W)));
};

// Whether any lane of a mask (each lane all ones or all zeros) is set: the lanes'
// sign bits in one instruction, the halves of a wide mask joined first.
template <int W>
[[gnu::always_inline]] inline bool anyLane(const typename Lanes<W>::Ints& mask) {
    if constexpr (W == 16) {
        return anyLane<8>(__builtin_shufflevector(mask, mask, 0, 1, 2, 3, 4, 5, 6, 7) |
                          __builtin_shufflevector(mask, mask, 8, 9, 10, 11, 12, 13, 14, 15));
    } else {
        typedef float Quad __attribute__((vector_size(16)));
        typedef int32_t QuadInts __attribute__((vector_size(16)));
        QuadInts quad;
        if constexpr (W == 8)
            quad = __builtin_shufflevector(mask, mask, 0, 1, 2, 3) | __builtin_shufflevector(mask, mask, 4, 5, 6, 7);
        else
            quad = mask;
        return __builtin_ia32_movmskps(reinterpret_cast<Quad>(quad)) != 0;
    }
}

// below = the lanes where fabs(v) < limit (never where v is NaN), as one voice tests it.
template <int W>
[[gnu::always_inline]] inline void magnitudeBelow(const typename Lanes<W>::Floats& v, float limit,
                                                  typename Lanes<W>::Ints& below) {
    using Floats = typename Lanes<W>::Floats;
    using Ints = typename Lanes<W>::Ints;
    below = reinterpret_cast<Floats>(reinterpret_cast<Ints>(v) & 0x7fffffff) < limit;
}

}  // namespace filterLanes

// Every member function is inlined into a function compiled for the unit with W
// lanes (so vectors go by reference: nothing of it is compiled for a narrower unit).
template <int W>
struct FilterLanes::Group {
    using Floats = typename filterLanes::Lanes<W>::Floats;
    using Ints = typename filterLanes::Lanes<W>::Ints;

    VoiceFilter* f[W];
    const float* in[W];
    const float* cutoffs[W];
    float* out[W];
    // The first `used` lanes are voices; the others run a spare copy of the first.
    int used;
    Floats a1, a2, a3, a4, gain, gainStep, b1, d11, d12, b2, d21, d22, wet, share, dry, parameter;
    Ints rampLeft, zeroRun, quietRun, stale;
    // Lane l's parameter in every lane, to hold against its row of cutoffs.
    Floats parameterRows[W];

    // The voices from `first` on, and their filters' state.
    [[gnu::always_inline]] void begin(VoiceFilter* const* filters, const float* const* inRows,
                                      const float* const* cutoffRows, float* const* outRows, int count, int first,
                                      VoiceFilter& spare) {
        used = std::min(W, count - first);
        if (used < W) spare = *filters[first];
        for (int l = 0; l < W; ++l) {
            const int v = l < used ? first + l : first;
            f[l] = l < used ? filters[v] : &spare;
            in[l] = inRows[v], cutoffs[l] = cutoffRows[v], out[l] = outRows[v];
            const VoiceFilter& s = *f[l];
            a1[l] = s.s1, a2[l] = s.s2, a3[l] = s.s3, a4[l] = s.s4;
            gain[l] = s.outGain, gainStep[l] = s.gainStep;
            rampLeft[l] = s.gainRampLeft, zeroRun[l] = s.zeroInputRun, quietRun[l] = s.quietOutputRun;
            stale[l] = s.dirty ? -1 : 0;
            loadCoefficients(l);
        }
    }

    [[gnu::always_inline]] void loadCoefficients(int l) {
        const VoiceFilter& v = *f[l];
        b1[l] = v.g1, d11[l] = v.c11, d12[l] = v.negC12, b2[l] = v.g2, d21[l] = v.c21, d22[l] = v.negC22;
        wet[l] = 1.0f - v.mix, share[l] = v.wetShare, dry[l] = v.dryShare, parameter[l] = v.cutoffParam;
        parameterRows[l] = Floats{} + v.cutoffParam;
    }

    [[gnu::always_inline]] void end() {
        for (int l = 0; l < used; ++l) {
            VoiceFilter& v = *f[l];
            v.s1 = a1[l], v.s2 = a2[l], v.s3 = a3[l], v.s4 = a4[l];
            v.outGain = gain[l];
            v.gainRampLeft = rampLeft[l], v.zeroInputRun = zeroRun[l], v.quietOutputRun = quietRun[l];
            v.dirty = stale[l] != 0;
        }
    }

    // One frame of every lane, in the order of VoiceFilter::process; x becomes the output.
    // kPlain: known that no lane is idle or ramps its gain; kSteady: also that no
    // cutoff leaves its dead band. Those choices drop out. kRuns: the zero-input and
    // quiet-output runs are counted frame by frame (else the caller sets them).
    template <bool kPlain, bool kSteady, bool kRuns = true>
    [[gnu::always_inline]] void step(const Floats& cutoff, Floats& x) {
        static_assert(kPlain || !kSteady);
        static_assert(kRuns || kPlain);
        // Outside the dead band (or NaN) a lane's coefficients are made anew, as one voice's are.
        if constexpr (!kSteady) {
            Ints inside;
            filterLanes::magnitudeBelow<W>(cutoff - parameter, 0.002f, inside);
            if (filterLanes::anyLane<W>(~inside))
                for (int l = 0; l < W; ++l)
                    if (!inside[l]) {
                        f[l]->setParameter(0, cutoff[l]);
                        loadCoefficients(l);
                    }
        }
        const Floats zero = {};
        if constexpr (kRuns) {
            const Ints isZero = x == 0.0f;
            zeroRun = (zeroRun + 1) & isZero;
            quietRun &= isZero;
            // A zero run of at most 1000 began with an input since the state was last
            // cleared, so where no lane can idle, `stale` is set in every lane already.
            if constexpr (!kPlain) stale |= ~isZero;
        }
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
            a2 = y1 * d12;
            a3 = a4 - y2 * d21;
            a4 = y2 * d22;
        } else {
            a1 = idle ? a1 : a2 - y1 * d11;
            a2 = idle ? a2 : y1 * d12;
            a3 = idle ? a3 : a4 - y2 * d21;
            a4 = idle ? a4 : y2 * d22;
            const Ints ramp = (rampLeft > 0) & ~idle;
            gain = ramp ? gain + gainStep : gain;
            rampLeft += ramp;
        }
        const Floats y = (t + oldS3) * wet * gain * share + x * dry;
        if constexpr (!kRuns) {
            x = y;
        } else if constexpr (kPlain) {
            Ints quiet;
            filterLanes::magnitudeBelow<W>(y, 1e-4f, quiet);
            quietRun = (quietRun + 1) & quiet;
            x = y;
        } else {
            Ints quiet;
            filterLanes::magnitudeBelow<W>(y, 1e-4f, quiet);
            quietRun = idle ? quietRun : (quietRun + 1) & quiet;
            x = idle ? zero : y;
        }
    }

    // Whether every lane's cutoffs in the tile stay inside its dead band: the same
    // differences as frame by frame, taken on the rows. With AVX2 and wider the magnitudes' bits
    // go through an integer max, one operation a row fewer than a compare each: for
    // floats of one sign the bits order as the values, and a NaN's lie above them all.
    [[gnu::always_inline]] bool cutoffsHold(const Floats (&cutoffRows)[W]) const {
        Ints inside = ~Ints{};
        if constexpr (W >= 8) {
            Ints most = {};
            for (int l = 0; l < W; ++l) {
                const Ints bits = reinterpret_cast<Ints>(cutoffRows[l] - parameterRows[l]) & 0x7fffffff;
                most = most > bits ? most : bits;
            }
            inside = most < std::bit_cast<int32_t>(0.002f);
        } else {
            for (int l = 0; l < W; ++l) {
                Ints near;
                filterLanes::magnitudeBelow<W>(cutoffRows[l] - parameterRows[l], 0.002f, near);
                inside &= near;
            }
        }
        return !filterLanes::anyLane<W>(~inside);
    }

    // W frames: x[k] = frame k of every lane, cutoffRows[l] = lane l's W cutoffs as they
    // lie in memory. Each tile takes the shortest path that is safe for it. Returns
    // whether the next tile is known to be plain (given as knownPlain).
    [[gnu::always_inline]] bool stepTile(Floats (&cutoffRows)[W], Floats (&x)[W], bool knownPlain) {
        // No lane can reach 1001 zero inputs (and idle) within the tile, none ramps.
        const bool plain = knownPlain || !filterLanes::anyLane<W>((zeroRun > 1000 - W) | (rampLeft > 0));
        if (plain) {
            // No lane's cutoff leaves the dead band in the tile, so no coefficients change.
            if (cutoffsHold(cutoffRows)) {
                // In a plain tile no lane can idle, so only where the runs stand after
                // it counts. Where every lane's last input is nonzero, that input ends
                // the zero run and starts the quiet run afresh: the runs are 0 and 1 or 0
                // from the last output alone.
                if (filterLanes::anyLane<W>(x[W - 1] == 0.0f)) {
                    for (int k = 0; k < W; ++k) step<true, true>(Floats{}, x[k]);
                    return false;
                }
                for (int k = 0; k < W; ++k) step<true, true, false>(Floats{}, x[k]);
                Ints quiet;
                filterLanes::magnitudeBelow<W>(x[W - 1], 1e-4f, quiet);
                zeroRun = Ints{};
                quietRun = quiet & 1;
                // No zero run, and still no ramp: the next tile is plain.
                return true;
            }
        }
        // Frame by frame from here: cutoff[k] = frame k of every lane.
        laneTiles::transpose(cutoffRows);
        const Floats(&cutoff)[W] = cutoffRows;
        if (plain)
            for (int k = 0; k < W; ++k) step<true, false>(cutoff[k], x[k]);
        else
            for (int k = 0; k < W; ++k) step<false, false>(cutoff[k], x[k]);
        return false;
    }

    // The frames from the rows `in`.
    [[gnu::always_inline]] void run(int32_t frames) {
        run(frames, [&](int32_t n, int span, Floats(&x)[W]) __attribute__((always_inline)) {
            if (span == W)
                laneTiles::load<W>(in, n, x);
            else
                for (int k = 0; k < span; ++k)
                    for (int l = 0; l < W; ++l) x[k][l] = in[l][n + k];
        });
    }

    // The frames from next(n, span, x): x[k] = frame n + k of every lane, k < span
    // (span is W but for a shorter last tile).
    template <class Next>
    [[gnu::always_inline]] void run(int32_t frames, Next&& next) {
        int32_t n = 0;
        bool plain = false;
        // W frames at a time, moved in and out as whole registers.
        for (; n + W <= frames; n += W) {
            Floats x[W], cutoffRows[W];
            next(n, W, x);
            laneTiles::loadRows<W>(cutoffs, n, cutoffRows);
            plain = stepTile(cutoffRows, x, plain);
            // A full group stores its rows with no bound to check.
            if (used == W)
                laneTiles::store<W>(x, out, n, W);
            else
                laneTiles::store<W>(x, out, n, used);
        }
        if (n == frames) return;
        Floats x[W];
        next(n, frames - n, x);
        for (int k = 0; n < frames; ++n, ++k) {
            Floats cutoff;
            for (int l = 0; l < W; ++l) cutoff[l] = cutoffs[l][n];
            step<false, false>(cutoff, x[k]);
            for (int l = 0; l < used; ++l) out[l][n] = x[k][l];
        }
    }
};

