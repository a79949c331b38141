/*
 * Drives a SampleSet the way a voice does: slots get data, settings and an enabled flag, a note
 * start picks one slot, and each nextValue() call gives one output sample. The helpers build data
 * in memory, so no files are involved. The tests follow a note from slot choice through pitch, end
 * of data and fade-out to the replacement of its data. After a note ends, nextValue() gives zero
 * until the next start().
 */
#include "sound/SampleSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sound/WaveReader.h"

namespace {

// At 44100 Hz and pitch factor 1, 441 Hz reads one source frame per output sample and 882 Hz reads
// two.
constexpr float kNote48 = 441.0f;
constexpr float kNote60 = 882.0f;

// Mono data whose values are exactly `values` (the right channel is silent).
std::unique_ptr<const SampleData> monoData(const std::vector<float>& values) {
    return SampleData::fromFrames({values, std::vector<float>(values.size(), 0.0f)});
}

void fill(SampleSet& set, int slot, const SampleData* data) {
    // The set gets a bare pointer and the caller keeps the ownership, so the data must live as
    // long as the set may read it.
    set.setData(slot, data);
    set.setEnabled(slot, true);
}

// What the channel does at a note's start.
void startNote(SampleSet& set, float choice, float frequency) {
    set.choose(choice);
    set.start();
    set.setPitch(frequency);
}

std::vector<float> rampValues(size_t count) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<float>(i) / 1024.0f;
    return values;
}

// Four slots, slot k holding a constant (k + 1) / 10, all slots enabled unless told.
struct FourSlots {
    // Declared before the set, so the data is destroyed after the set that points to it.
    std::unique_ptr<const SampleData> data[SampleSet::kSlotCount];
    SampleSet set;

    FourSlots() {
        for (int k = 0; k < SampleSet::kSlotCount; ++k) {
            data[k] = monoData(std::vector<float>(100, (k + 1) / 10.0f));
            fill(set, k, data[k].get());
        }
    }
    // The slot a note with this choice value plays, -1 for none.
    int play(float choice) {
        startNote(set, choice, kNote48);
        const float value = set.nextValue();
        // Undoes the constants: slot 2 holds 0.3, which rounds to 3 and gives 2. Zero is free to
        // mean silence because the lowest slot holds 0.1.
        return value == 0.0f ? -1 : static_cast<int>(std::lround(value * 10.0f)) - 1;
    }
};

