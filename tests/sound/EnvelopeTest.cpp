/*
 * Steps an envelope sample by sample and checks the levels, stage changes and stage lengths that
 * result. A test passes its settings to setup, calls start, then either steps by hand or collects
 * levels until the envelope is off, so that a stage's length becomes a count of levels. Attack,
 * decay and release are in milliseconds but hold is in samples; at the default 44100 Hz one
 * millisecond is 44.1 samples.
 */
#include "sound/Envelope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TestEnvelope : Envelope {
    explicit TestEnvelope(int rate = 44100) { sampleRate = rate; }
    // Levels of every step until off (at most limit steps).
    std::vector<float> run(int limit = 1000000) {
        // Call start first; the limit ends the loop if a stage never finishes.
        std::vector<float> levels;
        while (!isOff() && static_cast<int>(levels.size()) < limit) levels.push_back(step(1.0f));
        return levels;
    }
};

TEST(Envelope, AttackZeroJumpsToFullLevelAndDecays) {
    TestEnvelope env;
    env.setup(0.0f, 10.0f, 100.0f, 0.5f, 10.0f);
    env.start();
    EXPECT_FLOAT_EQ(env.step(1.0f), 1.0f);
    EXPECT_EQ(env.getStage(), Envelope::Decay);
}

TEST(Envelope, DecayZeroSetsSustainAtOnce) {
    TestEnvelope env;
    env.setup(0.0f, 0.0f, 100.0f, 0.3f, 10.0f);
    env.start();
    EXPECT_FLOAT_EQ(env.step(1.0f), 0.3f);
    EXPECT_EQ(env.getStage(), Envelope::Hold);
}

TEST(Envelope, QuietSustainEndsOneSampleAfterDecay) {
    // A sustain of 0.001 must count as silent just like 0, or the 5000-sample hold would show up
    // in the length.
    for (float sustain : {0.0f, 0.001f}) {
        TestEnvelope env;
        env.setup(0.0f, 1.0f, 5000.0f, sustain, 500.0f);  // hold and release are ignored
        env.start();
        const std::vector<float> levels = env.run();
        // 1 attack-to-decay sample, 44 decay samples, 1 hold, 1 release.
        EXPECT_EQ(levels.size(), 1u + 44u + 1u + 1u) << sustain;
    }
}

TEST(Envelope, ShortReleaseCountsAsHalfAMillisecond) {
    // Half a millisecond is 22.05 samples, hence 22 release steps, even for a negative time.
    for (float releaseMs : {-5.0f, 0.0f, 0.49f}) {
        TestEnvelope env;
        env.setup(0.0f, 0.0f, 0.0f, 1.0f, releaseMs);
        env.start();
        const std::vector<float> levels = env.run();
        // decay-to-hold, hold-to-release, then 22 release samples.
        ASSERT_EQ(levels.size(), 2u + 22u) << releaseMs;
        EXPECT_NEAR(levels.back(), 0.0f, 1e-6f);
    }
}

TEST(Envelope, FastReleaseReachesZeroAfterItsLength) {
    TestEnvelope env;
    env.setup(10.0f, 10.0f, 100000.0f, 0.8f, 1000.0f);
    env.start();
    // Attack and decay take 441 samples each, so 3000 steps end inside the hold. The set release
    // would last 44100 samples; silence after 1000 shows that the length given to fastRelease
    // replaces it.
    for (int i = 0; i < 3000; ++i) env.step(1.0f);
    ASSERT_EQ(env.getStage(), Envelope::Hold);
    env.fastRelease(1000);
    for (int i = 0; i < 1000; ++i) env.step(1.0f);
    EXPECT_NEAR(env.getLevel(), 0.0f, 1e-5f);
    env.step(1.0f);
    EXPECT_TRUE(env.isOff());
}

// The measured stage lengths match the settings within one sample, at two rates.
TEST(Envelope, MeasuredStageTimesMatchSettings) {
    struct Case { int rate; float attackMs, decayMs, sustain, hold, releaseMs; };
    const Case cases[] = {{44100, 10.0f, 20.0f, 0.5f, 300.0f, 50.0f},
                          {44100, 1.0f, 100.0f, 0.25f, 2.0f, 5.0f},
                          {48000, 10.0f, 20.0f, 0.5f, 300.0f, 50.0f},
                          {96000, 3.0f, 7.0f, 0.7f, 1000.0f, 30.0f}};
    for (const Case& c : cases) {
        TestEnvelope env(c.rate);
        // Hold comes before sustain here, the reverse of their order in Case. The first case
        // should give about 441 attack, 882 decay, 300 hold and 2205 release samples.
        env.setup(c.attackMs, c.decayMs, c.hold, c.sustain, c.releaseMs);
        env.start();
        const std::vector<float> levels = env.run();
        const double perMs = c.rate / 1000.0;
        size_t peak = 0;
        while (peak < levels.size() && levels[peak] < 1.0f - 1e-4f) ++peak;
        size_t decayEnd = peak;
        while (decayEnd < levels.size() && levels[decayEnd] > c.sustain + 1e-4f) ++decayEnd;
        size_t releaseStart = decayEnd;
        while (releaseStart < levels.size() && levels[releaseStart] >= c.sustain - 1e-4f) ++releaseStart;
        // Sample counts from the start: attack ends at peak + 1, decay at decayEnd + 1 ...
        EXPECT_NEAR(peak + 1.0, c.attackMs * perMs, 1.0) << c.rate;
        EXPECT_NEAR(decayEnd - peak, c.decayMs * perMs, 1.0) << c.rate;
        EXPECT_NEAR(releaseStart - decayEnd, c.hold, 1.0) << c.rate;
        EXPECT_NEAR(levels.size() - releaseStart, c.releaseMs * perMs, 1.0) << c.rate;
    }
}

TEST(Envelope, StartRestartsFromZeroWhateverTheStage) {
    TestEnvelope env;
    env.setup(1.0f, 1.0f, 100.0f, 0.5f, 10.0f);
    env.start();
    // Attack, decay and hold last about 44 + 44 + 100 samples, so the second start interrupts the
    // release; a first level of 1/44 proves the attack climbs from zero, not from the level
    // reached.
    for (int i = 0; i < 200; ++i) env.step(1.0f);
    env.start();
    EXPECT_EQ(env.getAge(), 0);
    EXPECT_FLOAT_EQ(env.step(1.0f), 1.0f / 44.0f);
    env.switchOff();
    EXPECT_EQ(env.step(1.0f), 0.0f);
    EXPECT_EQ(env.getAge(), 0);
}

}  // namespace
