// One slot's sample, decoded once: mono floats at 44100 Hz with a peak of at
// most 1. It never changes after it is made, so the 24 voices of a channel play
// it through plain pointers.
//
// Replacing a slot's sample without blocking the audio thread:
//   1. load the new data on the loading thread, holding no lock;
//   2. under the engine lock, swap it into the slot and hand it to every
//      SampleSet (SampleSet::setData stops the players of the old data);
//   3. after the lock, destroy the old data on the loading thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct StereoFrames;

class SampleData {
public:
    // Reads and decodes `path`; a path missing on this machine is tried again by
    // its base name below `directory`. Null when no usable frame comes out.
    static std::unique_ptr<const SampleData> load(const std::string& path,
                                                  const std::string& directory);
    // Folds converted frames to mono, limiting the peak to 1. Null without a usable frame.
    static std::unique_ptr<const SampleData> fromFrames(const StereoFrames& frames);

    // Usable frames; values() holds one more, the right neighbour of the last.
    int32_t frames() const { return static_cast<int32_t>(mono.size()) - 1; }
    const float* values() const { return mono.data(); }

private:
    explicit SampleData(std::vector<float> mono) : mono(std::move(mono)) {}

    std::vector<float> mono;
};
