// An audio file being written block by block: WAV (16-bit, 24-bit or float) or
// FLAC (16- or 24-bit). Like AtomicFile, the file appears under its name only
// once `commit` succeeds; dropped before that, it leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

enum class SampleFormat { Pcm16, Pcm24, Float32 };
enum class AudioContainer { Wav, Flac };

class AudioWriter {
public:
    virtual ~AudioWriter() = default;
    // planar[c] points at `frames` samples of channel c. Integer output is clipped
    // to full scale.
    virtual bool write(const float* const* planar, size_t frames, std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;

    // Null, with `error` set, when the file cannot be made (FLAC holds no float).
    static std::unique_ptr<AudioWriter> create(const std::string& path, AudioContainer container,
                                               SampleFormat format, int channels, int sampleRate,
                                               std::string& error);
};

// The integer that an integer file of `bits` stores for x: full scale is
// 2^(bits - 1) - 1 both ways, beyond it clipped, NaN written as silence.
int32_t quantizeSample(float x, int bits);

}  // namespace host
