// Where the samples of an uncompressed sound file lie and how each is stored:
// what a WAV or AIFF header tells once it has been checked.
#pragma once

#include <cstdint>
#include <optional>

namespace audio {

enum class SampleEncoding {
    unsigned8,  // WAV's 8-bit samples: 128 is silence
    signedInt,  // two's complement, 1 to 4 bytes
    float32,
    float64,
};

struct PcmLayout {
    SampleEncoding encoding = SampleEncoding::signedInt;
    bool bigEndian = false;
    int sampleBytes = 0;
    int channels = 0;
    int rate = 0;
    uint64_t dataBegin = 0;  // file offset of the first frame
    uint64_t frames = 0;     // whole frames present in the file

    int frameBytes() const { return sampleBytes * channels; }
};

// The layout with its sample data placed at `begin`, `bytes` long (a trailing
// part frame is dropped); nothing when the header's fields make no stream: no
// channels, no rate, or a sample width the encoding does not have.
std::optional<PcmLayout> withSampleData(PcmLayout layout, uint64_t begin, uint64_t bytes);

}  // namespace audio
