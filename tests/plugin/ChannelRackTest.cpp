/*
 * Checks how the rack spreads flat parameter indices, settings and the sample setup over its
 * channels, and what it does with indices and bytes that do not fit. Plain racks are used where
 * the real channels' answers matter; WatchedRack supplies channels that record what reaches them.
 * The sample setup is written and read as one section: a 32-bit channel count, then a 32-bit size
 * and that many bytes for each channel. Bad input is expected to be refused before a channel hears
 * of it.
 */
#include "plugin/ChannelRack.h"

#include <gtest/gtest.h>

#include "WatchedChannel.h"
#include "platform/LittleEndian.h"

namespace {

// Little-endian 32-bit words, the form of the counts and sizes in a setup section.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) littleEndian::appendU32(out, v);
    return out;
}

// Takes the left side by value, so a chain of + builds up a section without changing its parts.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Indices start at 3 and two neighbours share a parameter: (index - 3) / 2 is split by 38 into
// channel and parameter. 78 gives 37, the last of channel 0; 79 gives 38, the first of channel 1.
// 307 gives 152 = 4 * 38, a channel number one past the rack, which map() reports as it is.
TEST(ChannelRack, MapsIndicesOntoChannelParameters) {
    ChannelRack rack(4, 3, 2);
    ASSERT_EQ(rack.getParameterCount(), 38);
    const struct {
        int index, channel, parameter;
    } cases[] = {{3, 0, 0}, {4, 0, 0}, {5, 0, 1}, {78, 0, 37}, {79, 1, 0}, {80, 1, 0}, {306, 3, 37}, {307, 4, 0}};
    for (const auto& c : cases) {
        const auto m = rack.map(c.index);
        EXPECT_EQ(m.channel, c.channel) << c.index;
        EXPECT_EQ(m.parameter, c.parameter) << c.index;
    }
}

TEST(ChannelRack, NamesCarryTheChannelNumber) {
    ChannelRack rack(4, 3, 2);
    char text[24];
    // Channels are numbered from 0 in the text, so index 79 reads 1.
    rack.getParameterName(79, text, 0.0f);
    EXPECT_STREQ(text, "1) sin");
    rack.getParameterName(307, text, 0.0f);
    // Past the rack the text is emptied, not left as the previous call wrote it.
    EXPECT_STREQ(text, "");
}

// The channel is held at the last one while the parameter is kept: 307 maps to channel 4,
// parameter 0, and 386 to channel 5, parameter 1; both are answered by channel 3.
TEST(ChannelRack, DisplayAndLabelAskTheLastChannelPastTheRack) {
    WatchedRack w;
    char text[24];
    w.rack->getParameterDisplay(307, text, 0.0f);
    EXPECT_STREQ(text, "ch3 p0");
    w.rack->getParameterDisplay(386, text, 0.0f);
    EXPECT_STREQ(text, "ch3 p1");
    w.rack->getParameterDisplay(79, text, 0.0f);
    EXPECT_STREQ(text, "ch1 p0");
}

TEST(ChannelRack, ChannelZeroAnswersForTheInstrument) {
    ChannelRack rack(4, 3, 2);
    EXPECT_EQ(rack.noteTableSize(), 96);
    EXPECT_EQ(rack.lowestNoteOffset(), -48);
    EXPECT_EQ(rack.sampleChoiceIndex(), 31);
    EXPECT_EQ(rack.rangeIndex(0), 30);
    EXPECT_EQ(rack.rangeIndex(1), 24);

    // Without a channel 0 to ask, the counts and offsets are 0 and a parameter is refused.
    ChannelRack empty(0, 3, 2);
    EXPECT_EQ(empty.getParameterCount(), 0);
    EXPECT_EQ(empty.noteTableSize(), 0);
    EXPECT_EQ(empty.lowestNoteOffset(), 0);
    EXPECT_FALSE(empty.setParameter(3, 0.5f));
}

TEST(ChannelRack, RateReachesTheChannelsOnlyWhenItChanges) {
    WatchedRack w;
    // The rack already stands at 44100, so this call passes nothing on; of the three calls that
    // follow, the first alone is a change.
    w.rack->setSampleRate(44100.0f);
    for (int k = 0; k < 3; ++k) w.rack->setSampleRate(48000.0f);
    for (auto* c : w.channels) EXPECT_EQ(c->rates, std::vector<float>{48000.0f});
}

TEST(ChannelRack, DirectoryReachesEveryChannel) {
    WatchedRack w;
    w.rack->setDirectory("/opt/vst");
    for (auto* c : w.channels) EXPECT_EQ(c->directory, "/opt/vst");
}

TEST(ChannelRack, SampleSetupSectionListsEveryChannel) {
    WatchedRack w;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    w.rack->getSampleSetup(&data, &size);
    // Channel k supplies k + 1 bytes of value k, so a part given to the wrong channel would show
    // in both length and content. The whole is 4 + 4 * 4 + 10 = 30 bytes.
    const auto expected = words({4, 1}) + std::vector<uint8_t>{0} + words({2}) + std::vector<uint8_t>{1, 1} +
                          words({3}) + std::vector<uint8_t>{2, 2, 2} + words({4}) +
                          std::vector<uint8_t>{3, 3, 3, 3};
    ASSERT_EQ(size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected);

    // Reading it back hands every channel its own part.
    const std::vector<uint8_t> section(data, data + size);
    ASSERT_TRUE(w.rack->setSampleSetup(section.data(), size));
    for (auto* c : w.channels) EXPECT_EQ(c->received, std::vector<std::vector<uint8_t>>{c->setup});
}

