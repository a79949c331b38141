/*
 * Checks the RIFF and WAVE marks, then walks the chunks until it has both a format and a data
 * chunk. The format chunk fills in the encoding, width, channels and rate; the data chunk gives
 * the place and length of the samples. withSampleData makes the last checks and counts the frames.
 */
#include "platform/audio/WaveHeader.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/audio/FormChunks.h"
#include "platform/riff/RiffReader.h"

namespace audio {

namespace {

constexpr uint64_t kFormatBytes = 16;
constexpr uint64_t kExtensibleFormatBytes = 40;
constexpr uint16_t kPcmTag = 1;
constexpr uint16_t kFloatTag = 3;
constexpr uint16_t kExtensibleTag = 0xFFFE;
// An extensible sub-format is a GUID whose first four bytes are the plain format tag.
constexpr size_t kSubFormatAt = 24;
constexpr uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The encoding and width the format chunk names; false for anything but PCM and floats.
bool readFormat(FormChunks& chunks, const FormChunk& chunk, PcmLayout& layout) {
    uint8_t f[kExtensibleFormatBytes] = {};
    if (!chunks.read(chunk, f, kFormatBytes)) return false;
    uint32_t tag = littleEndian::readU16(f);
    if (tag == kExtensibleTag) {
        // This reads the chunk again from its first byte, so the plain fields used below stay in
        // place in front of the extension.
        if (!chunks.read(chunk, f, kExtensibleFormatBytes) ||
            std::memcmp(f + kSubFormatAt + 4, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return false;
        tag = littleEndian::readU32(f + kSubFormatAt);
    }
    const uint16_t bits = littleEndian::readU16(f + 14);
    if (tag == kPcmTag && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        layout.encoding = bits == 8 ? SampleEncoding::unsigned8 : SampleEncoding::signedInt;
    else if (tag == kFloatTag && (bits == 32 || bits == 64))
        layout.encoding = bits == 32 ? SampleEncoding::float32 : SampleEncoding::float64;
    else
        return false;
    layout.sampleBytes = bits / 8;
    layout.channels = littleEndian::readU16(f + 2);
    const uint32_t rate = littleEndian::readU32(f + 4);
    // A rate that does not fit an int becomes 0, which withSampleData refuses.
    layout.rate = rate > INT_MAX ? 0 : static_cast<int>(rate);
    const uint16_t blockAlign = littleEndian::readU16(f + 12);
    // 24-bit stereo must have an alignment of 3 * 2 = 6; samples padded to 4 bytes would give 8
    // and are refused. Zero channels with an alignment of 0 pass here and are refused by
    // withSampleData.
    return blockAlign == layout.frameBytes();
}

}  // namespace

std::optional<PcmLayout> readWaveHeader(ReadSource& source) {
    uint8_t form[FormChunks::kFormHeaderBytes];
    if (source.seek(0, SEEK_SET) != 0 || source.read(form, sizeof form) != sizeof form ||
        littleEndian::readU32(form) != riff::chunkId("RIFF") ||
        littleEndian::readU32(form + 8) != riff::chunkId("WAVE"))
        return std::nullopt;

    FormChunks chunks(source, false);
    PcmLayout layout;
    bool haveFormat = false;
    std::optional<FormChunk> data;
    // The first chunk of each kind counts and later ones are passed over. A data chunk met before
    // the format is only remembered, as its bytes mean nothing until the layout is known.
    for (FormChunk chunk; (!haveFormat || !data) && chunks.next(chunk);) {
        if (chunk.id == riff::chunkId("fmt ") && !haveFormat) {
            if (!readFormat(chunks, chunk, layout)) return std::nullopt;
            haveFormat = true;
        } else if (chunk.id == riff::chunkId("data") && !data) {
            data = chunk;
        }
    }
    if (!haveFormat || !data) return std::nullopt;
    // Uses the bytes present, not those declared, so the frame count never promises more than the
    // file holds.
    return withSampleData(layout, data->begin, data->present);
}

}  // namespace audio
