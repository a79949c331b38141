// The live rules: placement, durations, pitch, sound, echo, timing guards.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "ComposerRig.h"

using namespace rig;

// The key is taken modulo 12 and a result above 6 drops an octave: 67 gives 7 and so -5, while 66
// stays at 6. Negative keys follow the same rule, so -7 becomes 5 and -6 becomes 6, which leaves
// one answer per pitch class.
TEST(Transpose, FoldsIntoMinusFiveToSix) {
    const struct {
        int key, folded;
    } cases[] = {{60, 0}, {66, 6}, {67, -5}, {-7, 5}, {0, 0}, {6, 6}, {-5, -5}, {-6, 6}, {127, 7 - 12}};
    ComposerRig r;
    for (const auto& c : cases) {
        r.composer->setTranspose(c.key);
        EXPECT_EQ(r.composer->transpose(), c.folded) << "key " << c.key;
    }
}

// Only one slot weighted (1.0): the start rule's answer shows which slot it tried first and its lead.
TEST(StartRule, SlotSnapAndLead) {
    // Answers are counted in samples from the given position: from 15 * 6000 + 10 = 90010 the next
    // bar's slot 0 is 5990 away.
    const struct {
        double posInBar;
        int weightedSlot;
        double expected;
    } cases[] = {
        {0.0, 0, 0.0},                          // block start on a slot: no lead
        {0.0, 2, 2 * kSlot},
        {kSlot + 1.0, 3, kSlot + (kSlot - 1.0)},  // one sample past slot 1: slot 2 first, lead 5999
        {kSlot + 1.0, 2, kSlot - 1.0},
        {3 * kSlot - 0.01, 4, 0.01},   // within 1/16 sample of slot 3: counts as slot 3, next slot 4
        {3 * kSlot - 0.1, 4, kSlot + 0.1},  // not close enough: slot 3 first (weight 0), then 4
        {15 * kSlot + 10.0, 0, kSlot - 10.0},  // wraps into the next bar's slot 0
    };
    for (const auto& c : cases) {
        ComposerRig r;
        r.barWeights(0, 0.0f);
        r.barWeight(0, c.weightedSlot, 1.0f);
        EXPECT_NEAR(r.start(c.posInBar), c.expected, 1e-3) << "pos " << c.posInBar << " slot " << c.weightedSlot;
    }
}

TEST(StartRule, WeightHalfAtSlotZeroStartsAtBlockStart) {
    ComposerRig r;
    r.barWeights(0, 0.0f);
    r.barWeight(0, 0, 0.5f);
    for (int k = 0; k < 200; ++k) {
        // restart makes each round go through the start rule again instead of the continuation
        // rule. A weight of 0.5 means probability 2 * 0.5 = 1, so not one round may miss.
        r.composer->restart();
        EXPECT_EQ(r.start(0.0), 0.0f);
    }
}

// P(first note on the first slot tried) = min(1, 2w); 40000 trials: sd <= 0.0025.
TEST(StartRule, SlotWeightStartsWithProbabilityTwiceTheWeight) {
    for (const float w : {0.05f, 0.2f, 0.35f, 0.5f, 0.8f}) {
        ComposerRig r(777);
        r.barWeights(0, 0.0f);
        r.barWeight(0, 5, w);
        int hits = 0;
        const int trials = 40000;
        for (int k = 0; k < trials; ++k) {
            r.composer->restart();
            // The position is exactly on slot 5, so a hit is a lead of 0, while a miss has to go
            // on to later slots and gives a larger answer.
            if (r.start(5 * kSlot) == 0.0f) ++hits;
        }
        EXPECT_NEAR(hits / double(trials), std::min(1.0, 2.0 * w), 0.012) << "w " << w;
    }
}

