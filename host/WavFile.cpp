/*
 * Writes WAV files block by block and reads them back into floats. Writing must go create, write
 * as often as needed, then commit: create stores a header for zero bytes, write encodes and
 * appends while counting the data, and commit builds the header again for the final count and
 * overwrites just its size fields. This works because the header's length depends on the format
 * alone. parse walks the chunks of a file image and returns at the first data chunk, which must
 * follow the format chunk.
 */
#include "host/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/ByteCursor.h"
#include "host/ByteWriter.h"
#include "host/ReadFile.h"

namespace host {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kIeeeFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
// A WAV file holds at most 4 GB; a 32-bit process can hold a little less.
constexpr size_t kMaxFileSize = size_t(std::min<uint64_t>(uint64_t(1) << 32, SIZE_MAX));

}  // namespace

size_t WavFile::bytesPerSample(Format format) {
    return format == Format::Float32 ? 4 : format == Format::Pcm24 ? 3 : 2;
}

// The result is 44 bytes for PCM and 58 for float, which has a 2-byte extension size in its format
// chunk and a 12-byte fact chunk. kFactFramesOffset relies on this layout: 12 + 26 + 8 = 46.
std::vector<uint8_t> WavFile::header(int channels, int rate, Format format, uint64_t dataBytes) {
    const bool isFloat = format == WavFile::Format::Float32;
    const auto sampleBytes = uint16_t(bytesPerSample(format));
    const uint16_t blockAlign = uint16_t(channels * sampleBytes);
    const uint32_t fmtSize = isFloat ? 18 : 16;
    const uint32_t factSize = isFloat ? 12 : 0;
    ByteWriter w;
    w.text("RIFF");
    // An odd data chunk is followed by a pad byte, which the RIFF size counts.
    w.u32le(uint32_t(4 + 8 + fmtSize + factSize + 8 + dataBytes + (dataBytes & 1)));
    w.text("WAVE");
    w.text("fmt ");
    w.u32le(fmtSize);
    w.u16le(isFloat ? kIeeeFloat : kPcm);
    w.u16le(uint16_t(channels));
    w.u32le(uint32_t(rate));
    w.u32le(uint32_t(rate) * blockAlign);
    w.u16le(blockAlign);
    w.u16le(uint16_t(sampleBytes * 8));
    if (isFloat) {
        w.u16le(0);  // no extension
        w.text("fact");
        w.u32le(4);
        w.u32le(uint32_t(dataBytes / blockAlign));
    }
    w.text("data");
    w.u32le(uint32_t(dataBytes));
    return std::move(w.bytes());
}

void WavFile::encode(const float* const* planar, size_t frames, int channels, Format format,
                     std::vector<uint8_t>& out) {
    const size_t sampleBytes = bytesPerSample(format);
    // Writing starts at the old end of out, so earlier contents stay in front.
    size_t at = out.size();
    out.resize(at + frames * size_t(channels) * sampleBytes);
    for (size_t n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            const float x = planar[c][n];
            uint32_t bits = 0;
            // Float samples keep their exact bits, with no clipping or rounding.
            if (format == Format::Float32)
                std::memcpy(&bits, &x, 4);
            else
                bits = uint32_t(quantizeSample(x, int(sampleBytes * 8)));
            // Low byte first, whatever the machine's own order: bits 0x123456 is stored in Pcm24
            // as 56 34 12.
            for (size_t k = 0; k < sampleBytes; ++k) out[at++] = uint8_t(bits >> (8 * k));
        }
    }
}

bool WavFile::create(const std::string& path, int channels, int sampleRate, Format format, std::string& error) {
    // At least one channel keeps the later divisions by the frame size valid, and at most 64 keeps
    // that size, 64 * 4 = 256 bytes, well inside its 16-bit field.
    if (channels < 1 || channels > 64 || sampleRate < 1) {
        error = "unsupported channel count or sample rate";
        return false;
    }
    channels_ = channels;
    format_ = format;
    dataBytes_ = 0;
    const std::vector<uint8_t> bytes = header(channels, sampleRate, format, 0);
    headerBytes_ = uint32_t(bytes.size());
    return file_.open(path, error) && file_.write(bytes.data(), bytes.size(), error);
}

// Channels must be positive, as the result divides by the frame size. Stereo Pcm16 has 4-byte
// frames and a 44-byte header, so (4294967295 - 44 - 1) / 4 allows 1073741812 frames. The rate of
// 1 is a filler that does not affect the header's length.
bool WavFile::fits(int channels, Format format, uint64_t frames) {
    const uint64_t frameBytes = uint64_t(channels) * bytesPerSample(format);
    const uint64_t headerBytes = header(channels, 1, format, 0).size();
    // The RIFF sizes are 32-bit, and count a final pad byte.
    return frames <= (0xFFFFFFFFull - headerBytes - 1) / frameBytes;
}

bool WavFile::write(const float* const* planar, size_t frames, std::string& error) {
    const size_t sampleBytes = bytesPerSample(format_);
    const uint64_t adding = uint64_t(frames) * size_t(channels_) * sampleBytes;
    // dataBytes_ grows by whole frames, so the division gives the exact total. The test comes
    // before anything is encoded or counted, so a refused block leaves the file as it was.
    if (!fits(channels_, format_, (dataBytes_ + adding) / (uint64_t(channels_) * sampleBytes))) {
        error = "too long for a WAV file (4 GB)";
        return false;
    }
    // Clearing keeps the capacity, so blocks of equal size reuse the memory.
    buffer_.clear();
    encode(planar, frames, channels_, format_, buffer_);
    dataBytes_ += adding;
    return file_.write(buffer_.data(), buffer_.size(), error);
}

