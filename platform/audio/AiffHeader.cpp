/*
 * Turns the header of an AIFF or AIFC file into a PcmLayout that says how its samples are encoded
 * and where they lie. readAiffHeader() checks the form type, then walks the chunks until it has
 * the first common chunk and the first sound chunk, in either order. The common chunk gives
 * channels, rate and encoding; the sound chunk gives the byte range. Numbers are read big-endian,
 * but four-letter tags are read little-endian to match riff::chunkId.
 */
#include "platform/audio/AiffHeader.h"

#include <cstdio>

#include "platform/BigEndian.h"
#include "platform/LittleEndian.h"
#include "platform/audio/FormChunks.h"
#include "platform/riff/RiffReader.h"

namespace audio {

namespace {

// The 10-byte rate at offset 8 ends the plain form at 18; the 4-byte compression type at 18 ends
// the longer one at 22.
constexpr uint64_t kCommonBytes = 18;
constexpr uint64_t kCompressedCommonBytes = 22;  // AIFC adds the compression type
constexpr uint64_t kSoundDataHeaderBytes = 8;    // offset and block size

// The integer part of an 80-bit extended float (sign, 15-bit exponent, 64-bit
// mantissa with its leading one); 0 when it is negative, below 1 or beyond an int.
int extendedRate(const uint8_t* p) {
    if (p[0] & 0x80) return 0;
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
    // An exponent of at most 30 keeps the result below 2^31, so it fits an int.
    if (exponent < 0 || exponent > 30) return 0;
    const uint64_t mantissa = uint64_t{bigEndian::readU32(p + 2)} << 32 | bigEndian::readU32(p + 6);
    // For 44100 the stored exponent 16398 gives 15, and the mantissa 0xAC44 followed by 48 zero
    // bits is shifted right by 48, leaving 0xAC44 = 44100.
    return static_cast<int>(mantissa >> (63 - exponent));
}

// Integer compressions that name their own width, whatever the sample size says.
int fixedWidth(uint32_t compression) {
    if (compression == riff::chunkId("in24") || compression == riff::chunkId("42n1")) return 3;
    if (compression == riff::chunkId("in32") || compression == riff::chunkId("23ni")) return 4;
    return 0;
}

// The encoding the compression type names for a sample size; false for another compression.
bool readEncoding(uint32_t compression, int bits, PcmLayout& layout) {
    const bool integer = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    layout.bigEndian = true;
    // Provisional: branches whose compression fixes the width replace it, so "in24" with a stated
    // size of 16 bits still gets 3 bytes. "NONE", "twos" and "sowt" accept only the four
    // whole-byte sizes, and 12 bits ends in false.
    layout.sampleBytes = bits / 8;
    if ((compression == riff::chunkId("NONE") || compression == riff::chunkId("twos")) && integer) {
        layout.encoding = SampleEncoding::signedInt;
    } else if (compression == riff::chunkId("sowt") && integer) {
        layout.encoding = SampleEncoding::signedInt;
        layout.bigEndian = false;
    } else if (const int width = fixedWidth(compression); width != 0) {
        layout.encoding = SampleEncoding::signedInt;
        layout.bigEndian = compression == riff::chunkId("in24") || compression == riff::chunkId("in32");
        layout.sampleBytes = width;
    } else if (compression == riff::chunkId("fl32") || compression == riff::chunkId("FL32")) {
        layout.encoding = SampleEncoding::float32;
        layout.sampleBytes = 4;
    } else if (compression == riff::chunkId("fl64") || compression == riff::chunkId("FL64")) {
        layout.encoding = SampleEncoding::float64;
        layout.sampleBytes = 8;
    } else {
        return false;
    }
    return true;
}

bool readCommon(FormChunks& chunks, const FormChunk& chunk, bool compressed, PcmLayout& layout) {
    uint8_t c[kCompressedCommonBytes] = {};
    // Bytes 2 to 5 are read but not used; the amount of audio comes from the sound chunk instead.
    // Channel count and rate are stored here without being judged.
    if (!chunks.read(chunk, c, compressed ? kCompressedCommonBytes : kCommonBytes)) return false;
    const auto channels = static_cast<int16_t>(bigEndian::readU16(c));
    const auto bits = static_cast<int16_t>(bigEndian::readU16(c + 6));
    layout.channels = channels;
    layout.rate = extendedRate(c + 8);
    return readEncoding(compressed ? littleEndian::readU32(c + 18) : riff::chunkId("NONE"), bits, layout);
}

}  // namespace

std::optional<PcmLayout> readAiffHeader(ReadSource& source) {
    uint8_t form[FormChunks::kFormHeaderBytes];
    if (source.seek(0, SEEK_SET) != 0 || source.read(form, sizeof form) != sizeof form ||
        littleEndian::readU32(form) != riff::chunkId("FORM"))
        return std::nullopt;
    const uint32_t type = littleEndian::readU32(form + 8);
    if (type != riff::chunkId("AIFF") && type != riff::chunkId("AIFC")) return std::nullopt;

    FormChunks chunks(source, true);
    PcmLayout layout;
    bool haveCommon = false;
    std::optional<FormChunk> sound;
    for (FormChunk chunk; (!haveCommon || !sound) && chunks.next(chunk);) {
        if (chunk.id == riff::chunkId("COMM") && !haveCommon) {
            if (!readCommon(chunks, chunk, type == riff::chunkId("AIFC"), layout)) return std::nullopt;
            haveCommon = true;
        } else if (chunk.id == riff::chunkId("SSND") && !sound) {
            // Only remembered for now, since the common chunk may still follow; its own header is
            // read after the loop.
            sound = chunk;
        }
    }
    uint8_t header[kSoundDataHeaderBytes];
    if (!haveCommon || !sound || !chunks.read(*sound, header, sizeof header)) return std::nullopt;
    // The samples start `offset` bytes into the data, after the offset and block size.
    const uint64_t skip = kSoundDataHeaderBytes + bigEndian::readU32(header);
    // With 1008 bytes present and an offset of 16, skip is 24 and 984 bytes remain. An offset past
    // the end gives 0 instead of wrapping the unsigned subtraction.
    const uint64_t bytes = sound->present > skip ? sound->present - skip : 0;
    return withSampleData(layout, sound->begin + skip, bytes);
}

}  // namespace audio
