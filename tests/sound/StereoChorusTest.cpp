#include "sound/StereoChorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

float input(int n) { return std::sin(n * 0.05f) + 0.3f * std::sin(n * 0.31f); }

// Runs the chorus on the same signal on both sides and answers the left outputs.
std::vector<float> run(StereoChorus& chorus, int samples, int from = 0) {
    std::vector<float> out(samples);
    for (int n = 0; n < samples; ++n) {
        chorus.inL = chorus.inR = input(from + n);
        chorus.step();
        out[n] = chorus.outL;
    }
    return out;
}

TEST(StereoChorus, QuietVolumePassesTheInputExactly) {
    StereoChorus chorus;
    for (int i = 1; i < 8; ++i) chorus.setParameter(i, 0.7f);
    chorus.setParameter(0, 0.0009f);
    const std::vector<float> out = run(chorus, 1000);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(out[n], input(n));
}

// Depth 0.01 sweeps 22 samples at 44100 Hz; with the LFO still, the copy read half
// way lags 12 samples. The lag stays the same in time at other rates.
TEST(StereoChorus, SubtractsACopyDelayedByTwelveSamplesAt44100) {
    struct Case { double rate; int delay; };
    for (const Case c : {Case{44100.0, 12}, Case{48000.0, 13}, Case{96000.0, 25}}) {
        StereoChorus chorus;
        chorus.setSampleRate(c.rate);
        chorus.setParameter(1, 0.005f);  // below 0.01 counts as 0.01
        chorus.setParameter(4, 0.01f);
        chorus.setParameter(0, 1.0f);
        const std::vector<float> out = run(chorus, 400);
        for (int n = c.delay; n < 400; ++n)
            ASSERT_NEAR(out[n], input(n) - input(n - c.delay), 1e-5f) << c.rate << " " << n;
    }
}

TEST(StereoChorus, IdlesAfter4001SilentSamplesAndComesBackEmpty) {
    StereoChorus chorus;
    chorus.setParameter(0, 1.0f);
    chorus.setParameter(1, 0.01f);
    chorus.setParameter(3, 0.9f);  // feedback keeps the line busy for a while
    run(chorus, 300);
    // Silence at the input: the line drains, then exactly silent outputs are counted.
    do chorus.step();
    while (chorus.outL != 0.0f || chorus.outR != 0.0f);
    for (int n = 1; n < 4001; ++n) {
        chorus.step();
        ASSERT_EQ(chorus.outL, 0.0f);
    }
    EXPECT_FALSE(chorus.idle());
    chorus.step();  // the 4002nd silent step bypasses and clears the lines
    EXPECT_TRUE(chorus.idle());
    // The first input after idling meets empty lines: the first 12 outputs are dry.
    const std::vector<float> out = run(chorus, 12, 1000);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(out[n], input(1000 + n));
    EXPECT_FALSE(chorus.idle());
}

TEST(StereoChorus, FullDepthAndBadValuesStayInsideTheLines) {
    const float bad[] = {1.0f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        StereoChorus chorus;
        for (int i = 0; i < 8; ++i) chorus.setParameter(i, value);
        chorus.setParameter(0, 1.0f);
        for (float x : run(chorus, 20000)) ASSERT_TRUE(std::isfinite(x)) << value;
    }
    StereoChorus chorus;
    EXPECT_FALSE(chorus.setParameter(8, 1.0f));
    EXPECT_TRUE(chorus.setParameter(7, 1.0f));
}

}  // namespace