// Sizes are checked for the whole section before any part is handed out: where the second part
// runs past the end, the intact first one is not delivered either. A size of 0xFFFFFFFF added to
// offset 8 wraps to 7 in 32 bits and would pass a careless bounds check. Fewer channels than the
// rack has are accepted, and a part of size 0 is still delivered.
TEST(ChannelRack, SampleSetupReadingChecksEveryDeclaredSize) {
    const std::vector<uint8_t> two = words({2, 1}) + std::vector<uint8_t>{7} + words({2}) + std::vector<uint8_t>{8, 9};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        int channelsTold;
    } cases[] = {
        {"two channels of four", two, true, 2},
        {"trailing bytes are left alone", two + std::vector<uint8_t>{1, 2, 3}, true, 2},
        {"channel count 0", words({0}), false, 0},
        {"channel count above the rack", words({5, 0, 0, 0, 0, 0}), false, 0},
        {"count word cut short", {4, 0}, false, 0},
        {"size word missing", words({2, 1}) + std::vector<uint8_t>{7}, false, 0},
        {"second part runs past the end", words({2, 1}) + std::vector<uint8_t>{7} + words({3}) +
                                               std::vector<uint8_t>{8, 9}, false, 0},
        {"size near 2^32", words({1, 0xFFFFFFFFu}) + std::vector<uint8_t>{1}, false, 0},
        {"empty parts", words({4, 0, 0, 0, 0}), true, 4},
    };
    for (const auto& c : cases) {
        WatchedRack w;
        EXPECT_EQ(w.rack->setSampleSetup(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.accepted) << c.what;
        // Counts deliveries over all channels, so a refused section must leave it at 0.
        int told = 0;
        for (auto* ch : w.channels) told += static_cast<int>(ch->received.size());
        EXPECT_EQ(told, c.channelsTold) << c.what;
    }
    // The table counts deliveries; this checks that each part went to the right channel.
    WatchedRack w;
    w.rack->setSampleSetup(two.data(), static_cast<int32_t>(two.size()));
    EXPECT_EQ(w.channels[0]->received.at(0), std::vector<uint8_t>{7});
    EXPECT_EQ(w.channels[1]->received.at(0), (std::vector<uint8_t>{8, 9}));
}

TEST(ChannelRack, NoSectionResetsEveryChannel) {
    WatchedRack w;
    const uint8_t byte = 0;
    EXPECT_TRUE(w.rack->setSampleSetup(nullptr, 0));
    EXPECT_TRUE(w.rack->setSampleSetup(&byte, 0));
    // A null section and one of length 0 are treated alike: each call leaves one entry of 0xEE, so
    // two calls leave two.
    for (auto* c : w.channels) EXPECT_EQ(c->received, (std::vector<std::vector<uint8_t>>{{0xEE}, {0xEE}}));
}

TEST(ChannelRack, SampleOperationsIgnoreUnknownInstrumentsAndSlots) {
    ChannelRack rack(4, 3, 2);
    // The highest slot works, so the bad pairs below fail for being out of range: one below, one
    // past the end and far outside.
    ASSERT_TRUE(rack.setSampleFile(2, 3, "/tmp/a.wav"));
    EXPECT_STREQ(rack.getSampleFile(2, 3), "/tmp/a.wav");
    const struct {
        int instrument, slot;
    } bad[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 4}, {100, 100}};
    for (const auto& b : bad) {
        EXPECT_FALSE(rack.setSampleFile(b.instrument, b.slot, "/tmp/b.wav"));
        EXPECT_STREQ(rack.getSampleFile(b.instrument, b.slot), "");
        // Written first and read back after, so that a value stored somewhere by mistake would
        // show.
        rack.setSampleEnabled(b.instrument, b.slot, 1);
        rack.setSamplePitch(b.instrument, b.slot, 0.5f);
        rack.setSampleGain(b.instrument, b.slot, 0.5f);
        EXPECT_EQ(rack.getSampleEnabled(b.instrument, b.slot), 0);
        EXPECT_EQ(rack.getSamplePitch(b.instrument, b.slot), 0.0f);
        EXPECT_EQ(rack.getSampleGain(b.instrument, b.slot), 0.0f);
        EXPECT_EQ(rack.getSampleStatus(b.instrument, b.slot), ChannelRack::kStatusFailed);
        rack.setAcceptNotes(b.instrument, false);
        // The sound is null, so the instrument has to be checked before the sound is looked at.
        rack.noteOn(b.instrument, 0, nullptr, 0.5f, 100);
    }
    // Instrument and slot are valid here; the null path alone is the reason to refuse.
    EXPECT_FALSE(rack.setSampleFile(0, 0, nullptr));
}
