// Reads the first two seconds of a sample file, takes its first and last
// channel as left and right, and resamples both to 44100 Hz by linear
// interpolation. Any format the system's SoundFile decodes is taken (WAV of
// every width and AIFF everywhere; FLAC, Ogg, ... on Linux); 8- and 16-bit PCM
// convert exactly as v / 2^(bits - 1), 8-bit from its unsigned offset of 128.
// The file is untrusted: its channel count and rate are checked before they
// size anything, only the frames the two seconds need are decoded, and values
// that are not finite become silence.
//
// The decoders forgive broken WAV headers: they play a cut-off file as far as it
// goes and guess past inconsistent fields. WAV files therefore pass our own
// check of their chunks and format record first: every chunk inside the file,
// a data chunk, and for PCM and float data a block alignment that matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/ReadSource.h"
#include "platform/audio/SoundFile.h"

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
    static constexpr int kMaxChannels = 64;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 768000;

    // Reads the header; the file stays open for readAll.
    bool open(const std::string& path);
    bool openBytes(std::vector<uint8_t> bytes);
    std::optional<StereoFrames> readAll();
    // After readAll: the usable frames at 44100 Hz. Before: the source frames to use.
    int32_t getFrameCount() const;
    int32_t getSampleRate() const { return file.sampleRate(); }
    void close();

private:
    bool start();
    bool checkWaveHeader();

    audio::ReadSource source;
    audio::SoundFile file;
    std::vector<uint8_t> bytes;  // what openBytes decodes from
    int32_t frameCount = 0;
    bool converted = false;
};
