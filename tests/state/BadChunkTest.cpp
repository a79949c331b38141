// Chunks from projects, files and other machines: a malformed one is refused whole
// and leaves every parameter, sample setup, the stored program and the phrase as
// they were; a well-formed rack section the rack cannot use is ignored and the rest
// applies; values outside 0..1 are pulled in.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "StateRig.h"
#include "platform/LittleEndian.h"
#include "plugin/StateChunk.h"

using namespace stateRig;

namespace {

// Program chunk offsets; a bank chunk has every field one word later.
constexpr size_t kRackSizeAt = 4 + 4 * kNumParams;
// The offsets follow the order of the fields: value count, values, rack size, channel count, size
// of channel 0, its slot count, then the first path. With 563 parameters the rack size is at 2256
// and this word at 2260. Only the first channel's fields have fixed places, because paths vary in
// length.
constexpr size_t kChannelCountAt = kRackSizeAt + 4;
constexpr size_t kChannel0SizeAt = kChannelCountAt + 4;
constexpr size_t kSlotCountAt = kChannel0SizeAt + 4;
constexpr size_t kFirstPathAt = kSlotCountAt + 4;

// Overwrites four bytes in place, lowest byte first, so 0x20000000 becomes 0, 0, 0, 0x20. The
// chunk keeps its length, and at + 3 has to lie inside it.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

// Holds copies of both the live state (parameters, setups, phrase) and the stored program, since a
// refused load could leave one untouched and still change the other.
struct Snapshot {
    std::vector<float> parameters;
    std::vector<float> stored;
    std::vector<uint8_t> rackData, phraseState, phrase;
    std::vector<std::array<SampleSlotSetup, 4>> setups;

    explicit Snapshot(Instrument& instrument)
        : parameters(instrument.parameters()),
          stored(instrument.effect->currentProgram().values),
          rackData(instrument.effect->currentProgram().rackData),
          phraseState(instrument.effect->currentProgram().phraseState),
          phrase(phraseOf(*instrument.effect)) {
        for (SetupChannel* channel : instrument.channels) setups.push_back(channel->record.slots);
    }
    // Compares member by member. A NaN is unequal even to itself, so one that slipped into the
    // values would also count as a change.
    bool operator==(const Snapshot&) const = default;
};

// The source instrument supplies one well-formed program chunk and one bank chunk, which the tests
// then damage; the target is set to different values, so that anything taken over from a damaged
// chunk shows.
class BadChunks : public ::testing::Test {
protected:
    void SetUp() override {
        host().onAutomate = nullptr;
        // A real program with sample setups on every channel and a phrase section.
        for (int c = 0; c < 4; ++c) {
            SampleSetupRecord& record = source.channels[c]->record;
            record.slots[1] = {"/samples/tone" + std::to_string(c) + ".wav", true, 1.5f, 0.5f};
            record.slots[2] = {"D:\\kit\\snare.wav", false, 1.0f, 1.0f};
        }
        source.effect->setParameter(400, 0.25f);
        // The records were edited directly, so they are stored into the program before the chunks
        // are taken. The prefill comes before the check that there is a phrase to save.
        source.effect->storeRackData();
        source.effect->prefill();
        ASSERT_FALSE(phraseOf(*source.effect).empty());
        program = source.chunk(true);
        bank = source.chunk(false);
        uint32_t rackSize = 0;
        littleEndian::Reader(program.data() + kRackSizeAt, 4).u32(rackSize);
        // The rack size counts from the channel count onwards, so what remains behind it is the
        // phrase section. Both kinds of chunk end with that section, and the tests use this length
        // for both.
        phraseBytes = program.size() - kChannelCountAt - rackSize;

        // Unchanged, both load: every refusal below is the fault's doing.
        Instrument check(true);
        ASSERT_EQ(check.load(program, true), 1);
        ASSERT_EQ(check.load(bank, false), 1);

        // The instrument that must stay as it is.
        target.effect->setParameter(400, 0.75f);
        target.channels[0]->record.slots[0].path = "/kept.wav";
        target.effect->storeRackData();
        // Drops the changes reported during this setup, so that expectRefused sees only what the
        // load itself tells the host.
        host().takeAutomated();
    }

    // size can be smaller than the vector, which cuts the chunk short without copying it. The
    // snapshot is taken right before the load, so calls in a row are judged independently.
    void expectRefused(const std::vector<uint8_t>& bytes, bool isPreset, size_t size, const std::string& what) {
        const Snapshot before(target);
        EXPECT_EQ(target.load(bytes, isPreset, size), 0) << what;
        EXPECT_TRUE(Snapshot(target) == before) << what << ": state changed";
        EXPECT_TRUE(host().takeAutomated().empty()) << what << ": host was told of changes";
    }