// With nothing weighted the answer is one bar's length, whatever the position. Such an answer does
// not count as a first note, so once slot 0 weighs 1 the next call can start right there.
TEST(StartRule, AllZeroWeightsGiveUpAfterABarAndTryAgain) {
    ComposerRig r;
    r.barWeights(0, 0.0f);
    EXPECT_EQ(r.start(1234.0), float(kBar));
    EXPECT_EQ(r.start(1234.0), float(kBar));  // still the start rule
    r.barWeight(0, 0, 1.0f);
    EXPECT_NEAR(r.start(0.0), 0.0, 1e-6);
}

// After rhythmBlockChanged with all bar weights 0, a bar's first slot weighs 0.5.
TEST(StartRule, ZeroBarWeightsAfterRewriteStartOnTheBar) {
    ComposerRig r;
    r.barWeights(0, 0.0f);
    r.composer->rhythmBlockChanged(0);
    for (int k = 0; k < 100; ++k) {
        r.composer->restart();
        // From slot 7 to the next bar's slot 0 it is 16 - 7 = 9 slots, and the weight of 0.5 makes
        // that start certain.
        EXPECT_NEAR(r.start(7 * kSlot), 9 * kSlot, 1e-3);
    }
}

// Weights of 1 cut a sounding note at the next slot, 6000 samples on, and wasInterrupted reports
// it. A note of 1/32 bar lasts 3000 samples and is over before that slot, so the next one follows
// at its end without a cut.
TEST(ContinuationRule, BarWeightsOneCutEveryNoteAfterOneSlot) {
    const struct {
        float duration;
        double expected;
        bool interrupted;
    } cases[] = {
        {1.0f, kSlot, true},       {0.25f, kSlot, true},         {0.0625f, kSlot, true},
        {2.0f / 3.0f, kSlot, true}, {0.03125f, 0.03125 * kBar, false},  // shorter than a slot: follows at its end
    };
    for (const auto& c : cases) {
        ComposerRig r;
        r.barWeights(0, 1.0f);
        r.placeFirstNote();
        const float previousStart = 3 * kSlot;
        EXPECT_NEAR(r.start(0.0, previousStart, c.duration), previousStart + c.expected, 1e-2)
            << "duration " << c.duration;
        EXPECT_EQ(r.composer->wasInterrupted(), c.interrupted);
    }
}

// Previous note of 1/4 bar at slot 3: slots 4..7 may cut it (weights below 0.5 never
// do), slot 7 ends it with probability 2w. Slot 8 weighs differently so an off-by-one shows.
TEST(ContinuationRule, EndSlotWeightDecidesBetweenEndAndRest) {
    // The note runs from 3 * 6000 = 18000 to 42000, which is slot 7, so the next one starts there
    // with probability 2 * 0.2 = 0.4. Reading slot 6 or 8 instead would give 2 * 0.45 = 0.9.
    ComposerRig r(99);
    r.barWeights(0, 0.45f);
    r.barWeight(0, 7, 0.2f);
    r.placeFirstNote();
    const float previousStart = 3 * kSlot;
    const float end = previousStart + 0.25f * float(kBar);
    int ends = 0;
    const int trials = 40000;
    for (int k = 0; k < trials; ++k) {
        const float t = r.start(0.0, previousStart, 0.25f);
        ASSERT_FALSE(r.composer->wasInterrupted());
        // When the end slot declines, a rest is added, so the answer may lie after the end but not
        // before it.
        ASSERT_GE(t, end);
        if (t == end) ++ends;
    }
    EXPECT_NEAR(ends / double(trials), 0.4, 0.012);
}