TEST(SampleSet, ChoosesAmongAvailableSlots) {
    FourSlots slots;
    slots.set.setEnabled(0, false);
    slots.set.setEnabled(2, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The choice is spread over the available slots alone, here 1 and 3: 0.49 × 2 = 0.98 takes the
    // first, 0.5 × 2 = 1 the second. Choices of 1 and above stay on the last slot; negative ones
    // and NaN fall to the first.
    const struct {
        float choice;
        int slot;
    } cases[] = {{0.0f, 1}, {0.49f, 1}, {0.5f, 3}, {0.7f, 3}, {1.0f, 3}, {2.0f, 3}, {-1.0f, 1},
                 {nan, 1}};
    for (const auto& c : cases) EXPECT_EQ(slots.play(c.choice), c.slot) << c.choice;

    // Enabled without data is not available either.
    FourSlots fewer;
    fewer.set.setEnabled(0, false);
    fewer.set.setData(3, nullptr);
    // Slots 1 and 2 are left, and 1.0 takes the last of them.
    EXPECT_EQ(fewer.play(1.0f), 2);
    fewer.set.setEnabled(1, false);
    fewer.set.setEnabled(2, false);
    EXPECT_EQ(fewer.play(0.5f), -1);
    EXPECT_EQ(fewer.set.age(), 0);
}

TEST(SampleSet, PlaysAtTheNotesSpeed) {
    const auto data = monoData(rampValues(1000));
    struct Case {
        float frequency, pitchFactor, rate;
        // The step is frequency / 441 × factor × 44100 / rate. For 882 Hz at a rate of 22050 that
        // is 2 × 2 = 4. The ramp shows the position read: output n must be n × step / 1024,
        // between frames too.
        double step;  // frames per output sample
    } cases[] = {
        {kNote48, 1.0f, 44100.0f, 1.0},     {kNote60, 1.0f, 44100.0f, 2.0},
        {kNote60, 0.5f, 44100.0f, 1.0},     {kNote48, 0.75f, 44100.0f, 0.75},
        {kNote48, 1.0f, 48000.0f, 0.91875}, {kNote60, 1.0f, 22050.0f, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, factor " << c.pitchFactor
                                        << ", rate " << c.rate);
        SampleSet set;
        fill(set, 2, data.get());
        set.setPitchFactor(2, c.pitchFactor);
        set.setSampleRate(c.rate);
        startNote(set, 0.0f, c.frequency);
        for (int n = 0; n < 100; ++n)
            ASSERT_NEAR(set.nextValue(), n * c.step / 1024.0, 1e-4) << n;
        // The age counts output samples, so it is 100 at every speed.
        EXPECT_EQ(set.age(), 100);
    }
}

TEST(SampleSet, StopsAtTheEndOfItsData) {
    const auto data = monoData(std::vector<float>(11, 0.5f));  // 10 usable frames
    SampleSet set;
    fill(set, 0, data.get());
    set.setGain(0, 0.5f);
    startNote(set, 0.3f, kNote48);
    // Each value is 0.5 times the gain of 0.5. Playing ends with the tenth read itself, not with
    // an eleventh that finds nothing.
    for (int n = 0; n < 10; ++n) {
        EXPECT_TRUE(set.isPlaying());
        EXPECT_EQ(set.nextValue(), 0.25f) << n;
    }
    EXPECT_FALSE(set.isPlaying());
    EXPECT_EQ(set.nextValue(), 0.0f);
    EXPECT_EQ(set.age(), 0);
}

TEST(SampleSet, StrangeStepsEndTheSample) {
    const auto data = monoData(std::vector<float>(1000, 0.5f));
    for (float factor : {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()}) {
        SampleSet set;
        fill(set, 0, data.get());
        set.setPitchFactor(0, factor);
        startNote(set, 0.0f, kNote48);
        // This value is left unchecked; what matters is that the note is over after it.
        set.nextValue();
        EXPECT_FALSE(set.isPlaying()) << factor;
        EXPECT_EQ(set.nextValue(), 0.0f);
    }
}

TEST(SampleSet, FadesOutLinearlyAndStops) {
    const auto data = monoData(std::vector<float>(5000, 0.5f));
    SampleSet set;
    fill(set, 1, data.get());
    startNote(set, 0.0f, kNote48);
    for (int n = 0; n < 10; ++n) set.nextValue();
    // The fade starts at full level and its last sample is 0.5 × 0.001, not zero. The 5000 frames
    // outlast the 10 + 1000 reads, so it is the fade that ends the note and not the data.
    set.fadeOut(1000);
    for (int n = 0; n < 1000; ++n) {
        ASSERT_TRUE(set.isPlaying()) << n;
        ASSERT_NEAR(set.nextValue(), 0.5 * (1.0 - n / 1000.0), 1e-5) << n;
    }
    EXPECT_FALSE(set.isPlaying());
    EXPECT_EQ(set.nextValue(), 0.0f);

    // A new note plays at full level again.
    set.start();
    EXPECT_EQ(set.nextValue(), 0.5f);
}

// The swap the channel makes under its lock: every set gets the new data, the
// old data is freed, and no set reads it again (AddressSanitizer watches).
TEST(SampleSet, ReplacedDataIsNeverReadAgain) {
    auto oldData = monoData(std::vector<float>(4000, 0.25f));
    SampleSet sets[24];
    for (SampleSet& set : sets) {
        fill(set, 0, oldData.get());
        startNote(set, 0.0f, kNote48);
        for (int n = 0; n < 100; ++n) set.nextValue();
    }
    auto newData = monoData(std::vector<float>(500, 0.5f));
    // Setting data stops the note that was reading the old data. This has to reach all the sets
    // before oldData is freed.
    for (SampleSet& set : sets) set.setData(0, newData.get());
    oldData.reset();

    for (SampleSet& set : sets) {
        EXPECT_FALSE(set.isPlaying());
        EXPECT_EQ(set.nextValue(), 0.0f);
        // A plain start() is enough here: the choice made for the earlier note still leads to slot
        // 0.
        set.start();
        EXPECT_EQ(set.nextValue(), 0.5f);
    }
}

}  // namespace
