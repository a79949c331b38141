/*
 * Drives VoiceFilter with impulses, constants, sines and noise, and checks both the sound and the
 * state it reports. The frequency tests share one path: settings become a filter, its impulse
 * response becomes a spectrum, and levels and the peak are read from that. The other tests call
 * the filter directly to pin down its dead band, gain ramp, mix and idling. FilterSweep is tested
 * here as well, alone and as the source of the cutoff.
 */
#include "sound/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Signal.h"
#include "sound/FilterSweep.h"

namespace {

// rate comes last with a default, so most tests can give just the first three values in braces.
struct Settings { float cutoff, resonance, q; double rate = 44100.0; };

// Nothing has been processed when the parameters are set, so the resonance takes its gain at once
// instead of ramping, and a measurement starts with the final gain.
VoiceFilter makeFilter(const Settings& s, float mix = 0.0f) {
    VoiceFilter f;
    f.setSampleRate(s.rate);
    f.setParameter(1, s.resonance);
    f.setParameter(2, s.q);
    f.setParameter(3, mix);
    f.setParameter(0, s.cutoff);
    return f;
}

// Magnitude response from the impulse response, normalised to the gain at DC.
struct Response {
    std::vector<double> m;
    double binHz;
    // Rounds to the nearest bin: at 44100 Hz a bin is about 1.346 Hz wide, so 16000 Hz reads bin
    // 11889. There is no range check; hz has to lie within the spectrum.
    double at(double hz) const { return measure::decibels(m[static_cast<size_t>(hz / binHz + 0.5)] / m[0]); }
    double peak() const {
        double p = 0;
        for (double v : m) p = std::max(p, v);
        return measure::decibels(p / m[0]);
    }
    // Frequency of the resonance peak.
    double peakHz() const {
        // Bin 0 is the starting point and only a strictly larger value replaces it, so the lowest
        // of several equal peaks wins, and a response that only falls answers 0 Hz.
        size_t k = 0;
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i] > m[k]) k = i;
        return k * binHz;
    }
};

// A single 1 followed by silence makes the output the impulse response. The 32768 samples span
// 0.74 s at 44100 Hz, and the width of a bin grows with the rate, to about 2.93 Hz at 96000.
Response response(const Settings& s) {
    VoiceFilter f = makeFilter(s);
    std::vector<double> x(1 << 15);
    for (size_t i = 0; i < x.size(); ++i) x[i] = f.process(i == 0 ? 1.0f : 0.0f);
    return {measure::magnitudes(x), s.rate / x.size()};
}

// A resonant low-pass whose stop band ends in a shelf (the input is also added to the
// output at a small gain): flat below the peak, falling steeply above it, and the
// shelf the deeper the lower the cutoff.
TEST(VoiceFilter, IsAResonantLowPassWithAShelfUnderItsStopBand) {
    // Starts below any real level so that the first cutoff passes; after that each shelf has to be
    // higher than the one before, which relies on the cutoffs being listed in rising order.
    double previousShelf = -1000.0;
    for (float cutoff : {0.1f, 0.2f, 0.35f, 0.5f})
        for (float q : {0.0f, 0.5f, 1.0f}) {
            const Response r = response({cutoff, 0.0f, q});
            const double fp = r.peakHz();
            EXPECT_NEAR(r.at(fp / 8), 0.0, 1.5) << cutoff << " " << q;
            EXPECT_LT(r.at(4 * fp), cutoff <= 0.35f ? -20.0 : -10.0) << cutoff << " " << q;
            if (q == 0.0f) {
                const double shelf = r.at(16000.0);
                EXPECT_GT(shelf, previousShelf) << cutoff;
                EXPECT_LT(shelf, -10.0) << cutoff;
                previousShelf = shelf;
            }
        }
}

TEST(VoiceFilter, PeakRisesWithTheCutoffParameter) {
    double previous = 0;
    // The steps are added up in float, so the last one may land just above 0.8 and be left out.
    for (float cutoff = 0.1f; cutoff <= 0.8f; cutoff += 0.05f) {
        const double fp = response({cutoff, 0.1f, 0.2f}).peakHz();
        EXPECT_GT(fp, previous) << cutoff;
        previous = fp;
    }
}

TEST(VoiceFilter, ResonancePeakGrowsWithResonance) {
    // Starting from 0 means that even resonance 0 must peak more than 1 dB above the level at DC.
    double previous = 0;
    for (float resonance : {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}) {
        const double peak = response({0.4f, resonance, 0.3f}).peak();
        EXPECT_GT(peak, previous + 1.0) << resonance;
        previous = peak;
    }
}

TEST(VoiceFilter, CornerStaysInHertzAtOtherRates) {
    for (float cutoff : {0.3f, 0.5f}) {
        const double base = response({cutoff, 0.1f, 0.2f}).peakHz();
        EXPECT_NEAR(response({cutoff, 0.1f, 0.2f, 48000.0}).peakHz() / base, 1.0, 0.02) << cutoff;
        EXPECT_NEAR(response({cutoff, 0.1f, 0.2f, 96000.0}).peakHz() / base, 1.0, 0.05) << cutoff;
    }
}

TEST(VoiceFilter, CutoffDeadBandAndLowerBound) {
    VoiceFilter f;
    f.setParameter(0, 0.5f);
    const float target = f.getCutoffTarget();
    // 0.0019 away from the accepted 0.5 is ignored, and getParameter still answers 0.5; 0.003 away
    // is taken. A cutoff of 0 ends at the lower bound of 0.002.
    f.setParameter(0, 0.5019f);
    EXPECT_EQ(f.getCutoffTarget(), target);
    EXPECT_EQ(f.getParameter(0), 0.5f);
    f.setParameter(0, 0.503f);
    EXPECT_GT(f.getCutoffTarget(), target);
    f.setParameter(0, 0.0f);
    EXPECT_FLOAT_EQ(f.getCutoffTarget(), 0.002f);
}

