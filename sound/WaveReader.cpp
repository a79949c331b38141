#include "sound/WaveReader.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace {

constexpr size_t kFormatBytes = 16;
constexpr uint16_t kPcmTag = 1;

}  // namespace

bool WaveReader::open(const char* path) {
    close();
    return file.openFile(path) && parseHeader();
}

bool WaveReader::openBytes(std::vector<uint8_t> bytes) {
    close();
    file.openBytes(std::move(bytes));
    return parseHeader();
}

void WaveReader::close() {
    file.close();
    format = {};
    data = {};
    dataBytes = 0;
    frameCount = 0;
    converted = false;
}

bool WaveReader::parseHeader() {
    riff::Chunk form;
    riff::Chunk fmt;
    if (!file.findForm(riff::chunkId("WAVE"), form) ||
        !file.findChunk(form, riff::chunkId("fmt "), fmt) || fmt.size < kFormatBytes) {
        close();
        return false;
    }
    // Only the first 16 bytes count; longer "fmt " chunks carry extensions we do not read.
    const uint8_t* f = file.contents(fmt).data();
    format = {littleEndian::readU16(f),     littleEndian::readU16(f + 2), littleEndian::readU32(f + 4),
              littleEndian::readU32(f + 8), littleEndian::readU16(f + 12), littleEndian::readU16(f + 14)};

    const bool validFormat = format.formatTag == kPcmTag &&
                             (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
                             format.channels >= 1 && format.channels <= kMaxChannels &&
                             format.samplesPerSecond >= kMinRate &&
                             format.samplesPerSecond <= kMaxRate &&
                             format.blockAlign == format.channels * (format.bitsPerSample / 8);
    if (!validFormat || !file.findChunk(form, riff::chunkId("data"), data)) {
        close();
        return false;
    }

    const double twoSeconds = static_cast<double>(format.blockAlign) *
                              format.samplesPerSecond * static_cast<double>(kMaxSeconds);
    dataBytes = static_cast<int32_t>(std::min(static_cast<double>(data.size), twoSeconds));
    scale = 1.0f / static_cast<float>(1 << (format.bitsPerSample - 1));
    return true;
}

int32_t WaveReader::getFrameCount() const {
    if (converted) return frameCount;
    return format.blockAlign == 0 ? 0 : dataBytes / format.blockAlign;
}

float WaveReader::sampleAt(const uint8_t* frame, int channel) const {
    if (format.bitsPerSample == 8) return static_cast<float>(frame[channel] - 128) * scale;
    const auto value = static_cast<int16_t>(littleEndian::readU16(frame + 2 * channel));
    return static_cast<float>(value) * scale;
}

std::optional<StereoFrames> WaveReader::readAll() {
    const int32_t sourceFrames = getFrameCount();
    if (!file.isOpen() || converted || sourceFrames < 1) return std::nullopt;

    const uint8_t* bytes = file.contents(data).data();
    const size_t stride = format.blockAlign;
    const int last = format.channels - 1;
    const double step = static_cast<double>(format.samplesPerSecond) / kTargetRate;
    const double lastPosition = sourceFrames - 1;

    StereoFrames out;
    const auto capacity = static_cast<size_t>(lastPosition / step) + 2;
    out.left.reserve(capacity);
    out.right.reserve(capacity);
    // Output k sits at source position k * step, between frames i and i + 1.
    for (size_t k = 0;; ++k) {
        const double position = static_cast<double>(k) * step;
        if (position > lastPosition) break;
        const auto i = static_cast<size_t>(position);
        const size_t j = std::min(i + 1, static_cast<size_t>(sourceFrames - 1));
        const auto f = static_cast<float>(position - static_cast<double>(i));
        const uint8_t* a = bytes + i * stride;
        const uint8_t* b = bytes + j * stride;
        out.left.push_back((1.0f - f) * sampleAt(a, 0) + f * sampleAt(b, 0));
        out.right.push_back((1.0f - f) * sampleAt(a, last) + f * sampleAt(b, last));
    }
    frameCount = static_cast<int32_t>(out.left.size()) - 1;
    converted = true;
    return out;
}
