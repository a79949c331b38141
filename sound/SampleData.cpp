/*
 * Decodes a sample file and folds its stereo frames into one mono buffer. The fallback path is
 * tried only if no file exists at the first; both go through loadFile to fromFrames, and a failed
 * decode comes back as null.
 */
#include "sound/SampleData.h"

#include <algorithm>
#include <cmath>

#include "platform/files/FileStatus.h"
#include "sound/SamplePath.h"
#include "sound/WaveReader.h"

namespace {

std::unique_ptr<const SampleData> loadFile(const std::string& path) {
    WaveReader reader;
    if (!reader.open(path)) return nullptr;
    const std::optional<StereoFrames> frames = reader.readAll();
    return frames ? SampleData::fromFrames(*frames) : nullptr;
}

}  // namespace

std::unique_ptr<const SampleData> SampleData::load(const std::string& path,
                                                   const std::string& directory) {
    if (path.empty()) return nullptr;
    std::unique_ptr<const SampleData> data = loadFile(path);
    // A file that exists but fails to decode gives null here, without trying the fallback.
    if (data || files::exists(path)) return data;
    const std::string fallback = fallbackSamplePath(path, directory);
    return fallback.empty() ? nullptr : loadFile(fallback);
}

std::unique_ptr<const SampleData> SampleData::fromFrames(const StereoFrames& frames) {
    const size_t count = std::min(frames.left.size(), frames.right.size());
    // The last value serves only as a right neighbour, so two values make one usable frame.
    if (count < 2) return nullptr;
    // Taken over the sum, not the average: 0.75 + 0.75 peaks at 1.5.
    float peak = 0.0f;
    for (size_t k = 0; k < count; ++k)
        peak = std::max(peak, std::fabs(frames.left[k] + frames.right[k]));
    // Only loud sums are pulled down; quieter ones keep their level.
    const float gain = peak > 1.0f ? 1.0f / peak : 1.0f;
    std::vector<float> mono(count);
    for (size_t k = 0; k < count; ++k) mono[k] = (frames.left[k] + frames.right[k]) * gain;
    return std::unique_ptr<const SampleData>(new SampleData(std::move(mono)));
}
