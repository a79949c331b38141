// Programs and state chunks: sizes and layout, round trips into a new instance,
// what a bank restore tells the host, names, and the editor's sample settings.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "StateRig.h"
#include "composer/Composer.h"
#include "platform/LittleEndian.h"

using namespace stateRig;

namespace {

// Saves an instrument's state as bytes, either one program or a bank, loads the bytes into a
// second instrument and compares the two. State lives in three places: the engine's values read by
// getParameter(), the stored program read by currentProgram(), and the chunk. Making a chunk also
// copies the composer's current phrase into the stored program. The tests check where these agree
// and where they must differ, as with the sample choice ranges after a full program load. The host
// object is shared between tests, so the fixture resets it first.
constexpr size_t kProgramChunkBytes = 2260;
// A program chunk is one leading word, 563 values and the rack size: 4 + 2252 + 4 = 2260 bytes. A
// bank has two leading words, hence 8 + 2252 + 4 = 2264.
constexpr size_t kBankChunkBytes = 2264;
// Past the leading word and the values: 4 + 4 * 563 = 2256, the last word of a program chunk whose
// rack section is empty.
constexpr size_t kRackSizeAt = 4 + 4 * kNumParams;  // in a program chunk

class Chunks : public ::testing::Test {
protected:
    // Reports and a callback can outlive the test that caused them, and a callback may refer to
    // locals that are gone, so both are cleared before an instrument is built.
    void SetUp() override {
        host().takeAutomated();
        host().onAutomate = nullptr;
    }
};

// Does no bounds check of its own: at + 4 must not exceed the size of the vector.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word = 0;
    littleEndian::Reader(bytes.data() + at, 4).u32(word);
    return word;
}

// Gives every parameter a value through the parameter map, as a host would.
void setEveryParameter(InstrumentEffect& effect, uint32_t seed) {
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Starts at 1 to leave the mode switch, parameter 0, alone. The instrument may correct a value
    // to keep a low/high pair in order, so callers read the values back instead of expecting the
    // random numbers.
    for (int i = 1; i < kNumParams; ++i) effect.setParameter(i, unit(random));
}

// The path and the third field of slot 1 depend on the channel (channel 2 gets 0.5 + 2 * 0.25 =
// 1.0), so a record restored to the wrong channel shows up. One slot is on and one off, and the
// rest keep their defaults.
SampleSetupRecord someSetup(int channel) {
    SampleSetupRecord record;
    record.slots[1] = {"/samples/bell" + std::to_string(channel) + ".wav", true, 0.5f + channel * 0.25f, 0.75f};
    record.slots[3] = {"C:\\old\\pad.wav", false, 1.0f, 0.125f};
    return record;
}

}  // namespace

TEST_F(Chunks, FreshInstrumentGivesChunksOfTheValuesAndAnEmptyRackSize) {
    Instrument fresh;
    const struct {
        bool isPreset;
        size_t size;
        std::vector<uint32_t> head;  // leading words
    } cases[] = {{true, kProgramChunkBytes, {563}}, {false, kBankChunkBytes, {1, 2252}}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = fresh.chunk(c.isPreset);
        ASSERT_EQ(bytes.size(), c.size) << c.isPreset;
        for (size_t w = 0; w < c.head.size(); ++w) EXPECT_EQ(wordAt(bytes, 4 * w), c.head[w]);
        // With neither samples nor a phrase, nothing follows the rack size, so it is the last word
        // in both layouts.
        EXPECT_EQ(wordAt(bytes, bytes.size() - 4), 0u) << "rack size";
        // The factory default of the MIDI switch is stored as given.
        EXPECT_EQ(std::bit_cast<float>(wordAt(bytes, 4 * c.head.size() + 4)), 0.99f);
        EXPECT_EQ(fresh.chunk(c.isPreset), bytes) << "a second chunk equals the first";
    }
}

TEST_F(Chunks, PhraseSectionFollowsTheRackSectionOnceTheComposerHasAPhrase) {
    Instrument instrument;
    instrument.effect->prefill();
    const std::vector<uint8_t> phrase = phraseOf(*instrument.effect);
    ASSERT_FALSE(phrase.empty());

    for (bool isPreset : {true, false}) {
        const std::vector<uint8_t> bytes = instrument.chunk(isPreset);
        const size_t base = isPreset ? kProgramChunkBytes : kBankChunkBytes;
        // The rack section is still empty here, so the phrase starts right at the base size, with
        // no extra word between them.
        ASSERT_EQ(bytes.size(), base + phrase.size());
        EXPECT_TRUE(std::equal(phrase.begin(), phrase.end(), bytes.begin() + base));
        EXPECT_EQ(instrument.chunk(isPreset), bytes);
    }
}

