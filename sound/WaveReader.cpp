/*
 * Turns a sample file or a block of bytes into stereo frames at one fixed rate. Opening always
 * closes the previous source, checks a WAV header, and only then lets the decoder in and tests its
 * channel count and rate. Reading decodes in small pieces, keeps two channels, and interpolates
 * them in a second pass. It works once per opening, after which the frame count refers to the
 * converted frames.
 */
#include "sound/WaveReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/LittleEndian.h"
#include "platform/riff/RiffReader.h"

namespace {

constexpr int64_t kPieceFrames = 512;
// Reaches just past the bit width at offset 14, the last field that plain PCM and float records
// need here.
constexpr size_t kFormatBytes = 16;
constexpr size_t kExtensibleFormatBytes = 26;  // up to the first two bytes of the sub-format
constexpr uint16_t kPcmTag = 1;
constexpr uint16_t kFloatTag = 3;
constexpr uint16_t kExtensibleTag = 0xFFFE;
// Float files may hold anything; far beyond full scale is kept finite so that
// folding and interpolating cannot overflow.
constexpr float kLargestValue = 1048576.0f;

float finite(float value) {
    // The finiteness test comes first because clamping would let a NaN through and turn an
    // infinity into a full-size peak.
    return std::isfinite(value) ? std::clamp(value, -kLargestValue, kLargestValue) : 0.0f;
}

}  // namespace

bool WaveReader::open(const std::string& path) {
    close();
    return source.openFile(path) && start();
}

bool WaveReader::openBytes(std::vector<uint8_t> fileBytes) {
    close();
    // Decoding runs from the member, so the bytes must be in place before the source opens and
    // stay there until close.
    bytes = std::move(fileBytes);
    source.openBytes(bytes);
    return start();
}

void WaveReader::close() {
    file.close();
    source.close();
    bytes = {};
    frameCount = 0;
    converted = false;
}

bool WaveReader::start() {
    // The order matters: each test runs only if those before it passed, so the decoder never opens
    // a WAV file whose header was refused.
    const bool valid = checkWaveHeader() && file.open(source) && file.channels() >= 1 &&
                       file.channels() <= kMaxChannels && file.sampleRate() >= kMinRate &&
                       file.sampleRate() <= kMaxRate;
    if (!valid) close();
    return valid;
}

bool WaveReader::checkWaveHeader() {
    uint8_t magic[4] = {};
    if (source.read(magic, sizeof magic) != sizeof magic ||
        littleEndian::readU32(magic) != riff::chunkId("RIFF"))
        return true;  // not a WAV file: libsndfile judges it alone

    const riff::RiffReader chunks(source);
    riff::Chunk form, fmt, data;
    uint8_t f[kExtensibleFormatBytes] = {};
    if (!chunks.findForm(riff::chunkId("WAVE"), form) || !chunks.findChunk(form, riff::chunkId("fmt "), fmt) ||
        !chunks.read(fmt, f, kFormatBytes) || !chunks.findChunk(form, riff::chunkId("data"), data))
        return false;
    uint16_t tag = littleEndian::readU16(f);
    if (tag == kExtensibleTag) {
        if (!chunks.read(fmt, f, kExtensibleFormatBytes)) return false;
        // The extensible tag only announces a sub-format; its first two bytes, at offset 24, hold
        // the tag that decides the rules below.
        tag = littleEndian::readU16(f + 24);
    }
    if (tag != kPcmTag && tag != kFloatTag) return true;  // compressed: its own rules apply
    const uint16_t channels = littleEndian::readU16(f + 2);
    const uint16_t blockAlign = littleEndian::readU16(f + 12);
    const uint16_t bits = littleEndian::readU16(f + 14);
    const bool widthOk = tag == kPcmTag ? bits >= 8 && bits <= 32 && bits % 8 == 0 : bits == 32 || bits == 64;
    // A block is one sample for each channel: 16-bit stereo needs 2 * 2 = 4 bytes, 24-bit mono 3.
    // Zero channels must be refused separately, as they would match an alignment of 0.
    return widthOk && channels >= 1 && blockAlign == channels * (bits / 8);
}

int32_t WaveReader::getFrameCount() const {
    if (converted) return frameCount;
    if (!file.isOpen() || file.frames() < 0) return 0;
    const auto twoSeconds = static_cast<int64_t>(static_cast<double>(file.sampleRate()) * kMaxSeconds);
    // Even at kMaxRate this is at most 1536000, so the cast cannot overflow.
    return static_cast<int32_t>(std::min(file.frames(), twoSeconds));
}

std::optional<StereoFrames> WaveReader::readAll() {
    const int32_t wanted = getFrameCount();
    if (!file.isOpen() || converted || wanted < 1) return std::nullopt;

    // The first and the last channel of the frames the two seconds need; a file
    // shorter than its header claims gives what it has.
    const int channels = file.channels();
    // At most 512 * 64 floats, since start has limited the channel count.
    std::vector<float> piece(static_cast<size_t>(kPieceFrames * channels));
    std::vector<float> first, last;
    first.reserve(static_cast<size_t>(wanted));
    last.reserve(static_cast<size_t>(wanted));
    while (first.size() < static_cast<size_t>(wanted)) {
        const int64_t asked = std::min<int64_t>(kPieceFrames, wanted - static_cast<int64_t>(first.size()));
        const int64_t got = file.readFrames(piece.data(), asked);
        for (int64_t n = 0; n < got; ++n) {
            first.push_back(finite(piece[static_cast<size_t>(n * channels)]));
            // In a mono file this is the same value as above, so both sides match; with six
            // channels it is index 5.
            last.push_back(finite(piece[static_cast<size_t>(n * channels + channels - 1)]));
        }
        // A short count, zero or an error below zero ends the loop, and the frames read so far are
        // still used.
        if (got < asked) break;
    }
    if (first.empty()) return std::nullopt;

    const size_t sourceFrames = first.size();
    // Source frames per output frame: 0.5 for a 22050 Hz file, about 1.088 for 48000 Hz.
    const double step = static_cast<double>(file.sampleRate()) / kTargetRate;
    const auto lastPosition = static_cast<double>(sourceFrames - 1);
    StereoFrames out;
    const auto capacity = static_cast<size_t>(lastPosition / step) + 2;
    out.left.reserve(capacity);
    out.right.reserve(capacity);
    // Output k sits at source position k * step, between frames i and i + 1.
    for (size_t k = 0;; ++k) {
        // Multiplying anew for each k keeps rounding errors from adding up over the file.
        const double position = static_cast<double>(k) * step;
        if (position > lastPosition) break;
        const auto i = static_cast<size_t>(position);
        // At the very last source frame i + 1 would lie outside; f is 0 there, so the repeated
        // frame adds nothing.
        const size_t j = std::min(i + 1, sourceFrames - 1);
        const auto f = static_cast<float>(position - static_cast<double>(i));
        out.left.push_back((1.0f - f) * first[i] + f * first[j]);
        out.right.push_back((1.0f - f) * last[i] + f * last[j]);
    }
    // The final frame is only a neighbour for interpolation and is not counted. Three frames at
    // 22050 Hz give positions 0, 0.5, 1, 1.5 and 2: five outputs, a count of 4. A single source
    // frame gives a count of 0.
    frameCount = static_cast<int32_t>(out.left.size()) - 1;
    converted = true;
    return out;
}
