// The oscillator sums of eight voices' stretches at once, one voice per lane of an
// AVX2 register, where the processor has AVX2; its table reads are gathers. (With
// SSE2 alone, which has no gather, the lanes ran slower than voice by voice.) Each
// lane adds its voice's sounding oscillators in the same order with the same
// operations as SynthVoice::sum, so the sums and phases match bit for bit.
#pragma once

#include <cstdint>

#include "sound/SynthVoice.h"

class OscillatorLanes {
public:
    // SynthVoice::sum for count voices into out (one pointer per voice), eight at
    // a time where width is 8 or more and the processor has AVX2, else one by one.
    static void sum(int width, const SynthVoice::Stretch* const* stretches, float* const* out, int count,
                    int32_t frames);

private:
    [[gnu::target("avx2")]] static void runGroup(const SynthVoice::Stretch* const* stretches, float* const* out,
                                                 int used, int32_t frames);
};
