/*
 * Checks audio file writing and reading, mostly by a round trip: samples go through create, write
 * and commit, then libsndfile reads the finished file back as an independent reference. The
 * project's own loader is compared with that reference or with worked-out values. The target path
 * must stay absent until commit, and the folder's file count shows that nothing else is left over.
 * The parser's refusals are tested on byte arrays in memory, without the disk.
 */
#include "host/WavFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

using host::WavFile;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own, so that filesInFolder() counts only what that test
// wrote. The folder is also cleared before use, because a run that died before TearDown may have
// left files under the same process id.
class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "wavfile-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "-" + std::to_string(::getpid());  // other checkouts may run the same tests at once
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Counts the direct entries under whatever name, so a leftover temporary file shows up too.
    // The empty braces become a default-constructed iterator, which is the end of the listing.
    long filesInFolder() const { return long(std::distance(fs::directory_iterator(folder), {})); }

    std::string folder;
};

}  // namespace

// What the writer stores is read back by libsndfile, an independent reader, and the
// loader must answer the same samples as libsndfile does.
TEST_F(WavFileTest, StereoFilesReadBackTheSameByAnotherReaderInBothFormats) {
    std::vector<float> left(1000), right(1000);
    for (size_t n = 0; n < left.size(); ++n) {
        left[n] = std::sin(0.05f * float(n)) * 0.9f;
        right[n] = -left[n] * 0.5f;
    }
    // These edge values are set after right was derived from left, so each one disturbs a single
    // sample of one channel.
    left[10] = 1.7f;    // clipped in 16-bit
    right[11] = -3.0f;
    left[12] = NAN;     // silence in 16-bit
    for (const auto format : {WavFile::Format::Pcm16, WavFile::Format::Float32}) {
        const bool isFloat = format == WavFile::Format::Float32;
        SCOPED_TRACE(isFloat ? "float" : "16-bit");
        const std::string path = folder + (isFloat ? "/f.wav" : "/i.wav");
        WavFile file;
        std::string error;
        ASSERT_TRUE(file.create(path, 2, 48000, format, error)) << error;
        const float* planar[] = {left.data(), right.data()};
        ASSERT_TRUE(file.write(planar, 600, error)) << error;  // in two pieces
        // Planar input has one pointer per channel, and each must be advanced by the 600 frames
        // already written.
        const float* rest[] = {left.data() + 600, right.data() + 600};
        ASSERT_TRUE(file.write(rest, 400, error)) << error;
        EXPECT_FALSE(fs::exists(path)) << "nothing appears before the commit";
        ASSERT_TRUE(file.commit(error)) << error;
        // The float header is 14 bytes longer than the 16-bit one. With 1000 stereo frames the
        // sizes are 58 + 8000 = 8058 and 44 + 4000 = 4044 bytes.
        EXPECT_EQ(fs::file_size(path), (isFloat ? 58u : 44u) + 1000u * 2 * (isFloat ? 4 : 2));

        SF_INFO info{};
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_TRUE(sound) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | (isFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16));
        // There is room for one frame more than was written. Asking for 1001 and getting 1000
        // proves that the file holds no extra frames.
        std::vector<float> read(2 * 1000 + 2);
        EXPECT_EQ(sf_readf_float(sound, read.data(), 1001), 1000);
        sf_close(sound);
        read.resize(2 * 1000);
        for (size_t n = 0; n < 1000; ++n) {
            // Frame 12 holds the NaN, which would fail any near comparison. Its left sample is
            // checked after the loop, at interleaved index 2 * 12 = 24.
            if (n == 12) continue;
            const float l = isFloat ? left[n] : std::clamp(left[n], -1.0f, 1.0f);
            const float r = isFloat ? right[n] : std::clamp(right[n], -1.0f, 1.0f);
            // Float must come back exactly. The 16-bit margin of about two steps covers rounding
            // and the reader's divisor of 32768, by which a stored 32767 reads slightly below 1.0.
            const float tolerance = isFloat ? 0.0f : 2.0f / 32767;
            ASSERT_NEAR(read[2 * n], l, tolerance) << n;
            ASSERT_NEAR(read[2 * n + 1], r, tolerance) << n;
        }
        EXPECT_EQ(isFloat, std::isnan(read[24]));
        if (!isFloat) {
            EXPECT_EQ(read[24], 0.0f);
        }

        WavFile::Audio audio;
        ASSERT_TRUE(WavFile::load(path, audio, error)) << error;
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.isFloat, isFloat);
        ASSERT_EQ(audio.samples.size(), read.size());
        // Equality is exact in both formats, so the loader has to scale integers just as
        // libsndfile does. NaN never equals itself and is tested separately.
        for (size_t k = 0; k < read.size(); ++k) {
            if (!std::isnan(read[k])) {
                ASSERT_EQ(audio.samples[k], read[k]) << k;
            }
        }
        EXPECT_EQ(isFloat, std::isnan(audio.samples[24]));
    }
    // One file per format; a temporary left by either commit would raise the count.
    EXPECT_EQ(filesInFolder(), 2);
}

