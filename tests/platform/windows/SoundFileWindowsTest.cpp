// FLAC, Ogg and MP3 on Windows, through the system's Media Foundation: lossless
// files give exactly the values libsndfile gives, the lossy ones their shape, and
// what is not such a file, or a damaged one, gives nothing it does not hold.
// The files were written by libsndfile. The triangles: 100 frames from -10000 to
// 10000 (of 32768) on the left, half of it on the right, 11025 frames at 44100 Hz.
// The 24-bit noise: 1000 frames at 48000 Hz, frame k at (k * 7919 * 2111) mod 2^24 - 2^23.
#include "platform/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr int64_t kFrames = 11025;

std::string fixture(const char* name) {
    return std::string(BRUNAVEL_SOURCE_DIR) + "/tests/platform/windows/data/" + name;
}

float triangle(int64_t k) {
    const int64_t p = k % 100;
    return static_cast<float>((p < 50 ? p : 100 - p) * 400 - 10000) / 32768.0f;
}

struct Frames {
    int channels = 0;
    int rate = 0;
    int64_t announced = 0;
    std::vector<float> samples;
};

std::optional<Frames> decode(audio::ReadSource& source) {
    audio::SoundFile file;
    if (!file.open(source)) return std::nullopt;
    Frames out{file.channels(), file.sampleRate(), file.frames(), {}};
    std::vector<float> piece(static_cast<size_t>(500 * file.channels()));
    for (int64_t got; (got = file.readFrames(piece.data(), 500)) > 0;)
        out.samples.insert(out.samples.end(), piece.begin(), piece.begin() + got * file.channels());
    return out;
}

std::optional<Frames> decodeFile(const char* name) {
    audio::ReadSource source;
    if (!source.openFile(fixture(name))) return std::nullopt;
    return decode(source);
}

std::vector<uint8_t> fixtureBytes(const char* name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

float noise24(int64_t k) { return static_cast<float>((k * 7919 * 2111) % 16777216 - 8388608) / 8388608.0f; }

TEST(SoundFileOnWindows, DecodesFlacToItsExactValues) {
    const struct {
        const char* name;
        int channels;
        int rate;
        int64_t frames;
        float (*value)(int64_t frame, int channel);
    } files[] = {
        {"triangle.flac", 2, 44100, kFrames, [](int64_t k, int c) { return c == 0 ? triangle(k) : triangle(k) / 2; }},
        // 1000 frames last 20833.3 ticks of 100 ns: the count is rounded from the duration, not cut.
        {"noise24.flac", 1, 48000, 1000, [](int64_t k, int) { return noise24(k); }},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::optional<Frames> flac = decodeFile(f.name);
        ASSERT_TRUE(flac);
        EXPECT_EQ(flac->channels, f.channels);
        EXPECT_EQ(flac->rate, f.rate);
        EXPECT_EQ(flac->announced, f.frames);
        ASSERT_EQ(flac->samples.size(), static_cast<size_t>(f.frames * f.channels));
        for (size_t n = 0; n < flac->samples.size(); ++n)
            ASSERT_EQ(flac->samples[n], f.value(static_cast<int64_t>(n) / f.channels, int(n % f.channels))) << n;
    }
}

TEST(SoundFileOnWindows, DecodesOggAndMp3ToTheirShape) {
    for (const char* name : {"triangle.ogg", "triangle.mp3"}) {
        SCOPED_TRACE(name);
        const std::optional<Frames> lossy = decodeFile(name);
        ASSERT_TRUE(lossy);
        EXPECT_EQ(lossy->channels, 2);
        EXPECT_EQ(lossy->rate, 44100);
        EXPECT_NEAR(lossy->announced, kFrames, 2000);  // encoders pad
        EXPECT_NEAR(static_cast<double>(lossy->samples.size() / 2), kFrames, 2000);
        float peak = 0.0f, worstDifference = 0.0f;
        for (size_t n = 0; n + 1 < lossy->samples.size(); n += 2) {
            peak = std::max(peak, std::fabs(lossy->samples[n]));
            worstDifference = std::max(worstDifference, std::fabs(lossy->samples[n] - 2 * lossy->samples[n + 1]));
        }
        EXPECT_NEAR(peak, 10000 / 32768.0f, 0.08f);  // a lossy triangle overshoots its corners
        EXPECT_LT(worstDifference, 0.05f);            // the right channel stays half the left one
    }
}

TEST(SoundFileOnWindows, GivesNothingThatIsNotInTheFile) {
    const std::vector<uint8_t> flac = fixtureBytes("triangle.flac");
    ASSERT_FALSE(flac.empty());
    std::vector<uint8_t> garbage(4000);
    for (size_t n = 0; n < garbage.size(); ++n) garbage[n] = static_cast<uint8_t>(n * 7919 >> 3);
    const auto claiming = [&](const char* magic) {
        std::vector<uint8_t> bytes = garbage;
        std::copy(magic, magic + 4, bytes.begin());
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"FLAC magic on garbage", claiming("fLaC")},
        {"Ogg magic on garbage", claiming("OggS")},
        {"CAF magic on garbage", claiming("caff")},
        {"garbage", garbage},
        {"a FLAC header alone", std::vector<uint8_t>(flac.begin(), flac.begin() + 42)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        audio::ReadSource source;
        source.openBytes(c.bytes);
        const std::optional<Frames> frames = decode(source);
        EXPECT_TRUE(!frames || frames->samples.empty());
    }

    // Cut in half, the file gives at most the frames before the cut, exactly.
    const std::vector<uint8_t> half(flac.begin(), flac.begin() + static_cast<long>(flac.size() / 2));
    audio::ReadSource source;
    source.openBytes(half);
    const std::optional<Frames> cut = decode(source);
    if (cut) {
        EXPECT_LT(cut->samples.size(), size_t{2 * kFrames});
        for (size_t n = 0; n < cut->samples.size(); n += 2)
            ASSERT_EQ(cut->samples[n], triangle(static_cast<int64_t>(n / 2))) << n;
    }
}

}  // namespace