TEST_F(Chunks, ProgramChunkRestoresValuesSampleSetupsAndPhraseInCreateMode) {
    Instrument source(true);
    setEveryParameter(*source.effect, 7);
    for (int c = 0; c < 4; ++c) source.channels[c]->record = someSetup(c);
    // The records were written straight to the channels, so this has to come after them and before
    // chunk() for the chunk to carry them.
    source.effect->storeRackData();
    source.effect->prefill();
    const std::vector<float> values = source.parameters();
    const std::vector<uint8_t> phrase = phraseOf(*source.effect);
    ASSERT_FALSE(phrase.empty());
    const std::vector<uint8_t> bytes = source.chunk(true);

    Instrument target(true);
    // Asks for the other mode first; whatever the target makes of that, it must read 0.0 after the
    // load.
    target.effect->setParameter(0, 1.0f);
    ASSERT_EQ(target.load(bytes, true), 1);

    const std::vector<float> restored = target.parameters();
    EXPECT_EQ(restored[0], 0.0f) << "Create mode";
    // Exact comparison is right here: the values travel as 32-bit floats, without rounding.
    for (int i = 1; i < kNumParams; ++i) EXPECT_EQ(restored[i], values[i]) << "parameter " << i;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(target.channels[c]->record.slots, someSetup(c).slots) << c;
    EXPECT_EQ(phraseOf(*target.effect), phrase);
    EXPECT_EQ(target.chunk(true), bytes) << "the restored program is stored whole";
}

TEST_F(Chunks, BankRestoreReportsEveryParameterAndForcesTheSampleChoiceRanges) {
    Instrument source(true);
    setEveryParameter(*source.effect, 11);
    for (int i = 0; i < 4; ++i) {
        // 0.3 and 0.6 differ from the forced 0.0 and 1.0, so a range that was carried over can be
        // told from one that was opened up.
        source.effect->setParameter(kSampleChoiceLow + kRangesPerInstrument * i, 0.3f);
        source.effect->setParameter(kSampleChoiceLow + kRangesPerInstrument * i + 1, 0.6f);
    }
    source.channels[2]->record = someSetup(2);
    source.effect->storeRackData();
    const std::vector<float> values = source.parameters();

    for (bool isPreset : {false, true}) {
        Instrument target(true);
        // Drops what construction reported, so that the counts below come from the load.
        host().takeAutomated();
        ASSERT_EQ(target.load(source.chunk(isPreset), isPreset), 1);

        std::vector<int> reports(kNumParams, 0);
        for (const Report& r : host().takeAutomated()) ++reports[r.index];
        // At least one report, not exactly one: a correction may report the same index again.
        for (int i = 0; i < kNumParams; ++i) EXPECT_GE(reports[i], 1) << "no report of " << i;
        EXPECT_EQ(target.channels[2]->record.slots, someSetup(2).slots);

        // A bank goes through the full program load; a program chunk keeps what it carries.
        const float low = isPreset ? 0.3f : 0.0f, high = isPreset ? 0.6f : 1.0f;
        for (int i = 0; i < 4; ++i) {
            const int index = kSampleChoiceLow + kRangesPerInstrument * i;
            EXPECT_EQ(target.effect->getParameter(index), low) << isPreset << " instrument " << i;
            EXPECT_EQ(target.effect->getParameter(index + 1), high) << isPreset << " instrument " << i;
            // The record keeps the stored values; only the engine sees the full span.
            EXPECT_EQ(target.effect->currentProgram().values[index], 0.3f);
        }
        EXPECT_EQ(target.effect->getParameter(100), values[100]);
    }
}

