// Broken and hostile files in the formats libsndfile reads: each is refused or
// gives only sound that was in the file, and costs bounded time and memory.
#include "sound/SampleData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "SoundFiles.h"
#include "WavFile.h"

namespace {

constexpr double kTone = 441.0;
constexpr float kLevel = 0.3f;

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A mono 44100 Hz tone of `seconds` in the given kind, as bytes.
std::vector<uint8_t> toneFile(const TempDir& dir, int format, double seconds) {
    const std::string path = dir.path() + "/tone";
    EXPECT_TRUE(writeSoundFile(path, format, 44100, 1, toneFrames(44100, 1, seconds, kTone, kLevel, kLevel)));
    return fileBytes(path);
}

// Every value is the tone as written (folded: doubled) or silence, never anything else.
void expectOnlyToneOrSilence(const SampleData& data) {
    for (int32_t k = 0; k < data.frames(); ++k) {
        const float v = data.values()[k];
        const auto tone = static_cast<float>(2 * kLevel * std::sin(2.0 * std::numbers::pi * kTone * k / 44100.0));
        ASSERT_TRUE(v == 0.0f || std::fabs(v - tone) < 1e-3f) << "frame " << k << ": " << v << " for " << tone;
    }
}

TEST(FormatBadInput, AFileThatClaimsOneFormatAndIsAnotherIsRefused) {
    TempDir dir;
    const std::vector<uint8_t> wav = wavBytes(WavLayout{}, constant16(4410, 1000));
    const std::vector<uint8_t> flac = toneFile(dir, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5);
    const auto claiming = [](const char* magic, std::vector<uint8_t> body) {
        std::copy(magic, magic + 4, body.begin());
        return body;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"FLAC magic on a WAV", claiming("fLaC", wav)},
        {"Ogg magic on a FLAC", claiming("OggS", flac)},
        {"AIFF form on a WAV", claiming("FORM", wav)},
        {"RIFF on a FLAC", claiming("RIFF", flac)},
        {"CAF magic on a WAV", claiming("caff", wav)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SampleData::load(dir.write("claims", c.bytes), ""), nullptr);
    }
    // The contents decide, not the name: a FLAC file called .wav is a FLAC file.
    const auto named = SampleData::load(dir.write("flac.wav", flac), "");
    ASSERT_TRUE(named);
    expectOnlyToneOrSilence(*named);
}

TEST(FormatBadInput, BrokenOrCutFlacGivesOnlyTheSoundBeforeTheDamage) {
    TempDir dir;
    const std::vector<uint8_t> flac = toneFile(dir, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3.0);
    std::vector<uint8_t> broken = flac;
    for (size_t k = broken.size() / 3; k < broken.size() / 3 + 200; ++k) broken[k] ^= 0x5A;
    const auto damaged = SampleData::load(dir.write("broken.flac", broken), "");
    if (damaged) {
        EXPECT_LT(damaged->frames(), 88199);
        expectOnlyToneOrSilence(*damaged);
    }

    const std::vector<uint8_t> half(flac.begin(), flac.begin() + long(flac.size() / 4));
    const auto cut = SampleData::load(dir.write("cut.flac", half), "");
    if (cut) {
        EXPECT_LT(cut->frames(), 44100);
        expectOnlyToneOrSilence(*cut);
    }
}

// A 10-hour WAV (sparse: a header, two seconds of tone, then nothing stored)
// loads its first two seconds; the rest is never read.
TEST(FormatBadInput, TenHourFileGivesItsFirstTwoSeconds) {
    TempDir dir;
    constexpr uint64_t kFrames = uint64_t{10} * 3600 * 44100;
    std::vector<int16_t> head(88200);
    for (size_t k = 0; k < head.size(); ++k)
        head[k] = static_cast<int16_t>(std::lround(kLevel * 32768 * std::sin(2 * std::numbers::pi * kTone * k / 44100)));
    WavLayout layout;
    layout.declaredDataBytes = uint32_t(kFrames * 2);
    layout.declaredRiffBytes = uint32_t(kFrames * 2 + 36);
    const std::string path = dir.write("long.wav", wavBytes(layout, pcm16(head)));
    ASSERT_EQ(::truncate(path.c_str(), off_t(44 + kFrames * 2)), 0);
    const auto data = SampleData::load(path, "");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->frames(), 88199);
    expectOnlyToneOrSilence(*data);
}

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit first.
uint32_t oggChecksum(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The pages of an Ogg stream with `extra` empty pages (no packet data) after the
// second page, renumbered and checksummed again.
std::vector<uint8_t> withEmptyPages(const std::vector<uint8_t>& ogg, size_t extra) {
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        const size_t segments = ogg[at + 26];
        size_t size = 27 + segments;
        for (size_t k = 0; k < segments; ++k) size += ogg[at + 27 + k];
        pages.emplace_back(ogg.begin() + long(at), ogg.begin() + long(at + size));
        at += size;
    }
    std::vector<uint8_t> empty(pages.at(0).begin(), pages.at(0).begin() + 27);
    empty[5] = 0;                                    // neither first nor last, nothing continued
    std::fill(empty.begin() + 6, empty.begin() + 14, 0xFF);  // no packet ends here
    empty[26] = 0;
    pages.insert(pages.begin() + 2, extra, empty);

    std::vector<uint8_t> out;
    out.reserve(ogg.size() + extra * 27);
    for (size_t n = 0; n < pages.size(); ++n) {
        std::vector<uint8_t>& page = pages[n];
        for (int b = 0; b < 4; ++b) page[18 + b] = uint8_t(n >> (8 * b));
        std::fill(page.begin() + 22, page.begin() + 26, 0);
        const uint32_t crc = oggChecksum(page.data(), page.size());
        for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

// A million empty pages between the headers and the sound: the tone still loads
// (or the file is refused), without a hang.
TEST(FormatBadInput, OggWithAMillionTinyPages) {
    TempDir dir;
    const std::vector<uint8_t> vorbis = toneFile(dir, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2.5);
    const auto plain = SampleData::load(dir.write("plain.ogg", withEmptyPages(vorbis, 0)), "");
    ASSERT_TRUE(plain) << "the rebuilt pages are a valid stream";
    const auto data = SampleData::load(dir.write("pages.ogg", withEmptyPages(vorbis, 1000000)), "");
    if (data) {
        EXPECT_NEAR(data->frames(), 88199, 1);
    }
}

}  // namespace
