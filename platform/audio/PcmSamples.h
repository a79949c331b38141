// Stored samples to floats, exactly as the usual decoders convert them, so that a
// sample sounds bit-identical whichever decoder read it: integers are placed in
// the top of a 32-bit word and scaled by 2^-31 (full scale is 1.0: 8-bit v / 128,
// 16-bit v / 32768, 24-bit v / 8388608, 32-bit v / 2^31 rounded to float), WAV's
// unsigned bytes first lose their offset of 128, floats stay as stored and
// doubles are rounded to float.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/PcmLayout.h"

namespace audio {

// `count` samples of `layout`'s encoding from `bytes` to `out`.
void convertSamples(const PcmLayout& layout, const uint8_t* bytes, size_t count, float* out);

}  // namespace audio
