// Our decoder of WAV and AIFF files against libsndfile, the decoder of the Linux
// build: the same file gives the same frames bit for bit, so that a sample sounds
// the same on every system; what libsndfile forgives is forgiven alike, and
// malformed headers are refused.
#include "platform/audio/PcmDecoder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <random>

#include "FormBytes.h"
#include "samples/SoundFiles.h"
#include "samples/WavFile.h"

namespace {

using formbytes::Chunk;

struct Decoded {
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
    std::vector<float> samples;
};

std::optional<Decoded> withLibsndfile(const TempDir& dir, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.write("file", bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    Decoded out{info.channels, info.samplerate, info.frames, {}};
    out.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, out.samples.data(), info.frames);
    out.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(file);
    return out;
}

// Read in pieces that do not divide the file, as a slot reads.
std::optional<Decoded> withOurs(const std::vector<uint8_t>& bytes) {
    constexpr int64_t kPiece = 333;
    audio::ReadSource source;
    source.openBytes(bytes);
    audio::PcmDecoder decoder;
    if (!decoder.open(source)) return std::nullopt;
    Decoded out{decoder.channels(), decoder.sampleRate(), decoder.frames(), {}};
    for (;;) {
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(kPiece * out.channels));
        const int64_t got = decoder.readFrames(out.samples.data() + at, kPiece);
        out.samples.resize(at + static_cast<size_t>(got * out.channels));
        if (got < kPiece) return out;
    }
}

void expectSameAsLibsndfile(const TempDir& dir, const std::vector<uint8_t>& bytes) {
    const std::optional<Decoded> theirs = withLibsndfile(dir, bytes);
    const std::optional<Decoded> ours = withOurs(bytes);
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->channels, theirs->channels);
    EXPECT_EQ(ours->rate, theirs->rate);
    EXPECT_EQ(ours->frames, theirs->frames);
    ASSERT_EQ(ours->samples.size(), theirs->samples.size());
    for (size_t n = 0; n < ours->samples.size(); ++n)
        ASSERT_EQ(std::memcmp(&ours->samples[n], &theirs->samples[n], sizeof(float)), 0)
            << "sample " << n << ": " << ours->samples[n] << " for " << theirs->samples[n];
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// Noise over the whole range with full scale, silence and tiny values among it;
// float files also get values far beyond full scale.
std::vector<float> testSignal(size_t frames, int channels, bool floats) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> out(frames * static_cast<size_t>(channels));
    const float special[] = {1.0f, -1.0f, 0.0f, 1e-9f, -0.5f, floats ? 1234.5f : 0.999f, floats ? -3e-40f : 0.25f};
    for (size_t n = 0; n < out.size(); ++n) out[n] = n % 10 < 7 ? special[n % 10] : noise(random);
    return out;
}

