/*
 * Pins down the byte layout in which the four sample slots are stored. One test compares write()
 * with bytes spelled out by hand, one reads back what was written, and one feeds read() damaged
 * records. A record is taken whole or refused whole: a failed read leaves the slots as they were.
 */
#include "sound/SampleSetupRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

SampleSetupRecord example() {
    SampleSetupRecord record;
    record.slots[0] = {"C:\\Samples\\kick.wav", true, 1.0f, 0.8f};
    record.slots[1] = {"", false, 0.75f, 1.0f};
    record.slots[2] = {"/home/ann/snare.wav", true, 1.5f, 0.5f};
    record.slots[3] = {"x", false, 1.0f, 0.0f};
    return record;
}

TEST(SampleSetupRecord, WritesAndReadsThePackedLayout) {
    SampleSetupRecord small;
    small.slots[1].path = "a.wav";
    small.slots[2].enabled = true;
    small.slots[2].pitchFactor = 0.75f;
    // Numbers are little-endian 32-bit words. The fields not set above show the defaults: empty
    // path, disabled, pitch factor and gain 1.0. Altogether 4 + 9 + 48 = 61 bytes.
    const std::vector<uint8_t> expected = {
        4, 0, 0, 0,                                                   // slot count
        0, 'a', '.', 'w', 'a', 'v', 0, 0, 0,                          // paths, one not empty
        0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // off, 1.0, 1.0
        0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,
        1, 0, 0, 0, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // on, 0.75, 1.0
        0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,
    };
    EXPECT_EQ(small.write(), expected);
    SampleSetupRecord read;
    ASSERT_TRUE(read.read(expected.data(), expected.size()));
    EXPECT_EQ(read.slots, small.slots);

    const SampleSetupRecord record = example();
    // Slot count, four paths with their NULs, then three words of 4 bytes for each slot: 95 bytes.
    EXPECT_EQ(record.write().size(), 4u + (19 + 1) + 1 + (19 + 1) + 2 + 12 * 4);
}

TEST(SampleSetupRecord, ReadsWhatItWrote) {
    const std::vector<uint8_t> bytes = example().write();
    SampleSetupRecord read;
    ASSERT_TRUE(read.read(bytes.data(), bytes.size()));
    EXPECT_EQ(read.slots, example().slots);

    // Bytes after the record are not part of it.
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), {1, 2, 3});
    SampleSetupRecord again;
    ASSERT_TRUE(again.read(longer.data(), longer.size()));
    EXPECT_EQ(again.slots, example().slots);

    // Any non-zero word is enabled.
    std::vector<uint8_t> flags = bytes;
    // The settings begin at 95 - 48 = 47, slot 1's at 59, so this is byte 62. The flag becomes
    // 0x80000000, which a test of the low byte alone would take for disabled.
    flags[bytes.size() - 12 * 4 + 12 + 3] = 0x80;  // slot 1's flag, top byte
    ASSERT_TRUE(again.read(flags.data(), flags.size()));
    EXPECT_TRUE(again.slots[1].enabled);
}

TEST(SampleSetupRecord, RefusesMalformedRecordsWhole) {
    const std::vector<uint8_t> good = example().write();
    std::vector<std::vector<uint8_t>> bad;
    // Each shorter beginning of a good record is refused, from no bytes at all to one byte short.
    for (size_t cut = 0; cut < good.size(); ++cut)
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    for (uint8_t count : {0, 3, 5, 255}) {
        bad.push_back(good);
        bad.back()[0] = count;
    }
    // The paths without their NULs run into the settings and never end.
    std::vector<uint8_t> noNul = {4, 0, 0, 0};
    noNul.insert(noNul.end(), 60, 'a');
    bad.push_back(noNul);
    for (float strange : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        // write() puts out such values unchecked; read() is what refuses them. One sits in the
        // last slot, so three good slots before it must not be taken over either.
        SampleSetupRecord record = example();
        record.slots[3].gain = strange;
        bad.push_back(record.write());
        record = example();
        record.slots[0].pitchFactor = -strange;
        bad.push_back(record.write());
    }

    for (const std::vector<uint8_t>& bytes : bad) {
        SampleSetupRecord record = example();
        EXPECT_FALSE(record.read(bytes.data(), bytes.size())) << bytes.size() << " bytes";
        EXPECT_EQ(record.slots, example().slots);
    }
    SampleSetupRecord record;
    // A null pointer is refused even when the size claims 100 bytes.
    EXPECT_FALSE(record.read(nullptr, 100));
}

}  // namespace
