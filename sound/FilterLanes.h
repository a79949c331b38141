// Several voices' filters over one stretch at once, one voice per lane of a SIMD
// register: 4 lanes with SSE2, which every x86-64 has, 8 with AVX2 where the
// processor has it. The groups here stay at 8 even with AVX-512: the voices that
// come here are the few that do not go straight from their oscillators to their
// filters (OscillatorLanes::sumFiltered), and those run 16 lanes where they can.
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
    // The most lanes this processor runs in one register: 4 (SSE2), 8 (AVX2) or 16
    // (AVX-512 with its VL, BW and DQ parts).
    static int widest();
    // Filters count voices (any number) over frames frames, `width` at a time
    // (4 or 8, at most widest(), 16 runs as 8; 1 runs VoiceFilter::process voice by voice).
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
