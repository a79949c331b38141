/*
 * Tries the WAVE header, then the AIFF one, and keeps the layout that fits. Reading then goes
 * piece by piece: stored bytes come into a buffer and are converted straight into the caller's
 * array. Progress is kept as a count of frames, from which each piece's file offset is computed
 * anew.
 */
#include "platform/audio/PcmDecoder.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/AiffHeader.h"
#include "platform/audio/PcmSamples.h"
#include "platform/audio/WaveHeader.h"

namespace audio {

namespace {

constexpr uint64_t kPieceBytes = 65536;

}  // namespace

bool PcmDecoder::open(ReadSource& from) {
    close();
    std::optional<PcmLayout> found = readWaveHeader(from);
    if (!found) found = readAiffHeader(from);
    if (!found) return false;
    source = &from;
    layout = *found;
    return true;
}

void PcmDecoder::close() {
    source = nullptr;
    layout = {};
    framesRead = 0;
    piece = {};
}

int64_t PcmDecoder::readFrames(float* interleaved, int64_t count) {
    if (!source || count <= 0) return 0;
    const auto frameBytes = static_cast<uint64_t>(layout.frameBytes());
    // A frame of many wide channels may be larger than a piece: read one at a time then.
    const uint64_t pieceFrames = std::max<uint64_t>(1, kPieceBytes / frameBytes);
    // With 4-byte frames a piece holds 65536 / 4 = 16384 of them.
    piece.resize(pieceFrames * frameBytes);
    int64_t done = 0;
    while (done < count && framesRead < layout.frames) {
        const uint64_t wanted =
            std::min({pieceFrames, static_cast<uint64_t>(count - done), layout.frames - framesRead});
        const uint64_t at = layout.dataBegin + framesRead * frameBytes;
        if (source->seek(static_cast<int64_t>(at), SEEK_SET) != static_cast<int64_t>(at)) break;
        // The division drops a frame that was only partly read; as framesRead does not count it, a
        // later call starts again at its first byte.
        const uint64_t got = source->read(piece.data(), wanted * frameBytes) / frameBytes;
        convertSamples(layout, piece.data(), got * static_cast<uint64_t>(layout.channels),
                       interleaved + done * layout.channels);
        done += static_cast<int64_t>(got);
        framesRead += got;
        // Without this stop, a source that serves nothing more would keep the loop running
        // forever.
        if (got < wanted) break;
    }
    return done;
}

}  // namespace audio