// 2/3 bar then a rest of 1/4: the end slot is s0 + floor(16 * 0.9167) = 14, not 15.
TEST(ContinuationRule, FractionalDurationsAddUpBeforeTheFloor) {
    // 16 * (2/3 + 1/4) = 14.67, so slot 14 decides, and its weight of 0.5 makes the start certain.
    // The note's own end falls in slot 10, whose weight of 0 forces the rest first. The next note
    // then begins at 0.9167 * 96000 = 88000 samples.
    ComposerRig r;
    r.barWeights(0, 0.0f);
    r.barWeight(0, 14, 0.5f);
    r.onlyDuration(0, 6);  // rests of 1/4
    r.placeFirstNote();
    const float t = r.start(0.0, 0.0f, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(t, (2.0f / 3.0f + 0.25f) * float(kBar));
    EXPECT_FALSE(r.composer->wasInterrupted());
}

// No slot can accept a start here, so this pins that the call still returns, with a finite time
// after the note's end at 24000 samples.
TEST(ContinuationRule, EndsEvenWhenEveryWeightIsZero) {
    ComposerRig r;
    r.placeFirstNote();
    r.barWeights(0, 0.0f);  // not rewritten: the bar's first slot gets no 0.5
    const float t = r.start(0.0, 0.0f, 0.25f);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_GT(t, 0.25f * float(kBar));
}

// 0.5 is expected in 2/16 = 0.125 of the draws and each other duration in 1/16 = 0.0625. The fixed
// seed makes the counts repeatable.
TEST(Durations, AllWeightsZeroMakeEveryIndexEquallyLikely) {
    ComposerRig r(4242);
    for (int k = 0; k < 16; ++k) r.rhythmBlocks[0][k] = 0.0f;
    std::map<float, int> counts;
    const int draws = 64000;
    for (int k = 0; k < draws; ++k) ++counts[r.composer->noteDuration(0)];
    ASSERT_EQ(counts.size(), 15u);  // 0.5 appears at indices 3 and 5
    for (const auto& [duration, n] : counts) {
        const double expected = (duration == 0.5f ? 2.0 : 1.0) / 16.0;
        EXPECT_NEAR(n / double(draws), expected, 0.005) << "duration " << duration;
    }
}

TEST(Durations, RhythmBlockRewriteKeepsSixteenthsAndThirtySeconds) {
    ComposerRig r;
    for (int k = 0; k < 16; ++k) r.rhythmBlocks[1][k] = 0.1f * (k % 7);
    r.rhythmBlocks[1][3] = 0.7f;
    r.barWeight(1, 0, 0.3f);
    r.barWeight(1, 5, 0.7f);
    r.composer->rhythmBlockChanged(1);
    for (int k = 0; k < 16; ++k) {
        const float expected = (k == 12 || k == 13) ? 0.1f * (k % 7) : 0.0f;
        EXPECT_EQ(r.rhythmBlocks[1][k], expected) << k;
        EXPECT_EQ(r.rhythmBlocks[1][16 + k], 0.3f) << k;
    }
}

// The 96 pitch indices make 8 octaves with one C in each, and the full range gives each of them
// the same share of 1/8.
TEST(Pitch, OnlyCWeightedGivesPitchClassCInEveryOctave) {
    ComposerRig r(5);
    r.onlyPitchClass(0, 0);
    std::map<int, int> counts;
    const int draws = 40000;
    for (int k = 0; k < draws; ++k) ++counts[pitchIndex(r.composer->notePitch(0))];
    ASSERT_EQ(counts.size(), 8u);
    for (const auto& [index, n] : counts) {
        EXPECT_EQ(index % 12, 3) << index;  // index 0 is A, so C sits at 3, 15, ...
        EXPECT_NEAR(n / double(draws), 1.0 / 8.0, 0.01) << index;
    }
}

TEST(Pitch, DefaultRangeBandSelectsFourOctavesWithTheirShares) {
    ComposerRig r(31337);
    r.onlyPitchClass(0, 0);
    r.range(0, 0.28f, 0.64f);
    std::map<int, int> counts;
    const int draws = 100000;
    for (int k = 0; k < draws; ++k) ++counts[pitchIndex(r.composer->notePitch(0))];
    const std::map<int, double> shares = {{27, 0.095 / 0.36}, {39, 0.125 / 0.36}, {51, 0.125 / 0.36}, {63, 0.015 / 0.36}};
    // Checked before the loop, because counts[index] would add a missing index with a count of 0.
    ASSERT_EQ(counts.size(), shares.size());
    for (const auto& [index, share] : shares) EXPECT_NEAR(counts[index] / double(draws), share, 0.006) << index;
}

// A pitch pushed off either end of the 96 moves back by an octave, which keeps its pitch class: 2
// - 5 = -3 becomes 9, and 93 + 6 = 99 becomes 87. Equal range limits pin the octave, so a single
// draw is enough.
TEST(Pitch, TranspositionFoldsAtBothEnds) {
    const struct {
        int pitchClass;
        float lo, hi;
        int key;
        int expected;
    } cases[] = {
        {11, 0.0f, 0.0f, -5, 9},    // index 2 - 5 + 12
        {6, 0.99f, 0.99f, 6, 87},   // index 93 + 6 - 12
        {6, 0.99f, 0.99f, 0, 93},
        {0, 0.3f, 0.3f, 3, 30},     // index 27 + 3
        {11, 0.0f, 0.0f, 0, 2},
    };
    for (const auto& c : cases) {
        ComposerRig r;
        r.onlyPitchClass(0, c.pitchClass);
        r.range(0, c.lo, c.hi);
        r.composer->setTranspose(c.key);
        const float p = r.composer->notePitch(0);
        EXPECT_EQ(pitchIndex(p), c.expected) << "class " << c.pitchClass << " key " << c.key;
        EXPECT_FLOAT_EQ(p, (c.expected + 0.1f) / 96.0f);
    }
}

// The echo sets in at the eleventh pitch and copies the one two places back. Had it run from the
// start, the first ten pitches would hold only two values, which the last check rules out.
TEST(Pitch, EchoWithLagTwoRepeatsTheLastTwoPitches) {
    ComposerRig r(8);
    const float probability = 1.0f, lagLimit = 0.0f;
    r.composer->setComposerParameter(0, 10 - 2, probability);
    r.composer->setComposerParameter(0, 12 - 2, lagLimit);
    std::vector<float> pitches;
    for (int k = 0; k < 14; ++k) pitches.push_back(r.composer->notePitch(0));
    EXPECT_EQ(pitches[10], pitches[8]);
    EXPECT_EQ(pitches[11], pitches[9]);
    EXPECT_EQ(pitches[12], pitches[10]);  // the echo runs on: lag 2 again
    EXPECT_EQ(pitches[13], pitches[11]);
    EXPECT_GT(std::set<float>(pitches.begin(), pitches.begin() + 10).size(), 5u);
}

// With the echo certain, a lag limit of 50 must still lead to entries the history holds; a read
// elsewhere could show as a pitch outside [0, 1).
TEST(Pitch, EchoLagLimitFromAHostStaysInsideTheHistory) {
    ComposerRig r(8);
    r.composer->setComposerParameter(0, 8, 1.0f);
    r.composer->setComposerParameter(0, 10, 50.0f);
    for (int k = 0; k < 200; ++k) {
        const float p = r.composer->notePitch(0);
        ASSERT_GE(p, 0.0f);
        ASSERT_LT(p, 1.0f);
    }
}

TEST(Sound, ValuesLieInsideEachParametersRange) {
    ComposerRig r(3);
    // Every third parameter gets equal limits and must come back exactly. The others get a width
    // of 0.02, with the upper limit excluded.
    for (int j = 0; j < kX; ++j) r.sound(0, j, j / 40.0f, j / 40.0f + (j % 3 == 0 ? 0.0f : 0.02f));
    for (int k = 0; k < 2000; ++k) {
        const float* v = r.composer->noteSound(0);
        for (int j = 0; j < kX; ++j) {
            const float lo = j / 40.0f;
            if (j % 3 == 0) {
                ASSERT_EQ(v[j], lo) << j;
            } else {
                ASSERT_GE(v[j], lo) << j;
                ASSERT_LT(v[j], lo + 0.02f) << j;
            }
        }
    }
}

// Weight 1 on slot 0 and whole-bar durations give one note per bar, so calls and notes must be
// equally many. With instrument 2, a number stuck at 0 would show.
TEST(Editor, NotifiedWithTheInstrumentAtEveryBarCrossing) {
    ComposerRig r;
    RecordingBarListener editor;
    r.composer->setPhraseBarListener(&editor);
    r.barWeights(2, 0.0f);
    r.barWeight(2, 0, 1.0f);
    r.onlyDuration(2, 0);  // whole bars
    const auto notes = r.play(2, 4);
    ASSERT_GE(notes.size(), 4u);
    ASSERT_EQ(editor.calls.size(), notes.size());
    for (const auto& call : editor.calls) {
        EXPECT_EQ(call.instrument, 2);
        EXPECT_EQ(call.phraseBar, 0);
    }
}

TEST(Stream, SameSeedSameNotesOtherInstancesDiffer) {
    ComposerRig a(2024), b(2024);
    const auto first = a.play(1, 8), second = b.play(1, 8);
    // Enough notes that the equality below cannot hold just because both lists are empty.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
    // The player's reseed at the transport's first start keeps a set seed's stream.
    ComposerRig reseeded(2024);
    reseeded.composer->reseed();
    EXPECT_EQ(reseeded.play(1, 8), first);

    ComposerRig c(0, false), d(0, false);
    EXPECT_NE(c.play(1, 8), d.play(1, 8));
}

// Each bad record must give -1, leave samplesPerBar as it was and use up no random draw. A tempo
// of 1e-300 is positive and finite, but its bar of 4 * 60 / 1e-300 * 48000, about 1.2e307 samples,
// does not fit a float.
TEST(BadInput, UnusableTimeRecordComposesNothing) {
    const struct {
        double tempo, sampleRate;
        int numerator;
    } cases[] = {{0.0, 48000.0, 4},   {-120.0, 48000.0, 4}, {120.0, 48000.0, 0}, {120.0, 0.0, 4},
                 {NAN, 48000.0, 4},   {INFINITY, 48000.0, 4}, {120.0, NAN, 4},   {1e-300, 48000.0, 4},
                 {120.0, 48000.0, -3}};
    for (const auto& c : cases) {
        ComposerRig r(1), reference(1);
        r.time.tempo = c.tempo;
        r.time.sampleRate = c.sampleRate;
        r.time.timeSigNumerator = c.numerator;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.start(100.0), -1.0f) << c.tempo << " " << c.numerator;
        EXPECT_EQ(r.composer->samplesPerBar(), reference.composer->samplesPerBar());
        // No draw was taken: the stream continues as if the calls had not happened.
        r.time = reference.time;
        EXPECT_EQ(r.play(0, 2), reference.play(0, 2));
    }
}

