// The recording path: the ring between the audio callback and the writer
// thread, and the files meeting a full disk.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "host/WavFile.h"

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

// A disk of a few hundred kilobytes of the test's own: a tmpfs mounted for it
// (as root), else a limit on the size of this process's files.
class SmallDisk : public ::testing::Test {
protected:
    static constexpr rlim_t kBytes = 256 * 1024;

    void SetUp() override {
        folder = std::string(BRUNAVEL_BINARY_DIR) + "/test-tmp/play-disk-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(kBytes)).c_str()) == 0;
        if (mounted) return;
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{kBytes, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    void TearDown() override {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
        else
            setrlimit(RLIMIT_FSIZE, &saved);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    bool mounted = false;
    rlimit saved{};
};

// Frame n of channel c, exact in 24 bits: the kept audio can be checked sample
// by sample.
float sampleAt(uint64_t frame, size_t channel) {
    return float(int((frame * 7 + channel * 1000) % 4001) - 2000) / 4096.0f;
}

// The disk fills up while the mix and four stems are written: the recording
// stops by itself with the reason, the audio side never blocks, and every file
// is a valid WAV of the same whole frames, exactly the audio that was pushed.
TEST_F(SmallDisk, FullDiskKeepsWhatWasWrittenAsValidWav) {
    Recorder recorder(4, 64);
    std::string error;
    ASSERT_TRUE(recorder.start(folder + "/mix.wav", folder + "/stems", 48000, error)) << error;
    std::vector<float> block(recorder.channels() * 64);
    uint64_t pushed = 0;
    for (int b = 0; b < 20000 && !recorder.failed(); ++b, pushed += 64) {
        for (size_t n = 0; n < 64; ++n)
            for (size_t c = 0; c < recorder.channels(); ++c)
                block[n * recorder.channels() + c] = sampleAt(pushed + n, c);
        recorder.push(block.data(), 64);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(recorder.failed()) << "the disk never filled up";
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(recorder.stop(error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_NE(error.find(mounted ? "No space left on device" : "File too large"), std::string::npos) << error;

    const uint64_t kept = recorder.framesWritten();
    EXPECT_GT(kept, 1000u);
    EXPECT_LT(kept, pushed);
    const std::string paths[] = {folder + "/mix.wav", folder + "/stems/instrument-0.wav",
                                 folder + "/stems/instrument-3.wav"};
    const size_t firstChannel[] = {0, 2, 8};
    for (size_t f = 0; f < 3; ++f) {
        host::WavFile::Audio audio;
        ASSERT_TRUE(host::WavFile::load(paths[f], audio, error)) << paths[f] << ": " << error;
        EXPECT_EQ(std::filesystem::file_size(paths[f]), 44 + kept * 6) << paths[f] << ": nothing after the data";
        ASSERT_EQ(audio.frames(), kept) << paths[f];
        for (uint64_t n : {uint64_t(0), kept / 2, kept - 1}) {
            EXPECT_EQ(audio.samples[2 * n], sampleAt(n, firstChannel[f])) << paths[f] << " frame " << n;
            EXPECT_EQ(audio.samples[2 * n + 1], sampleAt(n, firstChannel[f] + 1)) << paths[f] << " frame " << n;
        }
    }
}

// Nowhere to write from the start: refused with the reason before any audio.
TEST(Recorder, RefusesAFileItCannotWrite) {
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/dev/full", "No space left on device"},
        {"/nonexistent-folder/mix.wav", "cannot create"},
    };
    for (const auto& c : cases) {
        Recorder recorder(4, 64);
        std::string error;
        EXPECT_FALSE(recorder.start(c.path, "", 48000, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(recorder.recording());
    }
}

}  // namespace
