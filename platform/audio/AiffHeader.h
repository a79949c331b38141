// The header of an AIFF or AIFC file with uncompressed samples: big-endian PCM of
// 8, 16, 24 or 32 bits (AIFF, or AIFC "NONE", "twos", "in24", "in32"),
// little-endian PCM ("sowt", "42n1", "23ni"), big-endian floats ("fl32", "fl64"),
// any number of channels, the rate stored as an 80-bit extended float. Chunks
// may come in any order.
#pragma once

#include <optional>

#include "platform/audio/PcmLayout.h"
#include "platform/audio/ReadSource.h"

namespace audio {

// Nothing for another format, another compression or a header that does not hold
// together (no channels, no rate, a sample size the compression does not have, a
// common chunk cut short, no sound data chunk).
std::optional<PcmLayout> readAiffHeader(ReadSource& source);

}  // namespace audio
