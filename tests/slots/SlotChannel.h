// A channel whose voices sound only through their samples, straight to the output:
// no oscillator, an open dry filter, no chorus or reverb. With pan p the left output
// is p times the sample value.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "samples/WavFile.h"
#include "sound/ChannelRig.h"
#include "sound/InstrumentChannel.h"

namespace slots {

constexpr int X = InstrumentChannel::kParameterCount;

inline std::vector<float> sampleSound(float choice, float pan = 1.0f) {
    std::vector<float> p = drySound();
    p[15] = pan;
    p[InstrumentChannel::kSampleChoice] = choice;
    return p;
}

// Normalized pitch of note index n.
inline float notePitch(int n) { return (n + 0.1f) / 96.0f; }

// A mono 16-bit file at 44100 Hz holding a constant; it folds to twice the value.
inline std::vector<uint8_t> constantWav(float value, size_t frames = 44100) {
    return wavBytes({}, constant16(frames, static_cast<int16_t>(std::lround(value * 32768.0f))));
}

// A mono 16-bit sine at 44100 Hz.
inline std::vector<uint8_t> sineWav(double frequency, size_t frames, double amplitude = 0.4) {
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 *
                                                std::sin(2.0 * std::numbers::pi * frequency * i / 44100.0)));
    return wavBytes({}, pcm16(s));
}

struct SlotChannel : ChannelRig {
    void load(int slot, const std::string& path, bool enabled = true) {
        channel->setSampleFile(slot, path.c_str());
        channel->setSampleEnabled(slot, enabled ? 1 : 0);
    }
    void note(int32_t offset, float choice, int noteIndex = 48, float pan = 1.0f) {
        const std::vector<float> sound = sampleSound(choice, pan);
        channel->noteOn(offset, sound.data(), notePitch(noteIndex), 441000);
    }
};

}  // namespace slots
