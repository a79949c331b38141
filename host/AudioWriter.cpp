/*
 * Chooses the writer for a container and sample format, and turns float samples into the integers
 * that files store. A WAV writer is handed out only after its own create succeeds.
 */
#include "host/AudioWriter.h"

#include <algorithm>
#include <cmath>

#include "host/FlacWriter.h"
#include "host/WavFile.h"

namespace host {

std::unique_ptr<AudioWriter> AudioWriter::create(const std::string& path, AudioContainer container,
                                                 SampleFormat format, int channels, int sampleRate,
                                                 std::string& error) {
    if (container == AudioContainer::Flac) {
        if (format == SampleFormat::Float32) {
            error = "FLAC holds 16- or 24-bit samples, not float";
            return nullptr;
        }
        return createFlacWriter(path, channels, sampleRate, format == SampleFormat::Pcm24 ? 24 : 16, error);
    }
    auto wav = std::make_unique<WavFile>();
    if (!wav->create(path, channels, sampleRate, format, error)) return nullptr;
    return wav;
}

int32_t quantizeSample(float x, int bits) {
    // NaN passes through clamp unchanged, and lrint has no valid integer for it.
    if (std::isnan(x)) return 0;
    // For 16 bits this is 32767, so -1.0 gives -32767 and -32768 is never produced.
    const double fullScale = double((int64_t(1) << (bits - 1)) - 1);
    return int32_t(std::lrint(double(std::clamp(x, -1.0f, 1.0f)) * fullScale));
}

}  // namespace host
