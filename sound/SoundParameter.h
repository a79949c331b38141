// The 38 sound parameters of a channel, by index: the order of a note's sound
// vector and of each instrument's low/high pairs in the parameter index space.
// Parameters up to kPan and kSampleChoice shape each note; the chorus and reverb
// ones set the whole channel at once.
#pragma once

namespace soundParameter {

enum Index : int {
    // Oscillator levels of the synthesizer voice.
    kSine = 0,
    kSaw = 1,
    kTriangle = 2,
    kSquare = 3,
    // Envelope: times in seconds, sustain as a level.
    kAttack = 4,
    kDecay = 5,
    kSustain = 6,
    kRelease = 7,
    // Filter sweep: start and end value, time in seconds, on above 0.5.
    kSweepStart = 8,
    kSweepEnd = 9,
    kSweepTime = 10,
    kSweepTrigger = 11,
    // Filter settings 1..3.
    kResonance = 12,
    kQ = 13,
    kFilterMix = 14,
    // Left gain = value, right gain = 1 - value.
    kPan = 15,
    // Stored and passed around, no effect on the sound.
    kFirstReserved = 16,
    kLastReserved = 22,
    // Chorus settings 0..7.
    kFirstChorus = 23,
    kLastChorus = 30,
    kSampleChoice = 31,
    // Reverb settings 0..5.
    kFirstReverb = 32,
    kReverbMix = 37,
    kCount = 38
};

}  // namespace soundParameter
