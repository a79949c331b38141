// The oscillator sums of several voices' stretches at once, one voice per lane of a
// SIMD register. Each lane adds its voice's sounding oscillators in the same order
// with the same operations as SynthVoice::sum, so the sums and phases match bit for
// bit.
//
// A voice's sounding oscillators are tuned alike and start together, so within a
// note they share one phase. Such voices run with one fixed-point phase per lane
// (exact while phase and step lie on its grid, as every audible step does) and read
// all four waves at once from the interleaved tables (4 lanes with SSE2, 8 with
// AVX2, and 16 with AVX-512 for the voices that go straight to their filters); any other voice runs as before: in AVX2 lanes whose table reads are gathers,
// or, with SSE2 alone (no gather), voice by voice.
#pragma once

#include <cstdint>

#include "sound/SynthVoice.h"

class VoiceFilter;

class OscillatorLanes {
public:
    // SynthVoice::sum for count voices into out (one pointer per voice), in lanes
    // where width is 4 or more, voice by voice where it is 1. In lanes, a voice whose
    // envelope holds one level over the stretch gets its sum scaled by it (the same
    // single product the envelope would form) and its stretch marked scaled.
    static void sum(int width, SynthVoice::Stretch* const* stretches, float* const* out, int count,
                    int32_t frames);
    // For each group of voices, from the first on (16 at a time with AVX-512 where
    // all 16 qualify, else `width` up to 8; the group's voices one per lane of its
    // filters, as FilterLanes::process would run them) whose voices may all go
    // straight to their filters
    // (direct: nothing is added to the sum before filtering), each running with one
    // phase and its envelope held over the stretch: the sums, scaled, filtered into
    // out while still in the lanes, and those voices marked done and their stretches
    // scaled. Their sums are never stored. The other voices are left as they are.
    static void sumFiltered(int width, SynthVoice::Stretch* const* stretches, const bool* direct,
                            VoiceFilter* const* filters, const float* const* cutoffs, float* const* out, int count,
                            int32_t frames, bool* done);

private:
    // A voice whose sounding oscillators share one phase, increment and band. The
    // phase and increment are whole multiples of 2^-kPoint, held as those integers.
    struct OnePhase {
        const SynthVoice::Stretch* stretch;
        const float* entries;  // the band's interleaved tables
        uint64_t phase;
        uint64_t increment;
        float amplitude[Wavetables::kWaves];  // 0 for a wave that does not sound
        bool scaled;                          // the sum is scaled by level
        float level;
    };
    static constexpr int kPoint = 41;
    static constexpr double kUnit = static_cast<double>(uint64_t{1} << kPoint);
    // Fills one and answers true if the stretch's oscillators can run as one.
    static bool onePhase(const SynthVoice::Stretch& stretch, OnePhase& one);

    // The shared-phase lanes of a group, in OscillatorLanes.cpp.
    template <int W, bool Every>
    struct Shared;
    // Every: each of the used voices is scaled by its envelope's level.
    template <int W, bool Every>
    static void runShared(const OnePhase* voices, float* const* out, int used, int32_t frames);
    static bool everyScaled(const OnePhase* voices, int used);
    static void runSharedSse2(const OnePhase* voices, float* const* out, int used, int32_t frames);
    [[gnu::target("avx2")]] static void runSharedAvx2(const OnePhase* voices, float* const* out, int used,
                                                      int32_t frames);
    template <int W>
    static void runFiltered(const OnePhase* voices, VoiceFilter* const* filters, const float* const* cutoffs,
                            float* const* out, int used, int32_t frames);
    static void runFilteredSse2(const OnePhase* voices, VoiceFilter* const* filters, const float* const* cutoffs,
                                float* const* out, int used, int32_t frames);
    [[gnu::target("avx2")]] static void runFilteredAvx2(const OnePhase* voices, VoiceFilter* const* filters,
                                                        const float* const* cutoffs, float* const* out, int used,
                                                        int32_t frames);
    [[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] static void runFilteredAvx512(
        const OnePhase* voices, VoiceFilter* const* filters, const float* const* cutoffs, float* const* out, int used,
        int32_t frames);
    // Eight lanes as with AVX2, where the processor has AVX-512: the same instructions
    // with twice the registers, so the filter's state spills less.
    [[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] static void runFilteredAvx512Eight(
        const OnePhase* voices, VoiceFilter* const* filters, const float* const* cutoffs, float* const* out, int used,
        int32_t frames);
    // How many of the first `used` voices may go straight to their filters, one after
    // another from the first, each filled into `one`.
    static int leading(SynthVoice::Stretch* const* stretches, const bool* direct, int used, OnePhase* one);
    [[gnu::target("avx2")]] static void runGroup(const SynthVoice::Stretch* const* stretches, float* const* out,
                                                 int used, int32_t frames);
};
