// The live engine: the time information the plug-in is given block by block, and
// the audio path's promise to allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "common/AllocationCounter.h"
#include "host/WavFile.h"
#include "play/PlayFixture.h"

namespace {

constexpr int32_t kValid = vst::kVstNanosValid | vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstBarsValid |
                           vst::kVstTimeSigValid;

TEST_F(PlayFixture, TransportSendsWhatHostsSend) {
    const vst::VstTimeInfo& time = engine->plugin().timeInfo();
    processBlocks(4);
    EXPECT_EQ(time.flags, kValid) << "stopped";

    engine->transport().requestPlaying(true);
    processBlocks(1);
    EXPECT_EQ(time.flags, kValid | vst::kVstTransportPlaying | vst::kVstTransportChanged) << "first playing block";
    EXPECT_EQ(time.ppqPos, 0.0);
    EXPECT_EQ(time.samplePos, 0.0);
    EXPECT_EQ(time.barStartPos, 0.0);
    EXPECT_EQ(time.timeSigNumerator, 4);
    EXPECT_EQ(time.timeSigDenominator, 4);
    EXPECT_EQ(time.sampleRate, kRate);

    // Two seconds later at 120 bpm: four beats on, the second bar starts.
    processBlocks(size_t(2 * kRate / kBlock) - 1);
    EXPECT_EQ(time.flags, kValid | vst::kVstTransportPlaying) << "rolling";
    EXPECT_NEAR(time.ppqPos, 4.0 - kBlock * 2.0 / kRate, 1e-9);
    EXPECT_EQ(time.barStartPos, 0.0);
    processBlocks(1);
    EXPECT_NEAR(time.ppqPos, 4.0, 1e-9);
    EXPECT_EQ(time.barStartPos, 4.0);
    EXPECT_EQ(time.samplePos, 2 * kRate);

    // A tempo change bends the beat position from there, without a jump.
    engine->transport().requestTempo(60.0);
    processBlocks(1);
    EXPECT_NEAR(time.ppqPos, 4.0 + kBlock * 2.0 / kRate, 1e-9);
    processBlocks(1);
    EXPECT_NEAR(time.ppqPos, 4.0 + kBlock * 3.0 / kRate, 1e-9) << "a block at half the tempo moves half as far";
    EXPECT_EQ(time.tempo, 60.0);

    engine->transport().requestPlaying(false);
    processBlocks(1);
    EXPECT_EQ(time.flags, kValid | vst::kVstTransportChanged) << "first stopped block";
    processBlocks(1);
    EXPECT_EQ(time.flags, kValid);

    // Play again starts from bar 1.
    engine->transport().requestPlaying(true);
    processBlocks(1);
    EXPECT_EQ(time.ppqPos, 0.0);
    EXPECT_EQ(time.samplePos, 0.0);
}

TEST_F(PlayFixture, DeviceBlocksLargerThanThePluginsAreSliced) {
    engine->transport().requestPlaying(true);
    processBlocks(1, 1000);
    // 1000 frames in 64-frame slices: the last slice starts at 960.
    EXPECT_EQ(engine->plugin().timeInfo().samplePos, 960.0);
}

// Instrumented builds run the plug-in about thirty times slower: there a few
// seconds still take every path once (notes, keys, the effects, the ring).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kPlayedSeconds = 6.0;
#else
constexpr double kPlayedSeconds = 30.0;
#endif

// Composing, voices starting and ending, MIDI keys, the effects, the mix and the
// recording ring: half a minute of 64-frame callbacks with no allocation on the way. The writer
// thread allocates as it likes; only this thread, the callback's, is counted.
TEST_F(PlayFixture, AudioCallbackAllocatesNothing) {
    const std::string folder = std::string(BRUNAVEL_BINARY_DIR) + "/test-tmp/play-alloc-" + std::to_string(getpid());
    std::string error;
    ASSERT_TRUE(engine->recorder().start(folder + "-mix.wav", folder, int(kRate), error)) << error;
    SpscRing<MidiMessage> keys(1, 16);
    engine->attachMidi(keys);
    engine->transport().requestPlaying(true);
    processBlocks(16);  // the first block after a start
    const long before = allocationCounter::countOnThisThread();
    float loudest = 0.0f;
    for (size_t b = 0; b < size_t(kPlayedSeconds * kRate / kBlock); ++b) {
        // A key a second, each held until the next: the composition runs and moves.
        if (b % size_t(kRate / kBlock) == 0) {
            MidiMessage key;
            key.bytes[0] = 0x90;
            key.bytes[1] = uint8_t(48 + b % 12);
            key.bytes[2] = 100;
            keys.push(&key, 1);
        }
        engine->process(planes.data(), kChannels, kBlock, int64_t(b) * 1'333'333);
        for (uint32_t n = 0; n < kBlock; ++n) loudest = std::max(loudest, std::fabs(channels[0][n]));
    }
    EXPECT_EQ(allocationCounter::countOnThisThread() - before, 0);
    EXPECT_GT(loudest, 0.01f) << "the music was silent; the test measured nothing";
    ASSERT_TRUE(engine->recorder().stop(error)) << error;
    std::filesystem::remove_all(folder);
    std::filesystem::remove(folder + "-mix.wav");
}

}  // namespace
