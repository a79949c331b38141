// Reads the first two seconds of an 8- or 16-bit PCM WAV file, takes its first
// and last channel as left and right, and resamples both to 44100 Hz by linear
// interpolation. The file is untrusted: every field that sizes or divides
// something is checked before use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/riff/RiffReader.h"

// The start of the "fmt " chunk.
struct PcmFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Converted frames at 44100 Hz; the last one only serves as the right neighbour
// for interpolation.
struct StereoFrames {
    std::vector<float> left;
    std::vector<float> right;
};

class WaveReader {
public:
    static constexpr int32_t kTargetRate = 44100;
    static constexpr float kMaxSeconds = 2.0f;
    static constexpr uint16_t kMaxChannels = 64;
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 768000;

    // Parses the header; the bytes stay in memory for readAll.
    bool open(const char* path);
    bool openBytes(std::vector<uint8_t> bytes);
    std::optional<StereoFrames> readAll();
    // After readAll: the usable frames at 44100 Hz. Before: the source frames to use.
    int32_t getFrameCount() const;
    int32_t getSampleRate() const { return static_cast<int32_t>(format.samplesPerSecond); }
    void close();

private:
    bool parseHeader();
    float sampleAt(const uint8_t* frame, int channel) const;

    riff::RiffReader file;
    PcmFormat format;
    riff::Chunk data;
    int32_t dataBytes = 0;
    int32_t frameCount = 0;
    bool converted = false;
    float scale = 0.0f;
};
