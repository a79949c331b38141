// The stretch methods of the voice parts against their one-sample steps: the same
// values bit for bit, whatever the stretch length, and the frame at which a part
// stops sounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/FilterSweep.h"
#include "sound/SampleData.h"
#include "sound/SampleSet.h"
#include "sound/SynthVoice.h"
#include "sound/VoiceFilter.h"
#include "sound/WaveReader.h"

namespace {

// Neither 7 nor 256 divides the frame counts used below, so both also leave a shorter last
// stretch: 3000 frames end with 4 after 428 stretches of 7, and with 184 after 11 stretches of
// 256.
constexpr int kStretches[] = {1, 7, 256};

// Times are in milliseconds except holdSamples, which counts samples. fastReleaseAt is the frame
// before whose sample the fast release is called.
struct EnvelopeCase {
    const char* what;
    float attackMs, decayMs, sustain, holdSamples, releaseMs;
    int fastReleaseAt;  // -1: none
};

// The stolen cases depend on where their frame falls. At 44100 Hz an attack of 20 ms lasts 882
// samples, so frame 300 is inside it; a hold of 30000 outlasts the 3000 frames rendered; and the
// last envelope is over after about 76 samples, long before frame 700.
const EnvelopeCase kEnvelopes[] = {
    {"all stages", 2.0f, 3.0f, 0.6f, 300.0f, 5.0f, -1},
    {"no attack, no decay", 0.0f, 0.0f, 0.5f, 100.0f, 1.0f, -1},
    {"quiet sustain ends after decay", 1.0f, 1.0f, 0.0f, 5000.0f, 500.0f, -1},
    {"full sustain, decay stands still", 1.0f, 4.0f, 1.0f, 50.0f, 2.0f, -1},
    {"no hold", 0.5f, 0.5f, 0.4f, 0.0f, 0.5f, -1},
    {"stolen in the attack", 20.0f, 3.0f, 0.6f, 300.0f, 5.0f, 300},
    {"stolen in the hold", 0.0f, 1.0f, 0.6f, 30000.0f, 5.0f, 700},
    // The fast release wakes the ended envelope without a new start.
    {"stolen after it ended", 0.5f, 0.5f, 0.4f, 10.0f, 0.5f, 700},
};

// The stretch from frame n: `stretch` frames, cut at the end and where an event falls.
int stretchAt(int n, int stretch, int total, int event) {
    // With stretches of 256 and an event at 300, frame 256 answers 44, so that the next stretch
    // starts exactly at 300. There the event is no longer ahead and the full 256 frames come back.
    // An event of -1 is never ahead of n and cuts nothing.
    const int frames = std::min(stretch, total - n);
    return event > n && event < n + frames ? event - n : frames;
}

// Sample index after which the voice was off, as the stretch methods answer it.
int offIndex(const std::vector<bool>& off, int from, int frames) {
    // off[n] is the state after sample n, so the answer counts from the start of the stretch: 0 if
    // the voice was already off, and frames if it still sounds at the end.
    for (int n = from; n < from + frames; ++n)
        if (off[n]) return n - from;
    return frames;
}

// Two voices get the same setup; one is stepped sample by sample as the reference, the other
// renders the same frames in stretches. Both the samples and the reported end must agree.
TEST(StretchRendering, SynthVoiceMatchesItsSamplesThroughEveryEnvelopeStage) {
    for (const EnvelopeCase& c : kEnvelopes)
        for (int stretch : kStretches) {
            SynthVoice one, block;
            for (SynthVoice* voice : {&one, &block}) {
                voice->setFrequency(330.0f);
                voice->setLevels(0.5f, 0.3f, 0.2f, 0.4f);
                voice->setupEnvelope(c.attackMs, c.decayMs, c.sustain, c.holdSamples, c.releaseMs);
                voice->start();
            }
            constexpr int kFrames = 3000;
            // got starts as zeros, so frames after the voice has ended compare equal to its
            // silence whether render writes them or leaves them alone.
            std::vector<float> expected(kFrames), got(kFrames);
            std::vector<bool> off(kFrames);
            for (int n = 0; n < kFrames; ++n) {
                if (n == c.fastReleaseAt) one.fastRelease(1000);
                expected[n] = one.nextSample();
                off[n] = one.isOff();
            }
            for (int n = 0; n < kFrames;) {
                // Stealing happens between stretches, so the case's frame starts one.
                const int frames = stretchAt(n, stretch, kFrames, c.fastReleaseAt);
                if (n == c.fastReleaseAt) block.fastRelease(1000);
                ASSERT_EQ(block.render(got.data() + n, frames), offIndex(off, n, frames)) << c.what << " at " << n;
                n += frames;
            }
            for (int n = 0; n < kFrames; ++n)
                ASSERT_EQ(got[n], expected[n]) << c.what << ", stretch " << stretch << ", frame " << n;
        }
}

// Despite the name, this is a sine on the left and a slower cosine on the right, so the two sides
// differ from the first frame on. The caller owns the data and must keep it alive while a
// SampleSet holds the raw pointer.
std::unique_ptr<const SampleData> ramp(int frames) {
    StereoFrames stereo;
    for (int n = 0; n < frames; ++n) {
        stereo.left.push_back(std::sin(0.05f * n) * 0.5f);
        stereo.right.push_back(std::cos(0.03f * n) * 0.5f);
    }
    return SampleData::fromFrames(stereo);
}

TEST(StretchRendering, SampleSetMatchesItsValuesWhilePlayingFadingAndAfterTheEnd) {
    const std::unique_ptr<const SampleData> data = ramp(900);
    struct Case {
        const char* what;
        float pitch;
        int fadeAt, fadeLength;  // fadeAt -1: no fade
    };
    // The fade of 100 frames from frame 200 is over well before the 900 frames of data are, so
    // there the fade ends the playing. The fade of 5000 outlasts the whole run, so there the data
    // runs out first.
    const Case cases[] = {
        {"plays to its end", 441.0f, -1, 0},
        {"faster, ends sooner", 1000.0f, -1, 0},
        {"fades out when stolen", 300.0f, 200, 100},
        {"fade longer than the sample", 441.0f, 100, 5000},
    };
    for (const Case& c : cases)
        for (int stretch : kStretches) {
            SampleSet one, block;
            for (SampleSet* set : {&one, &block}) {
                set->setData(1, data.get());
                set->setEnabled(1, true);
                set->setGain(1, 0.8f);
                set->choose(0.5f);
                set->start();
                set->setPitch(c.pitch);
            }
            constexpr int kFrames = 2000;
            // addTo has to add to what the buffer holds, so it starts at 0.25 instead of 0:
            // overwriting would show. The expected values are formed by the same float addition,
            // which keeps the comparison exact.
            std::vector<float> expected(kFrames), got(kFrames, 0.25f);
            std::vector<bool> off(kFrames);
            for (int n = 0; n < kFrames; ++n) {
                if (n == c.fadeAt) one.fadeOut(c.fadeLength);
                expected[n] = 0.25f + one.nextValue();
                off[n] = !one.isPlaying();
            }
            for (int n = 0; n < kFrames;) {
                // The fade starts a stretch, as stealing does.
                const int frames = stretchAt(n, stretch, kFrames, c.fadeAt);
                if (n == c.fadeAt) block.fadeOut(c.fadeLength);
                ASSERT_EQ(block.addTo(got.data() + n, frames), offIndex(off, n, frames)) << c.what << " at " << n;
                n += frames;
            }
            for (int n = 0; n < kFrames; ++n)
                ASSERT_EQ(got[n], expected[n]) << c.what << ", stretch " << stretch << ", frame " << n;
        }
}

TEST(StretchRendering, SweptFilterMatchesItsSamplesThroughDeadBandGainRampAndIdle) {
    struct Case {
        const char* what;
        float from, to, time, trigger;
        int silenceFrom;  // input 0 from here on
    };
    // The slow sweep covers 0.05 in 44100 steps, so only about 0.0045 within the 4000 frames. A
    // silenceFrom of 1 << 30 lies beyond the run and means the input never stops, while 500 leaves
    // 3500 silent frames for the filter to ring out and idle.
    const Case cases[] = {
        {"slow sweep, inside the dead band for many samples", 0.2f, 0.25f, 1.0f, 1.0f, 1 << 30},
        {"fast sweep, new coefficients every sample", 0.1f, 0.9f, 0.01f, 1.0f, 1 << 30},
        {"sweep off", 0.5f, 0.9f, 0.1f, 0.0f, 1 << 30},
        {"input stops: idles and clears", 0.3f, 0.6f, 0.05f, 1.0f, 500},
    };
    for (const Case& c : cases)
        for (int stretch : kStretches) {
            FilterSweep sweepOne, sweepBlock;
            VoiceFilter one, block;
            for (VoiceFilter* filter : {&one, &block}) {
                filter->setParameter(2, 0.4f);
                filter->setParameter(3, 0.1f);
            }
            sweepOne.setup(c.from, c.to, c.time, c.trigger);
            sweepBlock.setup(c.from, c.to, c.time, c.trigger);
            constexpr int kFrames = 4000;
            std::vector<float> in(kFrames), expected(kFrames), got(kFrames), cutoffs(kFrames);
            for (int n = 0; n < kFrames; ++n) in[n] = n < c.silenceFrom ? std::sin(0.1f * n) * 0.7f : 0.0f;
            for (int n = 0; n < kFrames; ++n) {
                // A resonance change while sounding ramps the gain over 100 samples.
                if (n == 300) one.setParameter(1, 0.8f);
                // The cutoff moves before the sample is filtered. The stretch form has to keep
                // that pairing: cutoffs[n] applies to in[n], not to the sample after it.
                one.setParameter(0, sweepOne.step());
                expected[n] = one.process(in[n]);
            }
            for (int n = 0; n < kFrames;) {
                const int frames = stretchAt(n, stretch, kFrames, 300);
                if (n == 300) block.setParameter(1, 0.8f);
                sweepBlock.render(cutoffs.data() + n, frames);
                block.process(in.data() + n, cutoffs.data() + n, got.data() + n, frames);
                n += frames;
            }
            for (int n = 0; n < kFrames; ++n)
                ASSERT_EQ(got[n], expected[n]) << c.what << ", stretch " << stretch << ", frame " << n;
            // Equal outputs alone would not show a quiet counter that has drifted, which would
            // make the filter idle at another sample later on.
            EXPECT_EQ(block.getQuietOutputRun(), one.getQuietOutputRun()) << c.what;
        }
}

}  // namespace
