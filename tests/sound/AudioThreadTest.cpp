// The audio-thread operations of a channel allocate nothing, rate changes included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "sound/InstrumentChannel.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(AudioThread, NotesRenderingAndRateChangesAllocateNothing) {
    auto channel = std::make_unique<InstrumentChannel>();
    channel->setParameter(23, 0.5f);
    channel->setParameter(37, 0.5f);
    std::vector<float> sound(InstrumentChannel::kParameterCount, 0.5f);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};

    const long before = allocations;
    for (float rate : {44100.0f, 48000.0f, 192000.0f, 400000.0f, 22050.0f, 44100.0f}) {
        channel->setSampleRate(rate);
        for (int k = 0; k < 30; ++k) channel->noteOn(k * 7, sound.data(), 0.5f, 20000);
        for (int piece = 0; piece < 20; ++piece) channel->process(nullptr, outputs, 256);
        channel->reset();
    }
    EXPECT_EQ(allocations - before, 0);
}

}  // namespace
