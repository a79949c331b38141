/*
 * Checks a header's fields and turns the byte length of its sample data into a count of whole
 * frames.
 */
#include "platform/audio/PcmLayout.h"

namespace audio {

namespace {

bool widthFits(SampleEncoding encoding, int bytes) {
    switch (encoding) {
    case SampleEncoding::unsigned8: return bytes == 1;
    case SampleEncoding::signedInt: return bytes >= 1 && bytes <= 4;
    case SampleEncoding::float32: return bytes == 4;
    case SampleEncoding::float64: return bytes == 8;
    }
    return false;
}

}  // namespace

std::optional<PcmLayout> withSampleData(PcmLayout layout, uint64_t begin, uint64_t bytes) {
    // Must come before the division below: it rules out a frame of zero bytes.
    if (layout.channels < 1 || layout.rate < 1 || !widthFits(layout.encoding, layout.sampleBytes))
        return std::nullopt;
    layout.dataBegin = begin;
    // 1003 bytes of 4-byte frames give 250 frames.
    layout.frames = bytes / static_cast<uint64_t>(layout.frameBytes());
    return layout;
}

}  // namespace audio