TEST(VoiceFilter, SweepInsideTheDeadBandLeavesTheCutoffAlone) {
    VoiceFilter f;
    f.setParameter(0, 0.5f);
    const float target = f.getCutoffTarget();
    FilterSweep sweep;
    // The sweep takes 0.01 s x 44100 = 441 steps and ends 0.0015 away from the start. Since the
    // dead band is measured from the last accepted value, many tiny steps must not add up to a
    // change.
    sweep.setup(0.5f, 0.5015f, 0.01f, 1.0f);
    for (int i = 0; i < 441; ++i) f.setParameter(0, sweep.step());
    EXPECT_EQ(f.getCutoffTarget(), target);
}

TEST(VoiceFilter, ResonanceRampsTheGainWhileSoundingAndJumpsWhenQuiet) {
    VoiceFilter quiet;
    quiet.setParameter(1, 1.0f);
    EXPECT_FLOAT_EQ(quiet.getOutGain(), 1.5f / 16.0f);

    VoiceFilter busy = makeFilter({0.5f, 0.0f, 0.0f});
    for (int i = 0; i < 50; ++i) busy.process(0.5f);
    const float before = busy.getOutGain();
    // The ramp takes 100 samples, so 50 samples later the gain is half way between the old and the
    // new value, and 60 more carry it past the end, where it has to stay.
    busy.setParameter(1, 1.0f);
    for (int i = 0; i < 50; ++i) busy.process(0.5f);
    EXPECT_NEAR(busy.getOutGain(), (before + 1.5f / 16.0f) / 2, 1e-4f);
    for (int i = 0; i < 60; ++i) busy.process(0.5f);
    EXPECT_NEAR(busy.getOutGain(), 1.5f / 16.0f, 1e-5f);
}

TEST(VoiceFilter, MixOnePassesTheInputAndMixZeroOnlyTheFiltered) {
    VoiceFilter dry = makeFilter({0.3f, 0.5f, 0.5f}, 1.0f);
    VoiceFilter wet = makeFilter({0.3f, 0.5f, 0.5f}, 0.0f);
    VoiceFilter half = makeFilter({0.3f, 0.5f, 0.5f}, 0.5f);
    for (int i = 0; i < 500; ++i) {
        const float x = std::sin(i * 0.3f);
        EXPECT_EQ(dry.process(x), x);
        // The filters have memory, so wet and half must each be fed every sample exactly once, in
        // step, for the sum to hold.
        EXPECT_NEAR(half.process(x), 0.5f * wet.process(x) + 0.5f * x, 1e-6f);
    }
}

TEST(VoiceFilter, IdlesAndClearsAfterAThousandSilentSamples) {
    // Quiet for 1001 samples after the ring has died down, then exactly 0.
    VoiceFilter g = makeFilter({0.3f, 0.8f, 0.5f});
    for (int i = 0; i < 100; ++i) g.process(1.0f);
    int n = 0;
    // Both counts must pass 1000: the filter's own run of quiet outputs, which only builds up once
    // the ring has died down, and the number of silent inputs given.
    while (g.getQuietOutputRun() <= 1000 || n <= 1000) {
        g.process(0.0f);
        ++n;
    }
    EXPECT_EQ(g.process(0.0f), 0.0f);
    // The cleared state starts the next input from rest.
    VoiceFilter fresh = makeFilter({0.3f, 0.8f, 0.5f});
    EXPECT_EQ(g.process(1.0f), fresh.process(1.0f));
}

TEST(VoiceFilter, StaysFiniteAndBoundedForEveryParameterCorner) {
    for (float cutoff : {0.0f, 0.5f, 1.0f})
        for (float resonance : {0.0f, 1.0f})
            for (float q : {0.0f, 1.0f}) {
                VoiceFilter f = makeFilter({cutoff, resonance, q});
                uint32_t seed = 12345;
                for (int i = 0; i < 44100; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    // The upper 24 bits of the seed fit a float exactly and are scaled to noise
                    // from -1 up to just below 1. The fixed seed gives every corner the same
                    // noise.
                    const float x = (seed >> 8) / 8388608.0f - 1.0f;
                    ASSERT_TRUE(std::isfinite(f.process(x))) << cutoff << resonance << q;
                }
            }
}

TEST(FilterSweep, MovesLinearlyOnlyWhenTriggered) {
    struct Case { float from, to, time, trigger; int after; float expected; };
    // A sweep needs time x 44100 steps. Over 0.02 s that is 882, so after 441 the value is 0.2 +
    // 0.6 / 2 = 0.5.
    const Case cases[] = {
        {0.2f, 0.8f, 0.01f, 1.0f, 441, 0.8f},    // reaches its end after time x rate steps
        {0.2f, 0.8f, 0.01f, 1.0f, 1000, 0.8f},   // and stays there
        {0.2f, 0.8f, 0.02f, 1.0f, 441, 0.5f},    // half way
        {0.2f, 0.8f, 0.01f, 0.5f, 441, 0.2f},    // trigger not above 0.5
        {0.3f, 0.9f, 0.0f, 1.0f, 441, 0.3f},     // time 0 never moves
    };
    for (const Case& c : cases) {
        FilterSweep sweep;
        sweep.setup(c.from, c.to, c.time, c.trigger);
        float value = 0;
        for (int i = 0; i < c.after; ++i) value = sweep.step();
        EXPECT_NEAR(value, c.expected, 1e-4f) << c.time << " " << c.trigger;
    }
}

}  // namespace
