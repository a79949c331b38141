#include "sound/StereoChorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

float input(int n) { return std::sin(n * 0.05f) + 0.3f * std::sin(n * 0.31f); }

// Runs the chorus on the same signal on both sides and answers the left outputs.
std::vector<float> run(StereoChorus& chorus, int samples, int from = 0) {
    std::vector<float> in(samples), outL(samples, 0.0f), outR(samples, 0.0f);
    for (int n = 0; n < samples; ++n) in[n] = input(from + n);
    chorus.addTo(in.data(), in.data(), outL.data(), outR.data(), samples);
    return outL;
}

// One frame of silence at the inputs; answers whether both outputs were exactly 0.
bool silentFrame(StereoChorus& chorus) {
    const float zero = 0.0f;
    float outL = 0.0f, outR = 0.0f;
    chorus.addTo(&zero, &zero, &outL, &outR, 1);
    return outL == 0.0f && outR == 0.0f;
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
    while (!silentFrame(chorus)) {}
    for (int n = 1; n < 4001; ++n) ASSERT_TRUE(silentFrame(chorus));
    EXPECT_FALSE(chorus.idle());
    silentFrame(chorus);  // the 4002nd silent frame bypasses and clears the lines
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

// Bursts of noise with gaps long enough for the output to fall silent and the chorus to
// bypass, lone frames of sound in the gaps, a stretch at almost no volume, lines swept
// over their whole length and short lines whose frames read what the ones just before
// them wrote (at 22050 Hz also across the end of the line): any split of the frames into
// calls, frames side by side or one by one, gives the same outputs as the plain way frame
// by frame.
TEST(StereoChorus, OutputDoesNotDependOnHowTheFramesAreSplitOrRunSideBySide) {
    constexpr int32_t kFrames = 90000;
    struct Change {
        int32_t at;
        int index;
        float value;
    };
    const Change changes[] = {{0, 0, 0.8f},      {0, 1, 1.0f},      {0, 2, 1.0f},     {0, 3, 0.4f},
                              {0, 4, 0.7f},      {0, 5, 0.9f},      {0, 6, 0.3f},     {0, 7, 0.6f},
                              {20000, 1, 0.05f}, {20000, 4, 0.01f}, {20000, 3, 0.0f},  {20000, 6, 0.2f},
                              {20000, 7, 0.0f},  {52000, 0, 0.0005f}, {55555, 0, 0.8f}};
    const int32_t lone[] = {41001, 41555, 42003, 43210, 80123};
    std::vector<float> inL(kFrames, 0.0f), inR(kFrames, 0.0f);
    uint32_t seed = 5;
    for (int32_t n = 0; n < kFrames; ++n) {
        if (n % 17000 >= 3000 && std::find(std::begin(lone), std::end(lone), n) == std::end(lone)) continue;
        seed = seed * 1664525u + 1013904223u;
        inL[n] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        inR[n] = n % 5 == 0 ? 0.0f : -inL[n];
    }
    auto render = [&](double rate, const std::vector<int32_t>& sizes, bool wide, int32_t* idleCalls) {
        StereoChorus chorus;
        chorus.setSampleRate(rate);
        chorus.setWide(wide);
        std::vector<float> out(2 * kFrames, 0.0f);
        size_t next = 0;
        for (int32_t done = 0, k = 0; done < kFrames; ++k) {
            for (; next < std::size(changes) && changes[next].at == done; ++next)
                chorus.setParameter(changes[next].index, changes[next].value);
            int32_t count = std::min(sizes[k % sizes.size()], kFrames - done);
            if (next < std::size(changes)) count = std::min(count, changes[next].at - done);
            chorus.addTo(&inL[done], &inR[done], &out[done], &out[kFrames + done], count);
            if (idleCalls && chorus.idle()) ++*idleCalls;
            done += count;
        }
        return out;
    };
    const std::vector<int32_t> splits[] = {{kFrames}, {64}, {333, 1, 4096, 127}, {129, 2, 700}, {4001, 3}};
    for (double rate : {22050.0, 44100.0, 96000.0}) {
        int32_t idleCalls = 0;
        const std::vector<float> reference = render(rate, {1}, false, &idleCalls);
        ASSERT_GT(idleCalls, 10000) << "the chorus never bypassed at " << rate;
        for (bool wide : {false, true})
            for (const std::vector<int32_t>& sizes : splits) {
                const std::vector<float> split = render(rate, sizes, wide, nullptr);
                ASSERT_EQ(std::memcmp(split.data(), reference.data(), reference.size() * sizeof(float)), 0)
                    << "rate " << rate << ", first size " << sizes[0] << (wide ? ", side by side" : "");
            }
    }
}

// The sides are mirror images of each other: with their settings and inputs swapped, the
// outputs swap, sample for sample, however different the two sides' sweeps are.
TEST(StereoChorus, SwappingTheSidesSettingsAndInputsSwapsTheOutputs) {
    constexpr int32_t kFrames = 20000;
    const float left[3] = {0.9f, 0.2f, 0.4f}, right[3] = {0.3f, 0.8f, 0.1f};  // depth, speed, feedback
    std::vector<float> a(kFrames), b(kFrames);
    for (int32_t n = 0; n < kFrames; ++n) a[n] = input(n), b[n] = input(3 * n + 7) * 0.5f;
    auto render = [&](const float* l, const float* r, const std::vector<float>& inL, const std::vector<float>& inR,
                      bool wide) {
        StereoChorus chorus;
        chorus.setWide(wide);
        chorus.setParameter(0, 0.8f);
        chorus.setParameter(7, 0.6f);
        for (int i = 0; i < 3; ++i) chorus.setParameter(1 + i, l[i]), chorus.setParameter(4 + i, r[i]);
        std::vector<float> out(2 * kFrames, 0.0f);
        chorus.addTo(inL.data(), inR.data(), out.data(), out.data() + kFrames, kFrames);
        return out;
    };
    for (bool wide : {false, true}) {
        const std::vector<float> straight = render(left, right, a, b, wide);
        const std::vector<float> swapped = render(right, left, b, a, wide);
        ASSERT_EQ(std::memcmp(straight.data(), swapped.data() + kFrames, kFrames * sizeof(float)), 0) << wide;
        ASSERT_EQ(std::memcmp(straight.data() + kFrames, swapped.data(), kFrames * sizeof(float)), 0) << wide;
    }
}

}  // namespace
