/*
 * Feeds WAV images made by wavBytes to a WaveReader and checks the stereo float frames that come
 * out. The order is openBytes, which may refuse the file, then readAll, which converts everything
 * to 44100 Hz. The tests cover resampling, value scaling, choice of channels, the two-second limit
 * and odd chunk layouts. Most go through convert(); those that look at the reader between the two
 * steps or alter the bytes use it directly.
 */
#include "sound/WaveReader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "WavFile.h"

namespace {

// Opens and converts a file built from `layout` and `data`; nullopt when refused.
std::optional<StereoFrames> convert(const WavLayout& layout, const std::vector<uint8_t>& data,
                                    int32_t* frameCount = nullptr) {
    WaveReader reader;
    if (!reader.openBytes(wavBytes(layout, data))) return std::nullopt;
    std::optional<StereoFrames> frames = reader.readAll();
    // Asked for only after readAll, because the count changes its meaning there: source frames
    // before, converted frames less one after. A refused file leaves the caller's variable
    // untouched.
    if (frameCount) *frameCount = reader.getFrameCount();
    return frames;
}

std::vector<int16_t> ramp(size_t frames) {
    std::vector<int16_t> values(frames);
    // Rises by 2 per frame; the longest ramp used, 9600 frames, ends at 19198 and still fits 16
    // bits.
    for (size_t i = 0; i < frames; ++i) values[i] = static_cast<int16_t>(i * 2);
    return values;
}

struct RateCase {
    uint32_t rate;
    size_t sourceFrames;
    int32_t frameCount;
    double ratio;  // output frames per source frame
};

TEST(WaveReader, ResamplesTo44100) {
    // The count is (sourceFrames - 1) × 44100 / rate, rounded down. For 96000 Hz: 9599 × 0.459375
    // = 4409.5, so 4409. The converted data holds one frame more, since both ends of the span are
    // included.
    const RateCase cases[] = {
        {44100, 1000, 999, 1.0},
        {22050, 1000, 1998, 2.0},
        {96000, 9600, 4409, 0.459},
        {8000, 800, 4404, 5.506},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        WavLayout layout;
        layout.rate = c.rate;
        int32_t frameCount = 0;
        const auto frames = convert(layout, pcm16(ramp(c.sourceFrames)), &frameCount);
        ASSERT_TRUE(frames);
        EXPECT_EQ(frameCount, c.frameCount);
        EXPECT_EQ(frames->left.size(), static_cast<size_t>(frameCount) + 1);
        EXPECT_NEAR(static_cast<double>(frames->left.size()) / c.sourceFrames, c.ratio, 0.005);
        // A ramp stays a ramp: output k lies at source position k * rate / 44100.
        const double step = c.rate / 44100.0;
        // At 22050 Hz the step is 0.5, so output 97 lies at source position 48.5 and must be 97 /
        // 32768, halfway between two source values.
        for (size_t k = 0; k < frames->left.size(); k += 97)
            EXPECT_NEAR(frames->left[k], k * step * 2 / 32768.0, 1e-5) << k;
    }
}

TEST(WaveReader, ConvertsSampleValues) {
    WavLayout eightBit;
    eightBit.bits = 8;
    // 8-bit samples are unsigned around 128: 0 gives -1 and 255 gives 127 / 128. 16-bit samples
    // are divided by 32768. Both divisors are powers of two, so the results can be compared
    // exactly.
    const auto bytes = convert(eightBit, pcm8({128, 0, 255, 128}));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->left[0], 0.0f);
    EXPECT_EQ(bytes->left[1], -1.0f);
    EXPECT_EQ(bytes->left[2], 0.9921875f);

    const auto words = convert(WavLayout{}, pcm16({-32768, 16384, 32767, 0}));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->left[0], -1.0f);
    EXPECT_EQ(words->left[1], 0.5f);
    EXPECT_EQ(words->left[2], 32767.0f / 32768.0f);
}