    Instrument source{true};
    Instrument target{true};
    std::vector<uint8_t> program, bank;
    size_t phraseBytes = 0;
};

}  // namespace

TEST_F(BadChunks, EveryTruncationIsRefused) {
    for (bool isPreset : {true, false}) {
        const std::vector<uint8_t>& bytes = isPreset ? program : bank;
        for (size_t size = 0; size < bytes.size(); ++size) {
            // Cut right after its rack section a chunk is complete, without a phrase.
            if (size == bytes.size() - phraseBytes) continue;
            expectRefused(bytes, isPreset, size, (isPreset ? "program cut at " : "bank cut at ") + std::to_string(size));
        }
    }
}

TEST_F(BadChunks, CountsAndSizesThatPointPastTheEndAreRefused) {
    const size_t phraseAt = program.size() - phraseBytes;
    const uint32_t rackSize = static_cast<uint32_t>(phraseAt - kChannelCountAt);
    // Each case damages one word and leaves the rest intact. The rack size past the end is one
    // byte more than all that follows its word. A phrase length includes its own four bytes, which
    // makes 4 the smallest possible value and 3 too short.
    const struct {
        const char* what;
        size_t at;  // in the program chunk
        uint32_t word;
    } cases[] = {
        {"value count past the end", 0, 0x20000000},
        {"value count of all ones", 0, 0xFFFFFFFF},
        {"rack size past the end", kRackSizeAt, rackSize + static_cast<uint32_t>(phraseBytes) + 1},
        {"rack size of all ones", kRackSizeAt, 0xFFFFFFFF},
        {"channel size past the end", kChannel0SizeAt, 0xFFFFFFF0},
        {"channel size into the next channel", kChannel0SizeAt, 8},
        {"name without its NUL", kFirstPathAt, 0x41414141},
        {"phrase length 0", phraseAt, 0},
        {"phrase length below its own word", phraseAt, 3},
        {"phrase length past the end", phraseAt, static_cast<uint32_t>(phraseBytes) + 1},
        {"phrase length of all ones", phraseAt, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        for (bool isPreset : {true, false}) {
            std::vector<uint8_t> bytes = isPreset ? program : bank;
            // The bank counts its values in bytes, one word later.
            const bool count = c.at == 0;
            // Times 4, the count 0x20000000 becomes 0x80000000 bytes, and all ones wraps to
            // 0xFFFFFFFC: both are still whole floats and far past the end, so the bank is refused
            // for its size and not for an odd byte count.
            putWord(bytes, isPreset ? c.at : c.at + 4, isPreset || !count ? c.word : c.word * 4);
            expectRefused(bytes, isPreset, bytes.size(), std::string(c.what) + (isPreset ? " (program)" : " (bank)"));
        }
    }
}

TEST_F(BadChunks, AnUnusableRackSectionIsIgnoredAndTheRestApplies) {
    const auto phrase = phraseOf(*source.effect);
    // A wrong channel count makes the whole section unusable. With a wrong slot count the size of
    // channel 0 is still right, so the channels behind it can be found and are loaded.
    const struct {
        const char* what;
        size_t at;  // in the program chunk
        uint32_t word;
        bool channel0Only;  // only channel 0's setup is ignored
    } cases[] = {
        {"no channels", kChannelCountAt, 0, false},
        {"five channels", kChannelCountAt, 5, false},
        {"three slots", kSlotCountAt, 3, true},
        {"five slots", kSlotCountAt, 5, true},
    };
    for (const auto& c : cases) {
        for (bool isPreset : {true, false}) {
            const std::string what = std::string(c.what) + (isPreset ? " (program)" : " (bank)");
            Instrument loaded(true);
            loaded.effect->setParameter(400, 0.75f);
            loaded.channels[0]->record.slots[0].path = "/kept.wav";
            // Every channel gets a path of its own, so a setup that was kept can be told apart
            // from one that was loaded or emptied.
            for (int ch = 1; ch < 4; ++ch) loaded.channels[ch]->record.slots[3].path = "/kept" + std::to_string(ch);
            loaded.effect->storeRackData();
            const Snapshot before(loaded);

            std::vector<uint8_t> bytes = isPreset ? program : bank;
            putWord(bytes, isPreset ? c.at : c.at + 4, c.word);
            ASSERT_EQ(loaded.load(bytes, isPreset), 1) << what;
            EXPECT_EQ(loaded.effect->getParameter(400), 0.25f) << what;
            EXPECT_EQ(phraseOf(*loaded.effect), phrase) << what;
            for (int ch = 0; ch < 4; ++ch) {
                // Channel 0 keeps its setup in every case; the others keep theirs only if the
                // whole section was ignored, and otherwise match the source.
                const bool kept = ch == 0 || !c.channel0Only;
                EXPECT_EQ(loaded.channels[ch]->record.slots,
                          kept ? before.setups[ch] : source.channels[ch]->record.slots)
                    << what << ", channel " << ch;
            }
            // What the instrument saves now is what it plays.
            Instrument reloaded(true);
            ASSERT_EQ(reloaded.load(loaded.chunk(isPreset), isPreset), 1) << what;
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(reloaded.channels[ch]->record.slots, loaded.channels[ch]->record.slots) << what << ", " << ch;
        }
    }
}

TEST_F(BadChunks, BankValueBytesMustBeWholeFloatsAndChunksHaveABound) {
    std::vector<uint8_t> bytes = bank;
    // One byte less than all the values need, so the byte count is no multiple of 4.
    putWord(bytes, 4, 4 * kNumParams - 1);
    expectRefused(bytes, false, bytes.size(), "value bytes not a whole number of floats");

    // A phrase section that makes the chunk larger than any real one.
    bytes = program;
    const size_t phraseAt = program.size() - phraseBytes;
    // The added bytes are zeros, and the phrase length is then rewritten to reach exactly to the
    // new end. All sizes agree with each other, which leaves the total, one byte above the bound,
    // as the only reason to refuse.
    bytes.resize(StateChunk::kMaxBytes + 1);
    putWord(bytes, phraseAt, static_cast<uint32_t>(bytes.size() - phraseAt));
    expectRefused(bytes, true, bytes.size(), "absurdly large");
}

TEST_F(BadChunks, ValuesOutsideTheUnitRangeArePulledIn) {
    // NaN fails every ordinary comparison, so a plain clamp could let it through; it has to become
    // 0. The value 0.5 shows that a value inside the range arrives unchanged.
    const struct {
        float value, stored;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {-3.0f, 0.0f},
                 {5.0f, 1.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {0.5f, 0.5f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = program;
        // Value 400 starts at byte 4 + 1600 = 1604. The bit pattern is written as it is, so NaN
        // and infinity reach the loader unaltered.
        putWord(bytes, 4 + 4 * 400, std::bit_cast<uint32_t>(c.value));
        ASSERT_EQ(target.load(bytes, true), 1) << c.value;
        EXPECT_EQ(target.effect->getParameter(400), c.stored) << c.value;
        EXPECT_EQ(target.effect->currentProgram().values[400], c.stored) << c.value;
    }
}

TEST_F(BadChunks, FewerOrMoreValuesThanParametersAreTakenAsFarAsTheyGo) {
    // 3 values: only those change; 564 values: the extra one is stepped over.
    std::vector<uint8_t> shortChunk = {3, 0, 0, 0};
    for (float v : {0.0f, 1.0f, 0.5f}) littleEndian::appendU32(shortChunk, std::bit_cast<uint32_t>(v));
    // A rack size of 0 ends the chunk at 20 bytes: the count, three values and this word, with no
    // phrase section.
    littleEndian::appendU32(shortChunk, 0);
    ASSERT_EQ(target.load(shortChunk, true), 1);
    EXPECT_EQ(target.effect->getParameter(2), 0.5f);
    EXPECT_EQ(target.effect->getParameter(400), 0.75f);
    EXPECT_EQ(target.channels[0]->record.slots[0].path, "") << "no rack section empties the slots";

    std::vector<uint8_t> longChunk = program;
    putWord(longChunk, 0, kNumParams + 1);
    // These bytes are 1.0f, put in behind the last real value. Everything after them moves by one
    // word, so the rack section loads correctly only if the reader goes by the count in the chunk
    // and not by its own number of parameters.
    longChunk.insert(longChunk.begin() + kRackSizeAt, {0, 0, 0x80, 0x3F});
    ASSERT_EQ(target.load(longChunk, true), 1);
    EXPECT_EQ(target.effect->getParameter(400), 0.25f);
    EXPECT_EQ(target.channels[3]->record.slots, source.channels[3]->record.slots);
}

TEST_F(BadChunks, BankWithoutProgramsOnlyReloadsTheCurrentOne) {
    const int sampleChoiceHigh = kSampleChoiceLow + 1;
    // The other two values checked below are the same before and after, so only this one, going
    // from 0.2 to 1, shows that a load took place.
    target.effect->setParameter(sampleChoiceHigh, 0.2f);
    // Two zero words: the second is the number of value bytes, and the chunk ends there, without a
    // rack or phrase section.
    std::vector<uint8_t> empty = {0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(target.load(empty, false), 1);
    EXPECT_EQ(target.effect->getParameter(400), 0.75f);
    EXPECT_EQ(target.effect->getParameter(sampleChoiceHigh), 1.0f) << "the program was loaded again";
    EXPECT_EQ(target.channels[0]->record.slots[0].path, "/kept.wav");
}
