// The header of a RIFF WAVE file with uncompressed samples: PCM of 8, 16, 24 or
// 32 bits, IEEE floats of 32 or 64 bits, and WAVE_FORMAT_EXTENSIBLE with a PCM or
// float sub-format, any number of channels. Chunks may come in any order.
#pragma once

#include <optional>

#include "platform/audio/PcmLayout.h"
#include "platform/audio/ReadSource.h"

namespace audio {

// Nothing for another format, a compressed encoding or a header that does not
// hold together (no channels, no rate, a block alignment that does not match the
// sample width, a format chunk cut short, no data chunk).
std::optional<PcmLayout> readWaveHeader(ReadSource& source);

}  // namespace audio