TEST(BadInput, WeightsAndRangesOutsideUnitIntervalStayInsideTheTables) {
    ComposerRig r(17);
    for (int i = 0; i < kInstruments; ++i) {
        // The index shifts with the instrument, so the same entry meets different values: the
        // first rhythm weight is NaN, -3, 7.5 and infinity for the four instruments.
        const float odd[] = {NAN, -3.0f, 7.5f, INFINITY, -INFINITY, 1e30f, -0.0f, 2.0f};
        for (int k = 0; k < 32; ++k) r.rhythmBlocks[i][k] = odd[(k + i) % 8];
        for (int k = 0; k < 12; ++k) r.scaleBlocks[i][k] = odd[(k + 3 * i) % 8];
        r.range(i, odd[i], odd[i + 3]);
        for (int k = 0; k < 20; ++k) r.composerBlock(i)[k] = odd[(k + i) % 8];
        for (int k = 2; k < 14; ++k) r.composer->setComposerParameter(i, k - 2, odd[k % 8]);
    }
    for (int i = 0; i < kInstruments; ++i) {
        // Weights such as NaN must not steer a lookup past its table. In the notes this shows as a
        // pitch within [0, 1) and a duration above 0 and at most one bar.
        const auto notes = r.play(i, 4);
        for (const auto& n : notes) {
            ASSERT_GE(n.pitch, 0.0f);
            ASSERT_LT(n.pitch, 1.0f);
            ASSERT_GT(n.duration, 0.0f);
            ASSERT_LE(n.duration, 1.0f);
        }
    }
}
