// Swapping loaded samples in and playing them allocate nothing: both happen while the
// audio thread waits for or holds the engine lock.
#include <gtest/gtest.h>

#include "SlotChannel.h"
#include "common/AllocationCounter.h"
#include "plugin/ChannelRack.h"

namespace slots {
namespace {

TEST(Allocation, ApplyingAndPlayingSamplesAllocateNothing) {
    TempDir dir;
    const std::string a = dir.write("a.wav", constantWav(0.25f));
    const std::string b = dir.write("a-much-longer-name-than-any-short-string-holds.wav", constantWav(0.125f));
    ChannelRack rack(4, 3, 2);
    const std::vector<float> sound = sampleSound(0.0f);
    std::vector<float> buffers(8 * 256);
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + 256 * i;

    for (const std::string& path : {a, b, a}) {
        // Preparing may allocate: it loads the file here, before the count is taken. Only the
        // apply calls, the notes and the playing have to do without.
        std::optional<ChannelRack::PreparedFile> file = rack.prepareSampleFile(0, 0, path.c_str());
        ASSERT_TRUE(file);
        const uint8_t* data = nullptr;
        int32_t size = 0;
        rack.getSampleSetup(&data, &size);
        // The record is read before the new file is applied, so applySampleSetup at the end of the
        // round brings back the setup the round began with. The copy keeps the bytes apart from
        // the rack.
        const std::vector<uint8_t> setup(data, data + size);
        std::optional<ChannelRack::PreparedSetup> prepared = rack.prepareSampleSetup(setup.data(), size);
        ASSERT_TRUE(prepared);

        // Taken last, after the vector and both prepared objects have done their allocating.
        const long before = allocationCounter::count();
        rack.applySampleFile(*file);
        rack.setSampleEnabled(0, 0, 1);
        for (int k = 0; k < 30; ++k) rack.noteOn(0, k * 5, sound.data(), 0.5f, 20000);
        for (int piece = 0; piece < 10; ++piece) rack.process(nullptr, outputs, 256);
        rack.applySampleSetup(*prepared);
        EXPECT_EQ(allocationCounter::count() - before, 0) << path;
    }
}

}  // namespace
}  // namespace slots
