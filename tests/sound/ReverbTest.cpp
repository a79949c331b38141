#include "sound/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

TEST(Reverb, MixLevelLaw) {
    struct Case { float mix, wet, dry, reported; };
    const Case cases[] = {{0.0f, 0.0f, 1.0f, 0.0f},
                          {0.5f, 2.0f / 3, 2.0f / 3, 1.0f / 3},
                          {0.75f, 1.5f / 1.75f, 0.5f / 1.75f, 0.75f / 1.75f},
                          {1.0f, 1.0f, 0.0f, 0.5f}};
    auto reverb = std::make_unique<Reverb>();
    for (const Case& c : cases) {
        reverb->setParameter(5, c.mix);
        EXPECT_FLOAT_EQ(reverb->getWet(), c.wet) << c.mix;
        EXPECT_NEAR(reverb->getDry(), c.dry, 1e-6f) << c.mix;
        EXPECT_FLOAT_EQ(reverb->getParameter(5), c.reported) << c.mix;
    }
    // A fresh reverb takes 0.5 like any other value.
    auto fresh = std::make_unique<Reverb>();
    fresh->setParameter(5, 0.5f);
    EXPECT_FLOAT_EQ(fresh->getWet(), 2.0f / 3);
}

// The early reflections of a unit impulse, heard alone (mix 0 leaves only the dry
// signal, which is over after sample 0): each tap echoes once, its size less one
// sample late, at 0.2 x its gain. Room size 1 lays the taps at distances 57.8, 42.2,
// 34.7, 28.3, 23.4 and 12, each with gain 2.4 / sqrt(distance); room size 0 at
// distances all below 9, each with gain 0.8.
TEST(Reverb, EarlyReflectionsEchoFromTheTapsOfTheRoomSize) {
    struct Echo { int at; float level; };
    struct Case { float roomSize; Echo echoes[Reverb::kTaps]; };
    const Case cases[] = {
        {1.0f, {{16992, 0.0631360f}, {12405, 0.0738899f}, {10200, 0.0814848f},
                {8319, 0.0902294f}, {6878, 0.0992278f}, {3527, 0.1385641f}}},
        {0.0f, {{1698, 0.16f}, {1239, 0.16f}, {1019, 0.16f}, {831, 0.16f}, {686, 0.16f}, {351, 0.16f}}},
    };
    for (const Case& c : cases) {
        auto reverb = std::make_unique<Reverb>();
        const float settings[] = {0.5f, 0.0f, c.roomSize, 1.0f, 1.0f, 0.0f};  // damping 0: no low-pass
        for (int i = 0; i < 6; ++i) reverb->setParameter(i, settings[i]);
        const int frames = 17000;
        std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
        left[0] = 1.0f;
        reverb->process(left.data(), right.data(), left.data(), right.data(), frames, 1);
        EXPECT_EQ(left[0], 1.0f) << c.roomSize;
        for (const Echo& e : c.echoes) {
            EXPECT_NEAR(left[e.at], e.level, 1e-6f) << c.roomSize << " echo at " << e.at;
            EXPECT_EQ(right[e.at], left[e.at]) << c.roomSize << " echo at " << e.at;
        }
        // Nothing before the first echo.
        for (int n = 1; n < c.echoes[5].at; ++n) ASSERT_EQ(left[n], 0.0f) << c.roomSize << " " << n;
    }
}

TEST(Reverb, FeedbackLaw) {
    auto reverb = std::make_unique<Reverb>();
    reverb->setParameter(0, 0.0f);
    EXPECT_FLOAT_EQ(reverb->getCombFeedback(), 0.75f);
    reverb->setParameter(0, 1.0f);
    EXPECT_FLOAT_EQ(reverb->getCombFeedback(), 0.985f);
}

