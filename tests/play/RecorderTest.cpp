// The recording path: the ring between the audio callback and the writer
// thread, and the writer meeting a full disk.
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

#include "tools/brunavel-play/Recorder.h"
#include "tools/brunavel-play/SpscRing.h"

namespace {

// A writer pushing numbered frames of odd sizes while a reader takes them in
// other sizes: every frame arrives once, in order, across many wraps; a push
// that does not fit is refused whole and counted.
TEST(SpscRing, CarriesFramesInOrderAcrossThreads) {
    SpscRing<float> ring(3, 1000);
    constexpr uint32_t kFrames = 40000;
    std::thread reader([&] {
        std::vector<float> out(3 * 77);
        uint32_t expected = 0;
        while (expected < kFrames) {
            const size_t got = ring.pop(out.data(), 77);
            for (size_t n = 0; n < got; ++n, ++expected) {
                ASSERT_EQ(out[3 * n], float(expected));
                ASSERT_EQ(out[3 * n + 2], -float(expected));
            }
        }
    });
    std::vector<float> block(3 * 64);
    for (uint32_t sent = 0; sent < kFrames;) {
        const uint32_t frames = std::min<uint32_t>(1 + sent % 64, kFrames - sent);
        for (uint32_t n = 0; n < frames; ++n) {
            block[3 * n] = float(sent + n);
            block[3 * n + 1] = 0.0f;
            block[3 * n + 2] = -float(sent + n);
        }
        const uint64_t droppedBefore = ring.droppedFrames();
        if (ring.push(block.data(), frames))
            sent += frames;
        else
            EXPECT_EQ(ring.droppedFrames(), droppedBefore + frames);
    }
    reader.join();
}

TEST(SpscRing, RefusesWhatDoesNotFit) {
    SpscRing<float> ring(2, 8);
    const float frames[2 * 8] = {};
    EXPECT_TRUE(ring.push(frames, 6));
    EXPECT_FALSE(ring.push(frames, 3));
    EXPECT_EQ(ring.droppedFrames(), 3u);
    EXPECT_TRUE(ring.push(frames, 2));
}

// /dev/full fails every write with "no space left": the recording stops by
// itself, reports why, and the audio thread's side never blocks.
TEST(Recorder, FullDiskStopsTheRecordingWithAReason) {
    Recorder recorder(4, 64);
    std::string error;
    ASSERT_TRUE(recorder.start("/dev/full", "", 48000, error)) << error;
    std::vector<float> block(recorder.channels() * 64, 0.25f);
    for (int b = 0; b < 4000 && !recorder.failed(); ++b) {
        recorder.push(block.data(), 64);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(recorder.failed());
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(recorder.stop(error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
}

}  // namespace
