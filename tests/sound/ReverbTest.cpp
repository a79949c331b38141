#include "sound/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(Reverb, TapLayoutFromRoomSize) {
    auto reverb = std::make_unique<Reverb>();
    reverb->setParameter(2, 1.0f);
    const int32_t sizes[] = {16993, 12406, 10201, 8320, 6879, 3528};
    for (int k = 0; k < Reverb::kTaps; ++k) EXPECT_EQ(reverb->tapSize(k), sizes[k]) << k;
    // Extent 10: distances 5.78, 4.22, 3.47, 2.83, 2.34 and 1.2, all below 9.
    reverb->setParameter(2, 0.0f);
    for (int k = 0; k < Reverb::kTaps; ++k) EXPECT_FLOAT_EQ(reverb->getTapGain(k), 0.8f) << k;
    reverb->setParameter(2, 1.0f);
    EXPECT_FLOAT_EQ(reverb->getTapGain(0), 2.4f / std::sqrt(57.8f));
    EXPECT_FLOAT_EQ(reverb->getTapGain(5), 2.4f / std::sqrt(12.0f));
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