// Seconds until the impulse response's level falls 40 dB below its loudest 10 ms.
double decayTime(float feedback, double rate = 44100.0) {
    auto reverb = std::make_unique<Reverb>();
    reverb->setSampleRate(rate);
    const float settings[] = {feedback, 0.3f, 0.5f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, settings[i]);
    const int frames = static_cast<int>(rate * 8);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    left[0] = right[0] = 1.0f;
    reverb->process(left.data(), right.data(), left.data(), right.data(), frames, 1);
    const int window = static_cast<int>(rate * 0.01);
    std::vector<double> energy;
    for (int start = 0; start + window <= frames; start += window) {
        double e = 0;
        for (int n = start; n < start + window; ++n) e += left[n] * left[n] + right[n] * right[n];
        energy.push_back(e);
    }
    double loudest = 0;
    for (double e : energy) loudest = std::max(loudest, e);
    size_t last = 0;
    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] > loudest * 1e-4) last = i;
    return (last + 1) * 0.01;
}

TEST(Reverb, DecayGrowsWithFeedbackAndKeepsItsTimeAtOtherRates) {
    double previous = 0;
    for (float feedback : {0.0f, 0.3f, 0.6f, 0.9f, 1.0f}) {
        const double t = decayTime(feedback);
        EXPECT_GT(t, previous * 1.1) << feedback;
        previous = t;
        EXPECT_NEAR(decayTime(feedback, 48000.0) / t, 1.0, 0.1) << feedback;
    }
}

TEST(Reverb, SilentInputGivesExactZerosOnceTheTailHasGone) {
    auto reverb = std::make_unique<Reverb>();
    const float settings[] = {0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, settings[i]);
    std::vector<float> left(44100 * 6, 0.0f), right(44100 * 6, 0.0f);
    left[0] = 1.0f;
    reverb->process(left.data(), right.data(), left.data(), right.data(), 44100 * 6, 1);
    std::vector<float> more(1000, 0.0f), moreR(1000, 0.0f);
    reverb->process(more.data(), moreR.data(), more.data(), moreR.data(), 1000, 1);
    for (float x : more) EXPECT_EQ(x, 0.0f);
}

// The host's block size must not change a sample, nor running frames side by side:
// bursts with gaps long enough for the reverb to fall idle, and lone whispers in them,
// run plainly frame by frame and in the sizes hosts use, eight and sixteen lanes wide,
// over interleaved buffers in place (or in two buffers of their own, as the channel has
// them), at three rates.
TEST(Reverb, OutputDoesNotDependOnHowTheFramesAreSplit) {
    constexpr int32_t kFrames = 44100 * 6;
    struct Case {
        double rate;
        float room;
        std::vector<int32_t> sizes;  // repeated until all frames are done
        bool apart = false;          // the sides in two buffers, frames next to each other
    };
    const Case cases[] = {
        {44100.0, 0.3f, {kFrames}}, {44100.0, 0.3f, {64}},          {44100.0, 0.3f, {333, 1, 4096, 127}},
        {44100.0, 0.3f, {333, 1, 4096, 127}, true},
        // Blocks too short for eight frames at a time: a whisper found frame by frame.
        {44100.0, 0.3f, {5}, true},
        {96000.0, 0.3f, {kFrames}}, {96000.0, 0.3f, {129, 2, 700}},
        // The smallest room at the lowest rate: the shortest early tap is shorter than
        // the frames the reverb takes at a time, and as long as some host blocks.
        {8000.0, 0.0f, {kFrames}},  {8000.0, 0.0f, {129, 2, 700}}, {8000.0, 0.0f, {64, 63}},
        {8000.0, 0.0f, {129, 2, 700}, true},
    };
    auto render = [](double rate, float room, const std::vector<int32_t>& sizes, int width, bool apart = false) {
        auto reverb = std::make_unique<Reverb>();
        reverb->setWidth(width);
        reverb->setSampleRate(rate);
        const float settings[] = {0.0f, 0.6f, room, 0.5f, 0.8f, 0.6f};
        for (int i = 0; i < 6; ++i) reverb->setParameter(i, settings[i]);
        std::vector<float> frames(2 * kFrames, 0.0f);
        uint32_t seed = 5;
        for (int32_t n = 0; n < kFrames; ++n) {
            // In the gaps, lone whispers: the first wakes the reverb, the later ones come
            // inside the frames it then takes at a time and start its quiet count over.
            const int32_t gap = n % 88200 - 30000;
            if (gap == 20000 || gap == 20100 || gap == 20333) frames[2 * n] = 1e-7f;
            if (gap >= 0) continue;
            for (int c = 0; c < 2; ++c) {
                seed = seed * 1664525u + 1013904223u;
                frames[2 * n + c] = static_cast<float>(seed >> 8) / 16777216.0f * 0.001f - 0.0005f;
            }
        }
        std::vector<float> left(kFrames), right(kFrames);
        for (int32_t n = 0; n < kFrames; ++n) left[n] = frames[2 * n], right[n] = frames[2 * n + 1];
        for (int32_t done = 0, k = 0; done < kFrames; ++k) {
            const int32_t count = std::min(sizes[k % sizes.size()], kFrames - done);
            float* at = frames.data() + 2 * done;
            if (apart)
                reverb->process(&left[done], &right[done], &left[done], &right[done], count, 1);
            else
                reverb->process(at, at + 1, at, at + 1, count, 2);
            done += count;
        }
        if (apart)
            for (int32_t n = 0; n < kFrames; ++n) frames[2 * n] = left[n], frames[2 * n + 1] = right[n];
        return frames;
    };
    std::vector<float> reference;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (i == 0 || c.rate != cases[i - 1].rate) {
            reference = render(c.rate, c.room, {1}, 1);
            int32_t zeros = 0;
            for (float x : reference) zeros += x == 0.0f;
            ASSERT_GT(zeros, 20000) << "the reverb never fell idle at " << c.rate;
        }
        for (int width : {8, 16}) {
            const std::vector<float> split = render(c.rate, c.room, c.sizes, width, c.apart);
            ASSERT_EQ(std::memcmp(split.data(), reference.data(), reference.size() * sizeof(float)), 0)
                << "rate " << c.rate << ", first size " << c.sizes[0] << (c.apart ? ", sides apart" : "")
                << ", width " << width;
        }
    }
}