TEST_F(WavFileTest, AnUncommittedFileLeavesNothingBehind) {
    const std::string path = folder + "/partial.wav";
    {
        // The inner scope destroys the writer without a commit, so the count below sees the folder
        // after its destructor has run.
        WavFile file;
        std::string error;
        ASSERT_TRUE(file.create(path, 2, 44100, WavFile::Format::Pcm16, error));
        const std::vector<float> silence(64);
        const float* planar[] = {silence.data(), silence.data()};
        ASSERT_TRUE(file.write(planar, 64, error));
    }
    EXPECT_EQ(filesInFolder(), 0);
}

TEST_F(WavFileTest, CommitReplacesAnExistingFileAndMissingFoldersAreReported) {
    const std::string path = folder + "/out.wav";
    // Mono is written first and stereo second to the same path. Reading back two channels
    // therefore proves that the second commit replaced the first file.
    for (int channels : {1, 2}) {
        WavFile file;
        std::string error;
        const std::vector<float> ones(10, 0.5f);
        const float* planar[] = {ones.data(), ones.data()};
        ASSERT_TRUE(file.create(path, channels, 44100, WavFile::Format::Float32, error));
        ASSERT_TRUE(file.write(planar, 10, error));
        ASSERT_TRUE(file.commit(error)) << error;
    }
    WavFile::Audio audio;
    std::string error;
    ASSERT_TRUE(WavFile::load(path, audio, error));
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(filesInFolder(), 1);

    WavFile file;
    EXPECT_FALSE(file.create(folder + "/missing/out.wav", 2, 44100, WavFile::Format::Pcm16, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // A trailing slash and the bare folder path must both fail. The exact message is compared only
    // for the last call.
    EXPECT_FALSE(file.create(folder + "/", 2, 44100, WavFile::Format::Pcm16, error));
    EXPECT_FALSE(file.create(folder, 2, 44100, WavFile::Format::Pcm16, error));
    EXPECT_EQ(error, "is a folder, not a file name");
}

TEST(WavFileRead, MalformedFilesAreRefused) {
    // Prepends the 12-byte RIFF/WAVE header with its size field left at 0. The reasons expected
    // below are about chunks, so the parser must get past that zero.
    const auto riff = [](std::vector<uint8_t> body) {
        const uint8_t header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        body.insert(body.begin(), std::begin(header), std::end(header));
        return body;
    };
    const std::vector<uint8_t> fmt16 = {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0,
                                        0x88, 0x58, 1, 0, 2, 0, 16, 0};
    std::vector<uint8_t> fmt12 = fmt16;
    // Offset 22 is the 8-byte chunk header plus 14 bytes of body, where the bits per sample are
    // stored.
    fmt12[22] = 12;
    std::vector<uint8_t> dataPastEnd = fmt16;
    // The chunk announces 100 bytes but only two follow.
    dataPastEnd.insert(dataPastEnd.end(), {'d', 'a', 't', 'a', 100, 0, 0, 0, 1, 2});
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"no chunks", riff({}), "no audio data"},
        {"data first", riff({'d', 'a', 't', 'a', 2, 0, 0, 0, 1, 2}), "before the format"},
        {"chunk past end", riff(dataPastEnd), "past the end"},
        {"short format", riff({'f', 'm', 't', ' ', 4, 0, 0, 0, 1, 0, 1, 0}), "too short"},
        {"12-bit", riff(fmt12), "unsupported"},
    };
    for (const auto& c : cases) {
        WavFile::Audio audio;
        std::string error;
        // In the empty case the size is 0 and data() may be null, so parse must check the size
        // before it reads.
        EXPECT_FALSE(WavFile::parse(c.bytes.data(), c.bytes.size(), audio, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// 24-bit WAV and FLAC store the same integers: full scale 2^23 - 1 both ways,
// clipped beyond it, NaN as silence. An odd-sized mono 24-bit WAV gets its pad byte.
TEST_F(WavFileTest, TwentyFourBitWavAndFlacStoreTheSameIntegers) {
    const std::vector<float> values = {0.0f, 1.0f, -1.0f, 2.0f, -7.0f, NAN, 0.5f};
    // Scaling uses 2^23 - 1, so -1.0 gives -8388607 and the lowest 24-bit integer is not expected.
    // 0.5 gives 4194303.5, rounded to 4194304; in 16 bits, 16383.5 becomes 16384.
    const std::vector<int> expected24 = {0, 8388607, -8388607, 8388607, -8388607, 0, 4194304};
    const std::vector<int> expected16 = {0, 32767, -32767, 32767, -32767, 0, 16384};
    const struct {
        const char* name;
        host::AudioContainer container;
        host::SampleFormat format;
        const std::vector<int>& expected;
    } cases[] = {
        {"a.wav", host::AudioContainer::Wav, host::SampleFormat::Pcm24, expected24},
        {"a.flac", host::AudioContainer::Flac, host::SampleFormat::Pcm24, expected24},
        {"b.flac", host::AudioContainer::Flac, host::SampleFormat::Pcm16, expected16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        std::string error;
        auto writer = host::AudioWriter::create(path, c.container, c.format, 1, 48000, error);
        ASSERT_TRUE(writer) << error;
        const float* planar[] = {values.data()};
        ASSERT_TRUE(writer->write(planar, values.size(), error)) << error;
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(writer->commit(error)) << error;

        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_TRUE(file);
        EXPECT_EQ(info.samplerate, 48000);
        // The spare element would catch an eighth frame; it is dropped before the comparison.
        std::vector<int> read(values.size() + 1);
        EXPECT_EQ(sf_readf_int(file, read.data(), sf_count_t(read.size())), sf_count_t(values.size()));
        sf_close(file);
        read.pop_back();
        // Shifting by 8 or 16 bits brings the 32-bit values back to the stored integers, and the
        // sign must survive the shift for the negative ones.
        for (int& v : read) v >>= c.format == host::SampleFormat::Pcm24 ? 8 : 16;  // libsndfile left-aligns
        EXPECT_EQ(read, c.expected);
    }
    EXPECT_EQ(fs::file_size(folder + "/a.wav"), 44u + 7 * 3 + 1);
    WavFile::Audio audio;
    std::string error;
    ASSERT_TRUE(WavFile::load(folder + "/a.wav", audio, error)) << error;
    // Seven frames, not more: the pad byte must not count as audio.
    EXPECT_EQ(audio.frames(), 7u);
    // Writing multiplies by 2^23 - 1 but loading divides by 2^23, so 1.0 comes back just under 1.
    EXPECT_EQ(audio.samples[1], 8388607.0f / 8388608.0f);

    // FLAC holds no float.
    EXPECT_FALSE(host::AudioWriter::create(folder + "/c.flac", host::AudioContainer::Flac, host::SampleFormat::Float32,
                                           2, 44100, error));
    // The three files from the table; the refused FLAC must not leave one.
    EXPECT_EQ(filesInFolder(), 3);
}
