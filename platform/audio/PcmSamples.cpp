/*
 * Converts samples one at a time: the stored bytes are first gathered into an unsigned number,
 * whatever their order in the file, and the encoding then decides how those bits become a float.
 */
#include "platform/audio/PcmSamples.h"

#include <bit>
#include <cstring>

namespace audio {

namespace {

constexpr float kIntScale = 1.0f / 2147483648.0f;

// The sample's bytes as an unsigned number, most significant first.
uint64_t storedBits(const uint8_t* p, int bytes, bool bigEndian) {
    uint64_t bits = 0;
    // Little-endian bytes are taken from the last to the first: 34 12 gives 0x1234.
    for (int k = 0; k < bytes; ++k) bits = bits << 8 | p[bigEndian ? k : bytes - 1 - k];
    return bits;
}

}  // namespace

void convertSamples(const PcmLayout& layout, const uint8_t* bytes, size_t count, float* out) {
    const int width = layout.sampleBytes;
    for (size_t n = 0; n < count; ++n, bytes += width) {
        const uint64_t bits = storedBits(bytes, width, layout.bigEndian);
        switch (layout.encoding) {
        case SampleEncoding::unsigned8:
            // 192 gives (192 - 128) / 128 = 0.5.
            out[n] = (static_cast<float>(bits) - 128.0f) * (1.0f / 128.0f);
            break;
        case SampleEncoding::signedInt:
            // The shift brings the sample's sign bit to bit 31, so the cast gives the right sign
            // at every width: 16-bit 0xC000 becomes 0xC0000000, which is -2^30 and scales to -0.5.
            out[n] = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(bits << (32 - 8 * width)))) *
                     kIntScale;
            break;
        case SampleEncoding::float32: {
            // Copied as bits, so that even a signalling NaN arrives as stored.
            const auto word = static_cast<uint32_t>(bits);
            std::memcpy(&out[n], &word, sizeof word);
            break;
        }
        case SampleEncoding::float64:
            out[n] = static_cast<float>(std::bit_cast<double>(bits));
            break;
        }
    }
}

}  // namespace audio