// Lines shortened by a lower rate can leave a comb's position past its new end; each
// such comb starts over after one frame. Host blocks of three frames, and of 130 (runs
// of eight with a few left over), on every path.
TEST(Reverb, CombsLeftPastTheirEndsByARateChangeStartOver) {
    constexpr int32_t kFrames = 20000;
    auto render = [](int width, int32_t block) {
        auto reverb = std::make_unique<Reverb>();
        reverb->setWidth(width);
        reverb->setSampleRate(96000.0);
        std::vector<float> left(kFrames), right(kFrames);
        uint32_t seed = 7;
        for (int32_t n = 0; n < kFrames; ++n) {
            seed = seed * 1664525u + 1013904223u;
            left[n] = right[n] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
        std::vector<float> outL(kFrames), outR(kFrames);
        // Past the ends of the longer combs' lines at 44100 Hz, short of the shorter ones'.
        reverb->process(left.data(), right.data(), outL.data(), outR.data(), 3000, 1);
        reverb->setSampleRate(44100.0);
        for (int32_t done = 0; done < kFrames; done += block) {
            const int32_t count = std::min(block, kFrames - done);
            reverb->process(&left[done], &right[done], &outL[done], &outR[done], count, 1);
        }
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    };
    for (int32_t block : {3, 130}) {
        const std::vector<float> plain = render(1, block);
        for (int width : {8, 16}) {
            const std::vector<float> wide = render(width, block);
            EXPECT_EQ(std::memcmp(plain.data(), wide.data(), plain.size() * sizeof(float)), 0)
                << "block " << block << ", width " << width;
        }
    }
}

TEST(Reverb, BadValuesAndInputDoNotStayInTheState) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto reverb = std::make_unique<Reverb>();
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, nan);
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, std::numeric_limits<float>::infinity());
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, -3.0f);
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, 0.7f);
    std::vector<float> left(44100, 0.0f), right(44100, 0.0f);
    for (int n = 0; n < 100; ++n) left[n] = right[n] = std::sin(n * 0.1f);
    reverb->process(left.data(), right.data(), left.data(), right.data(), 44100, 1);
    for (float x : left) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