TEST(PcmDecoder, DecodesEveryUncompressedKindAsLibsndfileDoes) {
    const struct {
        const char* name;
        int format;
    } kinds[] = {
        {"WAV 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"WAV 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"WAV 32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"WAV float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"WAV double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
        {"WAV extensible 8-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_U8},
        {"WAV extensible 16-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        {"WAV extensible 24-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
        {"WAV extensible 32-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        {"WAV extensible float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        {"WAV extensible double", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE},
        {"AIFF 8-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"AIFF 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"AIFF 24-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"AIFF 32-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
        {"AIFC float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"AIFC double", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE},
        {"AIFC sowt 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
        {"AIFC sowt 24-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE},
        {"AIFC sowt 32-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE},
    };
    const struct {
        int channels;
        int rate;
    } shapes[] = {{1, 44100}, {2, 48000}, {5, 8000}, {1, 11025}, {3, 96000}, {2, 12345}, {1, 192000}};
    TempDir dir;
    for (const auto& kind : kinds) {
        const int subtype = kind.format & SF_FORMAT_SUBMASK;
        const bool floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(shape.channels) + " channels, " +
                         std::to_string(shape.rate) + " Hz");
            const std::string path = dir.path() + "/written";
            ASSERT_TRUE(writeSoundFile(path, kind.format, shape.rate, shape.channels,
                                       testSignal(1500, shape.channels, floats)));
            expectSameAsLibsndfile(dir, fileBytes(path));
        }
    }
}

std::vector<uint8_t> rampBytes(size_t count, int width, bool bigEndian) {
    std::vector<uint8_t> out;
    for (size_t n = 0; n < count; ++n) formbytes::put(out, n * 0x010305u + 0x80u, width, bigEndian);
    return out;
}

// Layouts real files show and headers that do not quite add up, which libsndfile
// still plays: ours gives the same frames.
TEST(PcmDecoder, ForgivesWhatLibsndfileForgives) {
    using formbytes::aiffCommon;
    using formbytes::aiffSound;
    using formbytes::form;
    using formbytes::waveFormat;
    const std::vector<uint8_t> stereo16 = rampBytes(400, 2, false);
    const Chunk fmt{"fmt ", waveFormat(1, 2, 44100, 4, 16)};
    const Chunk data{"data", stereo16};
    const Chunk odd{"LIST", {1, 2, 3}};
    const Chunk even{"junk", {9, 9, 9, 9}};
    const std::vector<uint8_t> mono24 = rampBytes(300, 3, true);
    const Chunk comm{"COMM", aiffCommon(1, 100, 24, 22050)};
    const Chunk ssnd{"SSND", aiffSound(mono24)};
    const Chunk name{"NAME", {'o', 'd', 'd'}};
    const Chunk fmt8{"fmt ", waveFormat(1, 1, 8000, 1, 8)};
    const Chunk oddData{"data", rampBytes(101, 1, false)};
    std::vector<uint8_t> fmt18 = fmt.body;
    fmt18.insert(fmt18.end(), {0, 0});

    const auto cut = [](std::vector<uint8_t> bytes, size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"WAV, odd chunks before the format and the data", form("RIFF", "WAVE", {odd, fmt, even, odd, data})},
        {"WAV, chunks after the data", form("RIFF", "WAVE", {fmt, data, odd, even})},
        {"WAV, format of 18 bytes", form("RIFF", "WAVE", {{"fmt ", fmt18}, data})},
        {"WAV, RIFF size beyond the file", form("RIFF", "WAVE", {fmt, data}, 100000)},
        {"WAV, RIFF size short of the data", form("RIFF", "WAVE", {fmt, data}, 40)},
        {"WAV, data cut inside a frame", cut(form("RIFF", "WAVE", {fmt, data}), 3)},
        {"WAV, data cut by half", cut(form("RIFF", "WAVE", {fmt, data}), 800)},
        {"WAV, data size 2^32 - 1", form("RIFF", "WAVE", {fmt, {"data", stereo16, 0xFFFFFFFF}})},
        {"WAV, data size short of the samples", form("RIFF", "WAVE", {fmt, {"data", stereo16, 400}})},
        {"WAV, 8-bit mono of odd length, last", form("RIFF", "WAVE", {fmt8, oddData})},
        {"WAV, 8-bit mono of odd length, then a chunk", form("RIFF", "WAVE", {fmt8, oddData, even})},
        {"AIFF, sound before common", form("FORM", "AIFF", {ssnd, comm})},
        {"AIFF, odd chunk first", form("FORM", "AIFF", {name, comm, ssnd})},
        {"AIFF, sound with an offset", form("FORM", "AIFF", {comm, {"SSND", aiffSound(mono24, 6)}})},
        {"AIFF, sound cut short", cut(form("FORM", "AIFF", {comm, ssnd}), 100)},
        {"AIFF, FORM size beyond the file", form("FORM", "AIFF", {comm, ssnd}, 100000)},
        {"AIFF, 8-bit", form("FORM", "AIFF", {{"COMM", aiffCommon(2, 150, 8, 8000)}, ssnd})},
        {"AIFC, twos", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 300, 24, 44100, "twos")}, ssnd})},
        {"AIFC, NONE", form("FORM", "AIFC", {{"COMM", aiffCommon(3, 100, 24, 44100, "NONE")}, ssnd})},
        {"AIFC, sowt 8-bit", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 900, 8, 44100, "sowt")}, ssnd})},
        {"AIFC, FL32", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 225, 32, 44100, "FL32")}, ssnd})},
        {"AIFC, FL64", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 112, 64, 44100, "FL64")}, ssnd})},
        {"AIFC, in24", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 300, 24, 44100, "in24")}, ssnd})},
        {"AIFC, in32", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 225, 32, 44100, "in32")}, ssnd})},
        {"AIFC, 42n1", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 300, 24, 44100, "42n1")}, ssnd})},
        {"AIFC, 23ni", form("FORM", "AIFC", {{"COMM", aiffCommon(1, 225, 32, 44100, "23ni")}, ssnd})},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsLibsndfile(dir, c.bytes);
    }
}

