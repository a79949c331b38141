// WAV output: an interleaved RIFF WAVE file in 16- or 24-bit PCM or 32-bit float,
// written through a temporary file so that a failed or abandoned render leaves
// nothing behind; and a small reader for checking what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/AudioWriter.h"

namespace host {

class WavFile : public AudioWriter {
public:
    using Format = SampleFormat;

    struct Audio {
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
        bool isFloat = false;
        std::vector<float> samples;  // interleaved, full scale = 1.0

        size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    };

    bool create(const std::string& path, int channels, int sampleRate, Format format, std::string& error);
    bool write(const float* const* planar, size_t frames, std::string& error) override;
    // Fills in the sizes and moves the file into place.
    bool commit(std::string& error) override;

    // Whether `frames` frames stay within the 4 GB that a WAV file can describe.
    static bool fits(int channels, Format format, uint64_t frames);

    // The header for `dataBytes` bytes of samples. The sizes that grow with the
    // data sit at kRiffSizeOffset, in its last four bytes (the data size) and, in
    // a float file, at kFactFramesOffset (the frame count).
    static std::vector<uint8_t> header(int channels, int sampleRate, Format format, uint64_t dataBytes);
    static constexpr size_t kRiffSizeOffset = 4;
    static constexpr size_t kFactFramesOffset = 46;
    static size_t bytesPerSample(Format format);
    // Appends `frames` frames of planar samples to `out` as the file stores them.
    static void encode(const float* const* planar, size_t frames, int channels, Format format,
                       std::vector<uint8_t>& out);

    static bool parse(const uint8_t* data, size_t size, Audio& out, std::string& error);
    static bool load(const std::string& path, Audio& out, std::string& error);

private:
    AtomicFile file_;
    int channels_ = 0;
    Format format_ = Format::Pcm16;
    uint64_t dataBytes_ = 0;
    uint32_t headerBytes_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace host
