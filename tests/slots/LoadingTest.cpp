// Loading in two phases: files are decoded before the engine lock and only swapped in
// under it, and a slot's data may be replaced while every voice plays it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "SlotChannel.h"
#include "plugin/ChannelRack.h"

namespace slots {
namespace {

std::vector<uint8_t> word(uint32_t w) {
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
            static_cast<uint8_t>(w >> 24)};
}

// A rack section with one record per channel, each naming its file in slot 0.
std::vector<uint8_t> section(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out = word(static_cast<uint32_t>(records.size()));
    for (const auto& r : records) {
        const auto size = word(static_cast<uint32_t>(r.size()));
        out.insert(out.end(), size.begin(), size.end());
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<uint8_t> channelRecord(const std::string& slot0, uint32_t count = 4) {
    std::vector<uint8_t> out = word(count);
    out.insert(out.end(), slot0.c_str(), slot0.c_str() + slot0.size() + 1);
    out.insert(out.end(), 3, 0);
    for (int k = 0; k < 4; ++k) {
        for (uint32_t w : {1u, 0x3F800000u, 0x3F800000u}) {  // enabled, pitch 1, gain 1
            const auto b = word(w);
            out.insert(out.end(), b.begin(), b.end());
        }
    }
    return out;
}

TEST(Loading, RackSetupChangesNothingUntilApplied) {
    TempDir dir;
    const std::string a = dir.write("a.wav", constantWav(0.25f));
    const std::string b = dir.write("b.wav", constantWav(0.125f));
    ChannelRack rack(4, 3, 2);
    ASSERT_TRUE(rack.setSampleFile(1, 0, a.c_str()));

    const auto bytes = section({channelRecord(""), channelRecord(b)});
    std::optional<ChannelRack::PreparedSetup> prepared = rack.prepareSampleSetup(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(prepared);
    ASSERT_EQ(prepared->channels.size(), 2u);
    EXPECT_STREQ(rack.getSampleFile(1, 0), a.c_str());
    EXPECT_EQ(rack.getSampleStatus(1, 0), 0);
    EXPECT_EQ(rack.getSampleEnabled(1, 0), 0);

    rack.applySampleSetup(*prepared);
    EXPECT_STREQ(rack.getSampleFile(1, 0), b.c_str());
    EXPECT_EQ(rack.getSampleStatus(1, 0), 0);
    EXPECT_EQ(rack.getSampleEnabled(1, 0), 1);
    // The replaced data and path come back, to be freed once the lock is released.
    EXPECT_NE(prepared->channels[1].data[0], nullptr);
    EXPECT_EQ(prepared->channels[1].record.slots[0].path, a);

    // One slot at a time, as the editor loads.
    std::optional<ChannelRack::PreparedFile> file = rack.prepareSampleFile(3, 2, a.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(rack.getSampleStatus(3, 2), 999);
    rack.applySampleFile(*file);
    EXPECT_EQ(rack.getSampleStatus(3, 2), 0);
    EXPECT_STREQ(rack.getSampleFile(3, 2), a.c_str());
    EXPECT_FALSE(rack.prepareSampleFile(4, 0, a.c_str()));
    EXPECT_FALSE(rack.prepareSampleFile(0, 4, a.c_str()));
    EXPECT_FALSE(rack.prepareSampleFile(0, 0, nullptr));
}

TEST(Loading, MalformedSectionIsRefusedWholeAndAnUnusableRecordOnlyForItsChannel) {
    TempDir dir;
    const std::string a = dir.write("a.wav", constantWav(0.25f));
    const std::string b = dir.write("b.wav", constantWav(0.125f));
    std::vector<uint8_t> cut = channelRecord(b);
    cut.resize(cut.size() - 4);
    const std::vector<uint8_t> cases[] = {
        section({channelRecord(b), cut}),
        section({channelRecord(b), channelRecord(b), channelRecord(b), channelRecord(b), channelRecord(b)}),
        section({}),
    };
    for (const auto& bytes : cases) {
        ChannelRack rack(4, 3, 2);
        rack.setSampleFile(0, 0, a.c_str());
        EXPECT_FALSE(rack.prepareSampleSetup(bytes.data(), int32_t(bytes.size())));
        EXPECT_FALSE(rack.setSampleSetup(bytes.data(), int32_t(bytes.size())));
        EXPECT_STREQ(rack.getSampleFile(0, 0), a.c_str());
    }
    {
        // A record for another number of slots leaves its channel as it is; the others load.
        ChannelRack rack(4, 3, 2);
        rack.setSampleFile(1, 0, a.c_str());
        const auto bytes = section({channelRecord(b), channelRecord(b, 3)});
        std::optional<ChannelRack::PreparedSetup> prepared = rack.prepareSampleSetup(bytes.data(), int32_t(bytes.size()));
        ASSERT_TRUE(prepared);
        EXPECT_FALSE(prepared->whole());
        rack.applySampleSetup(*prepared);
        EXPECT_STREQ(rack.getSampleFile(0, 0), b.c_str());
        EXPECT_STREQ(rack.getSampleFile(1, 0), a.c_str());
        EXPECT_EQ(rack.getSampleEnabled(1, 0), 0);
    }
    // An empty channel part empties that channel only.
    ChannelRack rack(4, 3, 2);
    rack.setSampleFile(0, 0, a.c_str());
    rack.setSampleFile(1, 0, a.c_str());
    const auto bytes = section({{}});
    ASSERT_TRUE(rack.setSampleSetup(bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(rack.getSampleStatus(0, 0), 999);
    EXPECT_EQ(rack.getSampleStatus(1, 0), 0);
}

TEST(Loading, ReplacedDataStopsEveryVoiceThatPlaysIt) {
    TempDir dir;
    const std::string a = dir.write("a.wav", constantWav(0.25f, 88200));
    const std::string b = dir.write("b.wav", constantWav(0.125f, 88200));
    SlotChannel ch;
    ch.load(0, a);
    // The 24th note steals the oldest voice and takes the last free one: all 24 play.
    for (int k = 0; k < InstrumentChannel::kVoiceCount; ++k) ch.note(k, 0.0f);
    ch.render(200);
    // 23 voices at 0.5 and the stolen one 176 samples into its fade.
    EXPECT_NEAR(ch.left[199], 0.5f * (23.0f + 0.824f), 1e-3);

    ch.channel->setSampleFile(0, b.c_str());  // the old data is freed here
    ch.render(100);
    for (int n = 200; n < 300; ++n) ASSERT_EQ(ch.left[n], 0.0f) << n;
    ch.note(0, 0.0f);
    ch.render(100);
    EXPECT_NEAR(ch.left[350], 0.25f, 1e-4);
}

// An audio thread renders under the engine lock while a loading thread keeps replacing
// the slot the way the plug-in does: decode, lock, swap, unlock, free; meanwhile a third
// thread learns the plug-in's directory.
TEST(Loading, SlotReplacedWhileTheAudioThreadPlaysIt) {
    TempDir dir;
    const std::string files[2] = {dir.write("a.wav", constantWav(0.25f, 30000)),
                                  dir.write("b.wav", constantWav(0.125f, 30000))};
    SlotChannel ch;
    ch.load(0, files[0]);
    std::mutex engine;
    std::atomic<bool> done{false};
    std::atomic<int> loudBlocks{0};

    std::thread audio([&] {
        const std::vector<float> sound = sampleSound(0.0f);
        float left[64], right[64];
        float* outputs[2] = {left, right};
        for (int block = 0; !done; ++block) {
            std::lock_guard<std::mutex> lock(engine);
            for (int k = 0; k < 6; ++k) ch.channel->noteOn(k * 10, sound.data(), notePitch(48 + k), 30000);
            std::fill(left, left + 64, 0.0f);
            std::fill(right, right + 64, 0.0f);
            ch.channel->process(nullptr, outputs, 64);
            if (left[63] != 0.0f) ++loudBlocks;
        }
    });
    std::thread directories([&] {
        for (int k = 0; !done; ++k) ch.channel->setDirectory(k % 2 ? dir.path().c_str() : "/nowhere");
    });
    for (int load = 0; load < 40; ++load) {
        InstrumentChannel::PreparedSlot prepared = ch.channel->prepareSampleFile(0, files[load % 2].c_str());
        {
            std::lock_guard<std::mutex> lock(engine);
            ch.channel->applySampleFile(prepared);
        }
        std::this_thread::yield();
    }
    done = true;
    audio.join();
    directories.join();
    EXPECT_GT(loudBlocks, 0);
    EXPECT_EQ(ch.channel->getSampleStatus(0), 0);
}

}  // namespace
}  // namespace slots
