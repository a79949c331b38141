// Our own decoder of uncompressed sound files, WAV and AIFF in every form their
// headers name (see WaveHeader.h and AiffHeader.h), giving the same floats as
// the usual decoders (see PcmSamples.h). It reads only through a ReadSource and
// finds the format from the contents, never from the file name. A data chunk
// shorter than it claims gives the frames that are there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/PcmLayout.h"
#include "platform/audio/ReadSource.h"

namespace audio {

class PcmDecoder {
public:
    // Reads the header; the source must stay open until the decoder is closed.
    bool open(ReadSource& source);
    void close();
    bool isOpen() const { return source != nullptr; }

    int channels() const { return layout.channels; }
    int sampleRate() const { return layout.rate; }
    int64_t frames() const { return static_cast<int64_t>(layout.frames); }

    // Reads up to `count` interleaved frames; answers the frames read, fewer than
    // asked at the end of the data or once the source stops serving bytes.
    int64_t readFrames(float* interleaved, int64_t count);

private:
    ReadSource* source = nullptr;
    PcmLayout layout;
    uint64_t framesRead = 0;
    std::vector<uint8_t> piece;
};

}  // namespace audio
