// Writes audio files in any format libsndfile writes, for tests that load real
// files of every kind a musician has.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

struct SoundFileKind {
    const char* name;
    const char* extension;
    int format;  // libsndfile major format | sample encoding
    bool lossy;
};

inline const std::vector<SoundFileKind>& soundFileKinds() {
    static const std::vector<SoundFileKind> kinds = {
        {"WAV 8-bit", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false},
        {"WAV 24-bit", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
        {"WAV 32-bit", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, false},
        {"WAV float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"WAV double", "wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false},
        {"WAV extensible 24-bit", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, false},
        {"WAV extensible float", "wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false},
        {"RF64 24-bit", "rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, false},
        {"AIFF 16-bit", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
        {"AIFF 24-bit", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
        {"AIFC float", "aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"CAF 24-bit", "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, false},
        {"FLAC 16-bit", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"FLAC 24-bit", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
        {"Ogg Vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {"Ogg Opus", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
        {"MP3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
    };
    return kinds;
}

// Writes interleaved samples; false when libsndfile cannot write this kind.
inline bool writeSoundFile(const std::string& path, int format, int rate, int channels,
                           const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// `seconds` of interleaved frames: a sine of `frequency` in the first channel with
// amplitude `first`, in the last with `last`, and a louder 1000 Hz tone in every
// channel between, which a slot must ignore.
inline std::vector<float> toneFrames(int rate, int channels, double seconds, double frequency, float first,
                                     float last) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const auto tone = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * t));
        const auto other = static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
        for (int c = 0; c < channels; ++c)
            out[n * channels + c] = c == 0 ? first * tone : c == channels - 1 ? last * tone : other;
    }
    return out;
}
