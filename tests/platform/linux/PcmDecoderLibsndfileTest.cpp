// Our decoder of WAV and AIFF files against libsndfile, the decoder of the Linux
// build: the same file gives the same frames bit for bit, so that a sample sounds
// the same on every system, and what libsndfile forgives is forgiven alike.
#include "platform/audio/PcmDecoder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstring>
#include <optional>
#include <random>

#include "platform/DecodedFrames.h"
#include "samples/SoundFiles.h"
#include "samples/WavFile.h"

namespace {

using decoded::Decoded;
using decoded::rampBytes;
using decoded::withOurs;
using formbytes::Chunk;

// Decodes through a real file, written under the same name in the folder at each call. Gives
// nullopt when libsndfile refuses the bytes, which keeps a refusal apart from a file of no frames.
std::optional<Decoded> withLibsndfile(const TempDir& dir, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.write("file", bytes);
    // libsndfile wants the format field zero when it opens a file for reading, other than a raw
    // one.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    Decoded out{info.channels, info.samplerate, info.frames, {}};
    out.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // This call counts in frames, not samples, so the buffer needs frames times channels floats
    // and the result is multiplied by the channels again.
    const sf_count_t got = sf_readf_float(file, out.samples.data(), info.frames);
    // Only the samples really read are kept, while the frame count stays the one announced at
    // opening. The two can thus disagree, and the caller compares both.
    out.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(file);
    return out;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, so the
// caller's loop goes on to its next file.
void expectSameAsLibsndfile(const TempDir& dir, const std::vector<uint8_t>& bytes) {
    const std::optional<Decoded> theirs = withLibsndfile(dir, bytes);
    const std::optional<Decoded> ours = withOurs(bytes);
    // Both decoders must accept the file: two refusals do not count as agreement.
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->channels, theirs->channels);
    EXPECT_EQ(ours->rate, theirs->rate);
    EXPECT_EQ(ours->frames, theirs->frames);
    ASSERT_EQ(ours->samples.size(), theirs->samples.size());
    // Comparing bytes tells 0.0 from -0.0, which == would take as equal. The first sample that
    // differs ends the loop, so a wrong decoder does not print thousands of lines.
    for (size_t n = 0; n < ours->samples.size(); ++n)
        ASSERT_EQ(std::memcmp(&ours->samples[n], &theirs->samples[n], sizeof(float)), 0)
            << "sample " << n << ": " << ours->samples[n] << " for " << theirs->samples[n];
}

// Gives an empty vector when the file cannot be opened.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // The character is kept in an int so that a byte of 0xFF stays distinct from EOF.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// Noise over the whole range with full scale, silence and tiny values among it;
// float files also get values far beyond full scale.
std::vector<float> testSignal(size_t frames, int channels, bool floats) {
    // The seed is fixed, so a sample number in a failure names the same value at the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> out(frames * static_cast<size_t>(channels));
    // -3e-40 lies below the smallest normal float, about 1.2e-38, so it is lost if subnormal
    // values are flushed to zero. Integer files get values inside full scale in place of the last
    // two.
    const float special[] = {1.0f, -1.0f, 0.0f, 1e-9f, -0.5f, floats ? 1234.5f : 0.999f, floats ? -3e-40f : 0.25f};
    // Of every ten samples the first seven are the special values and the other three noise:
    // sample 23 is special[3], sample 28 is random.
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
        // The mask strips the container and byte-order bits, so WAV, WAV extensible and AIFF
        // floats all compare equal to SF_FORMAT_FLOAT.
        const int subtype = kind.format & SF_FORMAT_SUBMASK;
        const bool floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(shape.channels) + " channels, " +
                         std::to_string(shape.rate) + " Hz");
            const std::string path = dir.path() + "/written";
            // Unlike a mismatch inside expectSameAsLibsndfile, a file that cannot be written ends
            // the whole test here.
            ASSERT_TRUE(writeSoundFile(path, kind.format, shape.rate, shape.channels,
                                       testSignal(1500, shape.channels, floats)));
            expectSameAsLibsndfile(dir, fileBytes(path));
        }
    }
}

// Layouts real files show and headers that do not quite add up, which libsndfile
// still plays: ours gives the same frames.
TEST(PcmDecoder, ForgivesWhatLibsndfileForgives) {
    using formbytes::aiffCommon;
    using formbytes::aiffSound;
    using formbytes::form;
    using formbytes::waveFormat;
    // 800 bytes, which are 200 stereo frames of 4 bytes.
    const std::vector<uint8_t> stereo16 = rampBytes(400, 2, false);
    const Chunk fmt{"fmt ", waveFormat(1, 2, 44100, 4, 16)};
    const Chunk data{"data", stereo16};
    const Chunk odd{"LIST", {1, 2, 3}};
    const Chunk even{"junk", {9, 9, 9, 9}};
    // These 900 bytes serve most of the AIFF and AIFC cases, read as other sample sizes: 300
    // frames of 24-bit mono, 225 of 32-bit, or 112 of 64-bit with 4 bytes left over.
    const std::vector<uint8_t> mono24 = rampBytes(300, 3, true);
    // Announces 100 frames, 300 bytes, though the sound chunk holds 900. The decoders must
    // therefore also agree on how many frames such a file has.
    const Chunk comm{"COMM", aiffCommon(1, 100, 24, 22050)};
    const Chunk ssnd{"SSND", aiffSound(mono24)};
    const Chunk name{"NAME", {'o', 'd', 'd'}};
    const Chunk fmt8{"fmt ", waveFormat(1, 1, 8000, 1, 8)};
    // 101 frames of one byte: an odd length, so a chunk that follows starts after a pad byte, and
    // at the end of a file no chunk follows.
    const Chunk oddData{"data", rampBytes(101, 1, false)};
    // The 16-byte format followed by an extension size of zero.
    std::vector<uint8_t> fmt18 = fmt.body;
    fmt18.insert(fmt18.end(), {0, 0});

    // Shortens the file and leaves its headers as they were, so they claim more than is there.
    // Dropping 3 bytes from the WAV leaves 797 of data, 199 whole frames and one stray byte. The
    // drop must not exceed the file's size.
    const auto cut = [](std::vector<uint8_t> bytes, size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    // A third value in a chunk replaces the size written in its header, and a last argument to
    // form replaces the size of the whole. With a data size of 400 for 800 bytes, the rest of the
    // samples stand where the next chunk header is looked for.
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

}  // namespace
