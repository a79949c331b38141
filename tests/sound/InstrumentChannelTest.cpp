/*
 * Plays notes on an instrument channel and checks the samples and the voice stages that come out.
 * A test schedules notes with note(), and they start only once render() runs, with offsets counted
 * from the beginning of that render. Each render() appends to left and right, so tests that
 * compare a later stretch either clear left first or index past what came before. Expected output
 * comes from a second channel set up as a reference, from worked numbers, or from reading a
 * voice's envelope stage between renders.
 */
#include "sound/InstrumentChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ChannelRig.h"
#include "Signal.h"

namespace {

constexpr int X = InstrumentChannel::kParameterCount;

// A held sine through an open, dry filter, centred, no sweep.
std::vector<float> plainSound() {
    std::vector<float> p = drySound();
    p[0] = 1.0f;   // sin
    p[7] = 0.01f;  // release
    p[15] = 0.5f;  // pan
    return p;
}

// Times 96 this gives 48.1, so float rounding cannot push the result below 48 and select note 47.
const float kPitch48 = 48.1f / 96;

struct Channel : ChannelRig {
    // The default length of 441000 samples gives a hold of about 220500, longer than the tests
    // that use it render. The default sound is a temporary that is gone when this returns, so
    // these tests need noteOn to be finished with the pointer by then.
    void note(int32_t offset, const std::vector<float>& sound = plainSound(), float pitch = kPitch48,
              int32_t length = 441000) {
        channel->noteOn(offset, sound.data(), pitch, length);
    }
    int stage(int v) const { return channel->voice(v).getStage(); }
};

TEST(InstrumentChannel, NoteTable) {
    Channel c;
    EXPECT_FLOAT_EQ(c.channel->noteFrequency(0), 27.5625f);
    // Twelve notes double the frequency: 27.5625 * 2^(48/12) = 441, and note 84 is 2^7 = 128 times
    // note 0, 3528.
    EXPECT_FLOAT_EQ(c.channel->noteFrequency(48), 441.0f);
    EXPECT_FLOAT_EQ(c.channel->noteFrequency(84), 3528.0f);
    EXPECT_NEAR(c.channel->noteFrequency(95), 27.5625 * std::pow(2.0, 95 / 12.0), 0.01);
    for (int n = 1; n < 96; ++n) EXPECT_GT(c.channel->noteFrequency(n), c.channel->noteFrequency(n - 1));
}

TEST(InstrumentChannel, NoteStartsAtItsOffsetSample) {
    Channel reference;
    reference.note(0);
    reference.render(256);
    for (int k : {0, 1, 17, 63, 64, 130}) {
        Channel c;
        c.note(k);
        c.render(256);
        // With k = 17, sample 16 must still be 0 and sample 17 must equal the reference's first
        // sample. Exact equality means the offset may only shift the sound, not change it.
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(c.left[n], n < k ? 0.0f : reference.left[n - k]) << "offset " << k << " sample " << n;
    }
}

TEST(InstrumentChannel, PendingNotesWaitWhileNotesAreNotAccepted) {
    Channel reference;
    reference.note(10);
    reference.render(128);
    Channel c;
    c.note(10);
    c.channel->setAcceptNotes(false);
    c.render(500);
    for (float x : c.left) ASSERT_EQ(x, 0.0f);
    c.channel->setAcceptNotes(true);
    c.left.clear();
    // The 500 samples rendered while waiting must not use up the offset: the note still starts at
    // sample 10 of this render, as in the reference.
    c.render(128);
    EXPECT_EQ(c.left, reference.left);
}

// The sustain lasts half the note length less attack plus decay (in ms), never less
// than nothing; measured by when the channel's voice falls silent.
TEST(InstrumentChannel, HoldIsHalfTheLengthLessAttackAndDecay) {
    // Attack and decay are subtracted as a count of milliseconds from a count of samples: 44100 /
    // 2 - (100 + 200) = 21750. Likewise 1001 / 2 gives 500, while 200 - 300 and a negative length
    // both end at 0.
    struct Case { int32_t length; float attack, decay; int32_t hold; };
    const Case cases[] = {{44100, 0.0f, 0.0f, 22050}, {44100, 0.1f, 0.2f, 21750},
                          {1001, 0.0f, 0.0f, 500},    {400, 0.1f, 0.2f, 0},
                          {-50, 0.0f, 0.0f, 0}};
    for (const Case& cs : cases) {
        Channel c;
        std::vector<float> sound = plainSound();
        sound[4] = cs.attack;
        sound[5] = cs.decay;
        sound[6] = 0.5f;
        c.note(0, sound, kPitch48, cs.length);
        // Samples spent in each stage, measured at 44.1 kHz; a hold of 0 still
        // shows the stage for the one sample that passes through it.
        int inStage[Envelope::Off] = {}, samples = 0;
        // The note is still pending at first, so a sample is rendered before the stage is read.
        // The longest case lasts about 35400 samples; the cap only ends the loop if a voice never
        // reaches Off.
        do {
            c.render(1);
            if (c.stage(0) < Envelope::Off) ++inStage[c.stage(0)];
        } while (c.stage(0) != Envelope::Off && ++samples < 200000);
        const std::string what = std::to_string(cs.length) + " " + std::to_string(cs.attack);
        EXPECT_EQ(inStage[Envelope::Hold], std::max(cs.hold, 1)) << what;
        EXPECT_NEAR(inStage[Envelope::Attack], cs.attack * 44100, 1) << what;
        EXPECT_NEAR(inStage[Envelope::Decay], cs.decay * 44100, 1) << what;
    }
}

TEST(InstrumentChannel, StealsTheOldestVoiceWhen23AreBusy) {
    Channel c;
    // Starting one sample apart gives each voice a different age, so voice 0 is the only right
    // answer when one is stolen.
    for (int k = 0; k < 22; ++k) c.note(k);
    c.render(64);
    c.note(0);  // 22 busy: a free voice, nothing stolen
    c.render(64);
    for (int v = 0; v < 23; ++v) ASSERT_EQ(c.stage(v), Envelope::Hold) << v;

    c.note(0);  // 23 busy: voice 23 plays, the oldest (0) is released over 1000 samples
    c.render(1);
    EXPECT_EQ(c.stage(0), Envelope::Release);
    EXPECT_NE(c.stage(23), Envelope::Off);
    for (int v = 1; v < 23; ++v) EXPECT_EQ(c.stage(v), Envelope::Hold) << v;

    c.note(0);  // all busy: dropped, the oldest is released again
    c.render(1);
    EXPECT_EQ(c.channel->activeVoiceCount(), 24);
    // Even counted afresh from the dropped note, a release of 1000 samples is over after these 1 +
    // 1000.
    c.render(1000);
    EXPECT_EQ(c.stage(0), Envelope::Off);
    for (int v = 1; v < 24; ++v) EXPECT_NE(c.stage(v), Envelope::Off) << v;

    c.render(10);  // its filter output has been quiet for 3 samples
    c.note(0);     // voice 0 is free again
    c.render(1);
    EXPECT_NE(c.stage(0), Envelope::Off);
}

TEST(InstrumentChannel, QuietVoiceIsMutedAfter2000SamplesAndLeavesWhenItsEnvelopeIsOff) {
    Channel c;
    std::vector<float> quiet = plainSound();
    quiet[0] = 0.0002f;
    quiet[14] = 0.0f;  // filtered
    quiet[8] = quiet[9] = 0.0f;  // at the lowest cutoff, 441 Hz falls far below 1e-5
    c.note(0, quiet, kPitch48, 10000);  // hold 5000 samples, release 441
    // Both checks fall inside the hold of 5000, so the voice is already mute but must keep its
    // place. Its envelope ends at about 5441, before the 6000 samples rendered in all.
    c.render(4000);
    EXPECT_NE(c.left[100], 0.0f);
    for (int n = 3000; n < 4000; ++n) ASSERT_EQ(c.left[n], 0.0f) << n;
    EXPECT_EQ(c.channel->activeVoiceCount(), 1);
    c.render(2000);
    EXPECT_EQ(c.channel->activeVoiceCount(), 0);
}

TEST(InstrumentChannel, VoiceWithoutSoundLeavesAfter2000Samples) {
    Channel c;
    std::vector<float> silent = plainSound();
    silent[0] = 0.0001f;  // levels summing to 0.0001 or less play no synthesizer sound
    // This length holds the envelope for 50000 samples, so the voice can only leave because it has
    // no sound.
    c.note(0, silent, kPitch48, 100000);
    c.render(1999);
    EXPECT_EQ(c.channel->activeVoiceCount(), 1);
    c.render(2);
    EXPECT_EQ(c.channel->activeVoiceCount(), 0);
    for (float x : c.left) ASSERT_EQ(x, 0.0f);
}

TEST(InstrumentChannel, PanSplitsTheVoiceBetweenTheSides) {
    Channel c;
    std::vector<float> sound = plainSound();
    sound[15] = 0.8f;
    c.note(0, sound);
    c.render(500);
    // A voice sample of 0.5 gives 0.4 left and 0.1 right, and 0.4 * 0.2 = 0.1 * 0.8. Multiplying
    // crosswise avoids dividing by samples near zero.
    for (int n = 0; n < 500; ++n) ASSERT_NEAR(c.left[n] * 0.2f, c.right[n] * 0.8f, 1e-6f);
}

TEST(InstrumentChannel, ReverbRunsOnlyAboveMix005AndStopsAtOnce) {
    struct Case { float mix; bool runs; };
    for (const Case cs : {Case{0.05f, false}, Case{0.053f, true}, Case{0.5f, true}}) {
        Channel dry, c;
        c.channel->setParameter(37, cs.mix);
        dry.note(0, plainSound(), kPitch48, 2000);
        c.note(0, plainSound(), kPitch48, 2000);
        dry.render(4000);
        c.render(4000);
        EXPECT_EQ(c.left != dry.left, cs.runs) << cs.mix;
    }
    Channel c;
    c.channel->setParameter(37, 0.5f);
    c.note(0, plainSound(), kPitch48, 2000);
    // The note lasts about 1441 samples, so by now only the reverb's tail could sound, and turning
    // the mix to 0 must cut it off.
    c.render(4000);
    c.channel->setParameter(37, 0.0f);
    c.left.clear();
    c.render(64);
    for (float x : c.left) EXPECT_EQ(x, 0.0f);
}

TEST(InstrumentChannel, ResetSilencesVoicesAndForgetsPendingNotes) {
    Channel c;
    c.note(0);
    // Still pending when the reset comes after 64 samples; the 3000 rendered afterwards run well
    // past its start.
    c.note(200);
    c.render(64);
    c.channel->reset();
    c.render(3000);
    for (size_t n = 64; n < c.left.size(); ++n) ASSERT_EQ(c.left[n], 0.0f) << n;
}

TEST(InstrumentChannel, GlobalParametersAnswerWhetherTheyActOnTheWholeChannel) {
    Channel c;
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(c.channel->setParameter(i, 0.5f)) << i;
    EXPECT_FALSE(c.channel->setParameter(16, 0.5f));
    for (int i = 17; i < 31; ++i) EXPECT_TRUE(c.channel->setParameter(i, 0.5f)) << i;
    EXPECT_FALSE(c.channel->setParameter(31, 0.5f));
    for (int i = 32; i < 38; ++i) EXPECT_TRUE(c.channel->setParameter(i, 0.5f)) << i;
}

// Outside values in the sound vector, pitches at or beyond the ends and NaN host
// values neither crash nor leave NaN behind for the notes after them.
TEST(InstrumentChannel, BadNotesAndParametersLeaveNoTrace) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Channel c;
    for (int i = 23; i < 38; ++i) c.channel->setParameter(i, nan);
    // Good values follow the NaNs on the same parameters, so a NaN kept in any running state would
    // still show up in the output below.
    for (int i = 23; i < 38; ++i) c.channel->setParameter(i, 0.6f);
    for (float bad : {nan, inf, -inf, -1.0f, 5.0f}) {
        std::vector<float> sound(X, bad);
        for (float pitch : {1.0f, nan, -3.0f, 7.0f, inf}) c.note(0, sound, pitch, 2000);
        c.render(64);
    }
    c.render(44100);
    c.note(0);
    c.render(2000);
    for (float x : c.left) ASSERT_TRUE(std::isfinite(x));
    for (float x : c.right) ASSERT_TRUE(std::isfinite(x));
    // One sample of a sine can fall on a zero crossing, but two neighbours cannot both be 0 at 100
    // samples a period.
    EXPECT_GT(std::fabs(c.left.back()) + std::fabs(c.left[c.left.size() - 2]), 0.0f);
}

TEST(InstrumentChannel, At48kHzNote48Sounds441Hz) {
    Channel c;
    c.channel->setSampleRate(48000.0f);
    c.note(0);
    c.render(48000);
    // If the oscillator still stepped as at 44.1 kHz, this would measure 441 * 48000 / 44100 = 480
    // Hz.
    EXPECT_NEAR(measure::zeroCrossingFrequency(c.left, 48000.0), 441.0, 0.01);
}

}  // namespace
