// Our own decoder of WAV and AIFF files on its own: layouts libsndfile does not
// take, headers that do not hold together, files cut anywhere, frames wider
// than its reading piece. (linux/PcmDecoderLibsndfileTest.cpp holds it against libsndfile.)
#include "platform/audio/PcmDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "DecodedFrames.h"

namespace {

using decoded::Decoded;
using decoded::rampBytes;
using decoded::withOurs;
using formbytes::Chunk;

// libsndfile gives up on a WAV file whose format chunk follows its data; ours
// takes chunks in any order.
TEST(PcmDecoder, TakesTheFormatAfterTheData) {
    using formbytes::form;
    const Chunk fmt{"fmt ", formbytes::waveFormat(1, 2, 44100, 4, 16)};
    // 400 samples of 2 bytes make 800 bytes, which at 4 bytes a stereo frame are the 200 frames
    // expected below.
    const Chunk data{"data", rampBytes(400, 2, false)};
    const std::optional<Decoded> usual = withOurs(form("RIFF", "WAVE", {fmt, data}));
    // Chunks start on even offsets, so the LIST of three bytes between the two also needs its pad
    // byte stepped over before the format is found.
    const std::optional<Decoded> swapped = withOurs(form("RIFF", "WAVE", {data, {"LIST", {1, 2, 3}}, fmt}));
    ASSERT_TRUE(usual);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->frames, 200);
    EXPECT_EQ(swapped->samples, usual->samples);
}

// Puts another sample rate into the body of a COMM chunk. Channels (2 bytes), frame count (4) and
// sample size (2) come first, so the ten-byte rate starts at offset 8; the body must hold at least
// 18 bytes. It works on a copy, so one common body serves several cases.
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
    // The data chunk is sound and the same in each of these files, so that a refusal comes from
    // the format put in front of it.
    const auto wave = [&](std::vector<uint8_t> format) { return form("RIFF", "WAVE", {{"fmt ", format}, data}); };
    // Tag 0xFFFE says that the real format is named by a sub-format further on. The body grows
    // from 16 bytes to 40: 8 more up to the sub-format, then its 16.
    std::vector<uint8_t> extensible = waveFormat(0xFFFE, 1, 44100, 2, 16);
    extensible.insert(extensible.end(), {22, 0, 16, 0, 4, 0, 0, 0});  // size, valid bits, channel mask
    extensible.insert(extensible.end(), {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    // Only the last byte differs from the extensible format above, so a decoder that compared just
    // the start of the sub-format would accept it.
    std::vector<uint8_t> otherGuid = extensible;
    otherGuid.back() = 0x72;
    // 26 bytes end two bytes into the sub-format, which starts at 24: enough for a format code,
    // not for the whole identifier.
    const std::vector<uint8_t> extensibleCut(extensible.begin(), extensible.begin() + 26);
    std::vector<uint8_t> cutFormat = form("RIFF", "WAVE", {{"fmt ", waveFormat(1, 1, 44100, 2, 16)}});
    // The chunk header still claims 16 bytes, but only 10 of them are left in the file.
    cutFormat.resize(cutFormat.size() - 6);

    const Chunk ssnd{"SSND", aiffSound(rampBytes(100, 2, true))};
    const auto aiff = [&](std::vector<uint8_t> common) { return form("FORM", "AIFF", {{"COMM", common}, ssnd}); };
    const auto aifc = [&](const char* compression) {
        return form("FORM", "AIFC", {{"COMM", aiffCommon(1, 100, 16, 44100, compression)}, ssnd});
    };
    const std::vector<uint8_t> common = aiffCommon(1, 100, 16, 44100);
    // AIFF rates are 80-bit floats: a sign bit, 15 bits of exponent biased by 0x3FFF, and a
    // mantissa with an explicit leading one. Here 0x3FFE gives 2^-1, which would become 0 as a
    // whole number; in the last of the three 0x4027 gives 2^40.
    const std::vector<uint8_t> half = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    // The top bit is the sign. Exponent 0x400E stands for 2^15 and the mantissa starts with
    // 0xAC44, which is 44100, so the rate is -44100.
    const std::vector<uint8_t> negative = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> huge = {0x40, 0x27, 0x80, 0, 0, 0, 0, 0, 0, 0};  // 2^40

    // Some limits are met exactly: rate 2^31 is one more than a signed 32-bit integer holds, and a
    // common chunk of 16 bytes ends after 8 of the rate's 10. The junk chunk claiming 4 GB reaches
    // past the end of the file, so the format and data behind it cannot be found by stepping over
    // it.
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
    // The WAV holds 60 samples of 3 bytes, 20 frames of 9 bytes. The AIFC holds 160 bytes, 10
    // frames of two doubles, and its samples start 3 bytes into the sound data, so that offset is
    // cut through as well.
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
        // If the whole file gave no frames, the comparisons below would have nothing to compare.
        ASSERT_GT(whole->frames, 0);
        // Each length from nothing to one byte short of the whole is tried, so cuts fall inside
        // chunk headers, the format and single samples.
        for (size_t size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            const std::optional<Decoded> part =
                withOurs(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(size)));
            // Refusing is a right answer too, as when the cut comes before any data.
            if (!part) continue;
            EXPECT_LE(part->frames, whole->frames);
            // The frame count given must be backed by samples, not just repeated from a header the
            // cut has made untrue.
            ASSERT_EQ(part->samples.size(), static_cast<size_t>(part->frames * part->channels));
            EXPECT_TRUE(std::equal(part->samples.begin(), part->samples.end(), whole->samples.begin()));
        }
    }
}

// More channels than libsndfile takes: a frame of doubles larger than the decoder's reading piece.
TEST(PcmDecoder, ReadsFramesOfThousandsOfChannels) {
    // One frame takes 9000 * 8 = 72000 bytes.
    constexpr int kChannels = 9000;
    std::vector<uint8_t> samples;
    // Quarters up to 26999 * 0.25 = 6749.75 are exact in a float as well as in a double, so the
    // samples can be compared for equality below. The bytes go in big-endian, as fl64 has them.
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