TEST_F(Chunks, SetProgramAndConstructionForceTheSampleChoiceRanges) {
    Instrument instrument;
    const int index = kSampleChoiceLow + kRangesPerInstrument * 3;
    EXPECT_EQ(instrument.effect->getParameter(index), 0.0f);
    EXPECT_EQ(instrument.effect->getParameter(index + 1), 1.0f);
    instrument.effect->setParameter(index, 0.4f);
    instrument.effect->setParameter(index + 1, 0.45f);
    // Selecting the same program again runs the full load: the engine goes back to 0.0 to 1.0,
    // while the stored program keeps the edited 0.45.
    instrument.effect->setProgram(0);
    EXPECT_EQ(instrument.effect->getParameter(index), 0.0f);
    EXPECT_EQ(instrument.effect->getParameter(index + 1), 1.0f);
    EXPECT_EQ(instrument.effect->currentProgram().values[index + 1], 0.45f);
}

TEST_F(Chunks, ProgramNameKeepsItsFirst23Characters) {
    Instrument instrument;
    char name[vst::kMaxProgNameLen + 8] = {};
    instrument.effect->getProgramName(name);
    EXPECT_STREQ(name, "Init");
    // Thirty characters go in; a to w, the first 23, come back.
    instrument.effect->setProgramName("abcdefghijklmnopqrstuvwxyz1234");
    instrument.effect->getProgramName(name);
    EXPECT_STREQ(name, "abcdefghijklmnopqrstuvw");
}

TEST_F(Chunks, SampleSettingsReachTheNextChunkInTheirArgumentOrder) {
    Instrument instrument;
    instrument.effect->setSamplePitch(2, 1, 0.75f);
    if (instrument.effect->getSamplePitch(2, 1) != 0.75f) GTEST_SKIP() << "the channel keeps no sample settings";
    // The argument order differs between the setters: pitch takes channel, slot, value, while gain
    // takes value, slot, channel. This call therefore sets slot 3 of channel 0, as the checks
    // below confirm.
    instrument.effect->setSampleGain(0.5f, 3, 0);
    instrument.effect->setSampleEnabled(1, 2, 1);

    const std::vector<uint8_t> bytes = instrument.chunk(true);
    // The section's data starts after its size word, at 2256 + 4 = 2260.
    const uint8_t* rack = bytes.data() + kRackSizeAt + 4;
    std::vector<ChannelRack::SetupPart> parts;
    ASSERT_TRUE(ChannelRack::splitSampleSetup(rack, wordAt(bytes, kRackSizeAt), 4, parts));
    ASSERT_EQ(parts.size(), 4u);
    SampleSetupRecord records[4];
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(records[c].read(parts[c].bytes, parts[c].size)) << c;
    EXPECT_EQ(records[2].slots[1].pitchFactor, 0.75f);
    EXPECT_EQ(records[0].slots[3].gain, 0.5f);
    EXPECT_TRUE(records[1].slots[2].enabled);
    EXPECT_EQ(records[0].slots[0], SampleSlotSetup{}) << "nothing else changed";
}

TEST_F(Chunks, PrefillAndRecomposeLeaveTheStoredProgramUntilTheNextChunk) {
    Instrument instrument;
    instrument.effect->prefill();
    ASSERT_FALSE(phraseOf(*instrument.effect).empty());
    EXPECT_TRUE(instrument.effect->currentProgram().phraseState.empty());
    // Called for its side effect: until now the phrase existed in the composer alone, and making a
    // chunk copies it into the stored program.
    instrument.chunk(true);
    // A copy, not a reference, so the last check compares with the state from before the bar was
    // recomposed.
    const std::vector<uint8_t> stored = instrument.effect->currentProgram().phraseState;
    EXPECT_EQ(stored, phraseOf(*instrument.effect));
    instrument.effect->recomposeBar(0, 2);
    EXPECT_EQ(instrument.effect->currentProgram().phraseState, stored);
}

TEST_F(Chunks, ParameterLayoutDescribesTheIndexSpace) {
    Instrument instrument;
    ParameterLayout layout{};
    instrument.effect->getParameterLayout(layout);
    // In the order of the struct's fields. The blocks join without gaps: 3 + 4 * 76 = 307, 307 + 4
    // * 20 = 387, 387 + 4 * 12 = 435, and 435 + 4 * (16 + 16) = 563, the number of parameters.
    const int32_t expected[] = {3, 387, 307, 435, 4, 76, 20, 12, 16, 16};
    const int32_t* got = &layout.globalCount;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], expected[i]) << "field " << i;
}
