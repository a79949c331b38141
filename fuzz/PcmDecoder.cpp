// Feeds arbitrary bytes to our own WAV and AIFF decoder and reads every frame it
// announces, in pieces, as the Windows build's sample loading does. Its seeds:
// fuzz/WaveReaderCorpus.py writes WAV and AIFF files of every width among others.
#include "platform/audio/PcmDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    constexpr int64_t kPiece = 64;
    audio::ReadSource source;
    source.openBytes({bytes, size});
    audio::PcmDecoder decoder;
    if (!decoder.open(source)) return 0;
    std::vector<float> piece(static_cast<size_t>(kPiece * decoder.channels()));
    int64_t total = 0;
    for (int64_t got; (got = decoder.readFrames(piece.data(), kPiece)) > 0;) total += got;
    // The header's frame count is what the bytes hold, so every frame it announces is read.
    if (total != decoder.frames()) std::abort();
    return 0;
}
