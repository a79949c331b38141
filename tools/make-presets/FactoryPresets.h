// A factory preset in the terms a user sees in the editor: what each instrument
// plays and how it sounds, with the defaults its table (presets/*.preset) changes.
// ProgramChunk turns it into the plug-in's parameter values and sample setup.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace presets {

// A sound parameter's range: each note draws its value between low and high.
struct Range {
    float low = 0.0f;
    float high = 0.0f;
};
constexpr Range fixed(float v) { return {v, v}; }

// Per-note sound of the synthesizer voice and its filter.
struct Voice {
    Range sine, saw, triangle, square;  // oscillator levels
    Range attack, decay, sustain, release;  // seconds, seconds, level, seconds
    bool sweep = false;                 // cutoff moves from sweepFrom to sweepTo
    Range sweepFrom = fixed(0.8f), sweepTo = fixed(0.8f), sweepTime = fixed(0.5f);
    Range resonance = fixed(0.1f), q = fixed(0.2f);
    Range dry = fixed(1.0f);            // share of the unfiltered signal
    Range pan = {0.3f, 0.7f};           // 1 = left, 0 = right
};

struct Chorus {
    float volume = 0.0f, depthL = 0.3f, freqL = 0.2f, feedbackL = 0.2f;
    float depthR = 0.35f, freqR = 0.25f, feedbackR = 0.2f, width = 0.5f;
};

struct Reverb {
    float feedback = 0.6f, damping = 0.5f, roomSize = 0.5f, early = 0.3f, width = 1.0f, mix = 0.0f;
};

struct SampleSlot {
    std::string file;  // base name, looked up in sound/ next to the plug-in
    bool enabled = false;
    float pitch = 1.0f;
    float gain = 1.0f;
};

// Pitch classes from C: C, C#, D, D#, E, F, F#, G, G#, A, A#, B.
using Scale = std::array<float, 12>;

struct Instrument {
    bool on = false;
    Range pitch = {0.28f, 0.64f};  // band of the scale's cumulative weight, low to high
    Scale scale = {1.0f};
    float density = 0.2f;          // weight of every sixteenth slot of the bar
    float thirtySeconds = 0.0f;    // weight of 1/32-bar notes beside the 1/16-bar ones
    // Looping over the composed six-bar phrase.
    float repeat = 0.0f, newPitch = 0.0f, rewritePitch = 0.0f, newSound = 0.0f, rewriteSound = 0.0f;
    float loopBars = 0.99f;        // which phrase bars may loop (0.99: all six)
    float echo = 0.0f, echoLag = 0.0f;
    Voice voice;
    Chorus chorus;
    Reverb reverb;
    std::array<SampleSlot, 4> samples;
};

struct FactoryPreset {
    std::string name;
    std::array<Instrument, 4> instruments;
};

}  // namespace presets