// libsndfile gives up on a WAV file whose format chunk follows its data; ours
// takes chunks in any order.
TEST(PcmDecoder, TakesTheFormatAfterTheData) {
    using formbytes::form;
    const Chunk fmt{"fmt ", formbytes::waveFormat(1, 2, 44100, 4, 16)};
    const Chunk data{"data", rampBytes(400, 2, false)};
    const std::optional<Decoded> usual = withOurs(form("RIFF", "WAVE", {fmt, data}));
    const std::optional<Decoded> swapped = withOurs(form("RIFF", "WAVE", {data, {"LIST", {1, 2, 3}}, fmt}));
    ASSERT_TRUE(usual);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->frames, 200);
    EXPECT_EQ(swapped->samples, usual->samples);
}

std::vector<uint8_t> withRate(std::vector<uint8_t> common, std::vector<uint8_t> extended) {
    std::copy(extended.begin(), extended.end(), common.begin() + 8);
    return common;
}

TEST(PcmDecoder, RefusesMalformedHeaders) {
    using formbytes::aiffCommon;
    using formbytes::aiffSound;
    using formbytes::form;
    using formbytes::waveFormat;
    const Chunk data{"data", rampBytes(100, 2, false)};
    const auto wave = [&](std::vector<uint8_t> format) { return form("RIFF", "WAVE", {{"fmt ", format}, data}); };
    std::vector<uint8_t> extensible = waveFormat(0xFFFE, 1, 44100, 2, 16);
    extensible.insert(extensible.end(), {22, 0, 16, 0, 4, 0, 0, 0});  // size, valid bits, channel mask
    extensible.insert(extensible.end(), {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    std::vector<uint8_t> otherGuid = extensible;
    otherGuid.back() = 0x72;
    const std::vector<uint8_t> extensibleCut(extensible.begin(), extensible.begin() + 26);
    std::vector<uint8_t> cutFormat = form("RIFF", "WAVE", {{"fmt ", waveFormat(1, 1, 44100, 2, 16)}});
    cutFormat.resize(cutFormat.size() - 6);

    const Chunk ssnd{"SSND", aiffSound(rampBytes(100, 2, true))};
    const auto aiff = [&](std::vector<uint8_t> common) { return form("FORM", "AIFF", {{"COMM", common}, ssnd}); };
    const auto aifc = [&](const char* compression) {
        return form("FORM", "AIFC", {{"COMM", aiffCommon(1, 100, 16, 44100, compression)}, ssnd});
    };
    const std::vector<uint8_t> common = aiffCommon(1, 100, 16, 44100);
    const std::vector<uint8_t> half = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> negative = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> huge = {0x40, 0x27, 0x80, 0, 0, 0, 0, 0, 0, 0};  // 2^40

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"WAV, no channels", wave(waveFormat(1, 0, 44100, 0, 16))},
        {"WAV, rate 0", wave(waveFormat(1, 1, 0, 2, 16))},
        {"WAV, rate 2^31", wave(waveFormat(1, 1, 0x80000000, 2, 16))},
        {"WAV, alignment of stereo on mono", wave(waveFormat(1, 1, 44100, 4, 16))},
        {"WAV, alignment 0", wave(waveFormat(1, 1, 44100, 0, 16))},
        {"WAV, 12 bits", wave(waveFormat(1, 1, 44100, 2, 12))},
        {"WAV, 0 bits", wave(waveFormat(1, 1, 44100, 0, 0))},
        {"WAV, 16-bit float", wave(waveFormat(3, 1, 44100, 2, 16))},
        {"WAV, ADPCM", wave(waveFormat(2, 1, 44100, 2, 16))},
        {"WAV, extensible of another sub-format", wave(otherGuid)},
        {"WAV, extensible format cut short", wave(extensibleCut)},
        {"WAV, format of 14 bytes", wave(std::vector<uint8_t>(extensible.begin(), extensible.begin() + 14))},
        {"WAV, format cut by the end of the file", cutFormat},
        {"WAV, no data", form("RIFF", "WAVE", {{"fmt ", waveFormat(1, 2, 44100, 4, 16)}})},
        {"WAV, no format", form("RIFF", "WAVE", {data})},
        {"WAV, a chunk claiming 4 GB before the format",
         form("RIFF", "WAVE", {{"junk", {1, 2}, 0xFFFFFFFF}, {"fmt ", waveFormat(1, 2, 44100, 4, 16)}, data})},
        {"RIFF of another form", form("RIFF", "AVI ", {{"fmt ", waveFormat(1, 2, 44100, 4, 16)}, data})},
        {"AIFF, no channels", aiff(aiffCommon(0, 100, 16, 44100))},
        {"AIFF, -2 channels", aiff(aiffCommon(-2, 100, 16, 44100))},
        {"AIFF, rate 0", aiff(aiffCommon(1, 100, 16, 0))},
        {"AIFF, rate 0.5", aiff(withRate(common, half))},
        {"AIFF, negative rate", aiff(withRate(common, negative))},
        {"AIFF, rate 2^40", aiff(withRate(common, huge))},
        {"AIFF, 12 bits", aiff(aiffCommon(1, 100, 12, 44100))},
        {"AIFF, 0 bits", aiff(aiffCommon(1, 100, 0, 44100))},
        {"AIFF, common of 16 bytes", aiff(std::vector<uint8_t>(common.begin(), common.begin() + 16))},
        {"AIFC, common without a compression type", form("FORM", "AIFC", {{"COMM", common}, ssnd})},
        {"AIFC, IMA ADPCM", aifc("ima4")},
        {"AIFC, u-law", aifc("ulaw")},
        {"AIFF, sound chunk of 4 bytes", form("FORM", "AIFF", {{"COMM", common}, {"SSND", {0, 0, 0, 0}}})},
        {"AIFF, no sound", form("FORM", "AIFF", {{"COMM", common}})},
        {"AIFF, no common", form("FORM", "AIFF", {ssnd})},
        {"FORM of another type", form("FORM", "8SVX", {{"COMM", common}, ssnd})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(withOurs(c.bytes));
    }
}

// A file cut anywhere is refused or gives frames the whole file starts with.
TEST(PcmDecoder, ACutFileGivesAtMostTheFramesBeforeTheCut) {
    using formbytes::form;
    const std::vector<uint8_t> files[] = {
        form("RIFF", "WAVE",
             {{"fmt ", formbytes::waveFormat(1, 3, 44100, 9, 24)}, {"data", rampBytes(60, 3, false)}}),
        form("FORM", "AIFC",
             {{"COMM", formbytes::aiffCommon(2, 10, 64, 8000, "fl64")},
              {"SSND", formbytes::aiffSound(rampBytes(160, 1, true), 3)}}),
    };
    for (const std::vector<uint8_t>& file : files) {
        const std::optional<Decoded> whole = withOurs(file);
        ASSERT_TRUE(whole);
        ASSERT_GT(whole->frames, 0);
        for (size_t size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            const std::optional<Decoded> part =
                withOurs(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(size)));
            if (!part) continue;
            EXPECT_LE(part->frames, whole->frames);
            ASSERT_EQ(part->samples.size(), static_cast<size_t>(part->frames * part->channels));
            EXPECT_TRUE(std::equal(part->samples.begin(), part->samples.end(), whole->samples.begin()));
        }
    }
}

// More channels than libsndfile takes: a frame of doubles larger than the decoder's reading piece.
TEST(PcmDecoder, ReadsFramesOfThousandsOfChannels) {
    constexpr int kChannels = 9000;
    std::vector<uint8_t> samples;
    for (int n = 0; n < 3 * kChannels; ++n) formbytes::put(samples, std::bit_cast<uint64_t>(n * 0.25), 8, true);
    const auto file = formbytes::form(
        "FORM", "AIFC",
        {{"COMM", formbytes::aiffCommon(kChannels, 3, 64, 44100, "fl64")}, {"SSND", formbytes::aiffSound(samples)}});
    const std::optional<Decoded> decoded = withOurs(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->channels, kChannels);
    EXPECT_EQ(decoded->frames, 3);
    ASSERT_EQ(decoded->samples.size(), size_t{3 * kChannels});
    for (int n = 0; n < 3 * kChannels; ++n) ASSERT_EQ(decoded->samples[size_t(n)], n * 0.25f) << n;
}

}  // namespace
