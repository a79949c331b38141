// Decodes bytes with our PcmDecoder, for the decoder's tests on every system.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "FormBytes.h"
#include "platform/audio/PcmDecoder.h"

namespace decoded {

struct Decoded {
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
    std::vector<float> samples;
};

// Read in pieces that do not divide the file, as a slot reads.
inline std::optional<Decoded> withOurs(const std::vector<uint8_t>& bytes) {
    constexpr int64_t kPiece = 333;
    audio::ReadSource source;
    source.openBytes(bytes);
    audio::PcmDecoder decoder;
    if (!decoder.open(source)) return std::nullopt;
    Decoded out{decoder.channels(), decoder.sampleRate(), decoder.frames(), {}};
    for (;;) {
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(kPiece * out.channels));
        const int64_t got = decoder.readFrames(out.samples.data() + at, kPiece);
        out.samples.resize(at + static_cast<size_t>(got * out.channels));
        if (got < kPiece) return out;
    }
}

// `count` samples of `width` bytes, each different from its neighbours in every byte.
inline std::vector<uint8_t> rampBytes(size_t count, int width, bool bigEndian) {
    std::vector<uint8_t> out;
    for (size_t n = 0; n < count; ++n) formbytes::put(out, n * 0x010305u + 0x80u, width, bigEndian);
    return out;
}

}  // namespace decoded