bool WavFile::commit(std::string& error) {
    // The rate is not kept after create. Zero will do, since the bytes that depend on it are never
    // copied to the file.
    const std::vector<uint8_t> bytes = header(channels_, 0, format_, dataBytes_);
    // Only the size fields change: RIFF size, fact frames and data size.
    const auto patch = [&](size_t at) { return file_.writeAt(at, bytes.data() + at, 4, error); };
    const bool isFloat = format_ == Format::Float32;
    const uint8_t pad = 0;
    // The pad is needed when the data has an odd length, as with a single mono Pcm24 frame of 3
    // bytes. The chain stops at the first failure, so the file is moved into place only after
    // every size is written. The data size lies at 40 for PCM and 54 for float.
    return (!(dataBytes_ & 1) || file_.write(&pad, 1, error)) && patch(kRiffSizeOffset) &&
           (!isFloat || patch(kFactFramesOffset)) &&
           patch(headerBytes_ - 4) && file_.commit(error);
}

bool WavFile::parse(const uint8_t* data, size_t size, Audio& out, std::string& error) {
    ByteCursor in(data, size);
    char riff[4], wave[4];
    uint32_t riffSize = 0;
    if (!in.bytes(riff, 4) || !in.u32le(riffSize) || !in.bytes(wave, 4) || std::memcmp(riff, "RIFF", 4) ||
        std::memcmp(wave, "WAVE", 4)) {
        error = "not a WAV file";
        return false;
    }
    Audio result;
    uint16_t tag = 0;
    bool haveFormat = false;
    while (in.remaining() >= 8) {
        char id[4];
        uint32_t length = 0;
        // These two reads need no check, because the loop condition guarantees 8 bytes.
        in.bytes(id, 4);
        in.u32le(length);
        if (length > in.remaining()) {
            error = "chunk length runs past the end of the file";
            return false;
        }
        // A cursor limited to this chunk keeps a short format chunk from taking its fields out of
        // the next one.
        ByteCursor chunk(in.current(), length);
        in.skip(length);
        in.skip(length & 1);  // chunks are padded to even sizes; the last pad may be missing
        if (!std::memcmp(id, "fmt ", 4)) {
            uint16_t channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, byteRate = 0;
            if (!chunk.u16le(tag) || !chunk.u16le(channels) || !chunk.u32le(rate) || !chunk.u32le(byteRate) ||
                !chunk.u16le(blockAlign) || !chunk.u16le(bits)) {
                error = "format chunk too short";
                return false;
            }
            uint16_t extension = 0, subFormat = 0;
            // After the extension size come 6 bytes of valid bits and channel mask, then the
            // sub-format GUID, whose first two bytes hold the real format tag.
            if (tag == kExtensible && (!chunk.u16le(extension) || !chunk.skip(6) || !chunk.u16le(subFormat))) {
                error = "format chunk too short";
                return false;
            }
            if (tag == kExtensible) tag = subFormat;
            result.channels = channels;
            result.sampleRate = int(rate);
            result.bitsPerSample = bits;
            result.isFloat = tag == kIeeeFloat;
            // Tested after the tag has been replaced, so extensible files follow the same rules.
            // It also guarantees the non-zero channel count and whole sample bytes that the data
            // branch divides by.
            const bool supported = channels > 0 && ((tag == kPcm && (bits == 8 || bits == 16 || bits == 24 ||
                                                                     bits == 32)) ||
                                                    (tag == kIeeeFloat && bits == 32));
            if (!supported) {
                error = "unsupported sample format";
                return false;
            }
            haveFormat = true;
        } else if (!std::memcmp(id, "data", 4)) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            const size_t bytesPerSample = size_t(result.bitsPerSample / 8);
            // Drops an incomplete last frame: 11 bytes of 16-bit stereo hold 5 samples, which make
            // 2 frames and so a count of 4.
            const size_t count = length / bytesPerSample / size_t(result.channels) * size_t(result.channels);
            result.samples.resize(count);
            const uint8_t* p = chunk.current();
            for (size_t k = 0; k < count; ++k, p += bytesPerSample) {
                float v = 0.0f;
                if (result.isFloat) {
                    const uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                          (uint32_t(p[3]) << 24);
                    std::memcpy(&v, &bits, 4);
                } else if (bytesPerSample == 1) {
                    // 8-bit WAV samples are unsigned around 128: 0 gives -1.0, 128 gives 0.0 and
                    // 255 gives 0.9921875.
                    v = (int(p[0]) - 128) / 128.0f;
                } else {
                    // Little-endian signed integer of 2..4 bytes, scaled by its full range.
                    uint32_t raw = 0;
                    // The bytes go to the top of the word so that the sample's sign bit becomes
                    // bit 31, and one divisor serves all widths. A 16-bit 0x4000 becomes
                    // 0x40000000, which gives 0.5, and 0x8000 becomes 0x80000000, which gives
                    // -1.0.
                    for (size_t b = 0; b < bytesPerSample; ++b) raw |= uint32_t(p[b]) << (8 * (4 - bytesPerSample + b));
                    v = float(double(int32_t(raw)) / 2147483648.0);
                }
                result.samples[k] = v;
            }
            // Assigned only here, so a failed parse leaves the caller's object unchanged. Chunks
            // after the data are not looked at.
            out = std::move(result);
            return true;
        }
    }
    error = "no audio data";
    return false;
}

bool WavFile::load(const std::string& path, Audio& out, std::string& error) {
    std::vector<uint8_t> bytes;
    return readFile(path, kMaxFileSize, bytes, error) && parse(bytes.data(), bytes.size(), out, error);
}

}  // namespace host
