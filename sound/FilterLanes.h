// Several voices' filters over one stretch at once, one voice per lane of a SIMD
// register: 4 lanes with SSE2, which every x86-64 has, 8 with AVX2 where the
// processor has it. (16 lanes of AVX-512 ran slower: a channel's 24 voices leave
// a second group mostly empty, and the wider state no longer fits the registers.)
// Each lane does exactly what VoiceFilter::process does for its voice, with the
// same operations in the same order, so outputs and states match bit for bit.
// The groups run one after another: two or three interleaved frame by frame ran
// slower, as the loop is bound by its work and spills, not by the chain from one
// frame to the next.
#pragma once

#include <cstdint>

class VoiceFilter;

class FilterLanes {
public:
    // The most lanes this processor runs in one register.
    static int widest();
    // Filters count voices (any number) over frames frames, `width` at a time
    // (4 or 8, at most widest(); 1 runs VoiceFilter::process voice by voice).
    // in, cutoffs and out hold one pointer per voice; in and out may be the same.
    static void process(int width, VoiceFilter* const* filters, const float* const* in, const float* const* cutoffs,
                        float* const* out, int count, int32_t frames);

    // The lanes of W voices: their filters' state and where their frames are
    // (in FilterLaneGroup.h).
    template <int W>
    struct Group;

private:
    template <int W>
    static void runAll(VoiceFilter* const* f, const float* const* in, const float* const* cutoffs,
                       float* const* out, int count, int32_t frames);
    // runAll for each unit, compiled for it.
    static void runSse2(VoiceFilter* const* f, const float* const* in, const float* const* cutoffs,
                        float* const* out, int count, int32_t frames);
    [[gnu::target("avx2")]] static void runAvx2(VoiceFilter* const* f, const float* const* in,
                                                const float* const* cutoffs, float* const* out, int count,
                                                int32_t frames);
};
