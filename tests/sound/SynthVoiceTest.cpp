/*
 * Plays notes through a SynthVoice one sample at a time and checks the result by measurement:
 * pitch from zero crossings, unwanted partials from the spectrum, and single samples where the
 * start or the end of a note matters. The render helper sets up and starts a steady tone, so a
 * voice handed to it twice is restarted in the middle of its first note. The sample rate is not
 * part of that helper; a test that needs another rate sets it on the voice first.
 */
#include "sound/SynthVoice.h"

#include <gtest/gtest.h>

#include <vector>

#include "Signal.h"
#include "sound/InstrumentChannel.h"

namespace {

// The channel is built on the first call and then shared, so every test reads its note frequencies
// from the same default tuning.
float noteFrequency(int n) {
    static InstrumentChannel channel;
    return channel.noteFrequency(n);
}

// Renders a held note of one wave (levels sin, saw, tri, sqr).
std::vector<float> render(SynthVoice& voice, float f, const float (&levels)[4], int samples) {
    voice.setFrequency(f);
    voice.setLevels(levels[0], levels[1], levels[2], levels[3]);
    // No attack, no decay and full sustain give a constant level, and a hold of ten million
    // samples outlasts the longest render here, 96000, so the release never reaches the measured
    // part.
    voice.setupEnvelope(0.0f, 0.0f, 1.0f, 1e7f, 10.0f);
    voice.start();
    std::vector<float> out(samples);
    for (float& x : out) x = voice.nextSample();
    return out;
}

TEST(SynthVoice, BandFollowsTheFrequencyAndTheSineSoundsAtIt) {
    struct Case { int rate; float f; int band; };
    // The cases place the step from band b to b + 1 at 1.5 times the band's frequency. At 44100 Hz
    // band 2 lies at 86.13 x 4 = 344.5 Hz, and 1.5 times that is 516.8, between 516 and 517. At
    // 48000 Hz band 0 gives 140.6, between 140 and 141.
    const Case cases[] = {
        {44100, 441.0f, 2},  {44100, 516.0f, 2},   {44100, 517.0f, 3},
        {44100, 20.0f, 0},   {44100, 6659.0f, 6},  {44100, 30000.0f, 8},
        {48000, 441.0f, 2},  // bands at 93.75 Hz x 2^b
        {48000, 140.0f, 0},  {48000, 141.0f, 1},
    };
    for (const Case& c : cases) {
        SynthVoice voice;
        voice.setSampleRate(c.rate);
        voice.setFrequency(c.f);
        EXPECT_EQ(voice.getBand(), c.band) << c.rate << " " << c.f;
        // Measured over a second; above half the rate the tone cannot be measured.
        if (2 * c.f >= c.rate) continue;
        const std::vector<float> out = render(voice, c.f, {1, 0, 0, 0}, c.rate);
        EXPECT_NEAR(measure::zeroCrossingFrequency(out, c.rate), c.f, 1e-4 * c.f) << c.rate << " " << c.f;
    }
}

TEST(SynthVoice, LevelsAboveOneAreNormalised) {
    struct Case { float levels[4]; float amplitudes[4]; };
    // Levels that add up to more than 1 are divided by their sum, so 1 + 1 gives 0.5 each; a sum
    // of exactly 1 is left as it is.
    const Case cases[] = {{{1, 1, 0, 0}, {0.5f, 0.5f, 0, 0}},
                          {{0.2f, 0.3f, 0.1f, 0.4f}, {0.2f, 0.3f, 0.1f, 0.4f}},
                          {{1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}}};
    for (const Case& c : cases) {
        SynthVoice voice;
        voice.setLevels(c.levels[0], c.levels[1], c.levels[2], c.levels[3]);
        for (int w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(voice.getAmplitude(w), c.amplitudes[w]);
    }
}

TEST(SynthVoice, EveryNoteStartsAtTheZeroCrossing) {
    SynthVoice voice;
    // 777 samples at 300 Hz stop the first note about 5.29 cycles in, away from a zero crossing,
    // so a phase carried over into the second note would show in its first sample.
    render(voice, 300.0f, {1, 1, 1, 1}, 777);
    const std::vector<float> again = render(voice, 300.0f, {1, 1, 1, 1}, 3);
    EXPECT_EQ(again[0], 0.0f);
    EXPECT_GT(again[1], 0.0f);
}

TEST(SynthVoice, OffVoiceIsSilentAndResetStopsIt) {
    SynthVoice voice;
    EXPECT_EQ(voice.nextSample(), 0.0f);
    render(voice, 300.0f, {1, 0, 0, 0}, 100);
    voice.reset();
    EXPECT_TRUE(voice.isOff());
    EXPECT_EQ(voice.nextSample(), 0.0f);
}

// No wave of the highest note holds a partial above 18 kHz; the saw keeps its
// harmonics below that.
TEST(SynthVoice, HighestNoteHasNoPartialAbove18kHz) {
    const float f = noteFrequency(95);
    const int size = 8192;
    const double binHz = 44100.0 / size;
    for (int wave = 0; wave < 4; ++wave) {
        SynthVoice voice;
        float levels[4] = {0, 0, 0, 0};
        levels[wave] = 1.0f;
        const std::vector<float> out = render(voice, f, levels, size);
        const std::vector<double> m = measure::magnitudes({out.begin(), out.end()}, true);
        double peak = 0, above = 0;
        for (size_t k = 0; k < m.size(); ++k) {
            peak = std::max(peak, m[k]);
            // Bins are 5.38 Hz wide, so this covers bin 3344 and up. The bound of -80 dB is
            // relative to the strongest bin, one ten-thousandth of it.
            if (k * binHz > 18000.0) above = std::max(above, m[k]);
        }
        EXPECT_LT(measure::decibels(above / peak), -80.0) << "wave " << wave;
    }
    SynthVoice voice;
    const std::vector<float> saw = render(voice, f, {0, 1, 0, 0}, size);
    const std::vector<double> m = measure::magnitudes({saw.begin(), saw.end()}, true);
    // Adding 0.5 rounds to the nearest bin. A saw's second harmonic has half the amplitude of its
    // first, about -6 dB; the margin of 1.5 dB allows for partials that fall between two bins.
    const double second = m[static_cast<size_t>(2 * f / binHz + 0.5)];
    const double first = m[static_cast<size_t>(f / binHz + 0.5)];
    EXPECT_NEAR(measure::decibels(second / first), measure::decibels(0.5), 1.5);
}

TEST(SynthVoice, NoteFortyEightSounds441HzAtEveryRate) {
    for (int rate : {22050, 44100, 48000, 96000}) {
        SynthVoice voice;
        voice.setSampleRate(rate);
        const std::vector<float> out = render(voice, noteFrequency(48), {1, 0, 0, 0}, rate);
        EXPECT_NEAR(measure::zeroCrossingFrequency(out, rate), 441.0, 0.01) << rate;
    }
}

}  // namespace
