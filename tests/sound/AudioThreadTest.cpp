// The audio-thread operations of a channel allocate nothing, rate changes included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/AllocationCounter.h"
#include "sound/InstrumentChannel.h"

namespace {

TEST(AudioThread, NotesRenderingAndRateChangesAllocateNothing) {
    auto channel = std::make_unique<InstrumentChannel>();
    // Chorus volume and reverb mix are above zero so that both effects have something to render.
    channel->setParameter(23, 0.5f);
    channel->setParameter(37, 0.5f);
    std::vector<float> sound(InstrumentChannel::kParameterCount, 0.5f);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};

    // Read only after the channel and buffers exist, so their own allocations stay out of the
    // difference.
    const long before = allocationCounter::count();
    for (float rate : {44100.0f, 48000.0f, 192000.0f, 400000.0f, 22050.0f, 44100.0f}) {
        channel->setSampleRate(rate);
        // Thirty notes exceed the 24 voices, so stealing is exercised too; the last starts at 29 *
        // 7 = 203, inside the first block of 256.
        for (int k = 0; k < 30; ++k) channel->noteOn(k * 7, sound.data(), 0.5f, 20000);
        for (int piece = 0; piece < 20; ++piece) channel->process(nullptr, outputs, 256);
        channel->reset();
    }
    EXPECT_EQ(allocationCounter::count() - before, 0);
}

}  // namespace
