/*
 * Runs many voices' filters side by side in SIMD lanes, with the width chosen at run time. process
 * picks a unit, whose runAll loads each group's filter states into registers, runs all frames and
 * writes the states back. Until end has run, the filters' own states are out of date.
 */
#include "sound/FilterLanes.h"

#include <algorithm>

#include "sound/FilterLaneGroup.h"

// All voices in groups of W; the last group's empty lanes run a copy of its first voice.
template <int W>
[[gnu::always_inline]] inline void FilterLanes::runAll(VoiceFilter* const* filters, const float* const* in,
                                                       const float* const* cutoffs, float* const* out, int count,
                                                       int32_t frames) {
    // Outlives each group because idle lanes point to it. With 5 voices and W = 4 the second group
    // has three such lanes; their state is never written back to a voice.
    VoiceFilter spare;
    for (int first = 0; first < count; first += W) {
        Group<W> group;
        group.begin(filters, in, cutoffs, out, count, first, spare);
        group.run(frames);
        group.end();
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
    // Needed before the queries below, as this runs during static initialisation, possibly ahead
    // of the runtime's own setup.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
        return 16;
    if (__builtin_cpu_supports("avx2")) return 8;
    return 4;
}

// Found before any audio thread runs, so that no first call waits on a guard.
const int kWidest = detectWidest();

}  // namespace

int FilterLanes::widest() { return kWidest; }

void FilterLanes::process(int width, VoiceFilter* const* filters, const float* const* in, const float* const* cutoffs,
                          float* const* out, int count, int32_t frames) {
    // The cap keeps AVX2 code off processors without it: a width of 8 becomes 4 there.
    switch (std::min(width, kWidest)) {
        case 16:
        case 8: runAvx2(filters, in, cutoffs, out, count, frames); break;
        case 4: runSse2(filters, in, cutoffs, out, count, frames); break;
        default:
            for (int v = 0; v < count; ++v) filters[v]->process(in[v], cutoffs[v], out[v], frames);
            break;
    }
}