TEST(WaveReader, TakesFirstAndLastChannel) {
    struct Case {
        uint16_t channels;
        std::vector<int16_t> frame;
        float left, right;
    } cases[] = {
        {1, {8192}, 0.25f, 0.25f},
        {2, {8192, -4096}, 0.25f, -0.125f},
        {3, {8192, 16384, -4096}, 0.25f, -0.125f},
        {6, {8192, 1, 2, 3, 4, -4096}, 0.25f, -0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        WavLayout layout;
        layout.channels = c.channels;
        std::vector<int16_t> samples;
        // Three equal frames at 44100 Hz come out as three. The middle channels hold other values,
        // so a mix or a wrong channel would show.
        for (int i = 0; i < 3; ++i) samples.insert(samples.end(), c.frame.begin(), c.frame.end());
        const auto frames = convert(layout, pcm16(samples));
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->left.size(), 3u);
        EXPECT_EQ(frames->left[1], c.left);
        EXPECT_EQ(frames->right[1], c.right);
    }
}

TEST(WaveReader, KeepsTheFirstTwoSeconds) {
    for (uint32_t rate : {44100u, 22050u}) {
        SCOPED_TRACE(rate);
        WavLayout layout;
        layout.rate = rate;
        std::vector<int16_t> samples(5 * rate, 1000);
        // Everything around it is 1000, so a cut one frame too early or too late would not end on
        // 2000.
        samples[2 * rate - 1] = 2000;  // the last frame kept
        WaveReader reader;
        ASSERT_TRUE(reader.openBytes(wavBytes(layout, pcm16(samples))));
        // Before the conversion this counts source frames, already limited to two seconds of the
        // five.
        EXPECT_EQ(reader.getFrameCount(), static_cast<int32_t>(2 * rate));
        const auto frames = reader.readAll();
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames->left.back(), 2000 / 32768.0f);
        // 88199 at 44100 Hz. At 22050 Hz the last of 44100 source frames lies at output 44099 × 2
        // = 88198.
        EXPECT_EQ(reader.getFrameCount(), 88200 - static_cast<int32_t>(44100 / rate));
    }
}

TEST(WaveReader, FindsChunksInAnyLayout) {
    // Three bytes need a pad byte behind them; a reader that forgot it would look for the next
    // chunk one byte too early. The fmt sizes 17 and 19 ask the same of the fmt chunk.
    const ExtraChunk odd{"LIST", {1, 2, 3}};
    const ExtraChunk even{"junk", {9, 9}};
    struct Case {
        const char* name;
        uint32_t fmtBytes;
        std::vector<ExtraChunk> beforeFmt, beforeData, afterData;
    } cases[] = {
        {"plain", 16, {}, {}, {}},
        {"fmt of 18 bytes", 18, {}, {}, {}},
        {"fmt of 40 bytes", 40, {}, {}, {}},
        {"fmt of 19 bytes", 19, {}, {}, {}},
        {"chunks before fmt", 16, {odd, even}, {}, {}},
        {"odd chunk before data", 16, {}, {odd}, {}},
        {"chunks everywhere", 17, {even, odd}, {odd, even}, {odd}},
    };
    const std::vector<int16_t> samples = {100, -200, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout layout;
        layout.fmtBytes = c.fmtBytes;
        layout.beforeFmt = c.beforeFmt;
        layout.beforeData = c.beforeData;
        layout.afterData = c.afterData;
        const auto frames = convert(layout, pcm16(samples));
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->left.size(), 3u);
        EXPECT_EQ(frames->left[1], -200 / 32768.0f);
    }
    // The data chunk of an odd byte count is the last thing in the file, without its pad.
    WavLayout eightBit;
    eightBit.bits = 8;
    std::vector<uint8_t> file = wavBytes(eightBit, pcm8({128, 255, 0}));
    file.pop_back();
    // Without the pad the file has 47 bytes, so the RIFF size becomes 39. It fits the lowest byte
    // of the field, and the other three are zero already.
    file[4] = static_cast<uint8_t>(file.size() - 8);
    WaveReader reader;
    ASSERT_TRUE(reader.openBytes(file));
    EXPECT_TRUE(reader.readAll());
}

}  // namespace
